#pragma once

#include "audio/dsp/midi/IMIDITarget.h"
#include "core/containers/IVector.h"
#include "core/containers/TDynamicVector.h"

namespace Velk::Core {
class ILock;
}

namespace Velk::Audio::MIDI {

// Keeps the events it receives: sorted by time lazily, searched from a time,
// consumed up to a time. The whole capacity is made of ready events, so
// receiving within the reserve only assigns. A buffer used on the audio
// thread is made non-growable: past its reserve it refuses events and counts
// them as dropped instead of allocating.
class CBufferMIDITarget : public IMIDITarget
{
public:
    using Events = Velk::Core::TDynamicVector<CMIDIEvent>;

    // Public switches, written by the owner after construction.
    bool growable = true;
    Velk::Core::ILock* lock = nullptr;

    explicit CBufferMIDITarget(int capacity = 0);
    CBufferMIDITarget(const CBufferMIDITarget& other);
    CBufferMIDITarget& operator=(const CBufferMIDITarget& other);
    ~CBufferMIDITarget() override = default;

    bool ReceiveEvent(const IConstMIDIEvent& event) override;
    bool ReceiveEvents(const IConstMIDIEvents& events) override;

    void Clear();
    void Sort();
    void FindFirstEventAt(double time);
    int GetFoundIndex() const { return m_foundIndex; }
    void ConsumeUntil(double time);

    const IConstMIDIEvents& GetEvents() const { return m_constView; }
    Velk::Containers::IVector<IMIDIEvent>& GetWritableEvents() { return m_view; }
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_events.capacity; }
    bool IsSorted() const { return m_sorted; }
    // Events refused because the buffer was full and not growable.
    uint64_t GetDroppedCount() const { return m_dropped; }
    void ResetDroppedCount() { m_dropped = 0; }
    // Makes room for capacity ready events (outside the audio thread).
    void Reserve(int capacity);

private:
    class CConstView : public IConstMIDIEvents
    {
    public:
        explicit CConstView(const CBufferMIDITarget& owner) : m_owner(owner) {}
        int32_t GetCount() const override { return m_owner.m_count; }
        const IConstMIDIEvent* GetAt(int32_t index) const override { return &m_owner.m_events.data[index]; }

    private:
        const CBufferMIDITarget& m_owner;
    };
    class CView : public Velk::Containers::IVector<IMIDIEvent>
    {
    public:
        explicit CView(CBufferMIDITarget& owner) : m_owner(owner) {}
        int32_t GetCount() const override { return m_owner.m_count; }
        const IMIDIEvent* GetAt(int32_t index) const override { return &m_owner.m_events.data[index]; }
        IMIDIEvent* GetAt(int32_t index) override { return &m_owner.m_events.data[index]; }

    private:
        CBufferMIDITarget& m_owner;
    };

    bool MakeRoom(int needed);
    int FirstAtOrAfter(double time) const;

    Events m_events; // capacity = ready events; its count is kept at the capacity
    int m_count = 0;
    bool m_sorted = true;
    CConstView m_constView {*this};
    int m_foundIndex = -1;
    CView m_view {*this};
    uint64_t m_dropped = 0;
};

} // namespace Velk::Audio::MIDI
