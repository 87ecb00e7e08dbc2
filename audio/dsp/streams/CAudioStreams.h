#pragma once

#include "audio/dsp/streams/CAudioStream.h"

namespace Velk::Audio::DSP {

// A channel list over a contiguous array of CAudioStream (host buffers of one
// block, queued network blocks). An owning view deletes the array.
class CAudioStreams : public virtual IAudioStreams
{
public:
    CAudioStreams() = default;
    CAudioStreams(CAudioStream* streams, int count, bool owned = false)
        : m_streams(streams), m_owned(owned), m_count(streams ? count : 0)
    {
    }
    CAudioStreams(const CAudioStreams&) = delete;
    CAudioStreams& operator=(const CAudioStreams&) = delete;
    ~CAudioStreams() override;

    void Set(CAudioStream* streams, int count, bool owned)
    {
        if (m_owned && m_streams != streams)
            delete[] m_streams;
        m_streams = streams;
        m_owned = owned;
        m_count = streams ? count : 0;
    }

    int32_t GetCount() const override { return m_count; }
    const IAudioStream* GetAt(int32_t index) const override { return &m_streams[index]; }
    IAudioStream* GetAt(int32_t index) override { return &m_streams[index]; }
    CAudioStream& operator[](int index) { return m_streams[index]; }
    CAudioStream* GetStreams() const { return m_streams; }

private:
    CAudioStream* m_streams = nullptr;
    bool m_owned = false;
    int m_count = 0;
};

} // namespace Velk::Audio::DSP
