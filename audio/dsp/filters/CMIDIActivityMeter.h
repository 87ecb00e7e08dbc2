#pragma once

#include "audio/dsp/core/CBaseCoreDSPFilter.h"
#include "audio/dsp/core/CParamsValues.h"
#include "audio/dsp/filters/FilterCommon.h"
#include "audio/dsp/io/CProcessInfo.h"

namespace Velk::Audio::DSP::Filters {

// One private output that jumps to 1 in every block carrying MIDI input and
// falls back to 0 over 100 ms without events.
class CMIDIActivityMeter : public CBaseCoreDSPFilter
{
public:
    CMIDIActivityMeter();
    CMIDIActivityMeter(const CMIDIActivityMeter& other);
    ~CMIDIActivityMeter() override = default;

    IFilter* Clone() const override { return new CMIDIActivityMeter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override;
    // While lit it has a tail with no end, so that silent blocks keep
    // letting it fall (a light that stayed lit after the last MIDI until the
    // audio came back would be wrong); out, one sample.
    int32_t GetTailLength() const override { return m_activity > 0.0 ? -1 : 1; }
    void UpdateOutputParams() override { m_outputValues.SetValue(0, m_activity); }
    const Velk::Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return m_outputValues;
    }
    void Configure(const CFilterInitConfig&) override { SkipPreProcessIfExactly<CMIDIActivityMeter>(); }
    void ResetState() override { m_activity = 0.0; }
    void ProcessBlock(const CProcessBlock& block) override;
    bool ProcessesMIDI() const override { return true; }

    double GetActivity() const { return m_activity; }

private:
    void TakeEvents(const CProcessBlock& block);
    void Fall(int32_t samples);

    double m_activity = 0.0;
    CParamsValues m_outputValues {1};
};

} // namespace Velk::Audio::DSP::Filters
