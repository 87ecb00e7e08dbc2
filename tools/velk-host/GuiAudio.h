#pragma once
// The audio `velk-host gui` and `gui --slot` play through a plug-in's core:
// a 440 Hz tone (or silence) in blocks, with the stand-in clock advanced by
// each block's length.
#include "audio/dsp/midi/CMIDIEvent.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"

#include <cstdint>
#include <vector>

namespace VelkHost {

// The windows' test tone: -18 dBFS, so that the meters show it below their
// red segments (the chain's sum of paths included).
constexpr float kGuiToneLevel = 0.125f;

class CGuiAudio
{
public:
    static constexpr int kBlock = 512;

    CGuiAudio(Velk::Audio::Plugin::CAudioPluginInternalsBase& core, bool tone, double rate);

    // Into the core's MIDI input with the next block.
    void QueueMIDI(const Velk::Audio::MIDI::CMIDIEvent& event) { m_midi.push_back(event); }
    void Run(double seconds);
    // The largest output sample since the last call.
    float TakePeak();

private:
    Velk::Audio::Plugin::CAudioPluginInternalsBase& m_core;
    bool m_tone;
    double m_rate;
    int64_t m_phase = 0;
    double m_elapsed = 0;
    float m_peak = 0.0f;
    std::vector<float> m_in[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> m_out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<Velk::Audio::MIDI::CMIDIEvent> m_midi;
};

} // namespace VelkHost
