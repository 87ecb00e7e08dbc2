#include "audio/dsp/aggregate/CAggregateFilter.h"

#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/core/IOConfigurationQueries.h"
#include "audio/dsp/streams/StreamFunctions.h"
#include "datamodel/metadata/CNamedObjectsFactoryAggregate.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "math/functions/IFunction.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Velk::Audio::DSP {

using namespace Velk::DataModel::Objects;
using Velk::Runtime::IClonableNamedObjectsFactory;

namespace {

template <class C, class I>
void CopyInto(C& target, const I& source)
{
    target.CopyFrom(&source);
}

template <class C, class I>
C MakeRenamed(const I& source, const char* prefix, const char* suffix)
{
    C copy;
    CopyInto(copy, source);
    std::string name = prefix ? prefix : "";
    name += source.GetName();
    if (suffix)
        name += suffix;
    copy.SetName(name.c_str());
    return copy;
}

template <class I, class C>
int32_t Publish(Velk::Containers::TConstVectorMapper<I>& list, Velk::CoreUtilities::TDynamicCollection<C, I>& own,
                const Velk::Containers::IConstVector<I>& memberList, int32_t object, const I* info)
{
    const int32_t index = list.GetCount();
    if (info) {
        auto& storage = own.GetStorage();
        const int32_t position = storage.count;
        storage.SetSize(position + 1, false);
        CopyInto(storage.data[position], *info);
        list.AddMapping(&own, position);
    } else {
        list.AddMapping(&memberList, object);
    }
    return index;
}

template <class X>
void SizeItems(TItemValues<X>& values, int32_t count)
{
    auto& storage = values.GetStorage();
    for (int32_t i = std::max(count, 0); i < storage.count; ++i)
        storage.data[i].Reset();
    storage.SetSize(count, false);
}

// Gives a member's value set exactly the member's counts without giving
// memory back (so that it does not allocate once sized for the widest member).
void SizeForMember(CFilterProperties& set, const int32_t counts[kKindsCount])
{
    set.m_params.SetSize(counts[kKindParams], false);
    SizeItems(set.m_strings, counts[kKindStrings]);
    SizeItems(set.m_curves, counts[kKindCurves]);
    SizeItems(set.m_surfaces, counts[kKindSurfaces]);
    SizeItems(set.m_customProperties, counts[kKindCustomProperties]);
    for (int k = 0; k < kKindsCount; ++k)
        set.m_dirty[k].GetStorage().SetSize(counts[k], false);
}

void SetFlag(CFilterProperties& set, int kind, int32_t i, bool dirty)
{
    Velk::Core::IDirty* flag = set.m_dirty[kind].GetAt(i);
    if (dirty)
        flag->SetDirty();
    else
        flag->ResetDirty();
}

bool IsFlagged(const IConstFilterProperties& set, int kind, int32_t i)
{
    const IConstDirtyList& flags = set.GetDirtyFlags(kind);
    return i < flags.GetCount() && flags.GetAt(i)->IsDirty();
}

// Points entries of a published list that refer to the source aggregate at
// the same objects of the copy.
template <class I, class F>
void Repoint(Velk::Containers::TConstVectorMapper<I>& list, const Velk::Containers::IConstVector<I>* sourceOwn,
             const Velk::Containers::IConstVector<I>* own, const CAggregateFilter& source,
             const CAggregateFilter& copy, F listOf)
{
    auto& table = list.GetTable();
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        auto& entry = table[i];
        if (entry.first == sourceOwn) {
            entry.first = own;
            continue;
        }
        for (int32_t k = 0; k < source.GetMembersCount(); ++k) {
            const IFilter* from = source.GetMember(k).GetFilter();
            const IFilter* to = copy.GetMember(k).GetFilter();
            if (from && to && entry.first == &listOf(*from)) {
                entry.first = &listOf(*to);
                break;
            }
        }
    }
}

} // namespace

// ---- member records -------------------------------------------------------

CAggregateFilter::CFilterItem& CAggregateFilter::CFilterItem::operator=(const CFilterItem& other)
{
    if (this == &other)
        return *this;
    paramRoutes = other.paramRoutes;
    customPropertyRoutes = other.customPropertyRoutes;
    stringRoutes = other.stringRoutes;
    allDirty = other.allDirty;
    inputChannels = other.inputChannels;
    outputChannels = other.outputChannels;
    configInputs = other.configInputs;
    configOutputs = other.configOutputs;
    IFilter* clone = other.m_filter ? other.m_filter->Clone() : nullptr;
    if (m_owned && m_filter && m_filter != clone)
        delete m_filter;
    m_filter = clone;
    NoteKind();
    CLatencyNotice::NoteChange(); // a member changed: latencies summed over the old one no longer hold
    m_owned = true;
    ownValues = other.ownValues;
    return *this;
}

CAggregateFilter::CFilterItem::~CFilterItem()
{
    if (m_owned)
        delete m_filter;
}

void CAggregateFilter::CFilterItem::NoteKind()
{
    m_leaf = dynamic_cast<const CBaseCoreDSPFilter*>(m_filter);
    m_aggregate = m_leaf ? nullptr : dynamic_cast<const CAggregateFilter*>(m_filter);
}

void CAggregateFilter::CFilterItem::SetFilter(IFilter* filter, bool owned)
{
    if (m_owned && m_filter && m_filter != filter)
        delete m_filter;
    m_filter = filter;
    m_owned = owned;
    NoteKind();
    CLatencyNotice::NoteChange(); // a member changed: latencies summed over the old one no longer hold
    paramRoutes.clear();
    stringRoutes.clear();
    customPropertyRoutes.clear();
    if (!filter)
        return;
    const IConstParamInfos& params = filter->GetParams();
    paramRoutes.resize(size_t(params.GetCount()));
    for (int32_t i = 0; i < params.GetCount(); ++i)
        paramRoutes[size_t(i)] = CFilterParamMapper {-1, 1.0, params.GetAt(i)->GetDefault()};
    stringRoutes.resize(size_t(filter->GetStrings().GetCount()));
    customPropertyRoutes.assign(size_t(filter->GetCustomProperties().GetCount()), -1);
    InitFromFilter(ownValues, *filter);
}

bool CAggregateFilter::CFilterItem::UpdateProperties(const IConstFilterProperties& values,
                                                    CFilterProperties& memberValues)
{
    if (!m_filter)
        return false;
    const int32_t counts[kKindsCount] = {
        int32_t(paramRoutes.size()), m_filter->GetStrings().GetCount(), m_filter->GetCurves().GetCount(),
        m_filter->GetSurfaces().GetCount(), m_filter->GetCustomProperties().GetCount()};
    SizeForMember(memberValues, counts);
    bool any = false;

    const auto& params = values.GetParamsValues();
    for (int32_t j = 0; j < counts[kKindParams]; ++j) {
        const CFilterParamMapper& route = paramRoutes[size_t(j)];
        const bool routed = route.source >= 0 && route.source < params.GetCount();
        const double value = routed ? route.offset + params.GetValue(route.source) * route.scale : route.offset;
        const bool dirty = routed ? IsFlagged(values, kKindParams, route.source) : allDirty;
        memberValues.m_params.SetValue(j, value);
        SetFlag(memberValues, kKindParams, j, dirty);
        any = any || dirty;
    }

    const auto& strings = values.GetStringsValues();
    for (int32_t j = 0; j < counts[kKindStrings]; ++j) {
        const int32_t source = j < int32_t(stringRoutes.size()) ? stringRoutes[size_t(j)].source : -1;
        const bool routed = source >= 0 && source < strings.GetCount();
        memberValues.m_strings.SetValue(j, routed ? strings.GetValue(source) : ownValues.m_strings.GetValue(j));
        const bool dirty = routed ? IsFlagged(values, kKindStrings, source) : allDirty;
        SetFlag(memberValues, kKindStrings, j, dirty);
        any = any || dirty;
    }
    for (int32_t j = 0; j < counts[kKindCurves]; ++j) {
        memberValues.m_curves.SetValue(j, ownValues.m_curves.GetValue(j));
        SetFlag(memberValues, kKindCurves, j, allDirty);
        any = any || allDirty;
    }
    for (int32_t j = 0; j < counts[kKindSurfaces]; ++j) {
        memberValues.m_surfaces.SetValue(j, ownValues.m_surfaces.GetValue(j));
        SetFlag(memberValues, kKindSurfaces, j, allDirty);
        any = any || allDirty;
    }
    const auto& custom = values.GetCustomPropertiesValues();
    for (int32_t j = 0; j < counts[kKindCustomProperties]; ++j) {
        const int32_t source = j < int32_t(customPropertyRoutes.size()) ? customPropertyRoutes[size_t(j)] : -1;
        const bool routed = source >= 0 && source < custom.GetCount();
        memberValues.m_customProperties.SetValue(
            j, routed ? custom.GetValue(source) : ownValues.m_customProperties.GetValue(j));
        const bool dirty = routed ? IsFlagged(values, kKindCustomProperties, source) : allDirty;
        SetFlag(memberValues, kKindCustomProperties, j, dirty);
        any = any || dirty;
    }
    allDirty = false;
    return any;
}

bool CAggregateFilter::CFilterItem::UpdateVariations(const IConstFilterPropertiesVariations& variations,
                                                     CFilterPropertiesVariations& memberVariations)
{
    if (!m_filter)
        return false;
    bool changed = UpdateProperties(variations.GetCurrent(), memberVariations.GetCurrentSet());
    changed = UpdateProperties(variations.GetPending(), memberVariations.GetPendingSet()) || changed;

    const IConstChangeList& source = variations.GetChangeList(kKindParams);
    auto& list = memberVariations.GetWritableChangeList(kKindParams);
    auto& entries = list.GetStorage();
    // Never more entries than Init made room for: no allocation in a block.
    const int32_t count = std::min(source.GetCount(), entries.capacity);
    entries.SetSize(count, false);
    const int32_t routes = int32_t(paramRoutes.size());
    for (int32_t k = 0; k < count; ++k) {
        const auto& from = *source.GetAt(k);
        CDynamicParamsValues& to = entries.data[k];
        to.SetSize(routes, false);
        for (int32_t j = 0; j < routes; ++j) {
            const CFilterParamMapper& route = paramRoutes[size_t(j)];
            const bool routed = route.source >= 0 && route.source < from.GetCount();
            to.SetValue(j, routed ? from.GetValue(route.source) * route.scale : 0.0);
        }
    }
    TrimChangeList(list);
    for (int k = kKindStrings; k < kKindsCount; ++k)
        memberVariations.GetWritableChangeList(k).GetStorage().SetSize(0, false);
    return changed || entries.count > 0;
}

// ---- construction ---------------------------------------------------------

CAggregateFilter::CAggregateFilter(int32_t reserve)
    : m_productInfo(new CFilterProductInfo("", "", "", "", "", 13, ""))
{
    m_members.reserve(size_t(std::max(reserve, 0)));
}

CAggregateFilter::CAggregateFilter(const CAggregateFilter& other)
    : IFilter()
    , CLatencyNotice()
    , m_scratch(other.m_scratch)
    , m_variations(other.m_variations)
    , m_bypassed(other.m_bypassed)
    , m_ownParams(other.m_ownParams)
    , m_ownStrings(other.m_ownStrings)
    , m_ownCurves(other.m_ownCurves)
    , m_ownSurfaces(other.m_ownSurfaces)
    , m_ownCustomProperties(other.m_ownCustomProperties)
    , m_processInfo(other.m_processInfo)
    , m_growIO(other.m_growIO)
    , m_selectedIO(other.m_selectedIO)
    , m_productInfo(new CFilterProductInfo(other.m_productInfo->GetMakerName(), other.m_productInfo->GetName(),
                                           other.m_productInfo->GetVersion(), other.m_productInfo->GetNotice(),
                                           other.m_productInfo->GetComment(), other.m_productInfo->GetCategory(),
                                           other.m_productInfo->GetShortName()))
    , m_inParams(other.m_inParams)
    , m_inStrings(other.m_inStrings)
    , m_inCurves(other.m_inCurves)
    , m_inSurfaces(other.m_inSurfaces)
    , m_inCustomProperties(other.m_inCustomProperties)
    , m_outParams(other.m_outParams)
    , m_outParamsRoutes(other.m_outParamsRoutes)
    , m_outParamsValues(other.m_outParamsValues)
    , m_privateOutParams(other.m_privateOutParams)
    , m_privateOutParamsRoutes(other.m_privateOutParamsRoutes)
    , m_privateOutParamsValues(other.m_privateOutParamsValues)
    , m_outStrings(other.m_outStrings)
    , m_outStringsRoutes(other.m_outStringsRoutes)
    , m_outStringsValues(other.m_outStringsValues)
    , m_outStringsDirty(other.m_outStringsDirty)
    , m_outCurves(other.m_outCurves)
    , m_outCurvesRoutes(other.m_outCurvesRoutes)
    , m_outCurvesValues(other.m_outCurvesValues)
    , m_outCurvesDirty(other.m_outCurvesDirty)
    , m_outSurfaces(other.m_outSurfaces)
    , m_outSurfacesRoutes(other.m_outSurfacesRoutes)
    , m_outSurfacesValues(other.m_outSurfacesValues)
    , m_outSurfacesDirty(other.m_outSurfacesDirty)
    , m_outCustomProperties(other.m_outCustomProperties)
    , m_outCustomPropertiesRoutes(other.m_outCustomPropertiesRoutes)
    , m_outCustomPropertiesValues(other.m_outCustomPropertiesValues)
    , m_outCustomPropertiesDirty(other.m_outCustomPropertiesDirty)
    , m_inputChannels(other.m_inputChannels)
    , m_outputChannels(other.m_outputChannels)
    , m_sampleRate(other.m_sampleRate)
    , m_bypassFadeTime(other.m_bypassFadeTime)
    , m_produced(false)
{
    for (int k = 0; k < kKindsCount; ++k)
        m_changed[k] = other.m_changed[k];
    m_members.reserve(other.m_members.capacity());
    for (const auto& member : other.m_members)
        m_members.emplace_back(new CFilterItem(*member));

    Repoint(m_inParams, &other.m_ownParams, &m_ownParams, other, *this,
            [](const IFilter& f) -> const IConstParamInfos& { return f.GetParams(); });
    Repoint(m_inStrings, &other.m_ownStrings, &m_ownStrings, other, *this,
            [](const IFilter& f) -> const IConstStringInfos& { return f.GetStrings(); });
    Repoint(m_inCustomProperties, &other.m_ownCustomProperties, &m_ownCustomProperties, other, *this,
            [](const IFilter& f) -> const IConstCustomPropertyInfos& { return f.GetCustomProperties(); });
    Repoint(m_outParams, &other.m_ownParams, &m_ownParams, other, *this,
            [](const IFilter& f) -> const IConstParamInfos& { return f.GetOutputParams(); });
    Repoint(m_privateOutParams, &other.m_ownParams, &m_ownParams, other, *this,
            [](const IFilter& f) -> const IConstParamInfos& { return f.GetPrivateOutputParams(); });
    Repoint(m_outStrings, &other.m_ownStrings, &m_ownStrings, other, *this,
            [](const IFilter& f) -> const IConstStringInfos& { return f.GetOutputStrings(); });
    Repoint(m_outCurves, &other.m_ownCurves, &m_ownCurves, other, *this,
            [](const IFilter& f) -> const IConstCurveInfos& { return f.GetOutputCurves(); });
    Repoint(m_outSurfaces, &other.m_ownSurfaces, &m_ownSurfaces, other, *this,
            [](const IFilter& f) -> const IConstSurfaceInfos& { return f.GetOutputSurfaces(); });
    Repoint(m_outCustomProperties, &other.m_ownCustomProperties, &m_ownCustomProperties, other, *this,
            [](const IFilter& f) -> const IConstCustomPropertyInfos& { return f.GetOutputCustomProperties(); });

    // Output values that name member objects follow the clones.
    for (size_t j = 0; j < m_outStringsRoutes.size(); ++j)
        if (IFilter* f = GetMember(m_outStringsRoutes[j].member).GetFilter())
            m_outStringsValues.SetValue(int32_t(j), f->GetOutputStringsValues().GetValue(m_outStringsRoutes[j].object));
    for (size_t j = 0; j < m_outCurvesRoutes.size(); ++j)
        if (IFilter* f = GetMember(m_outCurvesRoutes[j].member).GetFilter())
            m_outCurvesValues.SetPointer(int32_t(j), &f->GetOutputCurvesValues().GetValue(m_outCurvesRoutes[j].object));
    for (size_t j = 0; j < m_outSurfacesRoutes.size(); ++j)
        if (IFilter* f = GetMember(m_outSurfacesRoutes[j].member).GetFilter())
            m_outSurfacesValues.SetPointer(int32_t(j),
                                           &f->GetOutputSurfacesValues().GetValue(m_outSurfacesRoutes[j].object));
    for (size_t j = 0; j < m_outCustomPropertiesRoutes.size(); ++j)
        if (IFilter* f = GetMember(m_outCustomPropertiesRoutes[j].member).GetFilter())
            m_outCustomPropertiesValues.SetPointer(
                int32_t(j), &f->GetOutputCustomPropertiesValues().GetValue(m_outCustomPropertiesRoutes[j].object));
}

CAggregateFilter::~CAggregateFilter()
{
    // Members go last, after everything that refers to their objects.
}

// ---- own virtual operations ------------------------------------------------

void CAggregateFilter::SetProductInfo(const IConstFilterProductInfo& info)
{
    m_productInfo.reset(new CFilterProductInfo(info.GetMakerName(), info.GetName(), info.GetVersion(),
                                               info.GetNotice(), info.GetComment(), info.GetCategory(),
                                               info.GetShortName()));
}

void CAggregateFilter::SetProcessInfo(const CProcessInfo& info)
{
    m_processInfo = info;
    m_growIO = false;
}

void CAggregateFilter::AdjustMemberInitConfig(CFilterInitConfig& config, int32_t member)
{
    const IFilter* filter = GetMember(member).GetFilter();
    if (!filter)
        return;
    const IIOConfiguration& io = GetIOConfiguration();
    if (config.inputChannels < 0)
        config.inputChannels = io.GetInputs().GetCount();
    if (config.outputChannels < 0)
        config.outputChannels = io.GetOutputs().GetCount();
    SelectIOConfiguration(filter->GetProcessInfo(), config);
}

bool CAggregateFilter::OnPropertiesApplied(const IConstFilterProperties&)
{
    return false;
}

// ---- composition ------------------------------------------------------------

CAggregateFilter::CFilterItem* CAggregateFilter::GetLastMember()
{
    if (m_members.empty() || !m_members.back()->GetFilter())
        return nullptr;
    return m_members.back().get();
}

int32_t CAggregateFilter::AddFilter(IFilter* filter, bool owned)
{
    const int32_t index = int32_t(m_members.size());
    m_members.emplace_back(new CFilterItem());
    CFilterItem& item = *m_members.back();
    item.SetFilter(filter, owned);
    if (!filter)
        return index;

    int32_t counts[kKindsCount] = {filter->GetParams().GetCount(), filter->GetStrings().GetCount(),
                                   filter->GetCurves().GetCount(), filter->GetSurfaces().GetCount(),
                                   filter->GetCustomProperties().GetCount()};
    for (int k = 0; k < kKindsCount; ++k)
        counts[k] = std::max(counts[k], m_scratch.GetKindCount(k));
    m_scratch.Resize(counts);
    m_variations.GetCurrentSet().Resize(counts);
    m_variations.GetPendingSet().Resize(counts);

    if (m_growIO) {
        const IProcessInfo& main = filter->GetProcessInfo();
        m_processInfo.SetInputsCount(std::max(m_processInfo.GetInputs().GetCount(), main.GetInputs().GetCount()));
        m_processInfo.SetOutputsCount(std::max(m_processInfo.GetOutputs().GetCount(), main.GetOutputs().GetCount()));
    }
    return index;
}

// ---- publishing -------------------------------------------------------------

int32_t CAggregateFilter::MapParam(int32_t member, int32_t param, const IConstParamInfo* info)
{
    if (member < 0 || member >= GetMembersCount())
        return -1;
    CFilterItem& item = GetMember(member);
    IFilter* filter = item.GetFilter();
    if (!filter || param < 0 || param >= int32_t(item.paramRoutes.size()))
        return -1;
    const int32_t index = Publish(m_inParams, m_ownParams, filter->GetParams(), param, info);
    item.paramRoutes[size_t(param)] = CFilterParamMapper {index, 1.0, 0.0};
    return index;
}

int32_t CAggregateFilter::MapLastParam(int32_t param, const IConstParamInfo* info)
{
    return m_members.empty() ? -1 : MapParam(GetMembersCount() - 1, param, info);
}

int32_t CAggregateFilter::ExportParam(int32_t member, int32_t param, const char* prefix, const char* suffix,
                                      const IClonableNamedObjectsFactory* metaData)
{
    if (member < 0 || member >= GetMembersCount())
        return -1;
    IFilter* filter = GetMember(member).GetFilter();
    if (!filter || param < 0 || param >= filter->GetParams().GetCount())
        return -1;
    const IConstParamInfo& source = *filter->GetParams().GetAt(param);
    CParamInfo copy = MakeRenamed<CParamInfo>(source, prefix, suffix);
    if (metaData) {
        if (!copy.GetMetaDataFactory()) {
            copy.SetMetaDataFactory(metaData);
        } else {
            auto* chain = new CNamedObjectsFactoryAggregate();
            chain->AddFactory(metaData->Clone());
            chain->AddFactory(copy.GetMetaDataFactory()->Clone());
            copy.SetMetaDataFactory(chain, true);
        }
    }
    return MapParam(member, param, &copy);
}

int32_t CAggregateFilter::MapCustomProperty(int32_t member, int32_t index, const IConstCustomPropertyInfo* info)
{
    if (member < 0 || member >= GetMembersCount())
        return -1;
    CFilterItem& item = GetMember(member);
    IFilter* filter = item.GetFilter();
    if (!filter || index < 0 || index >= int32_t(item.customPropertyRoutes.size()))
        return -1;
    const int32_t published =
        Publish(m_inCustomProperties, m_ownCustomProperties, filter->GetCustomProperties(), index, info);
    item.customPropertyRoutes[size_t(index)] = published;
    return published;
}

int32_t CAggregateFilter::ExportString(int32_t index, const IConstStringInfo* info)
{
    CFilterItem* item = GetLastMember();
    if (!item || index < 0 || index >= int32_t(item->stringRoutes.size()))
        return -1;
    const int32_t published = Publish(m_inStrings, m_ownStrings, item->GetFilter()->GetStrings(), index, info);
    item->stringRoutes[size_t(index)].source = published;
    return published;
}

int32_t CAggregateFilter::ExportOutputParam(int32_t index, const IConstParamInfo* info)
{
    CFilterItem* item = GetLastMember();
    if (!item)
        return -1;
    const int32_t published = Publish(m_outParams, m_ownParams, item->GetFilter()->GetOutputParams(), index, info);
    m_outParamsRoutes.push_back({GetMembersCount() - 1, index});
    m_outParamsValues.SetSize(published + 1, false);
    return published;
}

int32_t CAggregateFilter::ExportOutput(int32_t index, const IConstParamInfo* info)
{
    CFilterItem* item = GetLastMember();
    if (!item)
        return -1;
    const int32_t published =
        Publish(m_privateOutParams, m_ownParams, item->GetFilter()->GetPrivateOutputParams(), index, info);
    m_privateOutParamsRoutes.push_back({GetMembersCount() - 1, index});
    m_privateOutParamsValues.SetSize(published + 1, false);
    return published;
}

namespace {
// Appends one change flag, taking over the member's flag.
void TakeFlag(CDirtyList& mine, int32_t published, IDirtyList& member, int32_t object)
{
    auto& storage = mine.GetStorage();
    storage.SetSize(published + 1, false);
    storage.data[published] = Velk::Core::CDirty();
    if (object >= 0 && object < member.GetCount() && member.GetAt(object)->IsDirty()) {
        storage.data[published].SetDirty();
        member.GetAt(object)->ResetDirty();
    }
}
} // namespace

int32_t CAggregateFilter::ExportOutputString(int32_t index, const IConstStringInfo* info)
{
    CFilterItem* item = GetLastMember();
    if (!item)
        return -1;
    IFilter& f = *item->GetFilter();
    const int32_t published = Publish(m_outStrings, m_ownStrings, f.GetOutputStrings(), index, info);
    m_outStringsRoutes.push_back({GetMembersCount() - 1, index});
    m_outStringsValues.GetStorage().SetSize(published + 1, false);
    const auto& values = f.GetOutputStringsValues();
    m_outStringsValues.SetValue(published, index < values.GetCount() ? values.GetValue(index) : nullptr);
    TakeFlag(m_outStringsDirty, published, f.GetOutputStringsDirty(), index);
    return published;
}

int32_t CAggregateFilter::ExportOutputCurve(int32_t index, const IConstCurveInfo* info)
{
    CFilterItem* item = GetLastMember();
    if (!item)
        return -1;
    IFilter& f = *item->GetFilter();
    const int32_t published = Publish(m_outCurves, m_ownCurves, f.GetOutputCurves(), index, info);
    m_outCurvesRoutes.push_back({GetMembersCount() - 1, index});
    m_outCurvesValues.GetStorage().SetSize(published + 1, false);
    const auto& values = f.GetOutputCurvesValues();
    m_outCurvesValues.SetPointer(published, index < values.GetCount() ? &values.GetValue(index) : nullptr);
    TakeFlag(m_outCurvesDirty, published, f.GetOutputCurvesDirty(), index);
    return published;
}

int32_t CAggregateFilter::ExportOutputSurface(int32_t index, const IConstSurfaceInfo* info)
{
    CFilterItem* item = GetLastMember();
    if (!item)
        return -1;
    IFilter& f = *item->GetFilter();
    const int32_t published = Publish(m_outSurfaces, m_ownSurfaces, f.GetOutputSurfaces(), index, info);
    m_outSurfacesRoutes.push_back({GetMembersCount() - 1, index});
    m_outSurfacesValues.GetStorage().SetSize(published + 1, false);
    const auto& values = f.GetOutputSurfacesValues();
    m_outSurfacesValues.SetPointer(published, index < values.GetCount() ? &values.GetValue(index) : nullptr);
    TakeFlag(m_outSurfacesDirty, published, f.GetOutputSurfacesDirty(), index);
    return published;
}

int32_t CAggregateFilter::ExportOutputCustomProperty(int32_t index, const IConstCustomPropertyInfo* info)
{
    CFilterItem* item = GetLastMember();
    if (!item)
        return -1;
    IFilter& f = *item->GetFilter();
    const int32_t published =
        Publish(m_outCustomProperties, m_ownCustomProperties, f.GetOutputCustomProperties(), index, info);
    m_outCustomPropertiesRoutes.push_back({GetMembersCount() - 1, index});
    m_outCustomPropertiesValues.GetStorage().SetSize(published + 1, false);
    const auto& values = f.GetOutputCustomPropertiesValues();
    m_outCustomPropertiesValues.SetPointer(published, index < values.GetCount() ? &values.GetValue(index) : nullptr);
    TakeFlag(m_outCustomPropertiesDirty, published, f.GetOutputCustomPropertiesDirty(), index);
    return published;
}

int32_t CAggregateFilter::ExportParams(const char* prefix, const char* suffix,
                                       const IClonableNamedObjectsFactory* metaData)
{
    CFilterItem* item = GetLastMember();
    if (!item)
        return -1;
    const int32_t last = GetMembersCount() - 1;
    const bool rename = prefix || suffix || metaData;
    int32_t result = -1;
    for (int32_t i = 0; i < item->GetFilter()->GetParams().GetCount(); ++i)
        result = rename ? ExportParam(last, i, prefix, suffix, metaData) : MapParam(last, i, nullptr);
    return result;
}

// Publishes every object of one kind of the last member, renamed when a
// prefix or a suffix is given.
template <class C, class I, class FList, class FPublish>
static int32_t PublishAll(CAggregateFilter::CFilterItem* item, const char* prefix, const char* suffix, FList list,
                          FPublish publish)
{
    if (!item)
        return -1;
    const auto& objects = list(*item->GetFilter());
    int32_t result = -1;
    const int32_t count = objects.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (prefix || suffix) {
            C copy = MakeRenamed<C>(*objects.GetAt(i), prefix, suffix);
            result = publish(i, static_cast<const I*>(&copy));
        } else {
            result = publish(i, nullptr);
        }
    }
    return result;
}

int32_t CAggregateFilter::ExportStrings(const char* prefix, const char* suffix)
{
    return PublishAll<CStringInfo, IConstStringInfo>(
        GetLastMember(), prefix, suffix, [](IFilter& f) -> const IConstStringInfos& { return f.GetStrings(); },
        [this](int32_t i, const IConstStringInfo* info) { return ExportString(i, info); });
}

int32_t CAggregateFilter::ExportCustomProperties(const char* prefix, const char* suffix)
{
    const int32_t last = GetMembersCount() - 1;
    return PublishAll<CCustomPropertyInfo, IConstCustomPropertyInfo>(
        GetLastMember(), prefix, suffix,
        [](IFilter& f) -> const IConstCustomPropertyInfos& { return f.GetCustomProperties(); },
        [this, last](int32_t i, const IConstCustomPropertyInfo* info) { return MapCustomProperty(last, i, info); });
}

int32_t CAggregateFilter::ExportOutputParams(const char* prefix, const char* suffix)
{
    return PublishAll<CParamInfo, IConstParamInfo>(
        GetLastMember(), prefix, suffix, [](IFilter& f) -> const IConstParamInfos& { return f.GetOutputParams(); },
        [this](int32_t i, const IConstParamInfo* info) { return ExportOutputParam(i, info); });
}

int32_t CAggregateFilter::ExportPrivateOutputParams(const char* prefix, const char* suffix)
{
    return PublishAll<CParamInfo, IConstParamInfo>(
        GetLastMember(), prefix, suffix,
        [](IFilter& f) -> const IConstParamInfos& { return f.GetPrivateOutputParams(); },
        [this](int32_t i, const IConstParamInfo* info) { return ExportOutput(i, info); });
}

int32_t CAggregateFilter::ExportOutputStrings(const char* prefix, const char* suffix)
{
    return PublishAll<CStringInfo, IConstStringInfo>(
        GetLastMember(), prefix, suffix, [](IFilter& f) -> const IConstStringInfos& { return f.GetOutputStrings(); },
        [this](int32_t i, const IConstStringInfo* info) { return ExportOutputString(i, info); });
}

int32_t CAggregateFilter::ExportOutputCurves(const char* prefix, const char* suffix)
{
    return PublishAll<CCurveInfo, IConstCurveInfo>(
        GetLastMember(), prefix, suffix, [](IFilter& f) -> const IConstCurveInfos& { return f.GetOutputCurves(); },
        [this](int32_t i, const IConstCurveInfo* info) { return ExportOutputCurve(i, info); });
}

int32_t CAggregateFilter::ExportOutputSurfaces(const char* prefix, const char* suffix)
{
    return PublishAll<CSurfaceInfo, IConstSurfaceInfo>(
        GetLastMember(), prefix, suffix, [](IFilter& f) -> const IConstSurfaceInfos& { return f.GetOutputSurfaces(); },
        [this](int32_t i, const IConstSurfaceInfo* info) { return ExportOutputSurface(i, info); });
}

int32_t CAggregateFilter::ExportOutputCustomProperties(const char* prefix, const char* suffix)
{
    return PublishAll<CCustomPropertyInfo, IConstCustomPropertyInfo>(
        GetLastMember(), prefix, suffix,
        [](IFilter& f) -> const IConstCustomPropertyInfos& { return f.GetOutputCustomProperties(); },
        [this](int32_t i, const IConstCustomPropertyInfo* info) { return ExportOutputCustomProperty(i, info); });
}

int32_t CAggregateFilter::ExportAll(const char* prefix, const char* suffix)
{
    ExportParams(prefix, suffix, nullptr);
    ExportStrings(prefix, suffix);
    ExportCustomProperties(prefix, suffix);
    ExportOutputParams(prefix, suffix);
    ExportPrivateOutputParams(prefix, suffix);
    ExportOutputStrings(prefix, suffix);
    ExportOutputCurves(prefix, suffix);
    ExportOutputSurfaces(prefix, suffix);
    return ExportOutputCustomProperties(prefix, suffix);
}

int32_t CAggregateFilter::AddString(const IConstStringInfo& info)
{
    auto& storage = m_ownStrings.GetStorage();
    const int32_t position = storage.count;
    storage.SetSize(position + 1, false);
    storage.data[position].CopyFrom(&info);
    const int32_t index = m_inStrings.GetCount();
    m_inStrings.AddMapping(&m_ownStrings, position);
    return index;
}

int32_t CAggregateFilter::LinkSubFilterString(int32_t memberString, int32_t aggregateString)
{
    CFilterItem* item = GetLastMember();
    if (!item || memberString < 0 || memberString >= int32_t(item->stringRoutes.size()))
        return -1;
    item->stringRoutes[size_t(memberString)].source = aggregateString;
    return aggregateString;
}

void CAggregateFilter::ReserveOwnParams(int32_t n)
{
    auto& storage = m_ownParams.GetStorage();
    if (storage.capacity >= n)
        return;
    const int32_t count = storage.count;
    storage.SetSize(n, false);
    storage.SetSize(count, false);
}

// ---- IFilter ----------------------------------------------------------------

void CAggregateFilter::Init(double sampleRate, const CFilterInitConfig& config)
{
    m_sampleRate = sampleRate;
    m_selectedIO = config.ioConfigurationIndex;
    const IIOConfiguration& io = GetIOConfiguration();
    m_inputChannels = config.inputChannels >= 0 ? config.inputChannels : io.GetInputs().GetCount();
    m_outputChannels = config.outputChannels >= 0 ? config.outputChannels : io.GetOutputs().GetCount();

    for (int32_t i = 0; i < GetMembersCount(); ++i) {
        CFilterItem& item = GetMember(i);
        item.allDirty = true;
        CFilterInitConfig memberConfig = config;
        memberConfig.ioConfigurationIndex = -1;
        AdjustMemberInitConfig(memberConfig, i);
        IFilter* filter = item.GetFilter();
        if (!filter)
            continue;
        filter->Init(sampleRate, memberConfig);
        const IIOConfiguration& mio = filter->GetIOConfiguration();
        item.inputChannels = memberConfig.inputChannels >= 0 ? memberConfig.inputChannels : mio.GetInputs().GetCount();
        item.outputChannels =
            memberConfig.outputChannels >= 0 ? memberConfig.outputChannels : mio.GetOutputs().GetCount();
        // A member's configuration changes only with an Init.
        MemberChannelCounts(filter, item.configInputs, item.configOutputs);
    }
    m_changed[kKindParams].assign(size_t(m_inParams.GetCount()), 1);
    m_changed[kKindStrings].assign(size_t(m_inStrings.GetCount()), 1);
    m_changed[kKindCustomProperties].assign(size_t(m_inCustomProperties.GetCount()), 1);

    // Room for the member change lists, so that blocks do not allocate.
    const int32_t entries = std::max(config.changeListSize, 1);
    for (int k = 0; k < kKindsCount; ++k) {
        auto& storage = m_variations.GetWritableChangeList(k).GetStorage();
        storage.SetSize(entries, false);
        if (k == kKindParams)
            for (int32_t e = 0; e < storage.capacity; ++e)
                storage.data[e].SetSize(m_scratch.GetKindCount(kKindParams), false);
        storage.SetSize(0, false);
    }

    if (config.loadDefaults) {
        CFilterProperties defaults;
        InitFromFilter(defaults, *this);
        ApplyProperties(defaults);
    }
}

void CAggregateFilter::Notify(int32_t argument)
{
    for (auto& member : m_members)
        if (IFilter* f = member->GetFilter())
            f->Notify(argument);
}

bool CAggregateFilter::ApplyProperties(const IConstFilterProperties& values)
{
    if (!IsAnyDirty(values))
        return false;
    for (auto& member : m_members) {
        IFilter* filter = member->GetFilter();
        if (!filter)
            continue;
        if (member->UpdateProperties(values, m_scratch))
            filter->ApplyProperties(m_scratch);
        ReleaseScratchValues();
    }
    return OnPropertiesApplied(values);
}

const IIOConfiguration& CAggregateFilter::GetIOConfiguration() const
{
    const auto& alternatives = m_processInfo.GetConfigurations();
    if (m_selectedIO >= 0 && m_selectedIO < alternatives.GetCount())
        return *alternatives.GetAt(m_selectedIO);
    return m_processInfo;
}

void CAggregateFilter::MemberChannelCounts(const IFilter* filter, int32_t& inputs, int32_t& outputs)
{
    inputs = outputs = 0;
    if (!filter)
        return;
    const IIOConfiguration& io = filter->GetIOConfiguration();
    inputs = io.GetInputs().GetCount();
    outputs = io.GetOutputs().GetCount();
}

int32_t CAggregateFilter::MembersChannelWidth(int32_t inputs, int32_t outputs) const
{
    int32_t width = std::max(inputs, outputs);
    for (const auto& member : m_members) {
        int32_t mIn, mOut;
        MemberChannelCounts(member->GetFilter(), mIn, mOut);
        width = std::max({width, mIn, mOut});
    }
    return width;
}

namespace {

// Which published values the block's changes touch, one note per value and kind; true
// when any does. Apart from NoteBlockChanges, so that a block changing nothing does not
// pay for this one's frame.
__attribute__((noinline)) bool NoteChangedValues(std::vector<uint8_t> (&notes)[kKindsCount],
                                                 const IConstFilterPropertiesVariations& v,
                                                 const CFilterPropertiesVariations* pair)
{
    uint8_t any = 0;
    for (int k : {int(kKindParams), int(kKindStrings), int(kKindCustomProperties)}) {
        std::vector<uint8_t>& changed = notes[k];
        if (pair) {
            // The flags in place, both sets in one pass, without a virtual call per flag.
            const auto& current = pair->GetCurrentSet().m_dirty[k].GetStorage();
            const auto& pending = pair->GetPendingSet().m_dirty[k].GetStorage();
            const int32_t size = int32_t(changed.size());
            const int32_t nc = std::min(current.count, size);
            const int32_t np = std::min(pending.count, size);
            for (int32_t i = 0; i < size; ++i) {
                const uint8_t c = uint8_t((i < nc && current.data[i].IsDirty()) | (i < np && pending.data[i].IsDirty()));
                changed[size_t(i)] = c;
                any |= c;
            }
            continue;
        }
        std::fill(changed.begin(), changed.end(), uint8_t(0));
        for (const IConstFilterProperties* set : {&v.GetCurrent(), &v.GetPending()}) {
            const IConstDirtyList& flags = set->GetDirtyFlags(k);
            const int32_t n = std::min(flags.GetCount(), int32_t(changed.size()));
            for (int32_t i = 0; i < n; ++i)
                changed[size_t(i)] |= uint8_t(flags.GetAt(i)->IsDirty());
        }
        for (uint8_t c : changed)
            any |= c;
    }
    // A parameter with a non-zero increment in any entry moves in this block.
    const IConstChangeList& entries = v.GetChangeList(kKindParams);
    std::vector<uint8_t>& params = notes[kKindParams];
    for (int32_t e = 0; e < entries.GetCount(); ++e) {
        const auto& entry = *entries.GetAt(e);
        const int32_t n = std::min(entry.GetCount(), int32_t(params.size()));
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t moves = uint8_t(entry.GetValue(i) != 0.0);
            params[size_t(i)] |= moves;
            any |= moves;
        }
    }
    return any != 0;
}

} // namespace

bool CAggregateFilter::NoteVariations(const IConstFilterPropertiesVariations& v)
{
    const CFilterPropertiesVariations* pair = AsPropertiesPair(v);
    if (pair) {
        // Most blocks change nothing: then the per-value notes are not read (see MemberTouched).
        const auto& entries =
            static_cast<const CChangeList&>(pair->CFilterPropertiesVariations::GetChangeList(kKindParams));
        const CFilterProperties& current = pair->GetCurrentSet();
        const CFilterProperties& pending = pair->GetPendingSet();
        if (entries.GetStorage().count == 0 && !IsKindFlaggedInEither(current, pending, kKindParams) &&
            !((HasOtherKinds(current) || HasOtherKinds(pending)) &&
              (IsKindFlaggedInEither(current, pending, kKindStrings) ||
               IsKindFlaggedInEither(current, pending, kKindCustomProperties))))
            return false;
    }
    return NoteChangedValues(m_changed, v, pair);
}

bool CAggregateFilter::RoutesTouched(const CFilterItem& item) const
{
    // A source beyond what NoteBlockChanges looked at counts as changed.
    auto changed = [this](int k, int32_t source) {
        return source >= 0 && (size_t(source) >= m_changed[k].size() || m_changed[k][size_t(source)]);
    };
    for (const CFilterParamMapper& route : item.paramRoutes)
        if (changed(kKindParams, route.source) || (route.source >= 0 && !std::isfinite(route.scale)))
            return true;
    for (const CFilterStringMapper& route : item.stringRoutes)
        if (changed(kKindStrings, route.source))
            return true;
    for (int32_t source : item.customPropertyRoutes)
        if (changed(kKindCustomProperties, source))
            return true;
    return false;
}

void CAggregateFilter::SkipSilentBlock(const CProcessBlock& block)
{
    if (block.variations) {
        ApplyProperties(block.variations->GetCurrent());
        ApplyProperties(block.variations->GetPending());
    }
    if (block.outputs)
        ClearStreamsSamples(*block.outputs, block.samplesCount);
}

bool CAggregateFilter::NeedsProcessing(const CProcessBlock& block) const
{
    if (block.inputs || m_produced)
        return true;
    for (const auto& member : m_members)
        if (const IFilter* f = member->GetFilter())
            if (f->NeedsProcessing(block))
                return true;
    return false;
}

void CAggregateFilter::Reset()
{
    for (auto& member : m_members)
        if (IFilter* f = member->GetFilter())
            f->Reset();
}

bool CAggregateFilter::IsAudibleWhenBypassed() const
{
    for (const auto& member : m_members)
        if (const IFilter* f = member->GetFilter())
            if (f->IsAudibleWhenBypassed())
                return true;
    return false;
}

bool CAggregateFilter::PassesMIDIWhenBypassed() const
{
    for (const auto& member : m_members)
        if (const IFilter* f = member->GetFilter())
            if (!f->PassesMIDIWhenBypassed())
                return false;
    return true;
}

void CAggregateFilter::UpdateOutputParams()
{
    for (auto& member : m_members)
        if (IFilter* f = member->GetFilter())
            f->UpdateOutputParams();
    for (size_t j = 0; j < m_outParamsRoutes.size(); ++j)
        if (const IFilter* f = GetMember(m_outParamsRoutes[j].member).GetFilter())
            m_outParamsValues.SetValue(int32_t(j), f->GetOutputParamsValues().GetValue(m_outParamsRoutes[j].object));
    for (size_t j = 0; j < m_privateOutParamsRoutes.size(); ++j)
        if (const IFilter* f = GetMember(m_privateOutParamsRoutes[j].member).GetFilter())
            m_privateOutParamsValues.SetValue(
                int32_t(j), f->GetPrivateOutputParamsValues().GetValue(m_privateOutParamsRoutes[j].object));
}

namespace {
void TransferFlag(IDirtyList& member, int32_t object, CDirtyList& mine, int32_t j)
{
    if (object < member.GetCount() && member.GetAt(object)->IsDirty()) {
        mine.GetAt(j)->SetDirty();
        member.GetAt(object)->ResetDirty();
    }
}
} // namespace

void CAggregateFilter::UpdateOutputObjects()
{
    for (auto& member : m_members)
        if (IFilter* f = member->GetFilter())
            f->UpdateOutputObjects();
    for (size_t j = 0; j < m_outStringsRoutes.size(); ++j) {
        const MappedFilterItem& r = m_outStringsRoutes[j];
        if (IFilter* f = GetMember(r.member).GetFilter()) {
            m_outStringsValues.SetValue(int32_t(j), f->GetOutputStringsValues().GetValue(r.object));
            TransferFlag(f->GetOutputStringsDirty(), r.object, m_outStringsDirty, int32_t(j));
        }
    }
    for (size_t j = 0; j < m_outCurvesRoutes.size(); ++j) {
        const MappedFilterItem& r = m_outCurvesRoutes[j];
        if (IFilter* f = GetMember(r.member).GetFilter()) {
            m_outCurvesValues.SetPointer(int32_t(j), &f->GetOutputCurvesValues().GetValue(r.object));
            TransferFlag(f->GetOutputCurvesDirty(), r.object, m_outCurvesDirty, int32_t(j));
        }
    }
    for (size_t j = 0; j < m_outSurfacesRoutes.size(); ++j) {
        const MappedFilterItem& r = m_outSurfacesRoutes[j];
        if (IFilter* f = GetMember(r.member).GetFilter()) {
            m_outSurfacesValues.SetPointer(int32_t(j), &f->GetOutputSurfacesValues().GetValue(r.object));
            TransferFlag(f->GetOutputSurfacesDirty(), r.object, m_outSurfacesDirty, int32_t(j));
        }
    }
    for (size_t j = 0; j < m_outCustomPropertiesRoutes.size(); ++j) {
        const MappedFilterItem& r = m_outCustomPropertiesRoutes[j];
        if (IFilter* f = GetMember(r.member).GetFilter()) {
            m_outCustomPropertiesValues.SetPointer(int32_t(j),
                                                   &f->GetOutputCustomPropertiesValues().GetValue(r.object));
            TransferFlag(f->GetOutputCustomPropertiesDirty(), r.object, m_outCustomPropertiesDirty, int32_t(j));
        }
    }
}

} // namespace Velk::Audio::DSP
