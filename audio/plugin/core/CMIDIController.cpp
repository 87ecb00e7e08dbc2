#include "audio/plugin/core/CMIDIController.h"

#include "audio/plugin/core/CInputMIDICCSetting.h"
#include "audio/plugin/core/MIDICurves.h"
#include "audio/dsp/midi/CMIDIEvent.h"

#include <algorithm>

namespace Velk::Audio::Plugin {

namespace {

bool Matches(int ruleChannel, int channel)
{
    // Channel 0 follows every channel.
    return ruleChannel == 0 || ruleChannel == channel;
}

} // namespace

CMIDIController::CMIDIController(const std::vector<std::pair<double, double>>& inputRanges,
                                 const std::vector<std::pair<double, double>>& outputRanges)
    : m_changeListener(this, &CMIDIController::OnSettingsChanged)
{
    for (const auto& range : inputRanges)
        m_inputs.Add(new CInputMIDICCSetting(range.first, range.second));
    for (const auto& range : outputRanges) {
        auto* setting = new CMIDICCSetting(false);
        setting->SetMin(range.first);
        setting->SetMax(range.second);
        m_outputs.Add(setting);
    }
    for (int i = 0; i < m_inputs.GetCount(); ++i)
        m_inputs.Item(i).GetChangeEventProvider().AddListener(&m_changeListener);
    for (auto& trigger : m_triggers)
        trigger.GetChangeEventProvider().AddListener(&m_changeListener);
    RefreshSnapshot();
}

CMIDIController::~CMIDIController()
{
    for (int i = 0; i < m_inputs.GetCount(); ++i)
        m_inputs.Item(i).GetChangeEventProvider().RemoveListener(&m_changeListener);
    for (auto& trigger : m_triggers)
        trigger.GetChangeEventProvider().RemoveListener(&m_changeListener);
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
    std::lock_guard<std::mutex> lock(m_writeLock);
    auto* next = new SSnapshot;
    next->inputs.resize(size_t(m_inputs.GetCount()));
    for (int i = 0; i < m_inputs.GetCount(); ++i)
        Fill(next->inputs[size_t(i)], m_inputs.Item(i));
    for (int i = 0; i < 4; ++i) {
        SRule& rule = next->triggers[i];
        rule.enabled = m_triggers[i].IsMIDIEnabled();
        rule.type = m_triggers[i].GetType();
        rule.channel = m_triggers[i].GetChannel();
        rule.number = m_triggers[i].GetNumber();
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
