#include "audio/dsp/core/IAudioInitConfig.h"

#include "audio/dsp/io/IIOConfiguration.h"

#include <algorithm>

namespace Velk::Audio::DSP {
namespace {
// Module-wide instances, created at load and destroyed at unload.
const CHardWiredInitConfig g_hardWired;
const CStereoIOAudioInitConfig g_stereo;
} // namespace

CAudioInitSettings& CHardWiredInitConfig::GetInitSettings(CAudioInitSettings& result, const IProcessInfo& description,
                                                          const CAudioInitSettings& source) const
{
    result = source;
    result.inputChannels = description.GetInputs().GetCount();
    result.outputChannels = description.GetOutputs().GetCount();
    return result;
}

const CHardWiredInitConfig& CHardWiredInitConfig::Instance()
{
    return g_hardWired;
}

CAudioInitSettings& CStereoIOAudioInitConfig::GetInitSettings(CAudioInitSettings& result,
                                                              const IProcessInfo& description,
                                                              const CAudioInitSettings& source) const
{
    result = source;
    result.inputChannels = std::min(description.GetInputs().GetCount(), 2);
    result.outputChannels = std::min(description.GetOutputs().GetCount(), 2);
    return result;
}

const CStereoIOAudioInitConfig& CStereoIOAudioInitConfig::Instance()
{
    return g_stereo;
}

} // namespace Velk::Audio::DSP
