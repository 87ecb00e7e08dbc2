// The load-plug-in action's parameter mapping and learning, its copy to the
// clipboard and the audio set-up it hands new plug-in values.
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "appengine/actions/CCopyObjectAction.h"
#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/clipboard/IClipboard.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/system/IThreadInvoker.h"
#include "core/utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Velk::Audio::PluginHost {

namespace {

using Velk::DataModel::Objects::IConstParamInfo;

constexpr const char* kPluginNameClipboardType = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";

double ToPosition(const IConstParamInfo& info, double value)
{
    if (const auto* mapper = info.GetPositionMapper())
        return mapper->ValueToPosition(value);
    const double range = info.GetMax() - info.GetMin();
    return range == 0.0 ? 0.0 : (value - info.GetMin()) / range;
}

double FromPosition(const IConstParamInfo& info, double position)
{
    if (const auto* mapper = info.GetPositionMapper())
        return mapper->PositionToValue(position);
    return info.GetMin() + position * (info.GetMax() - info.GetMin());
}

// Deletes a listener when the invoker runs it (after the listener's own
// posted notifications), or when the invoker drops it.
class CDeleteListener : public Velk::Core::ICommand
{
public:
    explicit CDeleteListener(CParameterListener* listener) : m_listener(listener) {}
    ~CDeleteListener() override { delete m_listener; }
    void Execute() override
    {
        delete m_listener;
        m_listener = nullptr;
    }

private:
    CParameterListener* m_listener;
};

// A list of ints as "itemCount" and "item0", "item1", ...
class CIntListWriter : public Velk::Serialization::ISerialize
{
public:
    explicit CIntListWriter(const std::vector<int32_t>& items) : m_items(items) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("itemCount", int32_t(m_items.size()));
        for (size_t i = 0; i < m_items.size(); ++i)
            ok = stream.WriteInt(("item" + std::to_string(i)).c_str(), m_items[i]) && ok;
        return ok;
    }

private:
    const std::vector<int32_t>& m_items;
};

// The ranges of the same items: "itemCount", then "min0", "max0", ...
class CRangeListWriter : public Velk::Serialization::ISerialize
{
public:
    explicit CRangeListWriter(const std::vector<std::pair<double, double>>& ranges) : m_ranges(ranges) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("itemCount", int32_t(m_ranges.size()));
        for (size_t i = 0; i < m_ranges.size(); ++i) {
            ok = stream.WriteDouble(("min" + std::to_string(i)).c_str(), m_ranges[i].first) && ok;
            ok = stream.WriteDouble(("max" + std::to_string(i)).c_str(), m_ranges[i].second) && ok;
        }
        return ok;
    }

private:
    const std::vector<std::pair<double, double>>& m_ranges;
};

} // namespace

const CParamsMappingTable* CLoadAudioPluginAction::GetMappingTable() const
{
    if (!m_paramMappingProperty)
        return nullptr;
    return dynamic_cast<const CParamsMappingTable*>(&m_paramMappingProperty->GetValue());
}

void CLoadAudioPluginAction::OnParamMappingChanged()
{
    ApplyOrDeferMapping();
}

void CLoadAudioPluginAction::ApplyOrDeferMapping()
{
    if (m_aliveParam && m_aliveParam->GetValue() == 0.0) {
        ReleaseParamMapping();
        m_mappingPending = true;
        return;
    }
    ApplyParamMapping();
}

void CLoadAudioPluginAction::ApplyParamMapping()
{
    ReleaseParamMapping();
    if (!m_constPluginProperty || !m_paramMappingProperty || m_mappingIndex == -1)
        return;
    Velk::Audio::Plugin::IAudioProcessor* processor = GetProcessor();
    const CParamsMappingTable* table = GetMappingTable();
    if (!processor || !table)
        return;
    Velk::Audio::Plugin::IPluginParams* params = processor->GetParams();
    const int32_t count = params ? params->GetCount() : 0;
    const bool active = IsAlive();
    // The table may change while strings are written: work on a copy.
    const std::vector<CParamsMappingTable::PluginParamIndexes> map = table->GetMap();
    const size_t n = std::min(m_mappingParams.size(), map.size());
    for (size_t s = 0; s < n; ++s) {
        const auto& entry = map[s].entries;
        for (const auto& item : entry) {
            if (item.pluginPropIndex != m_mappingIndex || item.paramIndex < 0 || item.paramIndex >= count ||
                !m_mappingParams[s])
                continue;
            IPluginParam* param = params->GetAt(item.paramIndex);
            if (!param)
                continue;
            auto mirror = std::make_unique<CMappedParameter>(param, m_mappingParams[s], item.min, item.max, m_invoker);
            mirror->SetEnabled(active);
            // A new range or a new mapping shows at once, not at the
            // parameter's next move.
            if (active && entry.size() == 1)
                mirror->ShowParameter();
            m_mappedParams.push_back(std::move(mirror));
            if (size_t(item.paramIndex) < m_learners.size())
                m_learners[size_t(item.paramIndex)]->SetLearning(false);
            if (entry.size() == 1 && s < m_mappingNameStrings.size())
                if (IString* name = m_mappingNameStrings[s])
                    if (Velk::CoreUtilities::StringEquals(name->GetValue(), name->GetInfo().GetDefaultValue()))
                        SetStringInCapture(name, param->GetInfo().GetName());
            if (s < m_mappingEnableParamIds.size() && !m_mappingEnableParamIds[s].IsEmpty() &&
                s < m_mappingEnableParams.size())
                SetParamInCapture(m_mappingEnableParams[s], 1.0);
        }
    }
}

void CLoadAudioPluginAction::ReleaseParamMapping()
{
    for (auto& learner : m_learners)
        learner->SetLearning(true);
    for (auto& mirror : m_mappedParams)
        DestroyListener(std::move(mirror));
    m_mappedParams.clear();
    if (!m_paramMappingProperty)
        return;
    const CParamsMappingTable* table = GetMappingTable();
    for (size_t s = 0; s < m_mappingEnableParams.size(); ++s) {
        if (!m_mappingEnableParams[s])
            continue;
        if (!table || s >= table->GetMap().size() || table->GetMap()[s].entries.empty())
            SetParamInCapture(m_mappingEnableParams[s], 0.0);
    }
}

void CLoadAudioPluginAction::DestroyListener(std::unique_ptr<CParameterListener> listener)
{
    if (!listener)
        return;
    listener->Detach();
    if (m_invoker) {
        auto* command = new CDeleteListener(listener.release());
        if (!m_invoker->Post(command, true))
            delete command;
        return;
    }
    listener.reset();
}

bool CLoadAudioPluginAction::ToggleParamAssignment(CParamsMappingTable& table, int32_t paramIndex)
{
    auto& map = table.GetMap();
    const int32_t m = m_mappingIndex;
    auto resetName = [&](size_t s) {
        if (s < m_mappingNameStrings.size())
            if (IString* name = m_mappingNameStrings[s])
                SetStringInCapture(name, name->GetInfo().GetDefaultValue());
    };
    if (paramIndex < 0) {
        for (size_t s = 0; s < map.size(); ++s) {
            auto& entries = map[s].entries;
            if (entries.size() == 1 && entries[0].pluginPropIndex == m)
                resetName(s);
            map[s].RemovePlugin(m);
        }
        return true;
    }
    bool assigned = false;
    size_t freeEntry = SIZE_MAX;
    for (size_t s = 0; s < map.size(); ++s) {
        if (map[s].Remove(m, paramIndex)) {
            assigned = true;
            if (map[s].entries.empty())
                resetName(s);
        } else if (freeEntry == SIZE_MAX && map[s].entries.empty()) {
            freeEntry = s;
        }
    }
    if (assigned)
        return true;
    if (freeEntry == SIZE_MAX) {
        freeEntry = map.size();
        if (freeEntry >= m_mappingParams.size() || freeEntry >= CParamsMappingTable::kMaxEntries)
            return false;
        map.resize(freeEntry + 1);
    }
    map[freeEntry].Add(m, paramIndex);
    IParam* control = freeEntry < m_mappingParams.size() ? m_mappingParams[freeEntry] : nullptr;
    Velk::Audio::Plugin::IAudioProcessor* processor = GetProcessor();
    Velk::Audio::Plugin::IPluginParams* params = processor ? processor->GetParams() : nullptr;
    if (control && params && params->GetCount() > paramIndex) {
        if (IPluginParam* param = params->GetAt(paramIndex)) {
            SetParamInCapture(control,
                              FromPosition(control->GetInfo(), ToPosition(param->GetInfo(), param->GetValue())));
            if (m_messageString) {
                std::string text = Velk::CoreUtilities::NonNull(param->GetInfo().GetName());
                text += " mapped to ";
                text += Velk::CoreUtilities::NonNull(control->GetInfo().GetName());
                SetMessage(text.c_str());
            }
        }
    }
    return true;
}

bool CLoadAudioPluginAction::ToggleParamAssignmentInProperty(int32_t paramIndex)
{
    if (!m_paramMappingProperty)
        return false;
    const CParamsMappingTable* current = GetMappingTable();
    CParamsMappingTable copy = current ? CParamsMappingTable(*current) : CParamsMappingTable();
    m_paramMappingProperty->BeginCapture();
    const bool done = ToggleParamAssignment(copy, paramIndex);
    if (done)
        m_paramMappingProperty->SetValue(copy);
    m_paramMappingProperty->EndCapture();
    return done;
}

void CLoadAudioPluginAction::StartLearning()
{
    if (!m_learners.empty())
        return;
    if (!m_constPluginProperty || !m_paramMappingProperty || m_mappingIndex == -1)
        return;
    Velk::Audio::Plugin::IAudioProcessor* processor = GetProcessor();
    Velk::Audio::Plugin::IPluginParams* params = processor ? processor->GetParams() : nullptr;
    if (!params)
        return;
    const int32_t count = params->GetCount();
    std::vector<bool> assigned(size_t(std::max(count, 0)), false);
    if (const CParamsMappingTable* table = GetMappingTable())
        for (const auto& entry : table->GetMap())
            if (!entry.entries.empty()) {
                const auto& first = entry.entries.front();
                if (first.pluginPropIndex == m_mappingIndex && first.paramIndex >= 0 && first.paramIndex < count)
                    assigned[size_t(first.paramIndex)] = true;
            }
    for (int32_t i = 0; i < count; ++i) {
        auto learner = std::make_unique<CParamLearner>(*this, params->GetAt(i), i, m_invoker);
        learner->SetLearning(!assigned[size_t(i)]);
        m_learners.push_back(std::move(learner));
    }
}

void CLoadAudioPluginAction::StopLearning()
{
    for (auto& learner : m_learners)
        DestroyListener(std::move(learner));
    m_learners.clear();
}

void CLoadAudioPluginAction::CopyPlugin()
{
    IAudioPluginPropertyValue* value = GetPropertyValue();
    if (!value)
        return;
    Velk::System::IClipboard& system = Velk::System::GetSystemClipboard();
    Velk::Serialization::CObjectClipboard clipboard(system);
    clipboard.Clear();
    clipboard.CopyTypedObject(*value, IAudioPluginPropertyValue::InterfaceId, nullptr);
    if (m_customNameString) {
        const char* name = m_customNameString->GetValue();
        if (name && *name) {
            Velk::Core::CCharString format;
            Velk::Serialization::MakeClipboardFormatName(kPluginNameClipboardType, "PluginName", format);
            system.SetData(name, int64_t(std::strlen(name) + 1), format.GetString());
        }
    }
    if (const CParamsMappingTable* table = GetMappingTable()) {
        std::vector<int32_t> indexes;
        std::vector<std::pair<double, double>> ranges;
        for (const auto& entry : table->GetMap())
            for (const auto& item : entry.entries)
                if (item.pluginPropIndex == m_mappingIndex && item.paramIndex >= 0) {
                    indexes.push_back(item.paramIndex);
                    ranges.emplace_back(item.min, item.max);
                }
        if (!indexes.empty()) {
            CIntListWriter writer(indexes);
            clipboard.CopyObject(writer, kParamsMapClipboardType, nullptr);
            // The ranges go beside the list, which keeps its own form.
            CRangeListWriter rangeWriter(ranges);
            clipboard.CopyObject(rangeWriter, kParamsMapRangesClipboardType, nullptr);
        }
    }
    if (m_extraDataProvider)
        m_extraDataProvider->SaveDataForType(system, nullptr);
}

CLoadAudioPluginAction::CAudioSetup CLoadAudioPluginAction::GetAudioSetup() const
{
    CAudioSetup setup;
    setup.sampleRate = 0.0;
    setup.blockSize = 0;
    setup.inputChannels = -1;
    setup.outputChannels = -1;
    setup.reserved1 = 0;
    setup.reserved2 = 0;
    if (m_sampleRateParam)
        setup.sampleRate = m_sampleRateParam->GetValue();
    auto truncated = [](const IConstParam* param, int32_t& field) {
        if (param)
            field = int32_t(param->GetValue());
    };
    truncated(m_maxBlockSizeParam, setup.blockSize);
    truncated(m_connectedInputsParam, setup.inputChannels);
    truncated(m_connectedOutputsParam, setup.outputChannels);
    truncated(m_inputBussesParam, setup.reserved1);
    truncated(m_outputBussesParam, setup.reserved2);
    return setup;
}

void CLoadAudioPluginAction::PrepareNewPropertyValue(Velk::Runtime::IDynamicObject* value) const
{
    const CAudioSetup setup = GetAudioSetup();
    const Velk::Runtime::INamedObjectsFactory* metadata =
        m_constPluginProperty ? m_constPluginProperty->GetInfo().GetMetaDataFactory() : nullptr;
    ConnectNewPropertyValue(value, metadata, m_globalPreferences, nullptr, &setup);
}

} // namespace Velk::Audio::PluginHost
