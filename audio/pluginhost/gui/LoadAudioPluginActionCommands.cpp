// The slot's settings, paste, parameter assignment and MIDI routing commands.
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "appengine/actions/CPasteObjectAction.h"
#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/clipboard/IClipboard.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/IReadDataStream.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "datamodel/values/CCustomPropertyLoading.h"
#include "gui/dialogs/CFileDialog.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/Win32Windows.h"
#include "widgets/dialogs/CGUISysFineEditDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Audio::PluginHost {
namespace {

using Velk::DataModel::Objects::IDynamicPropertyValue;
using ICustom = Velk::DataModel::ModelFaces::ICustom;
using IParam = Velk::DataModel::ModelFaces::IParam;

constexpr const char* kDynamicPropertyValueId = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
constexpr const char* kPluginParamsMapType = "PluginParamsMap";
constexpr const char* kPluginNameType = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";

void SetInCapture(ICustom& property, const IDynamicPropertyValue& value)
{
    property.BeginCapture();
    property.SetValue(value);
    property.EndCapture();
}

void ResetToDefault(IParam* param)
{
    if (!param)
        return;
    param->BeginCapture();
    param->SetValue(param->GetInfo().GetDefault());
    param->EndCapture();
}

// The "PluginParamsMap" list: "itemCount", then "item0" ... Counts come from
// other programs: a negative or too large count, or a missing item, refuses
// the whole list.
class CParamsMapReader : public Velk::Serialization::IDeSerialize
{
public:
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        items.clear();
        int count = 0;
        if (!stream.ReadInt("itemCount", count) || count < 0 ||
            count > CLoadAudioPluginAction::kMaxPastedParams)
            return false;
        items.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            int value = 0;
            if (!stream.ReadInt(("item" + std::to_string(i)).c_str(), value)) {
                items.clear();
                return false;
            }
            items.push_back(value);
        }
        return true;
    }

    std::vector<int32_t> items;
};

// The ranges beside that list: "itemCount", then "min0", "max0", ... Read
// whole or not at all, like the list.
class CParamsMapRangesReader : public Velk::Serialization::IDeSerialize
{
public:
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        ranges.clear();
        int count = 0;
        if (!stream.ReadInt("itemCount", count) || count < 0 || count > CLoadAudioPluginAction::kMaxPastedParams)
            return false;
        ranges.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            double min = 0.0, max = 1.0;
            if (!stream.ReadDouble(("min" + std::to_string(i)).c_str(), min) ||
                !stream.ReadDouble(("max" + std::to_string(i)).c_str(), max) || !std::isfinite(min) ||
                !std::isfinite(max)) {
                ranges.clear();
                return false;
            }
            ranges.emplace_back(min, max);
        }
        return true;
    }

    std::vector<std::pair<double, double>> ranges;
};

// The colour dialog's callback: every colour the dialog reports goes to the
// three parameters.
class CColorCallback : public Velk::GUI::Dialogs::IColorDialogCallback
{
public:
    // Reads the action's followed parameters at each colour: one that went
    // while the dialog was up is null there.
    explicit CColorCallback(IParam* const* params) : m_params(params) {}
    void OnColor(const Velk::Graphics::CColor3& color) override
    {
        const int bytes[3] = {color.r, color.g, color.b};
        for (int i = 0; i < 3; ++i)
            if (m_params[i])
                m_params[i]->SetValue(double(float(bytes[i]) * (1.0f / 255.0f)));
    }

private:
    IParam* const* m_params;
};

} // namespace

// ---------------------------------------------------------------------------
// Settings

void CLoadAudioPluginAction::ToggleBypass()
{
    Velk::Audio::Plugin::IAudioProcessor* processor = GetPropertyValue() ? GetProcessor() : nullptr;
    if (!processor)
        return;
    const bool bypassed = !processor->IsBypassed();
    processor->SetBypass(bypassed);
    if (m_bypassParam)
        SetParamInCapture(m_bypassParam, bypassed ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::ToggleInfiniteTail()
{
    if (!m_pluginProperty)
        return;
    m_pluginProperty->BeginCapture();
    const IDynamicPropertyValue& current = m_pluginProperty->GetValue();
    if (auto* options = dynamic_cast<const Velk::Audio::Plugin::IAudioProcessingOptions*>(&current)) {
        const bool tail = options->GetInfiniteTail();
        std::unique_ptr<IDynamicPropertyValue> copy(current.Clone());
        if (auto* copyOptions = dynamic_cast<Velk::Audio::Plugin::IAudioProcessingOptions*>(copy.get())) {
            copyOptions->SetInfiniteTail(!tail);
            m_pluginProperty->SetValue(*copy);
        }
    }
    m_pluginProperty->EndCapture();
}

void CLoadAudioPluginAction::ToggleAutoScaleEditor()
{
    if (!m_pluginProperty)
        return;
    const IDynamicPropertyValue& current = m_pluginProperty->GetValue();
    auto* scaling = dynamic_cast<const IPluginEditorScaling*>(&current);
    if (!scaling)
        return;
    const bool autoScale = !scaling->GetAutoScaleEditor();
    Velk::Serialization::CMemDataObject state;
    if (!current.SerializeTo(state))
        return;
    std::unique_ptr<IDynamicPropertyValue> value(
        static_cast<IDynamicPropertyValue*>(Velk::Runtime::CreateObject(current.GetTypeId(), kDynamicPropertyValueId)));
    if (!value)
        return;
    PrepareNewPropertyValue(value.get());
    value->DeSerializeFrom(state);
    if (auto* newScaling = dynamic_cast<IPluginEditorScaling*>(value.get()))
        newScaling->SetAutoScaleEditor(autoScale);
    if (m_delayLoadHandler)
        m_delayLoadHandler->Attach(value.get());
    SetInCapture(*m_pluginProperty, *value);
}

void CLoadAudioPluginAction::SetOversamplingRatio(double ratio)
{
    IAudioPluginPropertyValue* hosted = m_pluginProperty ? GetPropertyValue() : nullptr;
    if (!hosted)
        return;
    std::unique_ptr<IDynamicPropertyValue> copy(hosted->Clone());
    auto* value = dynamic_cast<IAudioPluginPropertyValue*>(copy.get());
    if (!value)
        return;
    value->SetOversampling(ratio, value->GetOversamplingQuality());
    if (m_delayLoadHandler)
        m_delayLoadHandler->Attach(value);
    SetInCapture(*m_pluginProperty, *value);
}

void CLoadAudioPluginAction::SetOversamplingQuality(int32_t quality)
{
    IAudioPluginPropertyValue* hosted = m_pluginProperty ? GetPropertyValue() : nullptr;
    if (!hosted)
        return;
    std::unique_ptr<IDynamicPropertyValue> copy(hosted->Clone());
    auto* value = dynamic_cast<IAudioPluginPropertyValue*>(copy.get());
    if (!value)
        return;
    value->SetOversampling(value->GetOversamplingRatio(), quality);
    if (m_delayLoadHandler)
        m_delayLoadHandler->Attach(value);
    SetInCapture(*m_pluginProperty, *value);
}

void CLoadAudioPluginAction::RemovePlugin()
{
    if (!m_pluginProperty)
        return;
    ToggleParamAssignmentInProperty(-1);
    if (m_customNameString)
        SetStringInCapture(m_customNameString, "");
    for (IParam* param : m_colorParams)
        ResetToDefault(param);
    SetInCapture(*m_pluginProperty, Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
}

void CLoadAudioPluginAction::CutPlugin()
{
    CopyPlugin();
    RemovePlugin();
}

void CLoadAudioPluginAction::RenamePlugin()
{
    if (!m_customNameString || !m_widget)
        return;
    if (m_customNameDialog) {
        m_customNameDialog->DestroySystemObject();
        m_customNameDialog.reset();
    }
    auto dialog = std::make_unique<Velk::DataModel::GUIWidgets::CGUISysStringFineEditDialog>(m_customNameString);
    dialog->SetEditWidth(120);
    dialog->Show(false);
    HWND owner = m_widget->GetHandle() ? Velk::GUI::Win32::GetTopLevelWindow(m_widget->GetHandle()) : nullptr;
    if (!dialog->Create(owner))
        return;
    m_customNameDialogPosition = m_menuPoint;
    dialog->SetPosition(m_menuPoint);
    dialog->SetTopMost();
    dialog->Show(true);
    m_customNameDialog = std::move(dialog);
    m_customNameDialog->RunModal(false);
}

int CLoadAudioPluginAction::ColorByte(double value)
{
    return int(std::max(0.0, std::min(255.0, value * 255.0)) + 0.5);
}

void CLoadAudioPluginAction::SelectColor()
{
    if (!m_colorParams[0] || !m_colorParams[1] || !m_colorParams[2])
        return;
    Velk::Graphics::CColor3 initial;
    initial.r = uint8_t(ColorByte(m_colorParams[0]->GetValue()));
    initial.g = uint8_t(ColorByte(m_colorParams[1]->GetValue()));
    initial.b = uint8_t(ColorByte(m_colorParams[2]->GetValue()));
    for (IParam* param : m_colorParams)
        param->BeginCapture();
    CColorCallback callback(m_colorParams);
    Velk::GUI::Dialogs::CColorDialog dialog;
    dialog.SetInitialColor(&initial);
    // Owned by the slot's window, which takes no input while it is up.
    if (!dialog.RunOwnedBy(CAudioPluginPropertyValue::GetModalOwner(m_widget), &callback))
        callback.OnColor(initial);
    for (IParam* param : m_colorParams)
        if (param)
            param->EndCapture();
}

// ---------------------------------------------------------------------------
// Paste and parameter assignment

void CLoadAudioPluginAction::PastePlugin()
{
    if (!m_pluginProperty)
        return;
    Velk::System::IClipboard& system = Velk::System::GetSystemClipboard();
    Velk::Serialization::CObjectClipboard clipboard(system);
    std::unique_ptr<IAudioPluginPropertyValue> value(static_cast<IAudioPluginPropertyValue*>(
        clipboard.CreatePastedObject(IAudioPluginPropertyValue::InterfaceId, nullptr)));
    if (!value)
        return;
    PrepareNewPropertyValue(value.get());
    if (!clipboard.PasteObject(*value, IAudioPluginPropertyValue::InterfaceId, nullptr))
        return;
    if (m_delayLoadHandler)
        m_delayLoadHandler->Attach(value.get());
    ToggleParamAssignmentInProperty(-1);
    if (m_customNameString) {
        Velk::Core::CCharString format;
        Velk::Serialization::MakeClipboardFormatName(kPluginNameType, "PluginName", format);
        std::string name;
        if (std::unique_ptr<Velk::Core::IConstBuffer> data {system.GetData(format.GetString())}) {
            const char* bytes = static_cast<const char*>(data->GetData());
            const size_t size = bytes ? size_t(std::max<int64_t>(data->GetSize(), 0)) : 0;
            name.assign(bytes ? bytes : "", strnlen(bytes ? bytes : "", size));
        }
        SetStringInCapture(m_customNameString, name.c_str());
    }
    if (m_extraDataReceiver)
        m_extraDataReceiver->LoadData(system);
    SetInCapture(*m_pluginProperty, *value);
    const bool pending = m_delayLoadHandler && m_delayLoadHandler->IsRegistered();
    const bool visible = m_editorWindow && m_editorWindow->IsVisible();
    if (!pending && !visible)
        ShowEditorOrReport(true, true);
}

void CLoadAudioPluginAction::PastePluginWithMap()
{
    PastePlugin();
    if (!m_paramMappingProperty)
        return;
    Velk::Serialization::CObjectClipboard clipboard(Velk::System::GetSystemClipboard());
    CParamsMapReader list;
    if (!clipboard.CanPaste(kPluginParamsMapType, nullptr) ||
        !clipboard.PasteObject(list, kPluginParamsMapType, nullptr))
        return;
    // Indexes must name parameters of the pasted plug-in: a list that does
    // not fit is refused whole.
    Velk::Audio::Plugin::IAudioProcessor* processor = GetProcessor();
    const Velk::Audio::Plugin::IPluginParams* params = processor ? processor->GetParams() : nullptr;
    const int32_t count = params ? params->GetCount() : 0;
    for (int32_t index : list.items)
        if (index < 0 || index >= count)
            return;
    m_paramMappingProperty->BeginCapture();
    const auto* current = dynamic_cast<const CParamsMappingTable*>(&m_paramMappingProperty->GetValue());
    CParamsMappingTable copy = current ? *current : CParamsMappingTable();
    bool assigned = false, failed = false;
    for (int32_t index : list.items) {
        if (!ToggleParamAssignment(copy, index)) {
            failed = true;
            break;
        }
        assigned = true;
    }
    // The ranges the items had when copied, when they came with the list.
    CParamsMapRangesReader ranges;
    if (assigned && clipboard.CanPaste(kParamsMapRangesClipboardType, nullptr) &&
        clipboard.PasteObject(ranges, kParamsMapRangesClipboardType, nullptr) &&
        ranges.ranges.size() == list.items.size())
        for (size_t i = 0; i < list.items.size(); ++i)
            for (auto& entry : copy.GetMap())
                for (auto& item : entry.entries)
                    if (item.pluginPropIndex == m_mappingIndex && item.paramIndex == list.items[i]) {
                        item.min = ranges.ranges[i].first;
                        item.max = ranges.ranges[i].second;
                    }
    if (assigned)
        m_paramMappingProperty->SetValue(copy);
    m_paramMappingProperty->EndCapture();
    if (failed && m_widget)
        Velk::GUI::ShowErrorMessage(CAudioPluginPropertyValue::GetModalOwner(m_widget),
                                    "Could not map all parameters: all controls are already assigned.",
                                    "Incomplete Parameter Mapping");
}

void CLoadAudioPluginAction::MapAllParams()
{
    if (!m_paramMappingProperty)
        return;
    m_paramMappingProperty->BeginCapture();
    const auto* current = dynamic_cast<const CParamsMappingTable*>(&m_paramMappingProperty->GetValue());
    CParamsMappingTable copy = current ? *current : CParamsMappingTable();
    ToggleParamAssignment(copy, -1);
    Velk::Audio::Plugin::IAudioProcessor* processor = GetPropertyValue() ? GetProcessor() : nullptr;
    const Velk::Audio::Plugin::IPluginParams* params = processor ? processor->GetParams() : nullptr;
    const int32_t count = params ? params->GetCount() : 0;
    if (m_mappingIndex != -1 && count > 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (ToggleParamAssignment(copy, i))
                continue;
            if (m_messageString) {
                SetStringInCapture(m_messageString, "Not enough controls for all parameters.");
            } else if (m_widget) {
                Velk::GUI::ShowWarningMessage(CAudioPluginPropertyValue::GetModalOwner(m_widget),
                                              "All parameters could not be mapped: not enough controls available.",
                                              "Not Enough Controls for All Parameters");
            }
            break;
        }
    }
    m_paramMappingProperty->SetValue(copy);
    m_paramMappingProperty->EndCapture();
}

void CLoadAudioPluginAction::ToggleParamAssignmentCommand(int32_t paramIndex)
{
    if (!m_paramMappingProperty || ToggleParamAssignmentInProperty(paramIndex) || !m_widget)
        return;
    Velk::GUI::ShowErrorMessage(CAudioPluginPropertyValue::GetModalOwner(m_widget),
                                "Could not map parameter: all controls are already assigned.",
                                "Parameter Mapping Failed");
}

void CLoadAudioPluginAction::ToggleLearnMode()
{
    const bool wasOn = m_learningFlag;
    m_learningFlag = !m_learningFlag;
    if (wasOn)
        StopLearning();
    else
        StartLearning();
}

// ---------------------------------------------------------------------------
// MIDI routing

namespace {

using CConnection = CMIDIRoutingTable::MIDIConnection;

// Runs `edit` on a copy of the routing table and stores the copy in one
// capture when it reports a change. A property that holds no table yet (a
// skin's fresh PROPERTY) starts from an empty one.
template <class TEdit>
void EditRouting(ICustom* property, int32_t slot, TEdit edit)
{
    if (!property || slot == -1)
        return;
    const auto* table = dynamic_cast<const CMIDIRoutingTable*>(&property->GetValue());
    CMIDIRoutingTable copy = table ? *table : CMIDIRoutingTable();
    if (edit(copy))
        SetInCapture(*property, copy);
}

bool RemoveChanged(CMIDIRoutingTable& table, const CConnection& pattern)
{
    const size_t before = table.GetConnections().size();
    table.RemoveMatching(pattern);
    return table.GetConnections().size() != before;
}

} // namespace

void CLoadAudioPluginAction::AddMIDIInput(MIDIInSpec spec)
{
    const int32_t ports = int32_t(m_midiInputPorts.size());
    const int32_t slot = m_mappingIndex;
    EditRouting(m_midiRoutingProperty, slot, [&](CMIDIRoutingTable& table) {
        bool changed = false;
        for (int32_t p = spec.port == -1 ? 0 : spec.port; p < (spec.port == -1 ? ports : spec.port + 1); ++p)
            changed = table.AddConnection({0, p, 1, slot, spec.channel}) || changed;
        return changed;
    });
}

void CLoadAudioPluginAction::RemoveMIDIInput(MIDIInSpec spec)
{
    const int32_t slot = m_mappingIndex;
    EditRouting(m_midiRoutingProperty, slot, [&](CMIDIRoutingTable& table) {
        return RemoveChanged(table, {0, spec.port, 1, slot, spec.channel});
    });
}

void CLoadAudioPluginAction::AddMIDIOutput(int32_t port)
{
    const int32_t ports = int32_t(m_midiOutputPorts.size());
    const int32_t slot = m_mappingIndex;
    EditRouting(m_midiRoutingProperty, slot, [&](CMIDIRoutingTable& table) {
        bool changed = false;
        for (int32_t p = port == -1 ? 0 : port; p < (port == -1 ? ports : port + 1); ++p)
            changed = table.AddConnection({1, slot, 0, p, 0}) || changed;
        return changed;
    });
}

void CLoadAudioPluginAction::RemoveMIDIOutput(int32_t port)
{
    const int32_t slot = m_mappingIndex;
    EditRouting(m_midiRoutingProperty, slot,
                [&](CMIDIRoutingTable& table) { return RemoveChanged(table, {1, slot, 0, port, 0}); });
}

} // namespace Velk::Audio::PluginHost
