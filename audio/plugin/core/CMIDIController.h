#pragma once

#include "audio/plugin/core/CMIDILastMessage.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/gui/dialogs/CMIDIActionTriggerSetting.h"
#include "audio/plugin/gui/dialogs/CMIDICCSetting.h"
#include "core/containers/IVector.h"
#include "core/events/TCommand.h"
#include "core/system/HeldLocks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Velk::Audio::MIDI {
class IConstMIDIEvent;
}

namespace Velk::Audio::Plugin {

// A list of settings seen through their interface.
template <class TInterface, class TItem>
class TSettingsVector : public virtual Velk::Containers::IVector<TInterface>
{
public:
    int32_t GetCount() const override { return int32_t(m_items.size()); }
    const TInterface* GetAt(int32_t index) const override { return m_items[size_t(index)].get(); }
    TInterface* GetAt(int32_t index) override { return m_items[size_t(index)].get(); }
    TItem& Item(int index) { return *m_items[size_t(index)]; }
    const TItem& Item(int index) const { return *m_items[size_t(index)]; }
    void Add(TItem* item) { m_items.emplace_back(item); }

private:
    std::vector<std::unique_ptr<TItem>> m_items;
};

// Receives what MIDI does to the plug-in on the audio thread.
class IMIDIControlTarget
{
public:
    // Input parameter `index` is to take `value` (within its range).
    virtual void SetParamFromMIDI(int index, double value) = 0;
    // Action triggers: 0 next preset, 1 previous preset, 2 next bank, 3 previous bank.
    virtual void TriggerAction(int action) = 0;
    virtual ~IMIDIControlTarget() = default;
};

// The plug-in's MIDI controller: one setting per input and per output
// parameter, four action triggers and the last message. The audio thread
// reads the settings through a snapshot that every edit replaces
// atomically; it neither locks nor allocates.
class CMIDIController : public virtual IMIDIController
{
public:
    // One input setting per range given (min, max of each parameter).
    CMIDIController(const std::vector<std::pair<double, double>>& inputRanges,
                    const std::vector<std::pair<double, double>>& outputRanges);
    ~CMIDIController() override;
    CMIDIController(const CMIDIController&) = delete;
    CMIDIController& operator=(const CMIDIController&) = delete;

    bool IsMIDIFeedbackEnabled() const override { return m_feedback; }
    void SetMIDIFeedbackEnabled(bool enabled) override { m_feedback = enabled; }
    bool IsSendProgramChangeEnabled() const override { return m_sendProgramChange; }
    void SetSendProgramChangeEnabled(bool enabled) override { m_sendProgramChange = enabled; }
    bool IsSendBankSelectEnabled() const override { return m_sendBankSelect; }
    void SetSendBankSelectEnabled(bool enabled) override { m_sendBankSelect = enabled; }
    Velk::Containers::IVector<IMIDICCSetting>& GetInputCCSettings() override { return m_inputs; }
    Velk::Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() override { return m_outputs; }
    IMIDIActionTriggerSetting& GetNextPresetTrigger() override { return *m_triggers[0]; }
    IMIDIActionTriggerSetting& GetPreviousPresetTrigger() override { return *m_triggers[1]; }
    IMIDIActionTriggerSetting& GetNextBankTrigger() override { return *m_triggers[2]; }
    IMIDIActionTriggerSetting& GetPreviousBankTrigger() override { return *m_triggers[3]; }
    const IConstMIDICCMessage& GetLastMessage() const override { return m_lastMessage; }

    CMIDILastMessage& GetLastMessageWriter() { return m_lastMessage; }
    TSettingsVector<IMIDICCSetting, CMIDICCSetting>& GetInputs() { return m_inputs; }
    TSettingsVector<IMIDICCSetting, CMIDICCSetting>& GetOutputs() { return m_outputs; }
    CMIDIActionTriggerSetting& GetTrigger(int action) { return *m_triggers[size_t(action)]; }

    // Audio thread: applies one incoming event through the snapshot.
    void ProcessEvent(const Velk::Audio::MIDI::IConstMIDIEvent& event, IMIDIControlTarget& target);
    // Audio thread, around a block's events: pins the snapshot it reads.
    void BeginBlock();
    void EndBlock();

    // Rebuilds the snapshot now (edits do it themselves).
    void RefreshSnapshot();

    // The settings' owner: every setter of the controller's settings writes
    // under its lock (whoever calls it: the window, a skin's values, a
    // restore), and what changed is told once the calling thread lets go of
    // its outermost hold. A restore holds it across the settings it applies
    // and a save while it reads, so neither meets half of an edit.
    class CSettingsHold
    {
    public:
        explicit CSettingsHold(const CMIDIController& owner);
        ~CSettingsHold();
        CSettingsHold(const CSettingsHold&) = delete;
        CSettingsHold& operator=(const CSettingsHold&) = delete;

    private:
        CMIDIController& m_owner;
    };
    // Whole copies, read under the owner's lock.
    std::vector<CMIDICCSetting> CopyInputs() const;
    std::vector<CMIDICCSetting> CopyOutputs() const;
    CMIDIActionTriggerSetting CopyTrigger(int action) const;

private:
    template <class TBase>
    class COwnedCCSetting;
    class COwnedTrigger;
    // Under a hold: `events` is told when the outermost hold ends.
    void Changed(Velk::Core::IEventProvider& events);

    struct SRule
    {
        bool enabled = false;
        int type = 0, channel = 0, number = 0, curve = 6;
        double min = 0.0, max = 0.0;
    };
    struct SSnapshot
    {
        std::vector<SRule> inputs;
        SRule triggers[4];
    };

    void OnSettingsChanged() { RefreshSnapshot(); }
    static void Fill(SRule& rule, const IMIDICCSetting& setting);
    // Frees replaced snapshots the audio thread no longer reads (under m_writeLock).
    void Reclaim();

    mutable Velk::System::TRecursiveMutex<Velk::System::ELockKind::MidiSettings> m_settingsOwner;
    // Under m_settingsOwner.
    int m_holdDepth = 0;
    std::vector<Velk::Core::IEventProvider*> m_toTell;
    TSettingsVector<IMIDICCSetting, CMIDICCSetting> m_inputs;
    TSettingsVector<IMIDICCSetting, CMIDICCSetting> m_outputs;
    std::vector<std::unique_ptr<CMIDIActionTriggerSetting>> m_triggers;
    CMIDILastMessage m_lastMessage;
    std::atomic<bool> m_feedback {false};
    std::atomic<bool> m_sendProgramChange {false};
    std::atomic<bool> m_sendBankSelect {false};
    Velk::Core::TCommand<CMIDIController> m_changeListener;

    Velk::System::TMutex<Velk::System::ELockKind::MidiSettings> m_writeLock;
    std::atomic<SSnapshot*> m_current {nullptr};
    std::atomic<SSnapshot*> m_inUse {nullptr};
    SSnapshot* m_pinned = nullptr; // audio thread only
    std::vector<SSnapshot*> m_retired;
};

} // namespace Velk::Audio::Plugin
