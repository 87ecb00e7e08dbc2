#include "audio/pluginhost/core/HostStreams.h"

#include <algorithm>
#include <cstring>

namespace Velk::Audio::PluginHost {

using Velk::Audio::DSP::CDynamicAudioStream;
using Velk::Audio::DSP::IAudioStream;

const float* DirectInput(const Velk::Audio::DSP::IConstAudioStreams* streams, int i, int n)
{
    if (!streams || i >= streams->GetCount())
        return nullptr;
    const IAudioStream* s = streams->GetAt(i);
    if (!s || s->IsSilent() || s->GetIncrement() != 1 || s->GetSamplesCount() < n)
        return nullptr;
    return s->GetConstSamples();
}

float* DirectOutput(Velk::Audio::DSP::IAudioStreams* streams, int i, int n)
{
    if (!streams || i >= streams->GetCount())
        return nullptr;
    IAudioStream* s = streams->GetAt(i);
    if (!s || s->GetIncrement() != 1 || s->GetSamplesCount() < n || !s->GetConstSamples())
        return nullptr;
    return s->GetSamples();
}

float* FillScratchInput(CDynamicAudioStream& scratch, const Velk::Audio::DSP::IConstAudioStreams* streams, int i,
                        int n)
{
    scratch.Resize(std::max(n, scratch.GetSamplesCount()), false);
    float* dst = scratch.GetSamples();
    const IAudioStream* source = nullptr;
    if (streams && i < streams->GetCount())
        source = streams->GetAt(i);
    else if (streams && streams->GetCount() == 1)
        source = streams->GetAt(0);
    const float* src = source && !source->IsSilent() ? source->GetConstSamples() : nullptr;
    if (!src || n <= 0) {
        if (n > 0)
            std::memset(dst, 0, size_t(n) * sizeof(float));
        return dst;
    }
    const int inc = source->GetIncrement();
    const int available = inc == 0 ? n : std::min(n, source->GetSamplesCount());
    if (inc == 1) {
        std::memcpy(dst, src, size_t(available) * sizeof(float));
    } else {
        for (int k = 0; k < available; ++k)
            dst[k] = src[std::ptrdiff_t(k) * inc];
    }
    if (available < n)
        std::memset(dst + available, 0, size_t(n - available) * sizeof(float));
    return dst;
}

float* ScratchOutput(CDynamicAudioStream& scratch, int n)
{
    scratch.Resize(std::max(n, scratch.GetSamplesCount()), false);
    return scratch.GetSamples();
}

void CopyToStream(const float* source, IAudioStream& destination, int n)
{
    float* dst = destination.GetSamples();
    if (!dst || !source)
        return;
    const int inc = destination.GetIncrement();
    if (inc == 0) {
        if (n > 0)
            dst[0] = source[n - 1];
        return;
    }
    n = std::min(n, destination.GetSamplesCount());
    for (int k = 0; k < n; ++k)
        dst[std::ptrdiff_t(k) * inc] = source[k];
}

void SizeScratch(std::vector<CDynamicAudioStream>& scratch, size_t count, int samples)
{
    if (scratch.size() < count)
        scratch.resize(count);
    for (auto& s : scratch)
        if (s.GetSamplesCount() < samples)
            s.Resize(samples, false);
}

} // namespace Velk::Audio::PluginHost
