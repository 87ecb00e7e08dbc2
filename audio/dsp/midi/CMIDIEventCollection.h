#pragma once

#include "audio/dsp/core/TCollection.h"
#include "audio/dsp/midi/CMIDIEvent.h"

namespace Velk::Audio::MIDI {

// A fixed owning list of events, for instance the empty MIDI input of a
// filter processed without MIDI.
using CMIDIEventCollection =
    Velk::CoreUtilities::TCollection<CMIDIEvent, IConstMIDIEvent, Velk::Containers::IConstVector<IConstMIDIEvent>>;

} // namespace Velk::Audio::MIDI
