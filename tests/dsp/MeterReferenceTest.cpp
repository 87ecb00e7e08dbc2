// The peak meter's levels, maxima and clip flags, bit for bit, against a plain
// per-sample model of its ballistics on a table of signals, parameter sets, channel
// layouts and block sizes (including idle blocks and silent channels).

#include "tests/dsp/TestFilters.h"

#include "audio/dsp/filters/CPeakMeter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <limits>
#include <string>
#include <vector>

using namespace Velk::Audio::DSP;
using namespace Velk::Audio::DSP::Filters;
using VelkTest::CCoreDriver;

namespace {

constexpr double kRate = 48000.0;
constexpr double kFloorDb = -60.0;

// The meter as a per-sample model: one follower update per sample, levels whose
// exponent field is 0 or 1 dropped to 0.
class CModel
{
public:
    explicit CModel(int channels) : m_peak(size_t(channels)), m_hold(size_t(channels)) {}

    void Apply(const double v[CPeakMeter::kParamsCount])
    {
        const double ln10 = 2.302585092994046;
        const double a = v[CPeakMeter::kAttack] * kRate * 0.001;
        m_pa = a == 0.0 ? 0.0 : std::exp(-ln10 / a);
        m_ph = int32_t(v[CPeakMeter::kHold] * kRate * 0.001 + 0.5);
        const double r = v[CPeakMeter::kRelease] * kRate * 0.001;
        m_pr = r == 0.0 ? 0.0 : std::exp(-ln10 / r);
        m_hh = int32_t(v[CPeakMeter::kMeterHold] * kRate * 0.001);
        const double s = v[CPeakMeter::kHoldResetSpeed] * 0.05 / kRate;
        m_hr = s == 0.0 ? 1.0 : std::exp(-ln10 * s);
        const bool clip = v[CPeakMeter::kClipReset] > 0.5;
        if (clip != m_clipState) {
            m_clipState = clip;
            for (auto& p : m_peak)
                p.clipped = false;
        }
        const bool max = v[CPeakMeter::kMaxPeakReset] > 0.5;
        if (max != m_maxState) {
            m_maxState = max;
            for (auto& p : m_peak)
                p.maximum = 0.0;
        }
    }

    void Block(const IConstAudioStreams& in, int n, bool idle)
    {
        for (size_t c = 0; c < m_peak.size(); ++c) {
            CChannel& p = m_peak[c];
            CChannel& h = m_hold[c];
            if (idle) {
                p.level = h.level = 0.0;
                continue;
            }
            const IAudioStream& stream = *in.GetAt(int32_t(c));
            const float* samples = stream.GetConstSamples();
            const double floor = std::pow(10.0, kFloorDb * 0.05);
            if (!samples || (stream.IsSilent() && p.level <= floor && h.level <= floor))
                continue;
            for (int i = 0; i < n; ++i) {
                const double x = std::fabs(double(samples[i * stream.GetIncrement()]));
                Follow(p, x, m_pa, m_pr, m_ph);
                p.clipped = p.clipped || x > 1.0;
                p.level = Flush(p.level);
                if (p.level > p.maximum)
                    p.maximum = p.level;
                Follow(h, p.level, 0.0, m_hr, m_hh);
                h.level = Flush(h.level);
            }
        }
    }

    void Reset()
    {
        for (auto* list : {&m_peak, &m_hold})
            for (auto& c : *list) {
                c.level = 0.0;
                c.counter = 0;
            }
    }

    struct CChannel
    {
        int32_t counter = 0;
        double level = 0.0;
        bool clipped = false;
        double maximum = 0.0;
    };
    std::vector<CChannel> m_peak, m_hold;

private:
    static void Follow(CChannel& f, double x, double attack, double release, int32_t hold)
    {
        if (x > f.level) {
            f.counter = 0;
            f.level = (f.level - x) * attack + x;
        } else if (f.counter < hold) {
            ++f.counter;
        } else {
            f.level = (f.level - x) * release + x;
        }
    }
    static double Flush(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return ((bits >> 52) & 0x7FF) <= 1 ? 0.0 : v;
    }

    double m_pa = 0, m_pr = 0, m_hr = 0;
    int32_t m_ph = 0, m_hh = 0;
    bool m_clipState = false, m_maxState = false;
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using CSignal = std::function<float(int channel, int64_t i)>;

struct CSignalCase
{
    const char* name;
    CSignal signal;
};

uint32_t Noise(int channel, int64_t i)
{
    uint32_t x = uint32_t(i * 2654435761u) ^ uint32_t(channel * 40503u + 17u);
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    return x ^ (x >> 15);
}

std::vector<CSignalCase> Signals()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {"silence", [](int, int64_t) { return 0.0f; }},
        {"dc", [](int c, int64_t) { return 0.5f - 0.1f * float(c); }},
        {"sine", [](int c, int64_t i) { return 0.8f * float(std::sin(0.13 * double(i) + c)); }},
        {"impulses", [](int c, int64_t i) { return (i + c * 5) % 97 == 0 ? 0.9f : 0.0f; }},
        {"noise", [](int c, int64_t i) { return float(Noise(c, i) % 20001) / 10000.0f - 1.0f; }},
        {"ramps", [](int c, int64_t i) { return float((i + 31 * c) % 500) / 499.0f; }},
        {"just over full scale", [](int, int64_t i) { return i % 50 == 0 ? -1.0000001f : 1.0f; }},
        {"tiny", [](int c, int64_t i) { return (i % 3 == 0 ? 1e-39f : 3e-38f) * float(1 + c); }},
        {"bursts", [](int c, int64_t i) { return (i / 300) % 4 == 0 ? 0.7f * float((i + c) % 2 ? 1 : -1) : 0.0f; }},
        {"nan and inf", [nan, inf](int c, int64_t i) { return i == 40 + c ? nan : (i == 900 ? -inf : 0.1f); }},
        // An infinite sample among finite levels, some of them held.
        {"inf after a rise", [inf](int c, int64_t i) { return i == 770 + 3 * c ? inf : (i < 760 ? 0.1f : 0.3f); }},
        // Channels measured together where one decays through the smallest levels and
        // the other does not, or where one is silent.
        {"loud beside decaying", [](int c, int64_t i) { return c % 2 ? (i % 400 == 0 ? 0.9f : 0.0f) : 0.5f; }},
        {"one channel only", [](int c, int64_t i) { return c == 1 ? 0.6f * float(std::sin(0.05 * double(i))) : 0.0f; }},
    };
}

struct CParamCase
{
    const char* name;
    double values[CPeakMeter::kParamsCount];
};

const CParamCase kParamCases[] = {
    {"defaults", {0, 0, 400, 1500, 15, 0, 0}},
    {"attack, hold and a short release", {5, 20, 50, 100, 0, 0, 0}},
    {"instant", {0, 0, 0, 0, 60, 1, 1}},
    {"slow everything", {1000, 500, 3000, 3000, 1, 0, 1}},
    // Decays through the smallest levels within a block.
    {"release fast enough to reach the smallest levels", {0, 0, 0.001, 0, 60, 0, 0}},
    {"a hold level falling through the smallest levels", {0, 0, 0.001, 0, 1e7, 0, 0}},
    {"instant attack, held peaks", {0, 10, 300, 1500, 15, 0, 0}},
    // A meter hold some blocks long: held through whole blocks, then released.
    {"instant attack, short meter hold", {0, 0, 300, 10, 15, 0, 0}},
};

// Runs meter and model side by side over `blocks` blocks; the layout puts each channel
// in a buffer of its own, or interleaves them.
void Compare(const CSignalCase& signal, const CParamCase& params, int channels, bool interleaved,
             const std::vector<int>& sizes)
{
    SCOPED_TRACE(std::string(signal.name) + ", " + params.name + ", " + std::to_string(channels) +
                 (interleaved ? " interleaved" : " separate"));
    const int largest = 4096;
    CPeakMeter meter(channels, kFloorDb, 0.0, 0.0, true, true);
    CCoreDriver driver(meter, kRate, largest);
    CModel model(channels);
    for (int k = 0; k < CPeakMeter::kParamsCount; ++k)
        driver.SetParam(k, params.values[k]);
    VelkTest::CSeparateBuffers separate(channels, largest);
    VelkTest::CInterleavedBuffer together(channels, largest);
    VelkTest::CSeparateBuffers none(0, 0);
    IAudioStreams& in = interleaved ? static_cast<IAudioStreams&>(together.list) : separate.list;

    double applied[CPeakMeter::kParamsCount];
    std::memcpy(applied, params.values, sizeof applied);
    int64_t t = 0;
    for (size_t b = 0; b < sizes.size(); ++b) {
        const int n = sizes[b];
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i) {
                const float v = signal.signal(c, t + i);
                (interleaved ? together.at(c, i) : separate.at(c, i)) = v;
            }
        // Every fifth block marks the channels silent (their samples then are 0), and
        // another one in five some of them.
        for (int c = 0; c < channels; ++c) {
            const bool silent = b % 5 == 4 || (b % 5 == 2 && (c + int(b)) % 3 == 0);
            auto& stream = interleaved ? together.streams[size_t(c)] : separate.streams[size_t(c)];
            stream.SetSilentFlag(silent);
            if (silent)
                for (int i = 0; i < n; ++i)
                    (interleaved ? together.at(c, i) : separate.at(c, i)) = 0.0f;
        }
        const bool idle = b % 7 == 6;
        if (b == 0)
            model.Apply(applied);
        driver.Run(&in, &none.list, n, idle ? 0 : 1);
        model.Block(in, n, idle);
        // A parameter change lands with the end of the next block.
        if (b % 11 == 3) {
            applied[CPeakMeter::kRelease] = applied[CPeakMeter::kRelease] > 100 ? 60.0 : 700.0;
            applied[CPeakMeter::kClipReset] = 1.0 - applied[CPeakMeter::kClipReset];
            driver.SetParam(CPeakMeter::kRelease, applied[CPeakMeter::kRelease]);
            driver.SetParam(CPeakMeter::kClipReset, applied[CPeakMeter::kClipReset]);
            driver.Run(&in, &none.list, n, 1);
            model.Block(in, n, false);
            model.Apply(applied);
        }
        if (b % 13 == 12) {
            meter.Reset();
            model.Reset();
        }
        for (int c = 0; c < channels; ++c) {
            ASSERT_TRUE(SameBits(meter.GetPeakLevel(c), model.m_peak[size_t(c)].level))
                << "block " << b << " channel " << c << ": " << meter.GetPeakLevel(c) << " vs "
                << model.m_peak[size_t(c)].level;
            ASSERT_TRUE(SameBits(meter.GetHoldLevel(c), model.m_hold[size_t(c)].level)) << "block " << b;
            ASSERT_TRUE(SameBits(meter.GetMaximum(c), model.m_peak[size_t(c)].maximum)) << "block " << b;
            ASSERT_EQ(meter.IsClipped(c), model.m_peak[size_t(c)].clipped) << "block " << b;
        }
        t += n;
    }
}

} // namespace

TEST(MeterReference, LevelsMatchThePerSampleModelBitForBit)
{
    const std::vector<int> sizes = {64, 64, 1, 7, 256, 64, 4096, 33, 64, 64, 128, 3, 64, 512, 64, 64, 1000, 64, 2, 64};
    for (const CSignalCase& signal : Signals())
        for (const CParamCase& params : kParamCases)
            for (int channels : {1, 2, 3, 8})
                for (bool interleaved : {false, true}) {
                    if (interleaved && channels == 1)
                        continue;
                    Compare(signal, params, channels, interleaved, sizes);
                    if (HasFatalFailure())
                        return;
                }
}

// Meters measuring together (their channels side by side in one pass) against the same
// meters alone, bit for bit: different ballistics, signals and channel counts per
// meter (odd lane counts), blocks longer than the group holds, idle blocks, the last
// meter skipping blocks and levels read before it has run.
TEST(MeterReference, MetersMeasuringTogetherMatchMetersAlone)
{
    const std::vector<CSignalCase> signals = Signals();
    const std::vector<int> sizes = {64, 64, 1, 7, 600, 64, 4096, 33, 64, 64, 128, 3, 64, 512, 513, 64, 1000, 64, 2};
    const int largest = 4096;
    // Few lanes, and more than one register's worth of them; each meter with other
    // ballistics, or all with the same (the passes that need every lane alike).
    for (bool same : {false, true})
    for (const auto& channels : {std::array<int, 3> {2, 1, 3}, std::array<int, 3> {8, 1, 9}})
    for (size_t s = 0; s < signals.size(); ++s)
        for (size_t p = 0; p < std::size(kParamCases); ++p) {
            SCOPED_TRACE(std::string(signals[s].name) + ", " + kParamCases[p].name + ", " +
                         std::to_string(channels[0] + channels[1] + channels[2]) + " channels" +
                         (same ? ", same ballistics" : ""));
            std::vector<std::unique_ptr<CPeakMeter>> together, alone;
            std::vector<std::unique_ptr<CCoreDriver>> drivers;
            std::vector<std::unique_ptr<VelkTest::CSeparateBuffers>> separate;
            VelkTest::CInterleavedBuffer interleaved(channels[2], largest);
            VelkTest::CSeparateBuffers none(0, 0);
            for (int m = 0; m < 3; ++m) {
                together.emplace_back(new CPeakMeter(channels[m], kFloorDb, 0.0, 0.0, true, true));
                alone.emplace_back(new CPeakMeter(channels[m], kFloorDb, 0.0, 0.0, true, true));
                separate.emplace_back(new VelkTest::CSeparateBuffers(channels[m], largest));
            }
            CPeakMeter* group[3] = {together[0].get(), together[1].get(), together[2].get()};
            CPeakMeter::MeasureTogether(group, 3);
            for (int m = 0; m < 3; ++m)
                for (auto* meter : {together[size_t(m)].get(), alone[size_t(m)].get()}) {
                    drivers.emplace_back(new CCoreDriver(*meter, kRate, largest));
                    const CParamCase& params = kParamCases[(p + (same ? 0 : size_t(m))) % std::size(kParamCases)];
                    for (int k = 0; k < CPeakMeter::kParamsCount; ++k)
                        drivers.back()->SetParam(k, params.values[k]);
                }
            auto input = [&](int m) -> IAudioStreams& {
                return m == 2 ? static_cast<IAudioStreams&>(interleaved.list) : separate[size_t(m)]->list;
            };
            int64_t t = 0;
            for (size_t b = 0; b < sizes.size(); ++b) {
                const int n = sizes[b];
                for (int m = 0; m < 3; ++m) {
                    const CSignalCase& signal = signals[(s + size_t(m)) % signals.size()];
                    for (int c = 0; c < channels[m]; ++c)
                        for (int i = 0; i < n; ++i)
                            (m == 2 ? interleaved.at(c, i) : separate[size_t(m)]->at(c, i)) = signal.signal(c, t + i);
                }
                const bool idle = b % 7 == 6;
                const bool lastSkips = b % 5 == 3;
                for (int m = 0; m < 3; ++m) {
                    if (m == 2 && lastSkips)
                        continue;
                    if (b % 11 == 5 && m == 2) { // a clip reset lands with this block's end
                        for (int d : {2 * m, 2 * m + 1})
                            drivers[size_t(d)]->SetParam(CPeakMeter::kClipReset, double(b % 2));
                    }
                    // The peak hold ends mid-count and comes back later (the count kept
                    // meanwhile shows again); maxima below the hold levels.
                    if (b == 9 || b == 12) {
                        const CParamCase& params = kParamCases[(p + (same ? 0 : size_t(m))) % std::size(kParamCases)];
                        const double maxReset = params.values[CPeakMeter::kMaxPeakReset];
                        for (int d : {2 * m, 2 * m + 1}) {
                            drivers[size_t(d)]->SetParam(CPeakMeter::kHold,
                                                         b == 9 ? 0.0 : params.values[CPeakMeter::kHold]);
                            drivers[size_t(d)]->SetParam(CPeakMeter::kMaxPeakReset, b == 9 ? 1.0 - maxReset : maxReset);
                        }
                    }
                    for (int d : {2 * m, 2 * m + 1})
                        drivers[size_t(d)]->Run(&input(m), &none.list, n, idle && m != 1 ? 0 : 1);
                    if (b % 3 == 1 && m == 0) { // read before the others have run
                        ASSERT_TRUE(SameBits(together[0]->GetPeakLevel(0), alone[0]->GetPeakLevel(0)));
                    }
                }
                for (int m = 0; m < 3; ++m)
                    for (int c = 0; c < channels[m]; ++c) {
                        const CPeakMeter& a = *together[size_t(m)];
                        const CPeakMeter& e = *alone[size_t(m)];
                        ASSERT_TRUE(SameBits(a.GetPeakLevel(c), e.GetPeakLevel(c)))
                            << "block " << b << " meter " << m << " channel " << c;
                        ASSERT_TRUE(SameBits(a.GetHoldLevel(c), e.GetHoldLevel(c))) << "block " << b;
                        ASSERT_TRUE(SameBits(a.GetMaximum(c), e.GetMaximum(c))) << "block " << b;
                        ASSERT_EQ(a.IsClipped(c), e.IsClipped(c)) << "block " << b;
                    }
                t += n;
            }
        }
}

// A peak hold switched off while counting and on again later: the count each channel
// keeps meanwhile shows in when its release starts, as in meters alone.
TEST(MeterReference, PeakHoldSwitchedOffAndOnKeepsTheCountOfMetersAlone)
{
    const int n = 64;
    std::vector<std::unique_ptr<CPeakMeter>> together, alone;
    std::vector<std::unique_ptr<CCoreDriver>> drivers;
    VelkTest::CSeparateBuffers in(2, n), none(0, 0);
    for (int m = 0; m < 3; ++m) {
        together.emplace_back(new CPeakMeter(2, kFloorDb, 0.0, 0.0, true, true));
        alone.emplace_back(new CPeakMeter(2, kFloorDb, 0.0, 0.0, true, true));
    }
    CPeakMeter* group[3] = {together[0].get(), together[1].get(), together[2].get()};
    CPeakMeter::MeasureTogether(group, 3);
    const double params[CPeakMeter::kParamsCount] = {0, 10, 300, 1500, 15, 0, 0};
    for (int m = 0; m < 3; ++m)
        for (auto* meter : {together[size_t(m)].get(), alone[size_t(m)].get()}) {
            drivers.emplace_back(new CCoreDriver(*meter, kRate, n));
            for (int k = 0; k < CPeakMeter::kParamsCount; ++k)
                drivers.back()->SetParam(k, params[k]);
        }
    // A change set before block b lands with its end.
    for (int b = 0; b < 20; ++b) {
        const float x = b < 2 ? 0.5f : b < 4 ? 0.9f : 0.1f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                in.at(c, i) = x * (c == 0 ? 1.0f : 0.75f);
        for (auto& d : drivers) {
            if (b == 1 || b == 2)
                d->SetParam(CPeakMeter::kHold, b == 1 ? 0.0 : params[CPeakMeter::kHold]);
            d->Run(&in.list, &none.list, n, 1);
        }
        for (int m = 0; m < 3; ++m)
            for (int c = 0; c < 2; ++c) {
                ASSERT_TRUE(SameBits(together[size_t(m)]->GetPeakLevel(c), alone[size_t(m)]->GetPeakLevel(c)))
                    << "block " << b << " meter " << m << " channel " << c;
                ASSERT_TRUE(SameBits(together[size_t(m)]->GetMaximum(c), alone[size_t(m)]->GetMaximum(c)));
            }
    }
}
