#pragma once

#include "audio/dsp/core/IFilterProperties.h"
#include "audio/dsp/io/CDynamicParamsValues.h"
#include "core/containers/TDynamicCollection.h"
#include "core/containers/ValueVector.h"
#include "core/ownership/RefCountItemPtr.h"

#include <typeinfo>

namespace Velk::Audio::DSP {

class IFilter;

using CDirtyList = Velk::CoreUtilities::TDynamicCollection<Velk::Core::CDirty, Velk::Core::IDirty, IDirtyList>;

template <class X>
using TItemValues = Velk::Containers::ValueVector<Velk::Core::IRefCountItem<X>*, Velk::Core::RefCountItemPtr<X>>;

// The values of every input of a filter, one dirty flag per value. Copying
// shares the counted items.
class CFilterProperties : public virtual IFilterProperties
{
public:
    CFilterProperties() = default;
    CFilterProperties(const CFilterProperties& other);
    CFilterProperties& operator=(const CFilterProperties& other);
    ~CFilterProperties() override = default;

    const Velk::Containers::IConstValueVector<double>& GetParamsValues() const override { return m_params; }
    const Velk::Containers::IConstValueVector<StringItem*>& GetStringsValues() const override { return m_strings; }
    const Velk::Containers::IConstValueVector<CurveItem*>& GetCurvesValues() const override { return m_curves; }
    const Velk::Containers::IConstValueVector<SurfaceItem*>& GetSurfacesValues() const override { return m_surfaces; }
    const Velk::Containers::IConstValueVector<CustomPropertyItem*>& GetCustomPropertiesValues() const override
    {
        return m_customProperties;
    }
    const IConstDirtyList& GetDirtyFlags(int kind) const override { return m_dirty[kind]; }

    Velk::Containers::IValueVector<double>& GetParamsValues() override { return m_params; }
    Velk::Containers::IValueVector<StringItem*>& GetStringsValues() override { return m_strings; }
    Velk::Containers::IValueVector<CurveItem*>& GetCurvesValues() override { return m_curves; }
    Velk::Containers::IValueVector<SurfaceItem*>& GetSurfacesValues() override { return m_surfaces; }
    Velk::Containers::IValueVector<CustomPropertyItem*>& GetCustomPropertiesValues() override
    {
        return m_customProperties;
    }
    IDirtyList& GetDirtyFlags(int kind) override { return m_dirty[kind]; }

    // Gives every vector and dirty list the given lengths, keeping memory.
    void Resize(const int32_t counts[kKindsCount]);
    int32_t GetKindCount(int kind) const
    {
        switch (kind) {
        case kKindParams:
            return m_params.GetCount();
        case kKindStrings:
            return m_strings.GetCount();
        case kKindCurves:
            return m_curves.GetCount();
        case kKindSurfaces:
            return m_surfaces.GetCount();
        default:
            return m_customProperties.GetCount();
        }
    }
    // Writes a parameter and flags it.
    void SetParam(int32_t index, double value);

    CDynamicParamsValues m_params;
    TItemValues<const char*> m_strings;
    TItemValues<const Velk::Math::IFunction&> m_curves;
    TItemValues<const Velk::Math::IBinaryFunction&> m_surfaces;
    TItemValues<const Velk::DataModel::Objects::IDynamicPropertyValue&> m_customProperties;
    CDirtyList m_dirty[kKindsCount];
};

using CChangeList = Velk::CoreUtilities::TDynamicCollection<CDynamicParamsValues,
                                                            Velk::Containers::IConstValueVector<double>,
                                                            IConstChangeList>;

// The current and pending property sets of a filter, swapped at every commit,
// with the change lists of the block in progress.
class CFilterPropertiesVariations : public virtual IConstFilterPropertiesVariations
{
public:
    CFilterPropertiesVariations() = default;
    CFilterPropertiesVariations(const CFilterPropertiesVariations& other);
    CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations&) = delete;
    ~CFilterPropertiesVariations() override = default;

    const IConstFilterProperties& GetCurrent() const override { return *m_current; }
    const IConstFilterProperties& GetPending() const override { return *m_pending; }
    const IConstChangeList& GetChangeList(int kind) const override { return m_changes[kind]; }

    CFilterProperties& GetCurrentSet() { return *m_current; }
    CFilterProperties& GetPendingSet() { return *m_pending; }
    const CFilterProperties& GetCurrentSet() const { return *m_current; }
    const CFilterProperties& GetPendingSet() const { return *m_pending; }
    CChangeList& GetWritableChangeList(int kind) { return m_changes[kind]; }
    bool IsCurrentFirst() const { return m_current == &m_first; }

    void SwapSets();

private:
    CFilterProperties m_first;
    CFilterProperties m_second;
    CFilterProperties* m_current = &m_first;
    CFilterProperties* m_pending = &m_second;
    CChangeList m_changes[kKindsCount];
};

// The pair behind an interface when it is exactly a CFilterPropertiesVariations (the
// form the plug-in core and the aggregates pass down), else null. Costs no search
// of the class hierarchy.
inline const CFilterPropertiesVariations* AsPropertiesPair(const IConstFilterPropertiesVariations& variations)
{
    // Only the most derived type is compared: the address of the whole object then
    // is the pair's.
    if (typeid(variations) != typeid(CFilterPropertiesVariations))
        return nullptr;
    return static_cast<const CFilterPropertiesVariations*>(dynamic_cast<const void*>(&variations));
}

// Property sets
void ResizeFilterValueSlots(CFilterProperties& set, const IFilter& filter);
void InitFromFilter(CFilterProperties& set, const IFilter& filter);
void ResetDirty(CFilterProperties& set);
bool IsAnyDirty(const IConstFilterProperties& set);
bool IsKindDirty(const IConstFilterProperties& set, int kind);
// Whether one of n flags is set, without a branch per flag (most blocks change nothing).
inline bool AnyDirtyFlag(const Velk::Core::CDirty* flags, int32_t n)
{
    bool any = false;
    for (int32_t i = 0; i < n; ++i)
        any |= flags[i].IsDirty();
    return any;
}
// The same for one of our sets, in place.
inline bool IsKindFlagged(const CFilterProperties& set, int kind)
{
    const auto& flags = set.m_dirty[kind].GetStorage();
    return AnyDirtyFlag(flags.data, flags.count);
}
// Whether a kind is flagged in either of two sets (a pair's): one pass when both hold as
// many flags, as a pair prepared for a filter does.
inline bool IsKindFlaggedInEither(const CFilterProperties& a, const CFilterProperties& b, int kind)
{
    const auto& fa = a.m_dirty[kind].GetStorage();
    const auto& fb = b.m_dirty[kind].GetStorage();
    if (fa.count != fb.count)
        return AnyDirtyFlag(fa.data, fa.count) || AnyDirtyFlag(fb.data, fb.count);
    bool any = false;
    for (int32_t i = 0; i < fa.count; ++i)
        any |= fa.data[i].IsDirty() | fb.data[i].IsDirty();
    return any;
}
// Whether a set has flags of kinds other than parameters (most filters have none): one
// test in place of a pass per kind.
inline bool HasOtherKinds(const CFilterProperties& set)
{
    int32_t counts = 0;
    for (int k = kKindStrings; k < kKindsCount; ++k)
        counts |= set.m_dirty[k].GetStorage().count;
    return counts != 0;
}
void ReleaseValues(CFilterProperties& set);
bool CopyDirtyValues(CFilterProperties& destination, const IConstFilterProperties& source);

// Pairs
void PrepareForFilter(CFilterPropertiesVariations& pair, const IFilter& filter, int32_t changeListSize);
void InitForFilter(CFilterPropertiesVariations& pair, const IFilter& filter, int32_t changeListSize);
// Turns pending changes into per-sample increments for a block of n samples;
// rise and fall limits (per sample, 0 = none) rewrite the pending value when
// they cut a change short.
void ComputeRamps(CFilterPropertiesVariations& pair, int32_t n,
                  const Velk::Containers::IConstValueVector<double>* riseLimits,
                  const Velk::Containers::IConstValueVector<double>* fallLimits);
// ResetDirty of the current set, then ComputeRamps: the start of a block, in one pass over
// the flags when the filter has parameters only.
void ResetDirtyAndComputeRamps(CFilterPropertiesVariations& pair, int32_t n,
                               const Velk::Containers::IConstValueVector<double>* riseLimits,
                               const Velk::Containers::IConstValueVector<double>* fallLimits);
void CommitChanges(CFilterPropertiesVariations& pair, bool clearCurrentFlags);
void ReleaseAllValues(CFilterPropertiesVariations& pair);
void TrimChangeList(CChangeList& list);

} // namespace Velk::Audio::DSP
