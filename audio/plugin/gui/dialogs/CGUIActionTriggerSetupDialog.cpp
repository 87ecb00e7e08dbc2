#include "audio/plugin/gui/dialogs/CGUIActionTriggerSetupDialog.h"

#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "audio/plugin/gui/dialogs/TSetupValue.h"
#include "core/events/IEventProvider.h"
#include "gui/layout/CTableLayoutCell.h"

#include <algorithm>

namespace Velk::Audio::Plugin {

namespace {

using Bool = TSetupValue<IMIDIActionTriggerSetting, bool>;
using Int = TSetupValue<IMIDIActionTriggerSetting, int>;
using Learn = TSetupValue<Velk::Core::IEnable, bool>;

} // namespace

CGUIActionTriggerSetupDialog::CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting* setting,
                                                           const IConstMIDICCMessage* source, const char* actionName,
                                                           Velk::Core::ICapture* capture)
    : CGUISetupDialogBase(source, capture)
    , m_setting(setting)
    , m_name(actionName ? actionName : "")
    , m_learner(source, setting, false)
{
    SetLearner(&m_learner);
    constexpr int kBoolean = Velk::DataModel::Objects::kParamTypeBoolean;
    constexpr int kInteger = Velk::DataModel::Objects::kParamTypeInteger;
    FollowSetting(m_setting ? &m_setting->GetChangeEventProvider() : nullptr);
    Velk::Core::IEventProvider* changes = GetSettingEvents();
    auto* midi = new Bool(
        m_setting, [](IMIDIActionTriggerSetting& s) { return s.IsMIDIEnabled(); },
        [](IMIDIActionTriggerSetting& s, bool on) { s.SetMIDIEnabled(on); }, changes, nullptr);
    DescribeParam(midi->GetWritableInfo(), "midiEnabled", kBoolean, 0, 1, 0);
    AddModelParam("midiEnabled", midi);
    auto* channel = new Int(
        m_setting, [](IMIDIActionTriggerSetting& s) { return s.GetChannel(); },
        [](IMIDIActionTriggerSetting& s, int value) { s.SetChannel(std::clamp(value, 0, 16)); }, changes, nullptr);
    DescribeParam(channel->GetWritableInfo(), "channel", kInteger, 0, 16, 0);
    AddModelParam("channel", channel);
    auto* number = new Int(
        m_setting, [](IMIDIActionTriggerSetting& s) { return s.GetNumber(); },
        [](IMIDIActionTriggerSetting& s, int value) { s.SetNumber(std::clamp(value, 0, 127)); }, changes, nullptr);
    DescribeParam(number->GetWritableInfo(), "number", kInteger, 0, 127, 65);
    AddModelParam("number", number);
    auto* learn = new Learn(
        &m_learner, [](Velk::Core::IEnable& e) { return e.IsEnabled(); },
        [](Velk::Core::IEnable& e, bool on) { e.Enable(on); }, m_learner.GetEnabledEventProvider(), nullptr);
    DescribeParam(learn->GetWritableInfo(), "learn", kBoolean, 0, 1, 0);
    AddModelParam("learn", learn);
}

CGUIActionTriggerSetupDialog::~CGUIActionTriggerSetupDialog()
{
    TearDown();
}

std::string CGUIActionTriggerSetupDialog::MakeTitle() const
{
    return std::string("\"") + m_name.GetString() + "\" - MIDI Control Settings";
}

void CGUIActionTriggerSetupDialog::FillTable(Velk::Layout::CTableLayoutCell& table)
{
    table.AddRow(Velk::Layout::CTableLayoutCell::CRowOptions());
    AddHeaderCell(table, "Enable", "MIDI", true);
    AddHeaderCell(table, "Channel", "(0-16)", false);
    AddHeaderCell(table, "CC", "(0-127)", false);
    AddEmptyCell(table, true);

    table.AddRow(Velk::Layout::CTableLayoutCell::CRowOptions());
    AddCheckBox(table, "midiEnabled", nullptr);
    AddEditBox(table, "channel");
    AddEditBox(table, "number");
    AddCheckBox(table, "learn", "Learn");
    AddEmptyCell(table, false);
    AddEmptyCell(table, false);
}

} // namespace Velk::Audio::Plugin
