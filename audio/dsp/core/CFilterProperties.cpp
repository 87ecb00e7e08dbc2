#include "audio/dsp/core/CFilterProperties.h"

#include <typeinfo>

#include "audio/dsp/core/IFilter.h"
#include "core/ownership/MTRefCountItem.h"
#include "core/ownership/OwnedPtr.h"
#include "datamodel/objects/ICurveInfo.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IStringInfo.h"
#include "math/functions/IFunction.h"

#include <algorithm>

namespace Velk::Audio::DSP {
namespace {

// Resizes a parameter vector keeping its values (outside processing only: it
// reallocates when the length changes).
void ResizeParams(CDynamicParamsValues& values, int32_t count)
{
    count = std::max(count, 0);
    if (values.GetCount() == count)
        return;
    CDynamicParamsValues resized(count);
    for (int32_t i = 0; i < std::min(count, values.GetCount()); ++i)
        resized.SetValue(i, values.GetValue(i));
    values = resized;
}

template <class X>
void ResizeItems(TItemValues<X>& values, int32_t count)
{
    auto& storage = values.GetStorage();
    // Dropped slots let go of their items now; memory stays.
    for (int32_t i = std::max(count, 0); i < storage.count; ++i)
        storage.data[i].Reset();
    storage.SetSize(count, false);
}

template <class X>
void ReleaseItems(TItemValues<X>& values)
{
    auto& storage = values.GetStorage();
    for (int32_t i = 0; i < storage.count; ++i)
        storage.data[i].Reset();
}

// Copies value i of one kind from source to destination (items are shared).
void CopyValue(CFilterProperties& d, const IConstFilterProperties& s, int kind, int32_t i)
{
    switch (kind) {
    case kKindParams:
        d.m_params.SetValue(i, s.GetParamsValues().GetValue(i));
        break;
    case kKindStrings:
        d.m_strings.SetValue(i, s.GetStringsValues().GetValue(i));
        break;
    case kKindCurves:
        d.m_curves.SetValue(i, s.GetCurvesValues().GetValue(i));
        break;
    case kKindSurfaces:
        d.m_surfaces.SetValue(i, s.GetSurfacesValues().GetValue(i));
        break;
    default:
        d.m_customProperties.SetValue(i, s.GetCustomPropertiesValues().GetValue(i));
        break;
    }
}

template <class X, class TItem>
void StoreNewItem(TItemValues<X>& values, int32_t i, TItem* item)
{
    values.SetValue(i, item); // takes its own reference
    item->Release();          // drops the creator's
}

// The flags of one kind of a set, read and written without virtual calls.
Velk::Core::CDirty* Flags(CFilterProperties& set, int kind) { return set.m_dirty[kind].GetStorage().data; }
int32_t FlagCount(const CFilterProperties& set, int kind) { return set.m_dirty[kind].GetStorage().count; }

// SetSize(0, false) of a change list: keeps the entries' memory, as that does.
void ClearEntries(CChangeList& list)
{
    list.GetStorage().count = 0;
}

// SetSize(n, false) of a change list, without the call when n fits the capacity (the
// case in every block after Init).
void SetEntries(CChangeList& list, int32_t n)
{
    auto& storage = list.GetStorage();
    if (n >= 0 && n <= storage.capacity)
        storage.count = n;
    else
        storage.SetSize(n, false);
}

} // namespace

CFilterProperties::CFilterProperties(const CFilterProperties& other)
    : IConstFilterProperties(), IFilterProperties()
{
    *this = other;
}

CFilterProperties& CFilterProperties::operator=(const CFilterProperties& other)
{
    if (this != &other) {
        m_params = other.m_params;
        m_strings = other.m_strings;
        m_curves = other.m_curves;
        m_surfaces = other.m_surfaces;
        m_customProperties = other.m_customProperties;
        for (int k = 0; k < kKindsCount; ++k)
            m_dirty[k] = other.m_dirty[k];
    }
    return *this;
}


void CFilterProperties::Resize(const int32_t counts[kKindsCount])
{
    ResizeParams(m_params, counts[kKindParams]);
    ResizeItems(m_strings, counts[kKindStrings]);
    ResizeItems(m_curves, counts[kKindCurves]);
    ResizeItems(m_surfaces, counts[kKindSurfaces]);
    ResizeItems(m_customProperties, counts[kKindCustomProperties]);
    for (int k = 0; k < kKindsCount; ++k)
        m_dirty[k].GetStorage().SetSize(counts[k], false);
}

void CFilterProperties::SetParam(int32_t index, double value)
{
    m_params.SetValue(index, value);
    m_dirty[kKindParams].GetAt(index)->SetDirty();
}

CFilterPropertiesVariations::CFilterPropertiesVariations(const CFilterPropertiesVariations& other)
    : IConstFilterPropertiesVariations(), m_first(other.m_first), m_second(other.m_second)
{
    m_current = other.m_current == &other.m_first ? &m_first : &m_second;
    m_pending = m_current == &m_first ? &m_second : &m_first;
    // The reserved entries come along too, so that the copy's blocks do not allocate.
    for (int k = 0; k < kKindsCount; ++k) {
        const auto& from = other.m_changes[k].GetStorage();
        auto& to = m_changes[k].GetStorage();
        to.SetSize(from.capacity, false);
        for (int32_t e = 0; e < from.capacity; ++e)
            to.data[e] = from.data[e];
        to.SetSize(from.count, false);
    }
}

void CFilterPropertiesVariations::SwapSets()
{
    std::swap(m_current, m_pending);
}

namespace {
void FilterCounts(const IFilter& filter, int32_t counts[kKindsCount])
{
    counts[kKindParams] = filter.GetParams().GetCount();
    counts[kKindStrings] = filter.GetStrings().GetCount();
    counts[kKindCurves] = filter.GetCurves().GetCount();
    counts[kKindSurfaces] = filter.GetSurfaces().GetCount();
    counts[kKindCustomProperties] = filter.GetCustomProperties().GetCount();
}
} // namespace

void ResizeFilterValueSlots(CFilterProperties& set, const IFilter& filter)
{
    int32_t counts[kKindsCount];
    FilterCounts(filter, counts);
    set.Resize(counts);
}

void InitFromFilter(CFilterProperties& set, const IFilter& filter)
{
    using namespace Velk::Core;
    using Velk::DataModel::Objects::IDynamicPropertyValue;
    ResizeFilterValueSlots(set, filter);
    const auto& params = filter.GetParams();
    for (int32_t i = 0; i < params.GetCount(); ++i)
        set.m_params.SetValue(i, params.GetAt(i)->GetDefault());
    const auto& strings = filter.GetStrings();
    for (int32_t i = 0; i < strings.GetCount(); ++i)
        StoreNewItem(set.m_strings, i, new MTRefCountItem<const char*, CCharString>(strings.GetAt(i)->GetDefaultValue()));
    const auto& curves = filter.GetCurves();
    for (int32_t i = 0; i < curves.GetCount(); ++i)
        StoreNewItem(set.m_curves, i,
                     new MTRefCountItem<const Velk::Math::IFunction&, OwnedPtr<const Velk::Math::IFunction>>(
                         curves.GetAt(i)->GetDefaultFunction().Clone()));
    const auto& surfaces = filter.GetSurfaces();
    for (int32_t i = 0; i < surfaces.GetCount(); ++i)
        StoreNewItem(set.m_surfaces, i,
                     new MTRefCountItem<const Velk::Math::IBinaryFunction&, OwnedPtr<const Velk::Math::IBinaryFunction>>(
                         surfaces.GetAt(i)->GetDefaultFunction().Clone()));
    const auto& custom = filter.GetCustomProperties();
    for (int32_t i = 0; i < custom.GetCount(); ++i)
        StoreNewItem(set.m_customProperties, i,
                     new MTRefCountItem<const IDynamicPropertyValue&, OwnedPtr<const IDynamicPropertyValue>>(
                         custom.GetAt(i)->GetDefaultValue().Clone()));
    for (int k = 0; k < kKindsCount; ++k)
        for (int32_t i = 0; i < set.m_dirty[k].GetCount(); ++i)
            set.m_dirty[k].GetAt(i)->SetDirty();
}

void ResetDirty(CFilterProperties& set)
{
    const int kinds = HasOtherKinds(set) ? kKindsCount : kKindParams + 1;
    for (int k = 0; k < kinds; ++k) {
        auto& flags = set.m_dirty[k].GetStorage();
        for (int32_t i = 0; i < flags.count; ++i)
            flags.data[i].ResetDirty();
    }
}

namespace {
// The set behind an interface when it is exactly a CFilterProperties (as the pairs hold
// them), else null; as AsPropertiesPair, without a search of the class hierarchy.
const CFilterProperties* AsPropertiesSet(const IConstFilterProperties& set)
{
    if (typeid(set) != typeid(CFilterProperties))
        return nullptr;
    return static_cast<const CFilterProperties*>(dynamic_cast<const void*>(&set));
}

bool AnyFlag(const CFilterProperties& set, int kind)
{
    const auto& flags = set.m_dirty[kind].GetStorage();
    for (int32_t i = 0; i < flags.count; ++i)
        if (flags.data[i].IsDirty())
            return true;
    return false;
}
} // namespace

bool IsKindDirty(const IConstFilterProperties& set, int kind)
{
    // The flags in place when the set is ours: no virtual call per flag.
    if (const CFilterProperties* own = AsPropertiesSet(set))
        return AnyFlag(*own, kind);
    const IConstDirtyList& flags = set.GetDirtyFlags(kind);
    for (int32_t i = 0; i < flags.GetCount(); ++i)
        if (flags.GetAt(i)->IsDirty())
            return true;
    return false;
}

bool IsAnyDirty(const IConstFilterProperties& set)
{
    if (const CFilterProperties* own = AsPropertiesSet(set)) {
        for (int k = 0; k < kKindsCount; ++k)
            if (AnyFlag(*own, k))
                return true;
        return false;
    }
    for (int k = 0; k < kKindsCount; ++k)
        if (IsKindDirty(set, k))
            return true;
    return false;
}

void ReleaseValues(CFilterProperties& set)
{
    ReleaseItems(set.m_strings);
    ReleaseItems(set.m_curves);
    ReleaseItems(set.m_surfaces);
    ReleaseItems(set.m_customProperties);
}

bool CopyDirtyValues(CFilterProperties& destination, const IConstFilterProperties& source)
{
    bool copied = false;
    for (int k = 0; k < kKindsCount; ++k) {
        const IConstDirtyList& flags = source.GetDirtyFlags(k);
        const int32_t n = std::min({flags.GetCount(), destination.m_dirty[k].GetCount(), destination.GetKindCount(k)});
        for (int32_t i = 0; i < n; ++i) {
            if (!flags.GetAt(i)->IsDirty())
                continue;
            CopyValue(destination, source, k, i);
            destination.m_dirty[k].GetAt(i)->SetDirty();
            copied = true;
        }
    }
    return copied;
}

void PrepareForFilter(CFilterPropertiesVariations& pair, const IFilter& filter, int32_t changeListSize)
{
    ResizeFilterValueSlots(pair.GetCurrentSet(), filter);
    ResizeFilterValueSlots(pair.GetPendingSet(), filter);
    int32_t counts[kKindsCount];
    FilterCounts(filter, counts);
    for (int k = 0; k < kKindsCount; ++k) {
        auto& storage = pair.GetWritableChangeList(k).GetStorage();
        storage.SetSize(std::max(changeListSize, 1), false);
        for (int32_t e = 0; e < storage.count; ++e)
            ResizeParams(storage.data[e], counts[k]);
        storage.SetSize(0, false);
    }
}

void InitForFilter(CFilterPropertiesVariations& pair, const IFilter& filter, int32_t changeListSize)
{
    InitFromFilter(pair.GetCurrentSet(), filter);
    InitFromFilter(pair.GetPendingSet(), filter);
    ResetDirty(pair.GetPendingSet());
    PrepareForFilter(pair, filter, changeListSize);
}

namespace {

// The slow parts of ComputeRamps and CommitChanges, apart so that a block changing
// nothing does not pay for their frames.

// The parameters' increments for a block of n samples (some parameter flagged).
__attribute__((noinline)) void RampParams(CFilterPropertiesVariations& pair, int32_t n, double inv,
                                          const Velk::Containers::IConstValueVector<double>* riseLimits,
                                          const Velk::Containers::IConstValueVector<double>* fallLimits)
{
    CFilterProperties& current = pair.GetCurrentSet();
    CFilterProperties& pending = pair.GetPendingSet();
    const Velk::Core::CDirty* paramFlags = Flags(pending, kKindParams);
    auto& paramChanges = pair.GetWritableChangeList(kKindParams).GetStorage();
    SetEntries(pair.GetWritableChangeList(kKindParams), 1);
    CDynamicParamsValues& increments = paramChanges.data[0];
    const int32_t paramCount = std::min(FlagCount(pending, kKindParams), increments.CDynamicParamsValues::GetCount());
    const int32_t riseCount = riseLimits ? riseLimits->GetCount() : 0;
    const int32_t fallCount = fallLimits ? fallLimits->GetCount() : 0;
    bool anyParam = false;
    for (int32_t i = 0; i < paramCount; ++i) {
        if (!paramFlags[i].IsDirty()) {
            increments.CDynamicParamsValues::SetValue(i, 0.0);
            continue;
        }
        anyParam = true;
        const double from = current.m_params.GetValue(i);
        double inc = (pending.m_params.GetValue(i) - from) * inv;
        if (riseLimits && i < riseCount && inc > 0.0) {
            const double r = riseLimits->GetValue(i);
            if (r != 0.0 && inc > r) {
                inc = r;
                pending.m_params.SetValue(i, from + double(n) * r);
            }
        } else if (fallLimits && i < fallCount && inc < 0.0) {
            const double f = fallLimits->GetValue(i);
            if (f != 0.0 && -inc > f) {
                inc = -f;
                pending.m_params.SetValue(i, from - double(n) * f);
            }
        }
        increments.CDynamicParamsValues::SetValue(i, inc);
    }
    if (!anyParam)
        ClearEntries(pair.GetWritableChangeList(kKindParams));
}

// The entry of another kind: inv for every flagged value (some flagged).
__attribute__((noinline)) void RampKind(CFilterPropertiesVariations& pair, int k, double inv)
{
    CFilterProperties& pending = pair.GetPendingSet();
    auto& changes = pair.GetWritableChangeList(k).GetStorage();
    SetEntries(pair.GetWritableChangeList(k), 1);
    CDynamicParamsValues& entry = changes.data[0];
    const Velk::Core::CDirty* flags = Flags(pending, k);
    const int32_t count = std::min(FlagCount(pending, k), entry.CDynamicParamsValues::GetCount());
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        const bool dirty = flags[i].IsDirty();
        any = any || dirty;
        entry.CDynamicParamsValues::SetValue(i, dirty ? inv : 0.0);
    }
    if (!any)
        ClearEntries(pair.GetWritableChangeList(k));
}

// The flagged values of one kind into the current set (some flagged).
__attribute__((noinline)) void CommitKind(CFilterProperties& current, CFilterProperties& pending, int k,
                                          bool clearCurrentFlags)
{
    Velk::Core::CDirty* flags = Flags(pending, k);
    const int32_t count = FlagCount(pending, k);
    const int32_t n = std::min(count, current.GetKindCount(k));
    for (int32_t i = 0; i < count; ++i) {
        if (!flags[i].IsDirty())
            continue;
        if (i < n)
            CopyValue(current, pending, k, i);
        if (clearCurrentFlags)
            flags[i].ResetDirty();
    }
}

} // namespace

namespace {

// ComputeRamps of a block in which something is flagged, or whose filter has values of
// other kinds than parameters.
__attribute__((noinline)) void RampChanges(CFilterPropertiesVariations& pair, int32_t n,
                                           const Velk::Containers::IConstValueVector<double>* riseLimits,
                                           const Velk::Containers::IConstValueVector<double>* fallLimits)
{
    const double inv = n != 0 ? 1.0 / double(n) : 0.0;
    CFilterProperties& pending = pair.GetPendingSet();
    if (IsKindFlagged(pending, kKindParams))
        RampParams(pair, n, inv, riseLimits, fallLimits);
    else
        ClearEntries(pair.GetWritableChangeList(kKindParams));
    const bool others = HasOtherKinds(pending);
    for (int k = kKindStrings; k < kKindsCount; ++k) {
        // Nothing of the kind changes (most filters have no strings, curves, ...): no entry.
        if (others && IsKindFlagged(pending, k))
            RampKind(pair, k, inv);
        else
            ClearEntries(pair.GetWritableChangeList(k));
    }
}

void ClearAllEntries(CFilterPropertiesVariations& pair)
{
    for (int k = 0; k < kKindsCount; ++k)
        ClearEntries(pair.GetWritableChangeList(k));
}

// CommitChanges of one kind. CommitKind reads no flag of the current set: its flags are
// cleared as the pending ones are read, in one pass when both hold as many.
bool ClearCurrentReadPending(CFilterProperties& current, const CFilterProperties& pending, int k)
{
    const Velk::Core::CDirty* fresh = pending.m_dirty[k].GetStorage().data;
    Velk::Core::CDirty* old = Flags(current, k);
    const int32_t np = FlagCount(pending, k);
    const int32_t nc = FlagCount(current, k);
    bool any = false;
    if (np == nc) {
        for (int32_t i = 0; i < np; ++i) {
            any |= fresh[i].IsDirty();
            old[i].ResetDirty();
        }
    } else {
        any = AnyDirtyFlag(fresh, np);
        for (int32_t i = 0; i < nc; ++i)
            old[i].ResetDirty();
    }
    return any;
}

void CommitFlagged(CFilterProperties& current, CFilterProperties& pending, int k, bool clearCurrentFlags)
{
    if (ClearCurrentReadPending(current, pending, k))
        CommitKind(current, pending, k, clearCurrentFlags);
}

// ResetDirtyAndComputeRamps of a pair other than one with parameters only.
__attribute__((noinline)) void ResetThenRamp(CFilterPropertiesVariations& pair, int32_t n,
                                             const Velk::Containers::IConstValueVector<double>* riseLimits,
                                             const Velk::Containers::IConstValueVector<double>* fallLimits)
{
    ResetDirty(pair.GetCurrentSet());
    ComputeRamps(pair, n, riseLimits, fallLimits);
}

// CommitChanges of a pair with values of other kinds than parameters.
__attribute__((noinline)) void CommitAllKinds(CFilterPropertiesVariations& pair, bool clearCurrentFlags)
{
    for (int k = 0; k < kKindsCount; ++k)
        CommitFlagged(pair.GetCurrentSet(), pair.GetPendingSet(), k, clearCurrentFlags);
    ClearAllEntries(pair);
    pair.SwapSets();
}

} // namespace

void ComputeRamps(CFilterPropertiesVariations& pair, int32_t n,
                  const Velk::Containers::IConstValueVector<double>* riseLimits,
                  const Velk::Containers::IConstValueVector<double>* fallLimits)
{
    // Most blocks change nothing, and most filters have parameters only: one read of the
    // flags, no entry, no limits asked.
    const CFilterProperties& pending = pair.GetPendingSet();
    if (HasOtherKinds(pending) || IsKindFlagged(pending, kKindParams)) {
        RampChanges(pair, n, riseLimits, fallLimits);
        return;
    }
    ClearAllEntries(pair);
}

void ResetDirtyAndComputeRamps(CFilterPropertiesVariations& pair, int32_t n,
                               const Velk::Containers::IConstValueVector<double>* riseLimits,
                               const Velk::Containers::IConstValueVector<double>* fallLimits)
{
    CFilterProperties& current = pair.GetCurrentSet();
    const CFilterProperties& pending = pair.GetPendingSet();
    if (HasOtherKinds(current) || HasOtherKinds(pending)) {
        ResetThenRamp(pair, n, riseLimits, fallLimits);
        return;
    }
    // Parameters only: the current flags cleared as the pending ones are read.
    if (ClearCurrentReadPending(current, pending, kKindParams))
        RampChanges(pair, n, riseLimits, fallLimits);
    else
        ClearAllEntries(pair);
}

void CommitChanges(CFilterPropertiesVariations& pair, bool clearCurrentFlags)
{
    // One pass per kind: the pending set's changes go into the current set and both sets'
    // flags are cleared as the swap below wants them (pending becomes current). Only set
    // flags are visited: clearing a clear flag changes nothing.
    CFilterProperties& current = pair.GetCurrentSet();
    CFilterProperties& pending = pair.GetPendingSet();
    if (HasOtherKinds(pending) || HasOtherKinds(current)) {
        CommitAllKinds(pair, clearCurrentFlags);
        return;
    }
    // The sets are held by reference: the swap may come before the copy, which then ends
    // the call.
    const bool any = ClearCurrentReadPending(current, pending, kKindParams);
    ClearAllEntries(pair);
    pair.SwapSets();
    if (any)
        CommitKind(current, pending, kKindParams, clearCurrentFlags);
}

void ReleaseAllValues(CFilterPropertiesVariations& pair)
{
    ReleaseValues(pair.GetCurrentSet());
    ReleaseValues(pair.GetPendingSet());
}

void TrimChangeList(CChangeList& list)
{
    auto& storage = list.GetStorage();
    int32_t keep = storage.count;
    while (keep > 0) {
        const CDynamicParamsValues& entry = storage.data[keep - 1];
        bool allZero = true;
        for (int32_t i = 0; i < entry.GetCount() && allZero; ++i)
            allZero = entry.GetValue(i) == 0.0;
        if (!allZero)
            break;
        --keep;
    }
    storage.SetSize(keep, false);
}

} // namespace Velk::Audio::DSP
