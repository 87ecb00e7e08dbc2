#include "audio/dsp/core/CBaseCoreDSPFilter.h"

#include "audio/dsp/core/CFilterProperties.h"
#include "audio/dsp/core/CParamsValues.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/streams/CEmptyStream.h"
#include "audio/dsp/streams/StreamFunctions.h"
#include "core/containers/TPointersValueVector.h"
#include "core/containers/ValueVector.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "math/functions/IFunction.h"

#include <limits>

namespace Velk::Audio::DSP {
namespace {

// Created on first use (thread-safe static initialisation), never changed.
struct CEmptyVectors
{
    CParamsValues outputParams;
    CParamsValues privateOutputParams;
    Velk::Containers::ValueVector<const char*, const char*> strings;
    Velk::Containers::TPointersValueVector<const Velk::Math::IFunction> curves;
    Velk::Containers::TPointersValueVector<const Velk::Math::IBinaryFunction> surfaces;
    Velk::Containers::TPointersValueVector<const Velk::DataModel::Objects::IDynamicPropertyValue> customProperties;
    CDirtyList stringsDirty, curvesDirty, surfacesDirty, customPropertiesDirty;
};

CEmptyVectors& Empty()
{
    static CEmptyVectors vectors;
    return vectors;
}

} // namespace

const Velk::Containers::IConstValueVector<double>& GetEmptyOutputParamsValues()
{
    return Empty().outputParams;
}

const Velk::Containers::IConstValueVector<double>& GetEmptyPrivateOutputParamsValues()
{
    return Empty().privateOutputParams;
}

CBaseCoreDSPFilter::CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other)
    : IFilter()
    , CLatencyNotice()
    , m_sampleRate(other.m_sampleRate)
    , m_tailLength(other.m_tailLength)
    , m_latency(other.m_latency)
    , m_bypassed(other.m_bypassed)
    , m_inputChannels(other.m_inputChannels)
    , m_outputChannels(other.m_outputChannels)
    , m_params(other.m_params)
    , m_strings(other.m_strings)
    , m_curves(other.m_curves)
    , m_surfaces(other.m_surfaces)
    , m_customProperties(other.m_customProperties)
    , m_outputParams(other.m_outputParams)
    , m_privateOutputParams(other.m_privateOutputParams)
    , m_outputStrings(other.m_outputStrings)
    , m_outputCurves(other.m_outputCurves)
    , m_outputSurfaces(other.m_outputSurfaces)
    , m_outputCustomProperties(other.m_outputCustomProperties)
    , m_silentSamples(other.m_silentSamples)
    , m_lastBlockSilent(other.m_lastBlockSilent)
    , m_hasProcessed(other.m_hasProcessed)
    , m_ioConfigurationIndex(other.m_ioConfigurationIndex)
    , m_blockSize(other.m_blockSize)
    , m_preProcesses(other.m_preProcesses)
{
}

CBaseCoreDSPFilter::~CBaseCoreDSPFilter() = default;

void CBaseCoreDSPFilter::OnParamsChanged(const Velk::Containers::IConstValueVector<double>&) {}
void CBaseCoreDSPFilter::SkipSamples(int32_t) {}
void CBaseCoreDSPFilter::UpdateOutputParamsValues() {}
void CBaseCoreDSPFilter::UpdatePrivateOutputParamsValues() {}
void CBaseCoreDSPFilter::Configure(const CFilterInitConfig&) {}
void CBaseCoreDSPFilter::ResetState() {}
void CBaseCoreDSPFilter::ProcessBlock(const CProcessBlock&) {}
void CBaseCoreDSPFilter::PreProcess(const IConstAudioStreams*, IAudioStreams*, int32_t,
                                    const IConstFilterPropertiesVariations*)
{
}

void CBaseCoreDSPFilter::OnInit(const CFilterInitConfig& config, bool)
{
    Configure(config);
}

const IIOConfiguration& CBaseCoreDSPFilter::GetIOConfiguration() const
{
    const IProcessInfo& p = GetProcessInfo();
    const auto& alternatives = p.GetConfigurations();
    if (m_ioConfigurationIndex != -1 && m_ioConfigurationIndex >= 0 && m_ioConfigurationIndex < alternatives.GetCount())
        return *alternatives.GetAt(m_ioConfigurationIndex);
    return p;
}

void CBaseCoreDSPFilter::Init(double sampleRate, const CFilterInitConfig& config)
{
    const double oldRate = m_sampleRate;
    const int32_t oldIndex = m_ioConfigurationIndex;
    const int32_t oldInputs = m_inputChannels;
    const int32_t oldOutputs = m_outputChannels;
    const int32_t oldBlockSize = m_blockSize;

    m_blockSize = config.blockSize;
    m_ioConfigurationIndex = config.ioConfigurationIndex;
    m_inputChannels = config.inputChannels;
    m_outputChannels = config.outputChannels;

    const IIOConfiguration& c = GetIOConfiguration();
    const int32_t inputs = c.GetInputs().GetCount();
    const int32_t outputs = c.GetOutputs().GetCount();
    if (m_inputChannels < 0)
        m_inputChannels = inputs;
    if (m_outputChannels < 0)
        m_outputChannels = outputs;
    m_inputChannels = std::min(m_inputChannels, inputs);
    m_outputChannels = std::min(m_outputChannels, outputs);

    m_sampleRate = sampleRate;
    const bool changed = !(oldRate == m_sampleRate) || oldIndex != m_ioConfigurationIndex ||
                         oldInputs != m_inputChannels || oldOutputs != m_outputChannels || oldBlockSize != m_blockSize;
    OnInit(config, changed);

    if (config.loadDefaults) {
        CFilterProperties defaults;
        InitFromFilter(defaults, *this);
        ApplyProperties(defaults);
    }
    m_silentSamples = 0;
    m_lastBlockSilent = false;
    m_hasProcessed = false;
    ResetState();
}

bool CBaseCoreDSPFilter::ApplyProperties(const IConstFilterProperties& values)
{
    if (!IsKindDirty(values, kKindParams))
        return false;
    OnParamsChanged(values.GetParamsValues());
    return true;
}

bool CBaseCoreDSPFilter::NeedsProcessing(const CProcessBlock& block) const
{
    const int32_t tail = GetTailLength();
    if (m_hasProcessed && (tail < 0 || m_silentSamples < tail))
        return true;
    if (AlwaysProcess())
        return true;
    return block.midiInput && ProcessesMIDI() && block.midiInput->GetCount() > 0;
}

void CBaseCoreDSPFilter::Process(const CProcessBlock& block)
{
    m_silentSamples = 0;
    m_lastBlockSilent = false;
    m_hasProcessed = m_hasProcessed || block.samplesCount > 0;
    // A block in place that the filter tells leaves its samples as they are (a chain's
    // later member at unity) runs nothing.
    if (m_leavesInPlace && !block.variations && block.inputs &&
        block.inputs == static_cast<const IConstAudioStreams*>(block.outputs))
        return;
    if (m_preProcesses && block.inputs && block.outputs) {
        PreProcessAndRun(block);
        return;
    }
    ProcessBlock(block);
}

// Apart from Process, so that a block without PreProcess runs with no frame of its own.
__attribute__((noinline)) void CBaseCoreDSPFilter::PreProcessAndRun(const CProcessBlock& block)
{
    PreProcess(block.inputs, block.outputs, block.samplesCount, block.variations);
    ProcessBlock(block);
}

bool CBaseCoreDSPFilter::ProcessSilentBlock(const CProcessBlock& block)
{
    m_lastBlockSilent = true;
    if (!block.outputs)
        return false;
    bool result;
    if (NeedsProcessing(block)) {
        CEmptyStreams silence(GetIOConfiguration().GetInputs().GetCount(), block.samplesCount);
        PreProcess(&silence, block.outputs, block.samplesCount, block.variations);
        CProcessBlock silent = block;
        silent.inputs = &silence;
        ProcessBlock(silent);
        result = true;
    } else {
        if (block.variations)
            ApplyProperties(block.variations->GetCurrent());
        SkipSamples(block.samplesCount);
        ClearStreamsSamples(*block.outputs, block.samplesCount);
        if (block.variations)
            ApplyProperties(block.variations->GetPending());
        result = false;
    }
    if (block.samplesCount > 0 && m_silentSamples <= std::numeric_limits<int64_t>::max() - block.samplesCount)
        m_silentSamples += block.samplesCount;
    return result;
}

void CBaseCoreDSPFilter::UpdateOutputParams()
{
    UpdateOutputParamsValues();
    UpdatePrivateOutputParamsValues();
}

const Velk::Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetOutputParamsValues() const
{
    return Empty().outputParams;
}

const Velk::Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetPrivateOutputParamsValues() const
{
    return Empty().privateOutputParams;
}

const Velk::Containers::IConstValueVector<const char*>& CBaseCoreDSPFilter::GetOutputStringsValues() const
{
    return Empty().strings;
}

IDirtyList& CBaseCoreDSPFilter::GetOutputStringsDirty()
{
    return Empty().stringsDirty;
}

const Velk::Containers::IConstValueVector<const Velk::Math::IFunction&>& CBaseCoreDSPFilter::GetOutputCurvesValues() const
{
    return Empty().curves;
}

IDirtyList& CBaseCoreDSPFilter::GetOutputCurvesDirty()
{
    return Empty().curvesDirty;
}

const Velk::Containers::IConstValueVector<const Velk::Math::IBinaryFunction&>&
CBaseCoreDSPFilter::GetOutputSurfacesValues() const
{
    return Empty().surfaces;
}

IDirtyList& CBaseCoreDSPFilter::GetOutputSurfacesDirty()
{
    return Empty().surfacesDirty;
}

const Velk::Containers::IConstValueVector<const Velk::DataModel::Objects::IDynamicPropertyValue&>&
CBaseCoreDSPFilter::GetOutputCustomPropertiesValues() const
{
    return Empty().customProperties;
}

IDirtyList& CBaseCoreDSPFilter::GetOutputCustomPropertiesDirty()
{
    return Empty().customPropertiesDirty;
}

void CBaseCoreDSPFilter::SetParams(const IConstParamInfos& params)
{
    auto& storage = m_params.GetStorage();
    storage.SetSize(params.GetCount(), false);
    for (int32_t i = 0; i < params.GetCount(); ++i)
        storage.data[i].CopyFrom(params.GetAt(i));
}

void CBaseCoreDSPFilter::SetOutputCurves(const IConstCurveInfos& curves)
{
    auto& storage = m_outputCurves.GetStorage();
    storage.SetSize(curves.GetCount(), false);
    for (int32_t i = 0; i < curves.GetCount(); ++i)
        storage.data[i].CopyFrom(curves.GetAt(i));
}

} // namespace Velk::Audio::DSP
