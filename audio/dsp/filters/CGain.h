#pragma once

#include "audio/dsp/core/CBaseCoreDSPFilter.h"
#include "audio/dsp/core/CFilterProperties.h"
#include "audio/dsp/filters/FilterCommon.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "core/containers/CCharString.h"
#include "core/containers/TPointersValueVector.h"
#include "math/functions/CConstantFunction.h"

#include <typeinfo>

namespace Velk::Audio::DSP::Filters {

struct CGainSettings
{
    int32_t channels = 1;
    double minimum = -60.0; // dB
    double maximum = 60.0;  // dB
    Velk::Core::CCharString format = "%+.2f";
};

// Multiplies every channel by one gain in dB; changes within a block ramp
// straight in dB. Publishes its (flat) gain and phase responses as curves.
class CGain : public CBaseCoreDSPFilter
{
public:
    explicit CGain(const CGainSettings& settings = CGainSettings());
    CGain(const CGain& other);
    ~CGain() override = default;

    IFilter* Clone() const override { return new CGain(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    void OnParamsChanged(const Velk::Containers::IConstValueVector<double>& values) override;
    void Configure(const CFilterInitConfig& config) override;
    void ProcessBlock(const CProcessBlock& block) override;
    void UpdateOutputObjects() override;
    const Velk::Containers::IConstValueVector<const Velk::Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curveValues;
    }
    IDirtyList& GetOutputCurvesDirty() override { return m_curveFlags; }

    float GetGain() const { return m_gain; }
    static float DecibelsToLinear(double dB);

private:
    // The block's samples times the gain (level), ramping through the block's changes.
    void Scale(const CProcessBlock& block);
    void BindCurves();

    TFrameEngine<float> m_engine;
    float m_gain = 1.0f;
    float m_steps[3] = {1.0f, 1.0f, 1.0f};
    Velk::Math::CConstantFunction m_gainResponse {1.0};
    Velk::Math::CConstantFunction m_phaseResponse {0.0};
    Velk::Containers::TPointersValueVector<const Velk::Math::IFunction> m_curveValues {2};
    CDirtyList m_curveFlags;
    CProcessInfo m_processInfo;
};

} // namespace Velk::Audio::DSP::Filters
