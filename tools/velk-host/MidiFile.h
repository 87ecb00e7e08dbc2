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
    // The frame after the last event (end-of-track markers included).
    int64_t frames = 0;
};

// Throws CFailure naming the file and the reason when it cannot be read, is
// not a Standard MIDI File, or is beyond the limits below.
SMidiFile ReadMidiFile(const std::string& path, double sampleRate);

inline constexpr int64_t kMaxMidiFileBytes = 64ll << 20;
inline constexpr size_t kMaxMidiMessages = 4u << 20;
inline constexpr double kMaxMidiSeconds = 24.0 * 3600.0;

} // namespace VelkHost
