#include "audio/dsp/filters/CPeakMeter.h"

#include "audio/dsp/info/CFilterProductInfo.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamValueToText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velk::Audio::DSP::Filters {
namespace {

using namespace Velk::DataModel::Objects;

const double kLn10 = 2.302585092994046;

const CParamInfos& MeterParamInfos()
{
    static const CParamInfos infos = [] {
        CParamInfos list;
        auto& s = list.GetStorage();
        s.SetSize(CPeakMeter::kParamsCount, false);
        auto ms = [](const char* format) { return new CParamValueToText(format, false, "{value}"); };
        s.data[0] = CParamInfo(kParamTypeContinuous, 0, 1000, 0, "Attack", "ms", "", ms("%.0f"));
        s.data[1] = CParamInfo(kParamTypeContinuous, 0, 500, 0, "Hold", "ms", "", ms("%.0f"));
        s.data[2] = CParamInfo(kParamTypeContinuous, 0, 3000, 400, "Release", "ms", "", ms("%.0f"));
        s.data[3] = CParamInfo(kParamTypeContinuous, 0, 3000, 1500, "Meter Hold", "ms", "", ms("%.0f"));
        s.data[4] = CParamInfo(kParamTypeContinuous, 0, 60, 15, "Hold Reset Speed", "dB/s", "", ms("%.0f"));
        s.data[5] = CParamInfo(kParamTypeTwoState, 0, 1, 0, "Clip Reset", nullptr,
                               "Resets the Clip Memory when value changes");
        s.data[6] = CParamInfo(kParamTypeTwoState, 0, 1, 0, "Max Peak Reset", nullptr,
                               "Resets the Max Value Memory when value changes");
        return list;
    }();
    return infos;
}

// Levels below 2^-1021 (exponent field 0 or 1) are dropped to 0.
constexpr double kTinyLevel = 0x1p-1021;

inline bool IsTiny(double v) { return std::fabs(v) < kTinyLevel; }

// One channel's followers over a block, in locals: two short chains of dependent
// operations per sample.
struct CFollowers
{
    double pl, pmax, hl;
    int32_t pk, hk;
    bool clipped;
};

// One channel's samples for a block.
struct CInput
{
    const float* samples = nullptr;
    std::ptrdiff_t increment = 0;
};

struct CBallistics
{
    double pa, pr, ha, hr;
    int32_t ph, hh;
};

// One sample of a follower: attack towards a higher input, else hold, else release.
inline void Step(double& level, int32_t& counter, double x, double attack, double release, int32_t hold)
{
    if (x > level) {
        counter = 0;
        level = (level - x) * attack + x;
    } else if (counter < hold) {
        ++counter;
    } else {
        level = (level - x) * release + x;
    }
}

// kFlush drops tiny levels as they arise; without it the loop carries no test of the
// levels' exponents, which gives the same bits whenever no level can be tiny in the
// block (see CanSkipFlush).
template <bool kFlush>
void Follow(CFollowers& f, const CBallistics& b, const float* samples, std::ptrdiff_t inc, int n)
{
    double pl = f.pl, pmax = f.pmax, hl = f.hl;
    int32_t pk = f.pk, hk = f.hk;
    bool clipped = f.clipped;
    for (int i = 0; i < n; ++i) {
        const double x = std::fabs(double(samples[i * inc]));
        Step(pl, pk, x, b.pa, b.pr, b.ph);
        clipped |= x > 1.0;
        if constexpr (kFlush)
            pl = IsTiny(pl) ? 0.0 : pl;
        pmax = pl > pmax ? pl : pmax;
        Step(hl, hk, pl, b.ha, b.hr, b.hh); // the hold follower on the peak level
        if constexpr (kFlush)
            hl = IsTiny(hl) ? 0.0 : hl;
    }
    f = CFollowers {pl, pmax, hl, pk, hk, clipped};
}

// Follow<false> for two channels at once: their chains of dependent operations
// overlap.
void FollowPair(CFollowers& f0, CFollowers& f1, const CBallistics& b, const CInput& in0, const CInput& in1, int n)
{
    double pl0 = f0.pl, pmax0 = f0.pmax, hl0 = f0.hl;
    double pl1 = f1.pl, pmax1 = f1.pmax, hl1 = f1.hl;
    int32_t pk0 = f0.pk, hk0 = f0.hk, pk1 = f1.pk, hk1 = f1.hk;
    bool clipped0 = f0.clipped, clipped1 = f1.clipped;
    const float* s0 = in0.samples;
    const float* s1 = in1.samples;
    const std::ptrdiff_t inc0 = in0.increment, inc1 = in1.increment;
    for (int i = 0; i < n; ++i) {
        const double x0 = std::fabs(double(s0[i * inc0]));
        const double x1 = std::fabs(double(s1[i * inc1]));
        Step(pl0, pk0, x0, b.pa, b.pr, b.ph);
        Step(pl1, pk1, x1, b.pa, b.pr, b.ph);
        clipped0 |= x0 > 1.0;
        clipped1 |= x1 > 1.0;
        pmax0 = pl0 > pmax0 ? pl0 : pmax0;
        pmax1 = pl1 > pmax1 ? pl1 : pmax1;
        Step(hl0, hk0, pl0, b.ha, b.hr, b.hh);
        Step(hl1, hk1, pl1, b.ha, b.hr, b.hh);
    }
    f0 = CFollowers {pl0, pmax0, hl0, pk0, hk0, clipped0};
    f1 = CFollowers {pl1, pmax1, hl1, pk1, hk1, clipped1};
}

// The lowest level other than 0 that the peak follower can reach in a block, before
// its decay: an attack lands on 0 or on at least 2^-202 (the input, a float other
// than 0, is at least 2^-149, and an attack result under half of it is an exact
// difference of two doubles of at least 2^-150); a release lands on at least its
// input, so it only goes below 2^-149 by multiplying the level by the release
// coefficient over zero input samples.
inline double LowestStart(double level)
{
    constexpr double kAttackFloor = 0x1p-202;
    return level == 0.0 ? kAttackFloor : std::min(level, kAttackFloor); // NaN stays NaN
}

// Whether no level of a channel can pass through the tiny range in a block whose
// releases shrink the peak and hold levels at most by the given factors. The hold
// follower attacks to the peak level exactly (its coefficient is 0) and releases to
// no less than it, so it only goes lower by decaying over a peak level of 0. The
// margin covers the rounding of up to n multiplications.
inline bool CanSkipFlush(const CFollowers& f, const CBallistics& b, double peakDecay, double holdDecay)
{
    auto unit = [](double c) { return c >= 0.0 && c <= 1.0; };
    if (!unit(b.pa) || !unit(b.pr) || b.ha != 0.0 || !unit(b.hr))
        return false;
    const double peak = LowestStart(f.pl) * peakDecay;
    const double hold = std::min(LowestStart(f.hl), peak) * holdDecay;
    return hold >= 0x1p-1000;
}

// The most a release coefficient shrinks a level over n samples (a coefficient of 0
// releases to the input at once, to 0 or to at least 2^-149).
inline double Decay(double coefficient, int n) { return coefficient == 0.0 ? 1.0 : std::pow(coefficient, n); }

inline double ToDb(double level, double floorDb, double ceilingDb)
{
    double v = level <= 0.0 ? floorDb : std::max(20.0 * std::log10(level), floorDb);
    v = std::min(v, ceilingDb);
    return std::max(v, floorDb);
}

} // namespace

const IConstFilterProductInfo& CPeakMeter::GetProductInfo() const
{
    static const CFilterProductInfo info(kMakerName, "Peak Meter", "1.0", kMakerNotice, "Peak Level Meter", 13, "");
    return info;
}

CPeakMeter::CPeakMeter(int channels, double floorDb, double ceilingDb, double maxCeilingDb, bool privateOutputs,
                       bool idleReset)
    : m_channels(std::max(channels, 0))
    , m_floorDb(floorDb)
    , m_ceilingDb(ceilingDb)
    , m_maxCeilingDb(maxCeilingDb)
    , m_privateOutputs(privateOutputs)
    , m_idleReset(idleReset)
    , m_processInfo(m_channels, 0)
    , m_outputValues(4 * m_channels)
    , m_floorLevel(std::pow(10.0, floorDb * 0.05))
{
    m_peak.channels.resize(size_t(m_channels));
    m_hold.channels.resize(size_t(m_channels));
    SetParams(MeterParamInfos());

    CParamInfos& outputs = privateOutputs ? m_privateOutputParams : m_outputParams;
    auto& s = outputs.GetStorage();
    s.SetSize(4 * m_channels, false);
    for (int c = 0; c < m_channels; ++c) {
        Velk::Core::CCharString suffix;
        if (m_channels > 1)
            suffix.Format("(%d)", c + 1);
        auto name = [&](const char* base) {
            Velk::Core::CCharString n(base);
            n.Append(suffix);
            return n;
        };
        auto db = [] { return new CParamValueToText("%+.1f", false, "{value}"); };
        s.data[4 * c + 0] = CParamInfo(kParamTypeContinuous, floorDb, ceilingDb, floorDb, name("Peak"), "dB", "", db());
        s.data[4 * c + 1] =
            CParamInfo(kParamTypeContinuous, floorDb, ceilingDb, floorDb, name("Peak Hold"), "dB", "", db());
        s.data[4 * c + 2] =
            CParamInfo(kParamTypeContinuous, floorDb, maxCeilingDb, floorDb, name("Peak Max"), "dB", "", db());
        s.data[4 * c + 3] =
            CParamInfo(kParamTypeBoolean, 0, 1, 0, name("Clipped"), nullptr, "", new CEnumToText("No Clip;Clip", 0));
    }
    // The dB outputs read the floor until the first update.
    for (int c = 0; c < m_channels; ++c)
        for (int k = 0; k < 3; ++k)
            m_outputValues.SetValue(4 * c + k, floorDb);
}

CPeakMeter::CPeakMeter(const CPeakMeter& other)
    : IFilter()
    , CBaseCoreDSPFilter(other)
    , m_channels(other.m_channels)
    , m_floorDb(other.m_floorDb)
    , m_ceilingDb(other.m_ceilingDb)
    , m_maxCeilingDb(other.m_maxCeilingDb)
    , m_privateOutputs(other.m_privateOutputs)
    , m_idleReset(other.m_idleReset)
    , m_processInfo(other.m_processInfo)
    , m_peak(other.m_peak)
    , m_hold(other.m_hold)
    , m_clipResetState(other.m_clipResetState)
    , m_maxResetState(other.m_maxResetState)
    , m_outputValues(other.m_outputValues)
    , m_floorLevel(other.m_floorLevel)
{
}

void CPeakMeter::OnParamsChanged(const Velk::Containers::IConstValueVector<double>& values)
{
    const double sr = m_sampleRate;
    if (sr == 0.0 || values.GetCount() < kParamsCount)
        return;
    const double a = values.GetValue(kAttack) * sr * 0.001;
    m_peak.attackCoefficient = a == 0.0 ? 0.0 : std::exp(-kLn10 / a);
    m_peak.holdLength = int32_t(values.GetValue(kHold) * sr * 0.001 + 0.5);
    const double r = values.GetValue(kRelease) * sr * 0.001;
    m_peak.releaseLength = int32_t(r);
    m_peak.releaseCoefficient = r == 0.0 ? 0.0 : std::exp(-kLn10 / r);

    m_hold.holdLength = int32_t(values.GetValue(kMeterHold) * sr * 0.001);
    const double s = values.GetValue(kHoldResetSpeed) * 0.05 / sr;
    if (s == 0.0) {
        m_hold.releaseCoefficient = 1.0;
        m_hold.releaseLength = 0;
    } else {
        m_hold.releaseCoefficient = std::exp(-kLn10 * s);
        m_hold.releaseLength = int32_t(1.0 / s);
    }
    m_hold.attackCoefficient = 0.0;
    m_decayBlock = -1;

    const bool clip = values.GetValue(kClipReset) > 0.5;
    if (clip != m_clipResetState) {
        m_clipResetState = clip;
        for (auto& c : m_peak.channels)
            c.clipped = false;
    }
    const bool max = values.GetValue(kMaxPeakReset) > 0.5;
    if (max != m_maxResetState) {
        m_maxResetState = max;
        for (auto& c : m_peak.channels)
            c.maximum = 0.0;
    }
}

void CPeakMeter::ResetState()
{
    for (auto* follower : {&m_peak, &m_hold}) {
        for (auto& c : follower->channels) {
            c.level = 0.0;
            c.holdCounter = 0;
        }
    }
}

void CPeakMeter::ProcessBlock(const CProcessBlock& block)
{
    const int connected = std::min(m_inputChannels, m_channels);
    if (!block.inputs || !block.outputs || block.inputs->GetCount() < m_inputChannels)
        return;
    if (block.variations)
        ApplyProperties(block.variations->GetCurrent());
    if (m_idleReset && block.hostFlag == 0) {
        for (int c = 0; c < connected; ++c) {
            m_peak.channels[size_t(c)].level = 0.0;
            m_hold.channels[size_t(c)].level = 0.0;
        }
    } else {
        const double floorLevel = m_floorLevel;
        const int n = block.samplesCount;
        const CBallistics b {m_peak.attackCoefficient, m_peak.releaseCoefficient, m_hold.attackCoefficient,
                             m_hold.releaseCoefficient, m_peak.holdLength, m_hold.holdLength};
        auto load = [this](int c) {
            const CChannel& p = m_peak.channels[size_t(c)];
            const CChannel& h = m_hold.channels[size_t(c)];
            return CFollowers {p.level, p.maximum, h.level, p.holdCounter, h.holdCounter, p.clipped};
        };
        auto store = [this](int c, const CFollowers& f) {
            CChannel& p = m_peak.channels[size_t(c)];
            CChannel& h = m_hold.channels[size_t(c)];
            p.level = f.pl;
            p.maximum = f.pmax;
            p.holdCounter = f.pk;
            p.clipped = f.clipped;
            h.level = f.hl;
            h.holdCounter = f.hk;
        };
        if (n != m_decayBlock) {
            m_decayBlock = n;
            m_peakDecay = Decay(m_peak.releaseCoefficient, n);
            m_holdDecay = Decay(m_hold.releaseCoefficient, n);
        }
        // Channels that measure this block; those whose levels cannot become tiny
        // taken two at a time, the others alone with the flush.
        CInput first;
        int waiting = -1;
        for (int c = 0; c < connected; ++c) {
            const IAudioStream& stream = *block.inputs->GetAt(c);
            const float* samples = stream.GetConstSamples();
            if (!samples || (stream.IsSilent() && m_peak.channels[size_t(c)].level <= floorLevel &&
                             m_hold.channels[size_t(c)].level <= floorLevel))
                continue;
            const CInput input {samples, stream.GetIncrement()};
            CFollowers f = load(c);
            if (!CanSkipFlush(f, b, m_peakDecay, m_holdDecay)) {
                Follow<true>(f, b, input.samples, input.increment, n);
                store(c, f);
            } else if (waiting < 0) {
                waiting = c;
                first = input;
            } else {
                CFollowers f0 = load(waiting);
                FollowPair(f0, f, b, first, input, n);
                store(waiting, f0);
                store(c, f);
                waiting = -1;
            }
        }
        if (waiting >= 0) {
            CFollowers f = load(waiting);
            Follow<false>(f, b, first.samples, first.increment, n);
            store(waiting, f);
        }
    }
    if (block.variations)
        ApplyProperties(block.variations->GetPending());
}

void CPeakMeter::UpdateOutputParams()
{
    for (int c = 0; c < m_channels; ++c) {
        const CChannel& p = m_peak.channels[size_t(c)];
        m_outputValues.SetValue(4 * c + 0, ToDb(p.level, m_floorDb, m_ceilingDb));
        m_outputValues.SetValue(4 * c + 1, ToDb(m_hold.channels[size_t(c)].level, m_floorDb, m_ceilingDb));
        m_outputValues.SetValue(4 * c + 2, ToDb(p.maximum, m_floorDb, m_maxCeilingDb));
        m_outputValues.SetValue(4 * c + 3, p.clipped ? 1.0 : 0.0);
    }
}

const Velk::Containers::IConstValueVector<double>& CPeakMeter::GetOutputParamsValues() const
{
    return m_outputParams.GetCount() > 0 ? m_outputValues : CBaseCoreDSPFilter::GetOutputParamsValues();
}

const Velk::Containers::IConstValueVector<double>& CPeakMeter::GetPrivateOutputParamsValues() const
{
    return m_privateOutputParams.GetCount() > 0 ? m_outputValues : CBaseCoreDSPFilter::GetPrivateOutputParamsValues();
}

int32_t CPeakMeter::GetTailLength() const
{
    const double range = std::fabs(m_ceilingDb - m_floorDb);
    const int64_t holdPart =
        (m_hold.releaseLength != 0 ? int64_t(range * 0.05 * m_hold.releaseLength) : 0) + m_hold.holdLength;
    const int64_t peakPart =
        (m_peak.releaseLength != 0 ? int64_t(std::fabs(m_ceilingDb - m_floorDb + 10.0) * 0.05 * m_peak.releaseLength)
                                   : 0) +
        m_peak.holdLength;
    const int64_t cap = int64_t(m_sampleRate * 10.0);
    return int32_t(std::min(std::max(peakPart, holdPart), cap));
}

} // namespace Velk::Audio::DSP::Filters
