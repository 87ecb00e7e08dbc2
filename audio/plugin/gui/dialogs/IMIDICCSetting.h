#pragma once

namespace Velk::Core {
class IEventProvider;
}

namespace Velk::Audio::Plugin {

// How one parameter follows MIDI. Setters given the stored value do nothing;
// others store it and notify the change event once.
class IMIDICCSetting
{
public:
    virtual void SetMIDIEnabled(bool enabled) = 0;
    virtual bool IsMIDIEnabled() const = 0;
    virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    virtual void SetAutomationEnabled(bool enabled) = 0;
    virtual bool IsAutomationEnabled() const = 0;
    virtual int GetCurve() const = 0;
    virtual void SetCurve(int curve) = 0;
    virtual double GetMin() const = 0;
    virtual void SetMin(double value) = 0;
    virtual double GetMax() const = 0;
    virtual void SetMax(double value) = 0;
    virtual Velk::Core::IEventProvider& GetChangeEventProvider() const = 0;
    virtual ~IMIDICCSetting() = default;
};

// Which MIDI message triggers one action (next preset, previous bank, ...).
class IMIDIActionTriggerSetting
{
public:
    virtual void SetMIDIEnabled(bool enabled) = 0;
    virtual bool IsMIDIEnabled() const = 0;
    virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    virtual Velk::Core::IEventProvider& GetChangeEventProvider() const = 0;
    virtual ~IMIDIActionTriggerSetting() = default;
};

// The last MIDI control message received. "changed" is raised when a message
// differs from the previous one in channel, number or value (or when its
// owner forces it), "received" for every message.
class IConstMIDICCMessage
{
public:
    virtual int GetChannel() const = 0;
    virtual int GetNumber() const = 0;
    virtual int GetValue() const = 0;
    virtual Velk::Core::IEventProvider& GetChangedEventProvider() const = 0;
    virtual Velk::Core::IEventProvider& GetReceivedEventProvider() const = 0;
    virtual ~IConstMIDICCMessage() = default;
};

} // namespace Velk::Audio::Plugin
