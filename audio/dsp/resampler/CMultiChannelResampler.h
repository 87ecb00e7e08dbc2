#pragma once

#include "audio/dsp/streams/IAudioStream.h"

#include <cstdint>
#include <memory>

namespace Velk::Audio::DSP {

// Converts blocks of multichannel audio between sample rates, one mono
// converter per channel; consecutive calls form one continuous stream per
// channel and the ratio may change on every call.
class CMultiChannelResampler
{
public:
    enum EQuality : int
    {
        kQualityFast = 0,
        kQualityMedium = 1,
        kQualityBest = 2,
    };
    static constexpr double kMinRatio = 1.0 / 256.0;
    static constexpr double kMaxRatio = 256.0;

    CMultiChannelResampler(int32_t channels, int32_t quality);
    CMultiChannelResampler(const CMultiChannelResampler&) = delete;
    CMultiChannelResampler& operator=(const CMultiChannelResampler&) = delete;
    ~CMultiChannelResampler();

    // The converter type used for a quality level (libsamplerate's constants).
    static int GetConverterType(int32_t quality);
    // Room for the output of n input samples at ratio r: ceil(n × r).
    static int64_t GetOutputRoom(int32_t n, double r);

    // Delay of the converters in output samples at ratio r, measured by
    // feeding silence (which the converters then have consumed); -1 on error.
    double EstimateLatency(double r);
    // Converts n samples of each common channel and returns the number of
    // output samples produced; never writes past an output stream's samples.
    int Process(const IConstAudioStreams& inputs, IAudioStreams& outputs, int32_t n, double r);

    int32_t GetChannelsCount() const { return m_count; }
    int32_t GetQuality() const { return m_quality; }
    // Whether channel i has a converter.
    bool HasConverter(int32_t i) const { return i >= 0 && i < m_count && m_converters[size_t(i)]; }

private:
    std::unique_ptr<void*[]> m_converters;
    int32_t m_count = 0;
    int32_t m_quality;
};

} // namespace Velk::Audio::DSP
