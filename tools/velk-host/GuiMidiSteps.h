#pragma once
// The `gui` script steps that reach past the plug-in window: "cc CHANNEL
// NUMBER VALUE" and "note CHANNEL KEY VELOCITY" (a control change or a
// note-on into the core's MIDI input for the next audio block) and "dialog shot FILE|close|key NAME|click X,Y" (the set-up
// dialog the window opened, which is not modal).
#include "InputSteps.h"
#include "audio/dsp/midi/CMIDIEvent.h"

#include <string>
#include <vector>

namespace VelkHost {

// Whether the verb is one of these steps.
bool IsGuiMidiVerb(const std::string& verb);
// Reads the rest of the line into the step; false when it is not well formed
// (channel 1-16, number and value 0-127, whole numbers only).
bool ParseGuiMidiStep(const std::string& rest, SInputStep& step);
// Whether the verb puts a MIDI event into the next block ("cc", "note").
bool IsGuiMidiEventVerb(const std::string& verb);
// A "cc" or "note" step as the MIDI event of the next block.
Velk::Audio::MIDI::CMIDIEvent MIDIEventOf(const SInputStep& step);
// Plays a "dialog" step on the newest visible window that `host` owns; false
// (reported) when there is none or a picture could not be written.
bool PlayDialogStep(HWND host, const SInputStep& step);

} // namespace VelkHost
