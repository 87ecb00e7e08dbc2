#include "audio/dsp/streams/CDynamicAudioStream.h"

#include <cstring>

namespace Velk::Audio::DSP {

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& other)
{
    if (this != &other) {
        m_samples = other.m_samples;
        m_silent = other.m_silent;
    }
    return *this;
}

void CDynamicAudioStream::SetSilent(bool silent)
{
    if (silent == m_silent)
        return;
    m_silent = silent;
    if (m_samples.data && m_samples.count > 0)
        std::memset(m_samples.data, 0, size_t(m_samples.count) * sizeof(float));
}

void CDynamicAudioStream::Reshape(int count, bool releaseMemory)
{
    if (count > m_samples.count)
        SetSilent(false);
    m_samples.SetSize(count, releaseMemory);
}

} // namespace Velk::Audio::DSP
