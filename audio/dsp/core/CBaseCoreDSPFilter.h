#pragma once

#include "audio/dsp/core/CLatencyNotice.h"
#include "audio/dsp/core/CNoticedLatency.h"
#include "audio/dsp/core/IFilter.h"
#include "core/containers/TDynamicCollection.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"

#include <typeinfo>

namespace Velk::Audio::DSP {

template <class TImpl, class TInterface>
using TInfoCollection = Velk::CoreUtilities::TDynamicCollection<TImpl, TInterface>;

using CParamInfos = TInfoCollection<Velk::DataModel::Objects::CParamInfo, Velk::DataModel::Objects::IConstParamInfo>;
using CStringInfos = TInfoCollection<Velk::DataModel::Objects::CStringInfo, Velk::DataModel::Objects::IConstStringInfo>;
using CCurveInfos = TInfoCollection<Velk::DataModel::Objects::CCurveInfo, Velk::DataModel::Objects::IConstCurveInfo>;
using CSurfaceInfos = TInfoCollection<Velk::DataModel::Objects::CSurfaceInfo, Velk::DataModel::Objects::IConstSurfaceInfo>;
using CCustomPropertyInfos =
    TInfoCollection<Velk::DataModel::Objects::CCustomPropertyInfo, Velk::DataModel::Objects::IConstCustomPropertyInfo>;

// Base of every leaf filter: keeps the settings, the descriptions and the
// silent-block bookkeeping; a concrete filter overrides the hooks below. A filter
// reports its latency by setting m_latency (at any time, also inside Process): the
// aggregates holding it take notice.
class CBaseCoreDSPFilter : public virtual IFilter, public CLatencyNotice
{
public:
    CBaseCoreDSPFilter() = default;
    CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other);
    CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter&) = delete;
    ~CBaseCoreDSPFilter() override;

    // Hooks of derived filters
    virtual void OnParamsChanged(const Velk::Containers::IConstValueVector<double>& values);
    virtual void SkipSamples(int32_t count);
    virtual void UpdateOutputParamsValues();
    virtual void UpdatePrivateOutputParamsValues();
    virtual int32_t GetIOConfigurationIndex() const { return m_ioConfigurationIndex; }
    virtual bool WasLastBlockSilent() const { return m_lastBlockSilent; }
    virtual void Configure(const CFilterInitConfig& config);
    virtual void OnInit(const CFilterInitConfig& config, bool changed);
    virtual void ResetState();
    virtual void ProcessBlock(const CProcessBlock& block);
    virtual bool AlwaysProcess() const { return false; }
    // True when Process of this block in place (outputs the same list as inputs) would
    // leave every sample and flag as it is: an enclosing aggregate may then hand on the
    // inputs instead of a copy of them. Asked every block: a flag the filter keeps (see
    // NoteLeavesInPlace), no call.
    bool LeavesSamplesInPlace(const CProcessBlock& block) const { return !block.variations && m_leavesInPlace; }
    virtual bool ProcessesMIDI() const { return false; }
    virtual void PreProcess(const IConstAudioStreams* inputs, IAudioStreams* outputs, int32_t samplesCount,
                            const IConstFilterPropertiesVariations* variations);

    // IFilter
    void Init(double sampleRate, const CFilterInitConfig& config) override;
    void Notify(int32_t) override {}
    const IConstParamInfos& GetParams() const override { return m_params; }
    const IConstStringInfos& GetStrings() const override { return m_strings; }
    const IConstCurveInfos& GetCurves() const override { return m_curves; }
    const IConstSurfaceInfos& GetSurfaces() const override { return m_surfaces; }
    const IConstCustomPropertyInfos& GetCustomProperties() const override { return m_customProperties; }
    bool ApplyProperties(const IConstFilterProperties& values) override;
    const IIOConfiguration& GetIOConfiguration() const override;
    int32_t GetTailLength() const override { return m_tailLength; }
    int32_t GetLatency() const override
    {
        Answer(true);
        return m_latency;
    }
    bool NeedsProcessing(const CProcessBlock& block) const override;
    void Process(const CProcessBlock& block) override;
    bool ProcessSilentBlock(const CProcessBlock& block) override;
    void Reset() override { ResetState(); }
    bool HandlesBypass() const override { return false; }
    bool SetBypassed(bool bypassed) override { return m_bypassed = bypassed; }
    bool IsAudibleWhenBypassed() const override { return false; }
    bool PassesMIDIWhenBypassed() const override { return false; }
    Velk::Serialization::ISerializable* GetInternalState() override { return nullptr; }
    void UpdateDeferred() override {}
    void ApplyDeferred() override {}
    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    void UpdateOutputParams() override;
    void UpdateOutputObjects() override {}
    const IConstParamInfos& GetOutputParams() const override { return m_outputParams; }
    const Velk::Containers::IConstValueVector<double>& GetOutputParamsValues() const override;
    const IConstParamInfos& GetPrivateOutputParams() const override { return m_privateOutputParams; }
    const Velk::Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;
    const IConstStringInfos& GetOutputStrings() const override { return m_outputStrings; }
    const Velk::Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override;
    IDirtyList& GetOutputStringsDirty() override;
    const IConstCurveInfos& GetOutputCurves() const override { return m_outputCurves; }
    const Velk::Containers::IConstValueVector<const Velk::Math::IFunction&>& GetOutputCurvesValues() const override;
    IDirtyList& GetOutputCurvesDirty() override;
    const IConstSurfaceInfos& GetOutputSurfaces() const override { return m_outputSurfaces; }
    const Velk::Containers::IConstValueVector<const Velk::Math::IBinaryFunction&>& GetOutputSurfacesValues() const override;
    IDirtyList& GetOutputSurfacesDirty() override;
    const IConstCustomPropertyInfos& GetOutputCustomProperties() const override { return m_outputCustomProperties; }
    const Velk::Containers::IConstValueVector<const Velk::DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomPropertiesValues() const override;
    IDirtyList& GetOutputCustomPropertiesDirty() override;
    void* GetExtension(int32_t) override { return nullptr; }
    int32_t FindOutput(int32_t, const char*) const override { return -1; }

    double GetSampleRate() const { return m_sampleRate; }
    int32_t GetInputChannels() const { return m_inputChannels; }
    int32_t GetOutputChannels() const { return m_outputChannels; }
    int32_t GetBlockSize() const { return m_blockSize; }
    int64_t GetSilentSamples() const { return m_silentSamples; }
    bool HasProcessed() const { return m_hasProcessed; }
    bool IsBypassed() const { return m_bypassed; }

protected:
    // For a class that keeps the base's PreProcess, which does nothing: called once the
    // object is whole (from Configure), lets Process skip the call when the object is
    // exactly of that class (a derived class may override PreProcess).
    template <class TFilter>
    void SkipPreProcessIfExactly()
    {
        m_preProcesses = typeid(*this) != typeid(TFilter);
    }
    // For a filter whose block without property changes leaves its samples as they are in
    // state `atRest` (a unity gain): to be told whenever that state may have changed, from
    // Configure on. Holds only for an object exactly of the class that called
    // SkipPreProcessIfExactly (a derived class may do more per block).
    void NoteLeavesInPlace(bool atRest) { m_leavesInPlace = atRest && !m_preProcesses; }
    void SetParams(const IConstParamInfos& params);
    void SetOutputCurves(const IConstCurveInfos& curves);

private:
    void PreProcessAndRun(const CProcessBlock& block);

protected:
    double m_sampleRate = 0.0;
    int32_t m_tailLength = 0;
    CNoticedLatency m_latency = 0;
    bool m_bypassed = false;
    int32_t m_inputChannels = 0;
    int32_t m_outputChannels = 0;
    CParamInfos m_params;
    CStringInfos m_strings;
    CCurveInfos m_curves;
    CSurfaceInfos m_surfaces;
    CCustomPropertyInfos m_customProperties;
    CParamInfos m_outputParams;
    CParamInfos m_privateOutputParams;
    CStringInfos m_outputStrings;
    CCurveInfos m_outputCurves;
    CSurfaceInfos m_outputSurfaces;
    CCustomPropertyInfos m_outputCustomProperties;
    int64_t m_silentSamples = 0;
    bool m_lastBlockSilent = false;
    bool m_hasProcessed = false;
    int32_t m_ioConfigurationIndex = -1;
    int32_t m_blockSize = 0;
    // False when PreProcess is known to be the base's (see SkipPreProcessIfExactly).
    bool m_preProcesses = true;
    // See NoteLeavesInPlace; false until the filter tells otherwise (a copy tells again
    // from its Configure).
    bool m_leavesInPlace = false;
};

// The module-wide empty vectors of filters without outputs of a kind.
const Velk::Containers::IConstValueVector<double>& GetEmptyOutputParamsValues();
const Velk::Containers::IConstValueVector<double>& GetEmptyPrivateOutputParamsValues();

} // namespace Velk::Audio::DSP
