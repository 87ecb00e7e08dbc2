#include "audio/plugin/gui/dialogs/CGUIControlSetupDialog.h"

#include "audio/plugin/gui/dialogs/CStrictValueToText.h"
#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "audio/plugin/gui/dialogs/TSetupValue.h"
#include "core/events/IEventProvider.h"
#include "datamodel/objects/CParamInfo.h"
#include "gui/layout/CTableLayoutCell.h"

#include <algorithm>

namespace Velk::Audio::Plugin {

namespace {

using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::IConstParamInfo;
using Bool = TSetupValue<IMIDICCSetting, bool>;
using Int = TSetupValue<IMIDICCSetting, int>;
using Double = TSetupValue<IMIDICCSetting, double>;
using Learn = TSetupValue<Velk::Core::IEnable, bool>;

constexpr int kBoolean = Velk::DataModel::Objects::kParamTypeBoolean;
constexpr int kInteger = Velk::DataModel::Objects::kParamTypeInteger;
constexpr int kCurveCount = 13;

const char* const kResponseLabels[kCurveCount] = {"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1", "Fast", "Linear",
                                                  "Slow",   "Slow 1", "Slow 2", "Slow 3", "Slow 4", "Slow 5"};


// Within the described range; a NaN stays out.
bool ClampToRange(double& value, const IConstParamInfo* info)
{
    if (value != value)
        return false;
    if (info) {
        const double low = std::min(info->GetMin(), info->GetMax());
        const double high = std::max(info->GetMin(), info->GetMax());
        value = std::min(std::max(value, low), high);
    }
    return true;
}

} // namespace

CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting* setting, const IConstMIDICCMessage* source,
                                               const IConstParamInfo* description, Velk::Core::ICapture* capture,
                                               bool output)
    : CGUISetupDialogBase(source, capture)
    , m_setting(setting)
    , m_description(description)
    , m_output(output)
    , m_learner(source, setting, false)
{
    SetLearner(&m_learner);
    RegisterParams();
}

CGUIControlSetupDialog::~CGUIControlSetupDialog()
{
    TearDown();
}

const char* CGUIControlSetupDialog::GetResponseLabel(int index, bool output)
{
    if (index < 0 || index >= kCurveCount)
        return nullptr;
    return kResponseLabels[output ? kCurveCount - 1 - index : index];
}

void CGUIControlSetupDialog::RegisterParams()
{
    FollowSetting(m_setting ? &m_setting->GetChangeEventProvider() : nullptr);
    Velk::Core::IEventProvider* changes = GetSettingEvents();
    if (m_output) {
        auto* automation = new Bool(
            m_setting, [](IMIDICCSetting& s) { return s.IsAutomationEnabled(); },
            [](IMIDICCSetting& s, bool on) { s.SetAutomationEnabled(on); }, changes, nullptr);
        DescribeParam(automation->GetWritableInfo(), "automationEnabled", kBoolean, 0, 1, 0);
        AddModelParam("automationEnabled", automation);
    }
    auto* midi = new Bool(
        m_setting, [](IMIDICCSetting& s) { return s.IsMIDIEnabled(); },
        [](IMIDICCSetting& s, bool on) { s.SetMIDIEnabled(on); }, changes, nullptr);
    DescribeParam(midi->GetWritableInfo(), "midiEnabled", kBoolean, 0, 1, 0);
    AddModelParam("midiEnabled", midi);

    const int lowestChannel = m_output ? 1 : 0;
    auto* channel = new Int(
        m_setting, [](IMIDICCSetting& s) { return s.GetChannel(); },
        [lowestChannel](IMIDICCSetting& s, int value) { s.SetChannel(std::clamp(value, lowestChannel, 16)); }, changes,
        nullptr);
    DescribeParam(channel->GetWritableInfo(), "channel", kInteger, lowestChannel, 16, lowestChannel);
    AddModelParam("channel", channel);

    auto* number = new Int(
        m_setting, [](IMIDICCSetting& s) { return s.GetNumber(); },
        [](IMIDICCSetting& s, int value) { s.SetNumber(std::clamp(value, 0, 127)); }, changes, nullptr);
    DescribeParam(number->GetWritableInfo(), "number", kInteger, 0, 127, 65);
    AddModelParam("number", number);

    auto* curve = new Int(
        m_setting, [](IMIDICCSetting& s) { return s.GetCurve(); },
        [](IMIDICCSetting& s, int value) { s.SetCurve(std::clamp(value, 0, kCurveCount - 1)); }, changes, nullptr);
    DescribeParam(curve->GetWritableInfo(), "curve", kInteger, 0, kCurveCount - 1, 6);
    AddModelParam("curve", curve);

    const IConstParamInfo* range = m_description;
    auto* min = new Double(
        m_setting, [](IMIDICCSetting& s) { return s.GetMin(); },
        [range](IMIDICCSetting& s, double value) {
            if (ClampToRange(value, range))
                s.SetMin(value);
        },
        changes, nullptr);
    auto* max = new Double(
        m_setting, [](IMIDICCSetting& s) { return s.GetMax(); },
        [range](IMIDICCSetting& s, double value) {
            if (ClampToRange(value, range))
                s.SetMax(value);
        },
        changes, nullptr);
    if (m_description) {
        min->GetWritableInfo() = CParamInfo(*m_description);
        max->GetWritableInfo() = CParamInfo(*m_description);
        min->GetWritableInfo().SetDefault(m_description->GetMin());
        max->GetWritableInfo().SetDefault(m_description->GetMax());
        for (Double* end : {min, max})
            end->GetWritableInfo().SetValueToText(
                new CStrictValueToText(m_description->GetValueToText(), m_description->GetUnit()), true);
    }
    AddModelParam("min", min);
    AddModelParam("max", max);

    auto* learn = new Learn(
        &m_learner, [](Velk::Core::IEnable& e) { return e.IsEnabled(); },
        [](Velk::Core::IEnable& e, bool on) { e.Enable(on); }, m_learner.GetEnabledEventProvider(), nullptr);
    DescribeParam(learn->GetWritableInfo(), "learn", kBoolean, 0, 1, 0);
    AddModelParam("learn", learn);
}

std::string CGUIControlSetupDialog::MakeTitle() const
{
    const char* name = m_description ? m_description->GetName() : nullptr;
    return std::string("\"") + (name ? name : "") + "\"" +
           (m_output ? " - MIDI & Automation Output Settings" : " - MIDI & Automation Input Settings");
}

void CGUIControlSetupDialog::FillTable(Velk::Layout::CTableLayoutCell& table)
{
    table.AddRow(Velk::Layout::CTableLayoutCell::CRowOptions());
    if (m_output)
        AddHeaderCell(table, "Enable", "Autom.", true);
    AddHeaderCell(table, "Enable", "MIDI", true);
    AddHeaderCell(table, "Channel", m_output ? "(1-16)" : "(0-16)", false);
    AddHeaderCell(table, "CC", "(0-127)", false);
    for (int i = 0; i < 3; ++i)
        AddEmptyCell(table, true);
    AddHeaderCell(table, "Control", "Response", true);
    AddHeaderCell(table, "Control", "Min", true);
    AddHeaderCell(table, "Control", "Max", true);

    table.AddRow(Velk::Layout::CTableLayoutCell::CRowOptions());
    if (m_output)
        AddCheckBox(table, "automationEnabled", nullptr);
    AddCheckBox(table, "midiEnabled", nullptr);
    AddEditBox(table, "channel");
    AddEditBox(table, "number");
    AddCheckBox(table, "learn", "Learn");
    AddEmptyCell(table, false);
    AddEmptyCell(table, false);
    const char* labels[kCurveCount];
    for (int i = 0; i < kCurveCount; ++i)
        labels[i] = GetResponseLabel(i, m_output);
    AddDropDownList(table, "curve", labels, kCurveCount);
    AddValueText(table, "min");
    AddValueText(table, "max");
}

} // namespace Velk::Audio::Plugin
