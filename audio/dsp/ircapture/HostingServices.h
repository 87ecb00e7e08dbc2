#pragma once

// The least of the plug-in core, skin engine and plug-in hosting services that
// the impulse-response capture drives. Their owners' full declarations replace
// these when those subsystems arrive.

#include "audio/dsp/streams/IAudioStream.h"
#include "core/events/ICommand.h"

#include <cstdint>

namespace Velk::Audio::DSP {
class IIOConfiguration;
}
namespace Velk::DataModel::Objects {
class IDynamicPropertyValue;
}
namespace Velk::Runtime {
class IDynamicObject;
}

namespace Velk::Audio::Plugin {

// One block handed to a processor: channel lists and length, no MIDI and no
// transport information.
struct CAudioProcessRequest
{
    Velk::Audio::DSP::IAudioStreams* inputs = nullptr;
    Velk::Audio::DSP::IAudioStreams* outputs = nullptr;
    int32_t samplesCount = 0;
    const void* midiInput = nullptr;
    void* midiOutput = nullptr;
    const void* transport = nullptr;
};

// The processing interface of a plug-in instance, as far as an offline
// driver needs it.
class IAudioProcessor
{
public:
    virtual const Velk::Audio::DSP::IIOConfiguration& GetIOConfiguration() const = 0;
    virtual int32_t GetLatency() const = 0;
    virtual bool StartProcessing() = 0;
    virtual void Process(const CAudioProcessRequest& request) = 0;
    virtual void EndProcessing() = 0;
    virtual ~IAudioProcessor() {}
};

} // namespace Velk::Audio::Plugin

namespace Velk::Audio::PluginHost {

// The value object holding a loaded plug-in, reached from its custom-property
// value (an IDynamicPropertyValue) under this interface id. Its class id is the
// value's type id and its state is the value's serialized form.
class IAudioPluginPropertyValue
{
public:
    static constexpr const char* InterfaceId = "{E900AD5C-B0A3-480f-A963-328411029EE6}";
    virtual Velk::Audio::Plugin::IAudioProcessor* GetAudioProcessor() = 0;
    virtual ~IAudioPluginPropertyValue() {}
};

// What a new plug-in instance is set up with.
struct CPluginIORecord
{
    double sampleRate = 0.0;
    int32_t blockSize = 0;
    int32_t connectedInputs = -1;
    int32_t connectedOutputs = -1;
    int32_t inputBuses = 0;
    int32_t outputBuses = 0;
};

// Sets a new instance up from the hosted one, the hosting context and the
// record (any may be null). Installed by plug-in hosting.
using InitPluginInstanceFunction = void (*)(Velk::DataModel::Objects::IDynamicPropertyValue* instance,
                                            Velk::DataModel::Objects::IDynamicPropertyValue* hosted,
                                            Velk::Runtime::IDynamicObject* context, const CPluginIORecord* record);

} // namespace Velk::Audio::PluginHost

namespace Velk::AppEngine {

class ISkinModel;

// A skin action object: Execute runs it.
class ICustomAction : public Velk::Core::ICommand
{
public:
    // Stores a context value given by the owner (its message log) and returns the previous one.
    virtual void* SetContext(void* context) = 0;
    // Resolves the objects the action needs; false when it cannot run.
    virtual bool Attach(ISkinModel& model) = 0;
    virtual void Detach() = 0;
    ~ICustomAction() override {}
};

} // namespace Velk::AppEngine
