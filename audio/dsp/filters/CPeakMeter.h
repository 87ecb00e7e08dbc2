#pragma once

#include "audio/dsp/core/CBaseCoreDSPFilter.h"
#include "audio/dsp/core/CParamsValues.h"
#include "audio/dsp/filters/FilterCommon.h"
#include "audio/dsp/io/CProcessInfo.h"

#include <memory>
#include <vector>

namespace Velk::Audio::DSP::Filters {

// Measures peak levels per channel with attack, hold and release ballistics,
// a slower held level, the maximum and a clip memory; publishes them in dB as
// output (or private output) parameters. Writes no audio.
class CPeakMeter : public CBaseCoreDSPFilter
{
public:
    CPeakMeter(int channels, double floorDb, double ceilingDb, double maxCeilingDb, bool privateOutputs,
               bool idleReset);
    CPeakMeter(const CPeakMeter& other);
    ~CPeakMeter() override;

    IFilter* Clone() const override { return new CPeakMeter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    int32_t GetTailLength() const override;
    void UpdateOutputParams() override;
    const Velk::Containers::IConstValueVector<double>& GetOutputParamsValues() const override;
    const Velk::Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;

    void OnParamsChanged(const Velk::Containers::IConstValueVector<double>& values) override;
    void Configure(const CFilterInitConfig&) override { SkipPreProcessIfExactly<CPeakMeter>(); }
    void ResetState() override;
    void ProcessBlock(const CProcessBlock& block) override;

    // Linear levels of a channel, for inspection.
    double GetPeakLevel(int channel) const { return Settled().m_peak.channels[size_t(channel)].level; }
    double GetHoldLevel(int channel) const { return Settled().m_hold.channels[size_t(channel)].level; }
    double GetMaximum(int channel) const { return Settled().m_peak.channels[size_t(channel)].maximum; }
    bool IsClipped(int channel) const { return Settled().m_peak.channels[size_t(channel)].clipped; }

    // Meters that measure together, in processing order: their channels' recursions
    // run side by side in one pass when the last of them has processed a block, or
    // earlier when a level is read. The levels stay what each meter computes alone; a
    // meter leaves its group when destroyed. Allocates: call at set-up.
    static void MeasureTogether(CPeakMeter* const* meters, int count);

    enum EParam
    {
        kAttack = 0,
        kHold,
        kRelease,
        kMeterHold,
        kHoldResetSpeed,
        kClipReset,
        kMaxPeakReset,
        kParamsCount
    };

private:
    class CGroup;

    // Runs this meter's deferred recursions (with those of its group).
    const CPeakMeter& Settled() const;
    void Leave(); // settles and leaves the group
    // A block with host flag 0 when the meter resets when idle: its levels drop to 0
    // (once: only a measured block raises them again).
    __attribute__((noinline)) void IdleBlock(const CProcessBlock& block);
    __attribute__((noinline)) void MeasureBlock(const CProcessBlock& block); // any other block

    struct CChannel
    {
        int32_t holdCounter = 0;
        double level = 0.0;
        bool clipped = false;
        double maximum = 0.0;
    };
    struct CFollower
    {
        double releaseCoefficient = 0.0;
        double attackCoefficient = 0.0;
        int32_t holdLength = 0;
        int32_t releaseLength = 0; // release reference length for the hold follower
        std::vector<CChannel> channels;
    };

    int m_channels;
    double m_floorDb;
    double m_ceilingDb;
    double m_maxCeilingDb;
    bool m_privateOutputs;
    bool m_idleReset;
    CProcessInfo m_processInfo;
    CFollower m_peak;
    CFollower m_hold;
    bool m_clipResetState = false;
    bool m_maxResetState = false;
    CParamsValues m_outputValues;
    double m_floorLevel; // the floor in linear terms
    // How far the release coefficients shrink a level over a block of m_decayBlock
    // samples (-1: to be worked out).
    int m_decayBlock = -1;
    double m_peakDecay = 0.0;
    double m_holdDecay = 0.0;
    std::shared_ptr<CGroup> m_group;
    bool m_pending = false; // channels of this meter wait in the group
    bool m_levelsZero = false; // every connected channel's peak and hold levels are 0 (after an idle block)
};

} // namespace Velk::Audio::DSP::Filters
