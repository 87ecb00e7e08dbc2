#include "audio/pluginhost/demo/CHostedPluginFilter.h"

#include "audio/dsp/filters/FilterCommon.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/plugin/hosting/IAudioProcessor.h"
#include "core/ownership/IRefCountItem.h"
#include "datamodel/objects/CCustomPropertyInfo.h"

#include <algorithm>

namespace Velk::Audio::PluginHost {
namespace {

// Stands for an offer of "no plug-in" (a null pending slot means no offer).
CSlotPluginHolder* NoPlugin()
{
    static char marker;
    return reinterpret_cast<CSlotPluginHolder*>(&marker);
}

} // namespace

CHostedPluginFilter::CHostedPluginFilter()
    : m_processInfo(Velk::Audio::DSP::MakeSymmetricProcessInfo(2))
{
    m_customProperties.GetStorage().SetSize(2, false);
    m_customProperties.GetStorage().data[0] =
        Velk::DataModel::Objects::CCustomPropertyInfo("Plug-in", "the plug-in that processes the audio");
    m_customProperties.GetStorage().data[1] =
        Velk::DataModel::Objects::CCustomPropertyInfo("MIDI Routing", "the MIDI that reaches the plug-in");
}

// A clone starts with an empty slot: instances are not shared between filters.
CHostedPluginFilter::CHostedPluginFilter(const CHostedPluginFilter& other)
    : IFilter()
    , CBaseCoreDSPFilter(other)
    , m_processInfo(other.m_processInfo)
{
}

CHostedPluginFilter::~CHostedPluginFilter()
{
    Drop(m_current);
    CSlotPluginHolder* pending = m_pending.exchange(nullptr);
    if (pending != NoPlugin())
        Drop(pending);
    Drop(m_retired.exchange(nullptr));
}

const Velk::Audio::DSP::IConstFilterProductInfo& CHostedPluginFilter::GetProductInfo() const
{
    static const Velk::Audio::DSP::CFilterProductInfo info(Velk::Audio::DSP::Filters::kMakerName, "Plug-in Slot",
                                                           "1.0", Velk::Audio::DSP::Filters::kMakerNotice, "", 31, "");
    return info;
}

void CHostedPluginFilter::Drop(CSlotPluginHolder* holder)
{
    if (holder && holder != NoPlugin())
        holder->Release();
}

void CHostedPluginFilter::Offer(CSlotPluginHolder* holder)
{
    if (holder)
        holder->AddRef();
    // The slot's latency is the plug-in's: set before the audio thread takes it.
    FollowLatency(holder);
    CSlotPluginHolder* replaced = m_pending.exchange(holder ? holder : NoPlugin());
    // An offer the audio thread never took was never used there.
    if (replaced != NoPlugin())
        Drop(replaced);
    Collect();
}

bool CHostedPluginFilter::FollowLatency(CSlotPluginHolder* holder)
{
    Velk::Audio::Plugin::IAudioPlugin* plugin = holder ? holder->GetItem() : nullptr;
    Velk::Audio::Plugin::IAudioProcessor* processor = plugin ? plugin->GetProcessor() : nullptr;
    const int32_t latency = processor ? std::max<int32_t>(0, processor->GetLatency()) : 0;
    if (latency == m_slotLatency.load(std::memory_order_relaxed))
        return false;
    // Stored before the notice: an aggregate that sees the notice reads the new value.
    m_slotLatency.store(latency, std::memory_order_relaxed);
    Velk::Audio::DSP::CLatencyNotice::NoteChange();
    return true;
}

void CHostedPluginFilter::RouteMIDI(const CMIDIRoutes& inputs, bool output)
{
    for (size_t p = 0; p < inputs.size(); ++p)
        m_midiRoutes[p].store(inputs[p], std::memory_order_relaxed);
    m_midiOut.store(output, std::memory_order_relaxed);
}

const Velk::Audio::MIDI::IConstMIDIEvents*
CHostedPluginFilter::CRoutedEvents::Route(const Velk::Audio::MIDI::IConstMIDIEvents* source,
                                          const std::array<std::atomic<uint32_t>, kMIDIPorts>& routes)
{
    m_source = source;
    m_count = 0;
    const int32_t count = source ? source->GetCount() : 0;
    for (int32_t i = 0; i < count && m_count < kCapacity; ++i) {
        const Velk::Audio::MIDI::IConstMIDIEvent* event = source->GetAt(i);
        if (!event || event->GetSize() < 1)
            continue;
        const int port = std::max(0, event->GetPort());
        if (port >= kMIDIPorts)
            continue;
        const uint32_t route = routes[size_t(port)].load(std::memory_order_relaxed);
        const uint8_t status = event->GetData()[0];
        // Channel messages by their channel; system messages with any route of the port.
        const bool taken = status >= 0x80 && status < 0xF0 ? (route & (1u | (2u << (status & 0x0F)))) != 0 : route != 0;
        if (taken)
            m_indexes[size_t(m_count++)] = i;
    }
    return m_count > 0 ? this : nullptr;
}

void CHostedPluginFilter::Collect()
{
    Drop(m_retired.exchange(nullptr));
}

void CHostedPluginFilter::ProcessBlock(const Velk::Audio::DSP::CProcessBlock& block)
{
    // The previous instance must have been collected before another is let go.
    if (m_pending.load(std::memory_order_acquire) && !m_retired.load(std::memory_order_acquire)) {
        CSlotPluginHolder* taken = m_pending.exchange(nullptr, std::memory_order_acq_rel);
        if (taken) {
            CSlotPluginHolder* previous = m_current;
            m_current = taken == NoPlugin() ? nullptr : taken;
            if (previous)
                m_retired.store(previous, std::memory_order_release);
        }
    }
    Velk::Audio::Plugin::IAudioPlugin* plugin = m_current ? m_current->GetItem() : nullptr;
    Velk::Audio::Plugin::IAudioProcessor* processor = plugin ? plugin->GetProcessor() : nullptr;
    m_running.store(processor != nullptr, std::memory_order_relaxed);
    if (!processor) {
        Velk::Audio::DSP::Filters::PassThroughBlock(block);
        return;
    }
    // The hosted processor has its own parameters: the slot's property
    // changes are not its business.
    Velk::Audio::DSP::CProcessBlock hosted = block;
    hosted.variations = nullptr;
    hosted.midiInput = m_routed.Route(block.midiInput, m_midiRoutes);
    if (block.midiOutput && !m_midiOut.load(std::memory_order_relaxed))
        hosted.midiOutput = &m_dropped;
    processor->Process(hosted);
}

} // namespace Velk::Audio::PluginHost
