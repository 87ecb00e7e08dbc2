#pragma once

#include "audio/dsp/core/CBaseCoreDSPFilter.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/dsp/midi/IMIDITarget.h"

#include <array>
#include <atomic>
#include <memory>

namespace Velk::Core {
template <class T>
class IRefCountItem;
}
namespace Velk::Audio::Plugin {
class IAudioPlugin;
}

// Kept free of the hosting interfaces' header: the plug-in core's headers
// declare presets interfaces of the same names.
namespace Velk::Audio::PluginHost {

using CSlotPluginHolder = Velk::Core::IRefCountItem<Velk::Audio::Plugin::IAudioPlugin*>;

// A stereo filter that runs the hosted plug-in held in its first input custom
// property ("Plug-in"): the property's side hands each new instance over with
// Offer, the audio thread takes it at the start of a block, and the instance
// it let go comes back to the offering thread through Collect. Nothing on the
// audio path allocates or locks; an empty slot passes the audio through.
// The second property ("MIDI Routing") says which MIDI reaches the plug-in
// and whether its MIDI goes out (RouteMIDI).
class CHostedPluginFilter : public Velk::Audio::DSP::CBaseCoreDSPFilter
{
public:
    // MIDI input ports routed (an event's port; none given is port 0).
    static constexpr int kMIDIPorts = 16;
    // Per input port: bit 0 all channels, bit c channel c (1-16).
    using CMIDIRoutes = std::array<uint32_t, kMIDIPorts>;

    CHostedPluginFilter();
    CHostedPluginFilter(const CHostedPluginFilter& other);
    ~CHostedPluginFilter() override;

    IFilter* Clone() const override { return new CHostedPluginFilter(*this); }
    const Velk::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override;
    const Velk::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // A held plug-in may sound without input (an instrument, a tail).
    bool AlwaysProcess() const override { return true; }
    void ProcessBlock(const Velk::Audio::DSP::CProcessBlock& block) override;
    // Any thread: the audio thread asks through the bypass manager while the
    // offering side may change it.
    int32_t GetLatency() const override
    {
        Answer(true);
        return m_slotLatency.load(std::memory_order_relaxed);
    }

    // Off the audio thread, one thread at a time: the holder of the plug-in
    // to run from the next block on (a reference is taken), or null for none.
    // The filter's latency becomes the plug-in's.
    void Offer(CSlotPluginHolder* holder);
    // Off the audio thread, as Offer: the filter's latency becomes that of the
    // holder's plug-in now (plug-ins may tell theirs only once running);
    // true when it changed.
    bool FollowLatency(CSlotPluginHolder* holder);
    // Releases the holders the audio thread no longer uses.
    void Collect();
    // True when the audio thread runs a plug-in (for tests and reports).
    bool IsRunningPlugin() const { return m_running.load(); }
    // Any thread: the MIDI the plug-in takes from the next block on, and
    // whether its own MIDI output goes out.
    void RouteMIDI(const CMIDIRoutes& inputs, bool output);

private:
    // The events of a block that the routes let through (a view; no copy).
    class CRoutedEvents : public Velk::Audio::MIDI::IConstMIDIEvents
    {
    public:
        static constexpr int32_t kCapacity = 1024;
        int32_t GetCount() const override { return m_count; }
        const Velk::Audio::MIDI::IConstMIDIEvent* GetAt(int32_t index) const override
        {
            return index >= 0 && index < m_count ? m_source->GetAt(m_indexes[size_t(index)]) : nullptr;
        }
        const Velk::Audio::MIDI::IConstMIDIEvents* Route(const Velk::Audio::MIDI::IConstMIDIEvents* source,
                                                         const std::array<std::atomic<uint32_t>, kMIDIPorts>& routes);

    private:
        const Velk::Audio::MIDI::IConstMIDIEvents* m_source = nullptr;
        std::array<int32_t, kCapacity> m_indexes {};
        int32_t m_count = 0;
    };

    static void Drop(CSlotPluginHolder* holder);

    Velk::Audio::DSP::CProcessInfo m_processInfo;
    // Written by Offer, emptied by the audio thread.
    std::atomic<CSlotPluginHolder*> m_pending {nullptr};
    // True while m_pending holds an offer (an offer of "none" is null).
    std::atomic<bool> m_hasOffer {false};
    // The audio thread's own.
    CSlotPluginHolder* m_current = nullptr;
    // Handed back by the audio thread; Collect releases it.
    std::atomic<CSlotPluginHolder*> m_retired {nullptr};
    std::atomic<bool> m_running {false};
    // The plug-in's latency, written by the offering side (the base's plain
    // field is for filters that set theirs on the audio thread).
    std::atomic<int32_t> m_slotLatency {0};
    std::array<std::atomic<uint32_t>, kMIDIPorts> m_midiRoutes {};
    std::atomic<bool> m_midiOut {false};
    // The audio thread's own.
    CRoutedEvents m_routed;
    Velk::Audio::MIDI::CDummyMidiTarget m_dropped;
};

} // namespace Velk::Audio::PluginHost
