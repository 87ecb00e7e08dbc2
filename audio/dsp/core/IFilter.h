#pragma once

#include "audio/dsp/core/FilterRecords.h"
#include "audio/dsp/core/IFilterProperties.h"

namespace Velk::DataModel::Objects {
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
}
namespace Velk::Serialization {
class ISerializable;
}

namespace Velk::Audio::DSP {

class IConstFilterProductInfo;
class IProcessInfo;
class IIOConfiguration;
class IOutputDataSync;

using IConstParamInfos = Velk::Containers::IConstVector<Velk::DataModel::Objects::IConstParamInfo>;
using IConstStringInfos = Velk::Containers::IConstVector<Velk::DataModel::Objects::IConstStringInfo>;
using IConstCurveInfos = Velk::Containers::IConstVector<Velk::DataModel::Objects::IConstCurveInfo>;
using IConstSurfaceInfos = Velk::Containers::IConstVector<Velk::DataModel::Objects::IConstSurfaceInfo>;
using IConstCustomPropertyInfos = Velk::Containers::IConstVector<Velk::DataModel::Objects::IConstCustomPropertyInfo>;

// The unit of audio and MIDI processing. Processing operations are called by
// one thread at a time; a filter takes no lock and allocates only in Init.
class IFilter
{
public:
    virtual IFilter* Clone() const = 0;
    virtual const IConstFilterProductInfo& GetProductInfo() const = 0;
    virtual void Init(double sampleRate, const CFilterInitConfig& config) = 0;
    virtual void Notify(int32_t argument) = 0;
    virtual const IConstParamInfos& GetParams() const = 0;
    virtual const IConstStringInfos& GetStrings() const = 0;
    virtual const IConstCurveInfos& GetCurves() const = 0;
    virtual const IConstSurfaceInfos& GetSurfaces() const = 0;
    virtual const IConstCustomPropertyInfos& GetCustomProperties() const = 0;
    virtual bool ApplyProperties(const IConstFilterProperties& values) = 0;
    virtual const IProcessInfo& GetProcessInfo() const = 0;
    virtual const IIOConfiguration& GetIOConfiguration() const = 0;
    virtual int32_t GetTailLength() const = 0;
    virtual int32_t GetLatency() const = 0;
    virtual bool NeedsProcessing(const CProcessBlock& block) const = 0;
    virtual void Process(const CProcessBlock& block) = 0;
    virtual bool ProcessSilentBlock(const CProcessBlock& block) = 0;
    virtual void Reset() = 0;
    virtual bool HandlesBypass() const = 0;
    virtual bool SetBypassed(bool bypassed) = 0;
    virtual bool IsAudibleWhenBypassed() const = 0;
    virtual bool PassesMIDIWhenBypassed() const = 0;
    virtual Velk::Serialization::ISerializable* GetInternalState() = 0;
    virtual void UpdateDeferred() = 0;
    virtual void ApplyDeferred() = 0;
    virtual IOutputDataSync* GetOutputDataSync() = 0;
    virtual void UpdateOutputParams() = 0;
    virtual void UpdateOutputObjects() = 0;
    virtual const IConstParamInfos& GetOutputParams() const = 0;
    virtual const Velk::Containers::IConstValueVector<double>& GetOutputParamsValues() const = 0;
    virtual const IConstParamInfos& GetPrivateOutputParams() const = 0;
    virtual const Velk::Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const = 0;
    virtual const IConstStringInfos& GetOutputStrings() const = 0;
    virtual const Velk::Containers::IConstValueVector<const char*>& GetOutputStringsValues() const = 0;
    virtual IDirtyList& GetOutputStringsDirty() = 0;
    virtual const IConstCurveInfos& GetOutputCurves() const = 0;
    virtual const Velk::Containers::IConstValueVector<const Velk::Math::IFunction&>& GetOutputCurvesValues() const = 0;
    virtual IDirtyList& GetOutputCurvesDirty() = 0;
    virtual const IConstSurfaceInfos& GetOutputSurfaces() const = 0;
    virtual const Velk::Containers::IConstValueVector<const Velk::Math::IBinaryFunction&>& GetOutputSurfacesValues() const = 0;
    virtual IDirtyList& GetOutputSurfacesDirty() = 0;
    virtual const IConstCustomPropertyInfos& GetOutputCustomProperties() const = 0;
    virtual const Velk::Containers::IConstValueVector<const Velk::DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomPropertiesValues() const = 0;
    virtual IDirtyList& GetOutputCustomPropertiesDirty() = 0;
    virtual void* GetExtension(int32_t number) = 0;
    virtual int32_t FindOutput(int32_t kind, const char* role) const = 0;
    virtual ~IFilter() {}
};

} // namespace Velk::Audio::DSP
