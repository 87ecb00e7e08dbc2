#include "audio/dsp/core/CSlopeMetadata.h"

#include "audio/dsp/core/IFilter.h"
#include "audio/dsp/io/CDynamicParamsValues.h"
#include "core/containers/IConstValueIterator.h"
#include "datamodel/objects/CParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velk::Audio::DSP {
namespace {

class CNamesIterator : public Velk::Containers::IConstValueIterator<const char*>
{
public:
    explicit CNamesIterator(int count) : m_count(count) {}
    bool IsDone() const override { return m_index >= m_count; }
    void Stop() override { m_index = m_count; }
    void Start() override { m_index = 0; }
    void Next() override { ++m_index; }
    const char* GetValue() const override { return m_index == 0 ? "max_slope" : "min_slope"; }

private:
    int m_count;
    int m_index = 0;
};

} // namespace

CSlopeMetadata::CSlopeMetadata(double maxSlope, double minSlope)
    : m_maxSlope(maxSlope), m_minSlope(minSlope)
{
}

void* CSlopeMetadata::CreateObject(const char* name, const char* interfaceId, Velk::System::IThreadInvoker*) const
{
    using Velk::DataModel::Objects::CParamInfo;
    using Velk::DataModel::Objects::IConstParamInfo;
    if (!name || !interfaceId || std::strcmp(interfaceId, kSlopeInfoInterfaceId) != 0)
        return nullptr;
    double v;
    if (std::strcmp(name, "max_slope") == 0)
        v = m_maxSlope;
    else if (std::strcmp(name, "min_slope") == 0 && !std::isnan(m_minSlope))
        v = m_minSlope;
    else
        return nullptr;
    IConstParamInfo* info =
        new CParamInfo(Velk::DataModel::Objects::kParamTypeContinuous, std::min(0.0, v), std::max(0.0, v), v, "Max Parameter Slope", nullptr);
    return info;
}

bool CSlopeMetadata::DestroyObject(void* object, const char* interfaceId) const
{
    if (!interfaceId || std::strcmp(interfaceId, kSlopeInfoInterfaceId) != 0)
        return false;
    delete static_cast<Velk::DataModel::Objects::IConstParamInfo*>(object);
    return true;
}

Velk::Containers::IConstValueIterator<const char*>* CSlopeMetadata::GetNames() const
{
    return new CNamesIterator(std::isnan(m_minSlope) ? 1 : 2);
}

bool ReadSlopeItem(const Velk::DataModel::Objects::IConstParamInfo& info, const char* item, double& value)
{
    const auto* factory = info.GetMetaDataFactory();
    if (!factory)
        return false;
    void* object = factory->CreateObject(item, CSlopeMetadata::kSlopeInfoInterfaceId, nullptr);
    if (!object)
        return false;
    value = static_cast<Velk::DataModel::Objects::IConstParamInfo*>(object)->GetDefault();
    factory->DestroyObject(object, CSlopeMetadata::kSlopeInfoInterfaceId);
    return true;
}

void ComputeSlopeLimits(const IFilter& filter, double sampleRate, CDynamicParamsValues& rise,
                        CDynamicParamsValues& fall)
{
    const auto& params = filter.GetParams();
    const int32_t n = params.GetCount();
    rise = CDynamicParamsValues(n);
    fall = CDynamicParamsValues(n);
    for (int32_t i = 0; i < n; ++i) {
        double maxSlope = 0.0, minSlope = 0.0;
        double r = 0.0, f = 0.0;
        if (sampleRate > 0.0 && ReadSlopeItem(*params.GetAt(i), "max_slope", maxSlope)) {
            r = maxSlope / sampleRate;
            f = r;
        }
        // The fall limit is a magnitude per sample.
        if (sampleRate > 0.0 && ReadSlopeItem(*params.GetAt(i), "min_slope", minSlope))
            f = std::fabs(minSlope) / sampleRate;
        rise.SetValue(i, r);
        fall.SetValue(i, f);
    }
}

} // namespace Velk::Audio::DSP
