#pragma once

#include "audio/dsp/midi/CMIDIEvent.h"
#include "core/containers/IConstVector.h"

namespace Velk::Audio::MIDI {

using IConstMIDIEvents = Velk::Containers::IConstVector<IConstMIDIEvent>;

// A sink for MIDI events; false when an event (or some of a list) was not taken.
class IMIDITarget
{
public:
    virtual bool ReceiveEvent(const IConstMIDIEvent& event) = 0;
    virtual bool ReceiveEvents(const IConstMIDIEvents& events) = 0;
    virtual ~IMIDITarget() {}
};

// Drops everything it is given.
class CDummyMidiTarget : public IMIDITarget
{
public:
    bool ReceiveEvent(const IConstMIDIEvent&) override { return true; }
    bool ReceiveEvents(const IConstMIDIEvents&) override { return true; }
};

} // namespace Velk::Audio::MIDI
