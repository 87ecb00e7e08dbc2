#include "audio/plugin/core/CMIDIController.h"

#include "audio/plugin/core/CInputMIDICCSetting.h"
#include "audio/plugin/core/MIDICurves.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "core/events/CEventProvider.h"

#include <algorithm>

namespace Velk::Audio::Plugin {

namespace {

bool Matches(int ruleChannel, int channel)
{
    // Channel 0 follows every channel.
    return ruleChannel == 0 || ruleChannel == channel;
}

} // namespace

// A setting of the controller: each setter is one edit under the owner's
// lock, stored without telling and told after the outermost hold.
template <class TBase>
class CMIDIController::COwnedCCSetting : public TBase
{
public:
    template <class... TArgs>
    explicit COwnedCCSetting(CMIDIController& owner, TArgs... args) : TBase(args...), m_owner(owner)
    {
    }
    void SetMIDIEnabled(bool enabled) override { Edit([&](CMIDICCSetting& s) { s.SetMIDIEnabled(enabled); }); }
    void SetType(int type) override { Edit([&](CMIDICCSetting& s) { s.SetType(type); }); }
    void SetChannel(int channel) override { Edit([&](CMIDICCSetting& s) { s.SetChannel(channel); }); }
    void SetNumber(int number) override { Edit([&](CMIDICCSetting& s) { s.SetNumber(number); }); }
    void SetAutomationEnabled(bool enabled) override
    {
        Edit([&](CMIDICCSetting& s) { s.SetAutomationEnabled(enabled); });
    }
    void SetCurve(int curve) override { Edit([&](CMIDICCSetting& s) { s.SetCurve(curve); }); }
    void SetMin(double value) override { Edit([&](CMIDICCSetting& s) { s.SetMin(value); }); }
    void SetMax(double value) override { Edit([&](CMIDICCSetting& s) { s.SetMax(value); }); }

private:
    template <class F>
    void Edit(F edit)
    {
        const CSettingsHold hold(m_owner);
        // The base's setters on a copy (whose events no one hears), then
        // its fields stored here without telling.
        CMIDICCSetting next(static_cast<const CMIDICCSetting&>(*this));
        edit(next);
        if (next == *this)
            return;
        static_cast<CMIDICCSetting&>(*this) = next;
        m_owner.Changed(this->GetChangeEventProvider());
    }

    CMIDIController& m_owner;
};

class CMIDIController::COwnedTrigger : public CMIDIActionTriggerSetting
{
public:
    explicit COwnedTrigger(CMIDIController& owner) : m_owner(owner) {}
    void SetMIDIEnabled(bool enabled) override
    {
        Edit([&](CMIDIActionTriggerSetting& s) { s.SetMIDIEnabled(enabled); });
    }
    void SetType(int type) override { Edit([&](CMIDIActionTriggerSetting& s) { s.SetType(type); }); }
    void SetChannel(int channel) override { Edit([&](CMIDIActionTriggerSetting& s) { s.SetChannel(channel); }); }
    void SetNumber(int number) override { Edit([&](CMIDIActionTriggerSetting& s) { s.SetNumber(number); }); }

private:
    template <class F>
    void Edit(F edit)
    {
        const CSettingsHold hold(m_owner);
        CMIDIActionTriggerSetting next(static_cast<const CMIDIActionTriggerSetting&>(*this));
        edit(next);
        if (next.IsMIDIEnabled() == IsMIDIEnabled() && next.GetType() == GetType() &&
            next.GetChannel() == GetChannel() && next.GetNumber() == GetNumber())
            return;
        static_cast<CMIDIActionTriggerSetting&>(*this) = next;
        m_owner.Changed(GetChangeEventProvider());
    }

    CMIDIController& m_owner;
};

CMIDIController::CSettingsHold::CSettingsHold(const CMIDIController& owner)
    : m_owner(const_cast<CMIDIController&>(owner))
{
    m_owner.m_settingsOwner.lock();
    ++m_owner.m_holdDepth;
}

CMIDIController::CSettingsHold::~CSettingsHold()
{
    std::vector<Velk::Core::IEventProvider*> tell;
    if (--m_owner.m_holdDepth == 0)
        tell.swap(m_owner.m_toTell);
    m_owner.m_settingsOwner.unlock();
    for (Velk::Core::IEventProvider* events : tell)
        if (auto* provider = dynamic_cast<Velk::Core::CEventProvider*>(events))
            provider->Notify();
}

void CMIDIController::Changed(Velk::Core::IEventProvider& events)
{
    if (std::find(m_toTell.begin(), m_toTell.end(), &events) == m_toTell.end())
        m_toTell.push_back(&events);
}

std::vector<CMIDICCSetting> CMIDIController::CopyInputs() const
{
    const CSettingsHold hold(*this);
    std::vector<CMIDICCSetting> copy;
    for (int i = 0; i < m_inputs.GetCount(); ++i)
        copy.emplace_back(m_inputs.Item(i));
    return copy;
}

std::vector<CMIDICCSetting> CMIDIController::CopyOutputs() const
{
    const CSettingsHold hold(*this);
    std::vector<CMIDICCSetting> copy;
    for (int i = 0; i < m_outputs.GetCount(); ++i)
        copy.emplace_back(m_outputs.Item(i));
    return copy;
}

CMIDIActionTriggerSetting CMIDIController::CopyTrigger(int action) const
{
    const CSettingsHold hold(*this);
    return CMIDIActionTriggerSetting(static_cast<const CMIDIActionTriggerSetting&>(*m_triggers[size_t(action)]));
}

CMIDIController::CMIDIController(const std::vector<std::pair<double, double>>& inputRanges,
                                 const std::vector<std::pair<double, double>>& outputRanges)
    : m_changeListener(this, &CMIDIController::OnSettingsChanged)
{
    for (const auto& range : inputRanges)
        m_inputs.Add(new COwnedCCSetting<CInputMIDICCSetting>(*this, range.first, range.second));
    for (const auto& range : outputRanges) {
        auto* setting = new COwnedCCSetting<CMIDICCSetting>(*this, false);
        setting->SetMin(range.first);
        setting->SetMax(range.second);
        m_outputs.Add(setting);
    }
    for (int i = 0; i < 4; ++i)
        m_triggers.emplace_back(new COwnedTrigger(*this));
    for (int i = 0; i < m_inputs.GetCount(); ++i)
        m_inputs.Item(i).GetChangeEventProvider().AddListener(&m_changeListener);
    for (auto& trigger : m_triggers)
        trigger->GetChangeEventProvider().AddListener(&m_changeListener);
    RefreshSnapshot();
}

CMIDIController::~CMIDIController()
{
    for (int i = 0; i < m_inputs.GetCount(); ++i)
        m_inputs.Item(i).GetChangeEventProvider().RemoveListener(&m_changeListener);
    for (auto& trigger : m_triggers)
        trigger->GetChangeEventProvider().RemoveListener(&m_changeListener);
    delete m_current.load();
    for (SSnapshot* old : m_retired)
        delete old;
}

void CMIDIController::Fill(SRule& rule, const IMIDICCSetting& setting)
{
    rule.enabled = setting.IsMIDIEnabled();
    rule.type = setting.GetType();
    rule.channel = setting.GetChannel();
    rule.number = setting.GetNumber();
    rule.curve = setting.GetCurve();
    rule.min = setting.GetMin();
    rule.max = setting.GetMax();
}

void CMIDIController::RefreshSnapshot()
{
    // Built under the lock: of two edits on two threads, the later snapshot wins.
    std::lock_guard lock(m_writeLock);
    auto* next = new SSnapshot;
    next->inputs.resize(size_t(m_inputs.GetCount()));
    for (int i = 0; i < m_inputs.GetCount(); ++i)
        Fill(next->inputs[size_t(i)], m_inputs.Item(i));
    for (int i = 0; i < 4; ++i) {
        SRule& rule = next->triggers[i];
        const CMIDIActionTriggerSetting& trigger = *m_triggers[size_t(i)];
        rule.enabled = trigger.IsMIDIEnabled();
        rule.type = trigger.GetType();
        rule.channel = trigger.GetChannel();
        rule.number = trigger.GetNumber();
    }
    if (SSnapshot* old = m_current.exchange(next))
        m_retired.push_back(old);
    Reclaim();
}

void CMIDIController::Reclaim()
{
    // A reader publishes the snapshot it pins before it checks that it is
    // still current, so one not pinned now is never read again.
    SSnapshot* pinned = m_inUse.load();
    auto kept = std::remove_if(m_retired.begin(), m_retired.end(), [pinned](SSnapshot* old) {
        if (old == pinned)
            return false;
        delete old;
        return true;
    });
    m_retired.erase(kept, m_retired.end());
}

void CMIDIController::BeginBlock()
{
    SSnapshot* snapshot = m_current.load();
    for (;;) {
        m_inUse.store(snapshot);
        SSnapshot* again = m_current.load();
        if (again == snapshot)
            break;
        snapshot = again;
    }
    m_pinned = snapshot;
}

void CMIDIController::EndBlock()
{
    m_pinned = nullptr;
    m_inUse.store(nullptr);
}

void CMIDIController::ProcessEvent(const Velk::Audio::MIDI::IConstMIDIEvent& event, IMIDIControlTarget& target)
{
    const bool pinnedHere = m_pinned == nullptr;
    if (pinnedHere)
        BeginBlock();
    const uint8_t* data = event.GetData();
    const int kind = data[0] & 0xF0;
    const int channel = (data[0] & 0x0F) + 1;
    const int number = data[1] & 0x7F;
    const int value = data[2] & 0x7F;
    const bool isCC = kind == 0xB0;
    const bool noteOn = kind == 0x90 && value > 0;
    const bool noteOff = kind == 0x80 || (kind == 0x90 && value == 0);
    if (isCC)
        m_lastMessage.Write(channel, number, value);
    const SSnapshot& snapshot = *m_pinned;
    for (size_t i = 0; i < snapshot.inputs.size(); ++i) {
        const SRule& rule = snapshot.inputs[i];
        if (!rule.enabled || rule.number != number || !Matches(rule.channel, channel))
            continue;
        const double span = rule.max - rule.min;
        if (rule.type == 0 && isCC)
            target.SetParamFromMIDI(int(i), rule.min + span * ApplyMIDICurve(rule.curve, value / 127.0));
        else if (rule.type == 1 && (noteOn || noteOff))
            target.SetParamFromMIDI(int(i), noteOn ? rule.max : rule.min);
        else if (rule.type == 2 && noteOn)
            target.SetParamFromMIDI(int(i), rule.min + span * ApplyMIDICurve(rule.curve, value / 127.0));
    }
    for (int action = 0; action < 4; ++action) {
        const SRule& rule = snapshot.triggers[action];
        if (!rule.enabled || rule.number != number || !Matches(rule.channel, channel))
            continue;
        if ((rule.type == 0 && isCC && value >= 64) || (rule.type != 0 && noteOn))
            target.TriggerAction(action);
    }
    if (pinnedHere)
        EndBlock();
}

} // namespace Velk::Audio::Plugin
