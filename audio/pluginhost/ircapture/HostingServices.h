#pragma once

// What the impulse-response capture drives: the hosted plug-in interfaces of
// plug-in hosting, and the least of the skin engine's action interface (its
// owner's full declaration replaces this part when the skin engine arrives).

#include "audio/pluginhost/core/HostingInterfaces.h"
#include "core/events/ICommand.h"

namespace Velk::Audio::PluginHost {

// What a new plug-in instance is set up with: sample rate, block size,
// connected input and output counts, input and output bus counts.
using CPluginIORecord = Velk::Audio::DSP::CAudioInitSettings;

// Sets a new instance up from the hosted one (its metadata), the hosting
// context (its preferences) and the record; any may be null.
void InitPluginInstance(Velk::DataModel::Objects::IDynamicPropertyValue* instance,
                        Velk::DataModel::Objects::IDynamicPropertyValue* hosted, Velk::Runtime::IDynamicObject* context,
                        const CPluginIORecord* record);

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
