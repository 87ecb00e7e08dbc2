#pragma once

#include "datamodel/objects/INamedObjectsFactory.h"

#include <limits>
namespace Velk::Containers {
template <class T>
class IConstValueVector;
}
namespace Velk::DataModel::Objects {
class IConstParamInfo;
}

namespace Velk::Audio::DSP {

class IFilter;

// Parameter metadata holding the slope items "max_slope" (and optionally
// "min_slope"), values per second. Asked with kSlopeInfoInterfaceId,
// CreateObject answers the item as a new parameter description (an
// IConstParamInfo owned by the caller, freed through DestroyObject) whose
// default is the slope; any other interface gets null, so callers that expect
// model objects are never handed a description.
// Stands in until the shared multi-thread metadata carries model objects.
class CSlopeMetadata : public virtual Velk::Runtime::IClonableNamedObjectsFactory
{
public:
    static constexpr const char* kSlopeInfoInterfaceId = "{5B0D2A61-7C3E-4F7B-9E55-3A1C0D8E2F14}";

    explicit CSlopeMetadata(double maxSlope, double minSlope = std::numeric_limits<double>::quiet_NaN());
    CSlopeMetadata(const CSlopeMetadata& other) = default;

    void* CreateObject(const char* name, const char* interfaceId,
                       Velk::System::IThreadInvoker* notificationInvoker) const override;
    bool DestroyObject(void* object, const char* interfaceId) const override;
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override;
    IClonableNamedObjectsFactory* Clone() const override { return new CSlopeMetadata(*this); }

private:
    double m_maxSlope;
    double m_minSlope; // NaN: none
};

// Reads a slope item ("max_slope" or "min_slope") from a parameter's
// metadata; false when the parameter has none.
bool ReadSlopeItem(const Velk::DataModel::Objects::IConstParamInfo& info, const char* item, double& value);

// The per-sample ramp limits of a filter's parameters as the plug-in core
// derives them: rise = max_slope / rate (also the fall limit), fall =
// min_slope / rate when given, 0 (no limit) without metadata. Outside
// processing (it sizes the vectors).
class CDynamicParamsValues;
void ComputeSlopeLimits(const IFilter& filter, double sampleRate, CDynamicParamsValues& rise,
                        CDynamicParamsValues& fall);

} // namespace Velk::Audio::DSP
