#include "audio/dsp/midi/CBufferMIDITarget.h"

#include "core/system/ILock.h"

#include <algorithm>

namespace Velk::Audio::MIDI {
namespace {

class CMaybeLock
{
public:
    explicit CMaybeLock(Velk::Core::ILock* lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock->Lock();
    }
    ~CMaybeLock()
    {
        if (m_lock)
            m_lock->Unlock();
    }

private:
    Velk::Core::ILock* m_lock;
};

} // namespace

CBufferMIDITarget::CBufferMIDITarget(int capacity)
{
    Reserve(capacity);
}

CBufferMIDITarget::CBufferMIDITarget(const CBufferMIDITarget& other)
    : IMIDITarget()
{
    *this = other;
}

CBufferMIDITarget& CBufferMIDITarget::operator=(const CBufferMIDITarget& other)
{
    if (this != &other) {
        growable = other.growable;
        m_sorted = other.m_sorted;
        Reserve(other.m_count);
        for (int i = 0; i < other.m_count; ++i)
            m_events.data[i] = other.m_events.data[i];
        m_count = other.m_count;
    }
    return *this;
}

void CBufferMIDITarget::Reserve(int capacity)
{
    if (capacity > m_events.capacity) {
        // Keeps the stored events; the vector's own count tracks its capacity.
        m_events.SetSize(m_count, false);
        m_events.SetSize(capacity, false);
        m_events.SetSize(m_events.capacity, false);
    }
}

bool CBufferMIDITarget::MakeRoom(int needed)
{
    if (needed <= m_events.capacity)
        return true;
    if (!growable)
        return false;
    Reserve(needed);
    return true;
}

bool CBufferMIDITarget::ReceiveEvent(const IConstMIDIEvent& event)
{
    CMaybeLock guard(lock);
    if (m_count == INT32_MAX || !MakeRoom(m_count + 1)) {
        ++m_dropped;
        return false;
    }
    m_events.data[m_count++] = event;
    m_sorted = false;
    return true;
}

bool CBufferMIDITarget::ReceiveEvents(const IConstMIDIEvents& events)
{
    const int n = events.GetCount();
    if (n <= 0)
        return true;
    CMaybeLock guard(lock);
    int64_t wanted = int64_t(m_count) + n;
    if (wanted > INT32_MAX)
        wanted = INT32_MAX;
    int newCount = int(wanted);
    if (!MakeRoom(newCount))
        newCount = m_events.capacity;
    const int taken = newCount - m_count;
    for (int i = 0; i < taken; ++i)
        m_events.data[m_count + i] = *events.GetAt(i);
    m_count = newCount;
    if (taken > 0)
        m_sorted = false;
    if (taken < n) {
        m_dropped += uint64_t(n - taken);
        return false;
    }
    return true;
}

void CBufferMIDITarget::Clear()
{
    m_count = 0;
    m_sorted = true;
}

void CBufferMIDITarget::Sort()
{
    if (m_count > 0 && !m_sorted)
        SortEvents(m_events.data, m_count);
    m_sorted = true;
}

int CBufferMIDITarget::FirstAtOrAfter(double time) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_events.data[i].Time() >= time)
            return i;
    return m_count;
}

void CBufferMIDITarget::FindFirstEventAt(double time)
{
    Sort();
    if (time >= 0.0 && m_count > 0) {
        const int i = FirstAtOrAfter(time);
        m_foundIndex = i < m_count ? i : -1;
    } else {
        m_foundIndex = -1;
    }
}

void CBufferMIDITarget::ConsumeUntil(double time)
{
    Sort();
    const int i = FirstAtOrAfter(time);
    if (i > 0) {
        for (int k = i; k < m_count; ++k)
            m_events.data[k - i] = m_events.data[k];
        m_count -= i;
    }
    for (int k = 0; k < m_count; ++k)
        m_events.data[k].SetTime(m_events.data[k].Time() - time);
}

} // namespace Velk::Audio::MIDI
