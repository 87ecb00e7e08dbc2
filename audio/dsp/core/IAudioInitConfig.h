#pragma once

#include <cstdint>

namespace Velk::Audio::DSP {

class IProcessInfo;

struct CAudioInitSettings
{
    double sampleRate = 0.0;
    int32_t blockSize = 0;
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
};

// Derives a filter's initial settings (channel counts) from its I/O description.
class IAudioInitConfig
{
public:
    virtual ~IAudioInitConfig() {}
    virtual CAudioInitSettings& GetInitSettings(CAudioInitSettings& result, const IProcessInfo& description,
                                                const CAudioInitSettings& source) const = 0;
};

// Channel counts of the main configuration.
class CHardWiredInitConfig : public virtual IAudioInitConfig
{
public:
    CAudioInitSettings& GetInitSettings(CAudioInitSettings& result, const IProcessInfo& description,
                                        const CAudioInitSettings& source) const override;
    static const CHardWiredInitConfig& Instance();
};

// The same, each count limited to 2.
class CStereoIOAudioInitConfig : public virtual IAudioInitConfig
{
public:
    CAudioInitSettings& GetInitSettings(CAudioInitSettings& result, const IProcessInfo& description,
                                        const CAudioInitSettings& source) const override;
    static const CStereoIOAudioInitConfig& Instance();
};

} // namespace Velk::Audio::DSP
