#pragma once

// Standard MIDI Files for velk-host --midi, read through libsmf: the channel
// messages of every track in time order, placed on frames at a sample rate.

#include <cstdint>
#include <string>
#include <vector>

namespace VelkHost {

struct SMidiMessage
{
    int64_t frame = 0;
    uint8_t bytes[3] = {};
    int size = 0;
};

struct SMidiFile
{
    std::vector<SMidiMessage> messages;
    // The frame of the last event (end-of-track markers included): the
    // file's length.
    int64_t frames = 0;
};

// Throws CFailure naming the file and the reason when it cannot be read, is
// not a Standard MIDI File, or is beyond the limits below.
SMidiFile ReadMidiFile(const std::string& path, double sampleRate);

inline constexpr int64_t kMaxMidiFileBytes = 64ll << 20;
// Events of every kind, counted before the file is read into memory (the
// reader holds some 140 bytes an event), and the channel messages kept.
inline constexpr size_t kMaxMidiEvents = 1u << 20;
inline constexpr size_t kMaxMidiMessages = 1u << 20;
inline constexpr unsigned kMaxMidiTracks = 1024;
// Tempo changes times the events of the other tracks (see CheckStructure).
inline constexpr double kMaxMidiTempoWork = 1e9;
inline constexpr double kMaxMidiSeconds = 24.0 * 3600.0;

} // namespace VelkHost
