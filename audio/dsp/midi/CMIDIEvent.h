#pragma once

#include <cstdint>
#include <cstring>

namespace Velk::Audio::MIDI {

// A short MIDI message (up to four bytes) stamped with a time in samples from
// the first sample of the current block.
class IConstMIDIEvent
{
public:
    virtual int GetSize() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual double GetTime() const = 0;
    virtual int GetPort() const = 0;
    virtual ~IConstMIDIEvent() = default;
};

class IMIDIEvent : public virtual IConstMIDIEvent
{
public:
    using IConstMIDIEvent::GetData;
    virtual void SetSize(int size) = 0;
    virtual uint8_t* GetData() = 0;
    virtual void SetTime(double time) = 0;
    virtual void SetPort(int port) = 0;
    ~IMIDIEvent() override = default;
};

// Value type: stored by value in event arrays and in the sort cache. The four
// data bytes always travel together, whatever the size.
class CMIDIEvent : public virtual IMIDIEvent
{
public:
    CMIDIEvent() = default;
    CMIDIEvent(const CMIDIEvent& other)
        : IConstMIDIEvent(), IMIDIEvent()
    {
        Assign(other);
    }
    explicit CMIDIEvent(const IConstMIDIEvent& other) { CopyFrom(other); }
    CMIDIEvent(uint8_t status, uint8_t data1, uint8_t data2, double time, int size = 3, int port = -1)
        : m_size(size), m_time(time), m_port(port)
    {
        m_data[0] = status;
        m_data[1] = data1;
        m_data[2] = data2;
    }

    CMIDIEvent& operator=(const CMIDIEvent& other)
    {
        Assign(other);
        return *this;
    }
    CMIDIEvent& operator=(const IConstMIDIEvent& other)
    {
        CopyFrom(other);
        return *this;
    }

    int GetSize() const override { return m_size; }
    const uint8_t* GetData() const override { return m_data; }
    double GetTime() const override { return m_time; }
    int GetPort() const override { return m_port; }

    void SetSize(int size) override { m_size = size; }
    uint8_t* GetData() override { return m_data; }
    void SetTime(double time) override { m_time = time; }
    void SetPort(int port) override { m_port = port; }

    // Non-virtual time for the sort's inner loops.
    double Time() const { return m_time; }

private:
    void Assign(const CMIDIEvent& other)
    {
        std::memcpy(m_data, other.m_data, 4);
        m_size = other.m_size;
        m_time = other.m_time;
        m_port = other.m_port;
    }
    void CopyFrom(const IConstMIDIEvent& other)
    {
        const uint8_t* d = other.GetData();
        if (d)
            std::memcpy(m_data, d, 4);
        else
            std::memset(m_data, 0, 4);
        m_size = other.GetSize();
        m_time = other.GetTime();
        m_port = other.GetPort();
    }

    uint8_t m_data[4] = {0, 0, 0, 0};
    int32_t m_size = 3;
    double m_time = 0.0;
    int32_t m_port = -1;
};

// The one ordering of events: by time only.
inline bool CompareEventTimes(const IConstMIDIEvent& a, const IConstMIDIEvent& b)
{
    return a.GetTime() < b.GetTime();
}

// Stable in-place sort by time; never allocates (its cache lives on the stack),
// so it may run on the audio thread.
void SortEvents(CMIDIEvent* events, int count);

} // namespace Velk::Audio::MIDI
