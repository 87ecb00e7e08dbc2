#pragma once

#include "audio/dsp/streams/IAudioStream.h"
#include "core/containers/TDynamicVector.h"

namespace Velk::Audio::DSP {

// A channel list whose channel i is a stream taken from another list: views
// that narrow, widen or re-route channels without copying. The stream is looked
// up once when the entry is set, so reading a channel asks no other list; set
// the entries after the sources' channels are in place for the block. Entries
// beyond the count keep their value, so narrowing and widening back within the
// capacity neither allocates nor loses entries.
class CStreamsView final : public IAudioStreams
{
public:
    CStreamsView() = default;
    CStreamsView(const CStreamsView& other)
        : IConstCount(), IConstAudioStreams(), IAudioStreams(), m_streams(other.m_streams)
    {
    }
    CStreamsView& operator=(const CStreamsView& other)
    {
        m_streams = other.m_streams;
        return *this;
    }
    ~CStreamsView() override;

    int32_t GetCount() const override { return m_streams.count; }
    const IAudioStream* GetAt(int32_t i) const override { return m_streams.data[i]; }
    IAudioStream* GetAt(int32_t i) override { return m_streams.data[i]; }

    // New entries past the old capacity are null; others keep their value.
    void SetSize(int32_t count, bool releaseMemory)
    {
        if (!releaseMemory && count >= 0 && count <= m_streams.capacity) {
            // Views narrow and widen within their room several times per block.
            m_streams.count = count;
            return;
        }
        const int32_t oldCapacity = m_streams.capacity;
        m_streams.SetSize(count, releaseMemory);
        for (int32_t i = oldCapacity; i < m_streams.capacity; ++i)
            m_streams.data[i] = nullptr;
    }
    void Set(int32_t i, const IConstAudioStreams* list, int32_t index)
    {
        m_streams.data[i] = const_cast<IAudioStream*>(list->GetAt(index));
    }
    void SetStream(int32_t i, IAudioStream* stream) { m_streams.data[i] = stream; }
    // Takes the other view's count and entries (within this view's capacity: no allocation).
    void CopyEntries(const CStreamsView& other)
    {
        SetSize(other.m_streams.count, false);
        for (int32_t i = 0; i < other.m_streams.count; ++i)
            m_streams.data[i] = other.m_streams.data[i];
    }
    int32_t GetCapacity() const { return m_streams.capacity; }
    // The channels as one array of GetCount() streams.
    IAudioStream* const* GetStreams() const { return m_streams.data; }

private:
    Velk::Core::TDynamicVector<IAudioStream*> m_streams;
};

} // namespace Velk::Audio::DSP
