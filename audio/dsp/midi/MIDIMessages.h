#pragma once

#include "audio/dsp/midi/CMIDIEvent.h"

namespace Velk::Audio::MIDI {

// Kinds of MIDI messages as GetMessageType reports them.
enum EMessageType
{
    kNoteOff = 0,
    kNoteOn = 1,
    kControlChange = 2,
    kProgramChange = 3,
    kPitchBend = 4,
    kPolyAftertouch = 5,
    kChannelAftertouch = 6,
    kSysExStart = 7,
    kSysExEnd = 8,
    kTimingClock = 9,
    kStart = 10,
    kSongPosition = 11,
    kContinue = 12,
    kStop = 13,
    kTimeCodeQuarterFrame = 14,
    kUnknownMessage = 15,
};

int GetMessageType(const IConstMIDIEvent& event);
void SetMessageType(IMIDIEvent& event, int kind);
int GetChannel(const IConstMIDIEvent& event);
void SetChannel(IMIDIEvent& event, int channel);
int GetData1(const IConstMIDIEvent& event);
int GetData2(const IConstMIDIEvent& event);
void SetData1(IMIDIEvent& event, int value);
void SetData2(IMIDIEvent& event, int value);
int GetPitchBend(const IConstMIDIEvent& event);
void SetValue14(IMIDIEvent& event, int value);
bool IsSysExMessage(const IConstMIDIEvent& event);
void ClearData(IMIDIEvent& event);

} // namespace Velk::Audio::MIDI
