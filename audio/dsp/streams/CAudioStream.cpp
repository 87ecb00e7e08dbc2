#include "audio/dsp/streams/CAudioStream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Velk::Audio::DSP {

CAudioStream::CAudioStream(float* buffer, int samplesCount, int offset, int increment, bool owned)
    : m_buffer(buffer), m_offset(offset), m_samplesCount(samplesCount), m_increment(increment), m_owned(owned)
{
}

CAudioStream::CAudioStream(const CAudioStream& other)
    : IAudioStream()
{
    CopyFrom(other);
}

CAudioStream& CAudioStream::operator=(const CAudioStream& other)
{
    if (this != &other) {
        Reset();
        CopyFrom(other);
    }
    return *this;
}

CAudioStream::~CAudioStream()
{
    Reset();
}

void CAudioStream::CopyFrom(const CAudioStream& other)
{
    m_offset = other.m_offset;
    m_samplesCount = other.m_samplesCount;
    m_increment = other.m_increment;
    m_silent = other.m_silent;
    if (other.m_owned && other.m_buffer) {
        // The copy gets a buffer of its own covering every sample of the block
        // (an increment-0 stream still needs its one value).
        const int64_t span = int64_t(other.m_offset) + int64_t(other.m_samplesCount) * other.m_increment;
        const int64_t n = std::max<int64_t>(span, int64_t(other.m_offset) + 1);
        m_buffer = new float[size_t(n)];
        std::memcpy(m_buffer, other.m_buffer, size_t(n) * sizeof(float));
        m_owned = true;
    } else {
        m_buffer = other.m_buffer;
        m_owned = false;
    }
}

void CAudioStream::Reset()
{
    if (m_owned)
        delete[] m_buffer;
    m_buffer = nullptr;
    m_offset = 0;
    m_samplesCount = 0;
    m_increment = 1;
    m_owned = false;
    m_silent = false;
}

void CAudioStream::SetBuffer(float* buffer, bool owned)
{
    if (m_owned && m_buffer != buffer)
        delete[] m_buffer;
    m_buffer = buffer;
    m_owned = owned;
}

void CAudioStream::SetSilent(bool silent)
{
    if (silent == m_silent)
        return;
    m_silent = silent;
    if (silent)
        ClearSamples();
}

void CAudioStream::ClearSamples()
{
    if (!m_buffer)
        return;
    float* p = m_buffer + m_offset;
    if (m_increment == 0) {
        *p = 0.0f;
    } else if (m_increment == 1) {
        if (m_samplesCount > 0)
            std::memset(p, 0, size_t(m_samplesCount) * sizeof(float));
    } else {
        for (int i = 0; i < m_samplesCount; ++i)
            p[std::ptrdiff_t(i) * m_increment] = 0.0f;
    }
}

} // namespace Velk::Audio::DSP
