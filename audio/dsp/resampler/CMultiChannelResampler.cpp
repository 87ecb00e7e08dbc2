#include "audio/dsp/resampler/CMultiChannelResampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace Velk::Audio::DSP {
namespace {

SRC_STATE* State(void* p)
{
    return static_cast<SRC_STATE*>(p);
}

bool IsValidRatio(double r)
{
    return std::isfinite(r) && r >= CMultiChannelResampler::kMinRatio && r <= CMultiChannelResampler::kMaxRatio;
}

} // namespace

int CMultiChannelResampler::GetConverterType(int32_t quality)
{
    switch (quality) {
    case kQualityFast:
        return SRC_SINC_FASTEST;
    case kQualityBest:
        return SRC_SINC_BEST_QUALITY;
    default:
        return SRC_SINC_MEDIUM_QUALITY;
    }
}

int64_t CMultiChannelResampler::GetOutputRoom(int32_t n, double r)
{
    if (n <= 0 || !IsValidRatio(r))
        return 0;
    return int64_t(std::ceil(double(n) * r));
}

CMultiChannelResampler::CMultiChannelResampler(int32_t channels, int32_t quality)
    : m_quality(quality)
{
    m_count = std::max(channels, 0);
    m_converters.reset(new void*[size_t(m_count)]());
    const int type = GetConverterType(quality);
    for (int32_t i = 0; i < m_count; ++i) {
        int error = 0;
        m_converters[size_t(i)] = src_new(type, 1, &error);
    }
}

CMultiChannelResampler::~CMultiChannelResampler()
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_converters[size_t(i)])
            src_delete(State(m_converters[size_t(i)]));
}

int CMultiChannelResampler::Process(const IConstAudioStreams& inputs, IAudioStreams& outputs, int32_t n, double r)
{
    const int32_t m = std::min({m_count, inputs.GetCount(), outputs.GetCount()});
    int result = 0;
    if (n <= 0 || !IsValidRatio(r))
        return result;
    const int64_t room = GetOutputRoom(n, r);
    for (int32_t i = 0; i < m; ++i) {
        SRC_STATE* state = State(m_converters[size_t(i)]);
        const IAudioStream& in = *inputs.GetAt(i);
        IAudioStream& out = *outputs.GetAt(i);
        // The converter reads and writes contiguous samples only.
        if (!state || in.GetIncrement() != 1 || out.GetIncrement() != 1)
            continue;
        const float* src = in.GetConstSamples();
        const int32_t frames = std::min(n, int32_t(in.GetSamplesCount()));
        const int64_t outRoom = std::min<int64_t>(room, out.GetSamplesCount());
        if (!src || frames <= 0 || outRoom <= 0)
            continue;
        float* dst = out.GetSamples();
        if (!dst)
            continue;
        SRC_DATA data {};
        data.data_in = src;
        data.data_out = dst;
        data.input_frames = frames;
        data.output_frames = long(outRoom);
        data.src_ratio = r;
        data.end_of_input = 0;
        if (src_process(state, &data) == 0)
            result = int(data.output_frames_gen);
    }
    return result;
}

double CMultiChannelResampler::EstimateLatency(double r)
{
    float probe[256] = {};
    float scratch[1024];
    double result = 0.0;
    if (!std::isfinite(r) || r <= 0.0)
        return m_count > 0 ? -1.0 : 0.0;
    const long b = long(std::min(std::floor(std::max(r, 1.0 / r) + 0.5), 256.0));
    const long room = long(std::min(std::floor(double(b) * r + 0.5), 1024.0));
    // A converter that never answers stops the probe rather than the thread.
    const int kMaxRounds = 1 << 16;
    for (int32_t i = 0; i < m_count; ++i) {
        SRC_STATE* state = State(m_converters[size_t(i)]);
        if (!state) {
            result = -1.0;
            continue;
        }
        long used = 0;
        bool done = false;
        for (int round = 0; round < kMaxRounds && !done; ++round) {
            SRC_DATA data {};
            data.data_in = probe;
            data.data_out = scratch;
            data.input_frames = b;
            data.output_frames = room;
            data.src_ratio = r;
            data.end_of_input = 0;
            if (src_process(state, &data) != 0) {
                result = -1.0;
                done = true;
                break;
            }
            used += data.input_frames_used;
            if (data.output_frames_gen > 0) {
                result = double(used) * r - double(data.output_frames_gen);
                done = true;
            }
        }
        if (!done)
            result = -1.0;
    }
    return result;
}

} // namespace Velk::Audio::DSP
