#pragma once

#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/IPluginGUIConnections.h"
#include "audio/pluginhost/demo/CSlotLoaders.h"
#include "core/events/TCommand.h"
#include "datamodel/capture/CMTCaptureCustomProperty.h"
#include "datamodel/capture/ICustomPropertyAdapter.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::Audio::PluginHost {

class CHostedPluginFilter;

// The demo plug-in: the product's core classes around a filter that runs the
// plug-in held in its input custom property, published to the skin as
// "dsp.input_property0". Each value put there is connected to its metadata
// and the core's audio set-up before it is stored, and its instance is then
// handed to the audio thread. The slot goes into the core's state beside
// the product's model, and the core's latency follows the slot's plug-in.
class CSlotDemoCore : private Velk::DataModel::Objects::ICustomPropertyAdapterSource
{
public:
    CSlotDemoCore(double sampleRate, int maxBlockSize);
    ~CSlotDemoCore() override;
    CSlotDemoCore(const CSlotDemoCore&) = delete;
    CSlotDemoCore& operator=(const CSlotDemoCore&) = delete;

    Velk::Audio::Plugin::CAudioPluginInternalsBase& GetCore() { return *m_core; }
    // The plug-in property itself (the skin sees it through a proxy).
    Velk::DataModel::Objects::CMTCaptureCustomProperty& GetSlot() { return m_slot; }
    // The slot's MIDI routing table (published as the second input property):
    // the MIDI that reaches the plug-in, and whether its own goes out.
    Velk::DataModel::Objects::CMTCaptureCustomProperty& GetMIDIRouting() { return m_routing; }
    CHostedPluginFilter& GetFilter() { return *m_filter; }
    // The name of the slot's plug-in (empty for an empty slot) and the
    // names of its parameters.
    std::string GetPluginName() const;
    std::vector<std::string> GetParameterNames() const;

private:
    class CAdapter;
    class CPublished;
    class CState;
    Velk::DataModel::Objects::ICustomPropertyAdapter* CreateAdapter() override;
    void OnSlotChanged();
    void OnRoutingChanged();
    void OnIdle();

    double m_sampleRate;
    int m_maxBlockSize;
    CSlotLoaders m_loaders;
    Velk::DataModel::Objects::CMTCaptureCustomProperty m_slot;
    // Before the property it listens to, which goes first.
    Velk::Core::TCommand<CSlotDemoCore> m_routingChanged;
    Velk::DataModel::Objects::CMTCaptureCustomProperty m_routing;
    Velk::Audio::Plugin::TOwnedObjects<Velk::Audio::Plugin::ICustomPropertyObjectFactory, CPublished> m_published;
    CHostedPluginFilter* m_filter;
    std::unique_ptr<Velk::Audio::Plugin::CAudioPluginInternalsBase> m_core;
    Velk::Core::TCommand<CSlotDemoCore> m_slotChanged;
    Velk::Core::TCommand<CSlotDemoCore> m_idle;
    std::unique_ptr<CState> m_state;
};

} // namespace Velk::Audio::PluginHost
