#pragma once

#include "audio/dsp/core/CFilterProperties.h"
#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "audio/dsp/io/CDynamicParamsValues.h"
#include "audio/dsp/midi/IMIDITarget.h"
#include "audio/dsp/streams/CAudioStream.h"
#include "audio/dsp/streams/CAudioStreams.h"
#include "audio/plugin/core/CAudioPluginDataPath.h"
#include "audio/plugin/core/CAudioPluginDefaultSettings.h"
#include "audio/plugin/core/CHostDoor.h"
#include "audio/plugin/core/CMIDIController.h"
#include "audio/plugin/core/CPresetsManager.h"
#include "audio/plugin/core/IEngineInterfaces.h"
#include "audio/plugin/gui/CGUIConnections.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/HeldLocks.h"
#include "core/system/ITimerProvider.h"
#include "core/serialization/ISerializable.h"
#include "core/serialization/CIncrementalHistoryManager.h"
#include "datamodel/capture/CMTCaptureParam.h"
#include "datamodel/capture/TValue.h"
#include "datamodel/objects/CObjectInfo.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace Velk::Audio::DSP {
class IFilter;
}
namespace Velk::Audio::MIDI {
class CMIDIEvent;
}

namespace Velk::System {
class IThreadInvoker;
}

namespace Velk::Audio::Plugin {

class CAudioPluginModel;
class CAudioPluginSkinGUI;
class IPluginGUI;

// A list of objects the core owns, seen through one interface.
template <class TInterface, class TItem>
class TOwnedObjects : public virtual Velk::Containers::IConstVector<TInterface>
{
public:
    int32_t GetCount() const override { return int32_t(m_items.size()); }
    const TInterface* GetAt(int32_t index) const override { return m_items[size_t(index)].get(); }
    TItem& Item(int index) const { return *m_items[size_t(index)]; }
    void Add(TItem* item) { m_items.emplace_back(item); }

private:
    std::vector<std::unique_ptr<TItem>> m_items;
};

// The selected I/O configuration: -1 (automatic) or an index of the
// filter's list; any other value is refused.
class CSelectedIOConfig : public Velk::Core::TValue<int, Velk::System::CMTEventProvider>
{
public:
    explicit CSelectedIOConfig(int count) : m_count(count) { TValue::SetValue(-1); }
    void SetValue(int value) override
    {
        if (value >= -1 && value < m_count)
            TValue::SetValue(value);
    }

private:
    int m_count;
};

// The plug-in core: the product's filter behind its bypass manager, the
// live parameters and outputs the GUI sees, presets, plug-in state, global
// settings and MIDI control. One audio thread calls Process; the others use
// the model objects, presets and state.
class CAudioPluginInternalsBase : public virtual Velk::Serialization::ISerializable,
                                  public virtual IMIDIControlTarget,
                                  public virtual IConnectNotify,
                                  public virtual IPresetStateStore
{
public:
    static constexpr int kStateVersion = 1;

    // Takes `filter` (initialised here) for `sampleRate` and blocks of up to `maxBlockSize`.
    CAudioPluginInternalsBase(Velk::Audio::DSP::IFilter* filter, double sampleRate, int maxBlockSize);
    ~CAudioPluginInternalsBase() override;
    // A host deletes the core from any thread. When delete returns nothing
    // of the core runs again (every destructor, job, timer and callback of
    // it has run or been cancelled): the host may unload the module at once.
    // The door is shut first (a notification under way on another thread is
    // waited for: it holds no lock of ours), a running load stops, a
    // dialog's answer is dropped; a call of ours under way on another
    // thread is waited for (it can no longer reach the host); with the
    // editor open on another thread, the core is destroyed there and delete
    // waits for it (a modal loop of the window is asked to end first), so
    // that thread must keep taking its messages. Delete from inside a call
    // of ours on the same thread (a host's callback) destroys as the
    // outermost call of ours on that thread returns; nothing of ours is
    // touched after.
    void operator delete(CAudioPluginInternalsBase* core, std::destroying_delete_t);
    CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
    CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;

    // Audio thread: one block of up to the maximum size; `inputs` and
    // `outputs` hold the filter's channel counts (the connected counts of
    // the selected I/O configuration). Takes no lock and allocates nothing;
    // a block that meets a reconfiguration is silent.
    void Process(const float* const* inputs, float* const* outputs, int frames,
                 const Velk::Audio::MIDI::CMIDIEvent* events, int eventsCount);
    // Any thread: the bypass switches at the next block.
    void SetBypass(bool bypassed) { m_bypassRequest = bypassed; }
    using CStateOwnerLock = Velk::System::TMarkedMutex<std::recursive_mutex, Velk::System::ELockKind::CoreState>;
    // The lock a restore reads its stream under and a save reads under; no
    // call into a host is made while it is held.
    CStateOwnerLock& GetStateOwnerLock() const { return m_stateOwner; }
    // The door every call into the host goes through.
    CHostDoor& GetHostDoor() const { return *m_door; }
    // Off the audio thread: publishes the filter's latency again (a filter
    // whose latency follows what it runs, such as a hosted plug-in).
    void RefreshLatency() { m_latency.SetValue(m_filter->GetLatency()); }
    // Off the audio thread (the core's timer, or between offline blocks):
    // hands what blocks produced to the model objects and raises their events.
    void Idle();
    // Runs Idle on `timers` every `periodMs` (the core's own timer, for a
    // host without a window); null stops it. The provider must outlive the core
    // or be replaced first.
    void SetIdleTimer(Velk::System::ITimerProvider* timers, int periodMs);
    // Raised at the end of each Idle (on its thread): a host built around the
    // core follows there what its filter runs.
    Velk::Core::IEventProvider& GetIdleEvents() { return m_idleEvents; }

    // The live objects.
    int GetInputParamsCount() const { return m_inputParams.GetCount(); }
    Velk::DataModel::Objects::CMTCaptureParam& GetInputParam(int index) const { return m_inputParams.Item(index); }
    int FindInputParam(const char* name) const;
    const TOwnedObjects<IConstParamObject, Velk::DataModel::Objects::CMTCaptureParam>& GetOutputParams() const
    {
        return m_outputParams;
    }
    const TOwnedObjects<IConstParamObject, Velk::DataModel::Objects::CMTCaptureParam>& GetPrivateOutputParams() const
    {
        return m_privateOutputParams;
    }
    Velk::Audio::DSP::IFilter& GetFilter() const { return *m_filter; }
    CMIDIController& GetMIDIController() { return m_midi; }
    CAudioPluginDefaultSettings& GetDefaultSettings() { return *m_settings; }
    CPresetsManager& GetPresetsManager() { return *m_presets; }
    const CAudioPluginDataPath& GetDataPath() const { return m_dataPath; }
    const CGUIConnections& GetConnections() const { return m_connections; }
    // Custom properties that a host built around the core publishes with it
    // ("dsp.input_propertyN"); set before the window is made, kept by the caller.
    void SetInputCustomProperties(const Velk::Containers::IConstVector<ICustomPropertyObjectFactory>* properties)
    {
        m_connections.m_InputCustomProperties = properties;
    }
    Velk::Core::TValue<bool, Velk::System::CMTEventProvider>& GetUseGlobalInputCCSettings() { return m_useGlobalInput; }
    Velk::Core::TValue<bool, Velk::System::CMTEventProvider>& GetUseGlobalOutputCCSettings() { return m_useGlobalOutput; }

    // Loads the product's model file into the core's model on `invoker`'s
    // thread (its timers from `timers`, both outliving the core). False when
    // the load could not be posted, or ran at once and logged an error.
    bool LoadPluginModel(Velk::System::ITimerProvider* timers, Velk::System::IThreadInvoker* invoker);
    CAudioPluginModel* GetPluginModel() const { return m_pluginModel.get(); }

    // The window: made once by the first call (the core keeps it for its
    // lifetime), connected to the core's objects, its state saved as "GUI".
    IPluginGUI* CreatePluginGUI();
    IPluginGUI* GetPluginGUI() const;
    // How many times the window told that its state changed.
    int GetGUIStateChangeCount() const { return m_guiStateChanges.load(); }
    // The undo history over the plug-in state.
    Velk::Serialization::CIncrementalHistoryManager& GetHistoryManager() { return *m_history; }

    // The GUI's state ("GUI") and the model's ("model", the core's own
    // model unless replaced); null: none. A restore reads every part with no
    // lock of ours held. A model part that is an IStagedStatePart is read
    // with the core's values and applied after them, under the core's apply
    // lock (what it tells the host is told after); any other part is read,
    // and so applied, before the core's values are staged: it is whole with
    // the rest only as far as it sees to that itself (a save meanwhile may
    // give its new state with the core's older values). A save writes every
    // part under the core's state lock, so a part's SerializeTo must not
    // call the host.
    void SetGUIState(Velk::Serialization::ISerializable* gui) { m_guiState = gui; }
    void SetModelState(Velk::Serialization::ISerializable* model) { m_modelState = model; }

    // The plug-in state. Writing gives the last whole state (a restore
    // counts at once, before its values are told); reading applies one, all
    // or nothing: the core's values and the model's part are read whole
    // before anything is applied, the GUI's last. The host is told of what a
    // restore changed after the state's lock is let go. The newest restore
    // staged is applied by whichever restoring thread comes first (nothing is
    // told or waited for while its values are set), so a restore returns
    // once it or a newer one is live: what the host reads after it is what it
    // restored. The stream's "ApplicativeContext" tells why ("Preset" for
    // preset files).
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    // The state as XML text (root "Preset"), and back.
    std::string SaveStateText(const char* context) const;
    bool LoadStateText(const char* text, size_t length, const char* context);
    // Preset files: written through a temporary file; read whole or not at all.
    bool SaveStateFile(const char* path, const char* context) const;
    bool LoadStateFile(const char* path, const char* context);

    // IPresetStateStore
    // A preset's load restores the preset's name and file with its values,
    // in one restore; no lock is held across it (the host hears of it).
    bool SavePresetState(const char* path, const char* context) override { return SaveStateFile(path, context); }
    bool LoadPresetState(const char* path, const char* context) override;
    CHostDoor* GetPresetsDoor() override { return m_door.get(); }

    // IMIDIControlTarget (audio thread)
    void SetParamFromMIDI(int index, double value) override;
    void TriggerAction(int action) override;
    // IConnectNotify
    void SetConnected(bool connected) override { m_guiConnected = connected; }
    bool IsGUIConnected() const { return m_guiConnected; }

    const Velk::DataModel::IConstObjectInfo& GetMIDIControllerInfo() const { return m_midiInfo; }

private:
    class CInputLink;
    struct SStagedState;

    void FillConnections();
    void GateHostEvents();
    void ConnectGUI();
    void OnGUIStateChanged() { m_guiStateChanges.fetch_add(1); }
    // Delete was called: see operator delete.
    void CutHost();
    struct SIOCounts
    {
        int inputs, outputs, inputBusses, outputBusses, latency;
    };
    void SizeStreams();
    SIOCounts ReadIOCounts() const;
    void PublishIOCounts(const SIOCounts& counts);
    // The selected I/O configuration changed: the filter is set up again
    // for its channel counts off the audio thread.
    void ApplyIOConfiguration();
    void ApplyUseGlobal();
    void OnInputChanged(int index);
    bool ReadStaged(const Velk::Serialization::IReadDataStream& stream, SStagedState& staged) const;
    // Reads a state whole and publishes it for saves under the state's
    // lock; then applies the newest one staged (see ApplyNewest).
    bool Restore(const Velk::Serialization::IReadDataStream& stream, const char* presetPath);
    void ApplyNewest(const std::shared_ptr<const SStagedState>& own,
                     const Velk::Serialization::IReadDataStream* ownStream);
    // Under the apply lock: the core's values and the model's part; what they
    // change is told after the lock.
    void ApplyStaged(const SStagedState& staged);
    // With no lock held: the window's part (the window takes the newest).
    void ApplyWindowPart(const SStagedState& staged, const Velk::Serialization::IReadDataStream* ownStream);

    // First: every provider below is gated by it, and it outlives them.
    std::shared_ptr<CHostDoor> m_door = CHostDoor::Create();
    std::unique_ptr<Velk::Audio::DSP::IFilter> m_filter;
    double m_sampleRateValue;
    int m_maxBlockSizeValue;
    Velk::Audio::DSP::CFilterPropertiesVariations m_pair;
    Velk::Audio::DSP::CDynamicParamsValues m_rise, m_fall;
    bool m_first = true;
    Velk::Audio::DSP::CFilterBypassManager m_bypass;
    // The host's events of the block being processed, as the filter reads them.
    class CBlockEvents : public Velk::Audio::MIDI::IConstMIDIEvents
    {
    public:
        void Set(const Velk::Audio::MIDI::CMIDIEvent* events, int count)
        {
            m_events = events;
            m_count = events ? count : 0;
        }
        int32_t GetCount() const override { return m_count; }
        const Velk::Audio::MIDI::IConstMIDIEvent* GetAt(int32_t index) const override
        {
            return index >= 0 && index < m_count ? &m_events[index] : nullptr;
        }

    private:
        const Velk::Audio::MIDI::CMIDIEvent* m_events = nullptr;
        int32_t m_count = 0;
    } m_blockEvents;
    std::atomic<bool> m_bypassRequest {false};
    // Who has the filter: a block, a reconfiguration or nobody.
    static constexpr int kEngineIdle = 0, kEngineProcessing = 1, kEngineReconfiguring = 2;
    std::atomic<int> m_engineState {kEngineIdle};
    std::atomic<int> m_silentOutputs {0};
    bool m_bypassed = false;
    std::vector<Velk::Audio::DSP::CAudioStream> m_inViews, m_outViews;
    std::unique_ptr<Velk::Audio::DSP::CAudioStreams> m_inStreams, m_outStreams;

    TOwnedObjects<IParamObject, Velk::DataModel::Objects::CMTCaptureParam> m_inputParams;
    TOwnedObjects<IConstParamObject, Velk::DataModel::Objects::CMTCaptureParam> m_outputParams;
    TOwnedObjects<IConstParamObject, Velk::DataModel::Objects::CMTCaptureParam> m_privateOutputParams;
    std::vector<std::unique_ptr<CInputLink>> m_inputLinks;
    // Written by any thread, taken by the next block.
    std::unique_ptr<std::atomic<double>[]> m_targets;
    std::unique_ptr<std::atomic<bool>[]> m_targetsDirty;
    // Written by blocks (MIDI control, outputs), taken by Idle.
    std::unique_ptr<std::atomic<double>[]> m_fromAudio;
    std::unique_ptr<std::atomic<bool>[]> m_fromAudioDirty;
    std::unique_ptr<std::atomic<double>[]> m_outputValues;
    std::unique_ptr<std::atomic<double>[]> m_privateOutputValues;
    std::atomic<int> m_pendingAction {-1};

    CAudioPluginDataPath m_dataPath;
    CMIDIController m_midi;
    Velk::DataModel::CObjectInfo m_midiInfo;
    std::unique_ptr<CAudioPluginDefaultSettings> m_settings;
    std::unique_ptr<CPresetsManager> m_presets;
    Velk::Core::TValue<double, Velk::System::CMTEventProvider> m_sampleRate;
    Velk::Core::TValue<double, Velk::System::CMTEventProvider> m_maxBlockSize;
    Velk::Core::TValue<int, Velk::System::CMTEventProvider> m_connectedInputs, m_connectedOutputs, m_inputBusses,
        m_outputBusses, m_latency;
    CSelectedIOConfig m_selectedIOConfig;
    Velk::Core::TValue<bool, Velk::System::CMTEventProvider> m_useGlobalInput, m_useGlobalOutput, m_cycleInBank;
    Velk::Core::TValue<int, Velk::System::CMTEventProvider> m_programChangeChannel;
    Velk::Core::TCommand<CAudioPluginInternalsBase> m_useGlobalListener;
    Velk::Core::TCommand<CAudioPluginInternalsBase> m_ioConfigListener;
    Velk::Core::TCommand<CAudioPluginInternalsBase> m_idleCommand;
    Velk::Core::TCommand<CAudioPluginInternalsBase> m_idleTimerCommand;
    Velk::System::ITimerProvider* m_idleTimers = nullptr;
    Velk::System::CMTEventProvider m_idleEvents;
    // The I/O configuration's one owner: a listener reads the selection and
    // sets the filter up under it.
    std::mutex m_ioConfigOwner;
    // The state's owner. A restore holds it while it reads its stream and
    // publishes what it read, a save while it reads: a save gives one whole
    // restore, never half of one, and never waits for the host (nothing
    // holds it while calling out). Any thread may take it; a listener may
    // save or restore again on its thread (recursive). Never taken on the
    // audio path: a block reads only the atomics above. Taken before the
    // window's locks and the model's.
    mutable CStateOwnerLock m_stateOwner;
    // Under m_stateOwner: the newest restore whose values are not all
    // applied yet (what saves write meanwhile).
    std::shared_ptr<const SStagedState> m_restoreInFlight;
    // Counts restores.
    std::atomic<uint64_t> m_restoreGeneration {0};
    // Held while a restore's values are set, never while anything is told or
    // waited for: one restore's values at a time, the newest staged.
    using CApplyLock = Velk::System::TMarkedMutex<std::mutex, Velk::System::ELockKind::CoreApply>;
    CApplyLock m_applyLock;
    // Under m_applyLock: the newest restore applied.
    uint64_t m_liveGeneration = 0;
    std::string m_userDefaultPath;
    Velk::Serialization::ISerializable* m_guiState = nullptr;
    Velk::Serialization::ISerializable* m_modelState = nullptr;
    std::atomic<bool> m_guiConnected {false};
    std::atomic<bool> m_hostCut {false};
    CGUIConnections m_connections;
    // Goes before the objects its model proxies.
    std::unique_ptr<CAudioPluginModel> m_pluginModel;
    std::unique_ptr<Velk::Serialization::CIncrementalHistoryManager> m_history;
    Velk::Core::TCommand<CAudioPluginInternalsBase> m_guiStateListener;
    std::atomic<int> m_guiStateChanges {0};
    // Goes first: it is bound to everything above.
    std::unique_ptr<CAudioPluginSkinGUI> m_gui;
};

} // namespace Velk::Audio::Plugin
