#pragma once

#include "audio/dsp/streams/IAudioStream.h"
#include "audio/dsp/midi/IMIDITarget.h"

#include <cstdint>

namespace Velk::Audio::DSP {

class IConstFilterPropertiesVariations;
class ITransportInfo;

// What Init is given.
struct CFilterInitConfig
{
    bool loadDefaults = false;
    int32_t blockSize = 0;
    int32_t changeListSize = 1;
    int32_t ioConfigurationIndex = -1;
    int32_t inputChannels = -1;
    int32_t outputChannels = -1;
    int32_t reserved = 0;
};

// One processing block; composite filters copy it and replace fields for members.
struct CProcessBlock
{
    const IConstAudioStreams* inputs = nullptr;
    IAudioStreams* outputs = nullptr;
    int32_t samplesCount = 0;
    const IConstFilterPropertiesVariations* variations = nullptr;
    const Velk::Audio::MIDI::IConstMIDIEvents* midiInput = nullptr;
    Velk::Audio::MIDI::IMIDITarget* midiOutput = nullptr;
    Velk::Audio::MIDI::IMIDITarget* coreMidiTarget = nullptr;
    ITransportInfo* transport = nullptr;
    int32_t hostFlag = 0;
    int32_t reserved = 0;
};

} // namespace Velk::Audio::DSP
