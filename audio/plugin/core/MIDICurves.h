#pragma once

namespace Velk::Audio::Plugin {

// The response curves a MIDI control setting maps its 0..1 input through,
// indexed as their names: "Log3", "Log2", "Log1", "Log0", "Square Root",
// "Log", "Linear", "Exp", "Square", "Exp0", "Exp1", "Exp2", "Exp3".
// Every curve is monotonic with f(0) = 0 and f(1) = 1; "Linear" is the
// identity and curve i is the inverse of curve 12 - i.
inline constexpr int kMIDICurvesCount = 13;
inline constexpr int kMIDICurveLinear = 6;

// The curve's name, or null outside 0..12.
const char* GetMIDICurveName(int curve);
// The index of an exact (case-sensitive) name, or -1.
int FindMIDICurve(const char* name);
// f(x) for x clamped to 0..1; an unknown curve is taken as "Linear". Never
// allocates: the audio thread calls it.
double ApplyMIDICurve(int curve, double x);

// Message types of a control setting: "CC", "NoteOnOff", "Note".
inline constexpr int kMIDIControlTypesCount = 3;
const char* GetMIDIControlTypeName(int type);
int FindMIDIControlType(const char* name);

// What a stored control setting may hold: channel 0 (any channel) or 1..16,
// controller or note number 0..127. Readers refuse anything else.
inline constexpr bool IsMIDISettingChannel(int channel) { return channel >= 0 && channel <= 16; }
inline constexpr bool IsMIDISettingNumber(int number) { return number >= 0 && number <= 127; }

} // namespace Velk::Audio::Plugin
