#include "tests/dsp/TestFilters.h"

#include "audio/dsp/filters/CGain.h"
#include "audio/dsp/filters/CLevel.h"
#include "audio/dsp/filters/CMIDIActivityMeter.h"
#include "audio/dsp/filters/CPeakMeter.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Velk::Audio::DSP;
using namespace Velk::Audio::DSP::Filters;
using VelkTest::CCoreDriver;
using VelkTest::CSeparateBuffers;
using Velk::Audio::DSP::FlushDenormal;

namespace {

CGainSettings Stereo()
{
    CGainSettings s;
    s.channels = 2;
    s.minimum = -20.0;
    s.maximum = 20.0;
    s.format = "%+.1f";
    return s;
}

void Ramp(CSeparateBuffers& in, int n)
{
    for (int c = 0; c < int(in.data.size()); ++c)
        for (int i = 0; i < n; ++i)
            in.at(c, i) = 0.25f + 0.001f * float(i) * float(c + 1);
}

} // namespace

TEST(DspGain, DescriptionsAndDefaults)
{
    CGain gain(Stereo());
    ASSERT_EQ(gain.GetParams().GetCount(), 1);
    const auto* p = gain.GetParams().GetAt(0);
    EXPECT_STREQ(p->GetName(), "Gain");
    EXPECT_STREQ(p->GetUnit(), "dB");
    EXPECT_EQ(p->GetDefault(), 0.0);
    ASSERT_EQ(gain.GetOutputCurves().GetCount(), 2);
    EXPECT_STREQ(gain.GetOutputCurves().GetAt(1)->GetName(), "Frequency Response (Phase)");
    EXPECT_EQ(gain.GetProcessInfo().GetConfigurations().GetCount(), 2);

    struct
    {
        double min, max, def;
    } ranges[] = {{3, 12, 3}, {-30, -6, -6}, {-60, 60, 0}};
    for (const auto& r : ranges) {
        CGainSettings s;
        s.minimum = r.min;
        s.maximum = r.max;
        EXPECT_EQ(CGain(s).GetParams().GetAt(0)->GetDefault(), r.def);
    }
}

TEST(DspGain, UnityPassThroughAndEngine)
{
    CGain gain(Stereo());
    CFilterInitConfig config;
    config.blockSize = 16;
    gain.Init(48000.0, config);

    // No variations at 0 dB: an exact copy, the missing channel from the last input.
    CSeparateBuffers in(1, 16), out(2, 16, 9.0f);
    Ramp(in, 16);
    CProcessBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = 16;
    gain.Process(block);
    EXPECT_EQ(out.data[0], in.data[0]);
    EXPECT_EQ(out.data[1], in.data[0]);

    // With variations the engine runs (and the block is refused when the
    // input list is shorter than the configured inputs).
    CCoreDriver driver(gain, 48000.0, 16, 1, 2);
    CSeparateBuffers out2(2, 16, 9.0f);
    driver.Run(&in.list, &out2.list, 16);
    EXPECT_EQ(out2.data[0], in.data[0]);
    EXPECT_EQ(out2.at(1, 5), 0.0f);
}

TEST(DspGain, RampStraightInDecibelsEndsOnTarget)
{
    CGain gain(Stereo());
    CCoreDriver driver(gain, 48000.0, 100);
    CSeparateBuffers in(2, 100, 1.0f), out(2, 100);
    driver.Run(&in.list, &out.list, 100); // first block commits the default at once
    EXPECT_EQ(out.at(0, 99), 1.0f);

    driver.SetParam(0, -20.0);
    driver.Run(&in.list, &out.list, 100);
    const double step = std::pow(10.0, -0.01);
    EXPECT_EQ(out.at(0, 0), 1.0f);
    EXPECT_NEAR(out.at(1, 50), std::pow(step, 50), 1e-5);
    for (int i = 1; i < 100; ++i)
        EXPECT_LT(out.at(0, i), out.at(0, i - 1));
    EXPECT_EQ(gain.GetGain(), CGain::DecibelsToLinear(-20.0)); // exactly on target
    EXPECT_NEAR(gain.GetGain(), 0.1f, 1e-7);

    driver.Run(&in.list, &out.list, 100);
    EXPECT_EQ(out.at(0, 0), out.at(0, 99));

    // The gain curve is flagged once per change.
    gain.UpdateOutputObjects();
    EXPECT_TRUE(gain.GetOutputCurvesDirty().GetAt(0)->IsDirty());
    EXPECT_NEAR(gain.GetOutputCurvesValues().GetValue(0).Evaluate(1000.0), 0.1, 1e-7);
    gain.GetOutputCurvesDirty().GetAt(0)->ResetDirty();
    gain.UpdateOutputObjects();
    EXPECT_FALSE(gain.GetOutputCurvesDirty().GetAt(0)->IsDirty());
    EXPECT_FALSE(gain.GetOutputCurvesDirty().GetAt(1)->IsDirty());

    std::unique_ptr<IFilter> clone(gain.Clone());
    EXPECT_NEAR(clone->GetOutputCurvesValues().GetValue(0).Evaluate(0.0), 0.1, 1e-7);
}

TEST(DspLevel, SquaredLevelAndRamp)
{
    CLevel level(2);
    ASSERT_EQ(level.GetParams().GetCount(), 1);
    double slope = 0.0;
    EXPECT_TRUE(ReadSlopeItem(*level.GetParams().GetAt(0), "max_slope", slope));
    EXPECT_EQ(slope, 1250.0);

    CCoreDriver driver(level, 48000.0, 100);
    EXPECT_DOUBLE_EQ(driver.rise.GetValue(0), 1250.0 / 48000.0);
    EXPECT_DOUBLE_EQ(driver.fall.GetValue(0), 1250.0 / 48000.0);

    CSeparateBuffers in(2, 100, 0.5f), out(2, 100);
    driver.SetParam(0, 50.0);
    driver.Run(&in.list, &out.list, 100); // first block: no ramp
    EXPECT_EQ(out.at(0, 0), 0.125f);
    EXPECT_EQ(out.at(1, 99), 0.125f);

    driver.SetParam(0, 0.0);
    driver.Run(&in.list, &out.list, 100); // limited: 100 × 1250/48000 ≈ 2.6 %
    EXPECT_NEAR(level.GetLevel(), 0.5 - 100 * 0.0125 / 48.0, 1e-12);

    // Unlimited ramp from 100 % to 0 % over 100 samples.
    CLevel free(1);
    CCoreDriver d2(free, 48000.0, 100);
    d2.rise = CDynamicParamsValues(1);
    d2.fall = CDynamicParamsValues(1);
    CSeparateBuffers in1(1, 100, 1.0f), out1(1, 100);
    d2.Run(&in1.list, &out1.list, 100);
    d2.SetParam(0, 0.0);
    d2.Run(&in1.list, &out1.list, 100);
    for (int i = 0; i + 1 < 100; ++i) {
        const double l = 1.0 - (i + 1) * 0.01;
        EXPECT_NEAR(out1.at(0, i + 1), float(l * l), 1e-6) << i;
    }
    EXPECT_EQ(free.GetLevel(), 0.0);

    // 0 %: zeros written, not flagged silent.
    d2.Run(&in1.list, &out1.list, 100);
    EXPECT_EQ(out1.at(0, 50), 0.0f);
    EXPECT_FALSE(out1.streams[0].IsSilent());
}

TEST(DspLevel, UnflaggedUpdateStillApplies)
{
    CLevel level(1);
    CFilterInitConfig config;
    config.blockSize = 8;
    level.Init(48000.0, config);
    CFilterProperties values;
    InitFromFilter(values, level);
    ResetDirty(values);
    values.m_params.SetValue(0, 50.0);
    level.ApplyProperties(values);
    EXPECT_EQ(level.GetSquaredLevel(), 0.25);

    // 100 % without variations is a bit-exact copy.
    values.m_params.SetValue(0, 100.0);
    level.ApplyProperties(values);
    CSeparateBuffers in(1, 8), out(1, 8);
    in.at(0, 3) = 1e-40f;
    in.at(0, 4) = 0.3f;
    CProcessBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = 8;
    level.Process(block);
    EXPECT_EQ(out.data[0], in.data[0]);
}

TEST(DspGain, EngineMatchesPerSampleDefinitionAndHandlesCrossAliasing)
{
    CGain gain(Stereo());
    CCoreDriver driver(gain, 48000.0, 64);
    CSeparateBuffers in(2, 64), out(2, 64);
    Ramp(in, 64);
    driver.Run(&in.list, &out.list, 64);
    driver.SetParam(0, -12.0);
    driver.Run(&in.list, &out.list, 64);
    // Reference: the gain multiplied by the step after every sample.
    const float step = CGain::DecibelsToLinear(-12.0 / 64);
    float g = 1.0f;
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(out.at(0, i), FlushDenormal(in.at(0, i) * g)) << i;
        ASSERT_EQ(out.at(1, i), FlushDenormal(in.at(1, i) * g)) << i;
        g *= step;
    }

    // Outputs that are the inputs swapped: every frame is read before it is written.
    CSeparateBuffers swap(2, 64);
    Ramp(swap, 64);
    const auto original = swap.data;
    CAudioStream swapped[2] = {CAudioStream(swap.data[1].data(), 64), CAudioStream(swap.data[0].data(), 64)};
    CAudioStreams outputs(swapped, 2);
    driver.SetParam(0, -12.0); // no change: constant gain, still with variations
    driver.Run(&swap.list, &outputs, 64);
    const float g12 = CGain::DecibelsToLinear(-12.0);
    EXPECT_EQ(swap.at(1, 10), original[0][10] * g12);
    EXPECT_EQ(swap.at(0, 10), original[1][10] * g12);
}

namespace {

// A leaf class whose own PreProcess the base skips, derived once more with a PreProcess
// of its own: that one runs before every block with inputs and outputs.
template <class TBase>
class CCountingPreProcess : public TBase
{
public:
    using TBase::TBase;
    IFilter* Clone() const override { return new CCountingPreProcess(*this); }
    void PreProcess(const IConstAudioStreams*, IAudioStreams*, int32_t, const IConstFilterPropertiesVariations*) override
    {
        ++calls;
    }
    int calls = 0;
};

template <class TBase>
void ExpectPreProcessRuns(TBase& filter, const char* name)
{
    CFilterInitConfig config;
    config.blockSize = 16;
    filter.Init(48000.0, config);
    CSeparateBuffers in(2, 16, 0.5f), out(2, 16);
    CProcessBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = 16;
    filter.Process(block);
    block.outputs = nullptr; // no outputs: not called
    filter.Process(block);
    EXPECT_EQ(filter.calls, 1) << name;
    std::unique_ptr<IFilter> clone(filter.Clone());
    auto& copy = dynamic_cast<TBase&>(*clone);
    copy.calls = 0;
    block.outputs = &out.list;
    copy.Process(block);
    EXPECT_EQ(copy.calls, 1) << name << " (clone)";
}

} // namespace

TEST(DspLeafFilters, PreProcessOfADerivedClassRuns)
{
    CCountingPreProcess<CGain> gain(Stereo());
    CCountingPreProcess<CLevel> level(2);
    CCountingPreProcess<CMIDIActivityMeter> activity;
    CCountingPreProcess<CPeakMeter> meter(2, -60.0, 0.0, 0.0, true, true);
    ExpectPreProcessRuns(gain, "gain");
    ExpectPreProcessRuns(level, "level");
    ExpectPreProcessRuns(activity, "MIDI activity");
    ExpectPreProcessRuns(meter, "peak meter");
}

namespace {

// Runs `tested` in place on one list and `reference` from one list into another through
// the same values, step by step: the samples agree bit for bit, and the in-place verdict
// holds exactly while the value is at unity (a ramp may take more than a block to get
// there; never for a derived class).
template <class TFilter, class TAtUnity>
void ExpectInPlaceAgrees(TFilter& tested, TFilter& reference, double off, double unity, bool exact,
                         const char* name, TAtUnity atUnity)
{
    struct CStep
    {
        const char* name;
        char how; // 'n' no change, 'r' a ramp through the block's variations, 'a' values applied
        double value;
    };
    const CStep steps[] = {
        {"unity", 'n', 0.0},         {"ramp off", 'r', off},        {"held off", 'n', 0.0},
        {"ramp back", 'r', unity},   {"held after the ramp", 'n', 0.0}, {"applied off", 'a', off},
        {"held applied off", 'n', 0.0}, {"applied unity", 'a', unity},
    };
    CCoreDriver testedDriver(tested, 48000.0, 16), referenceDriver(reference, 48000.0, 16);
    CSeparateBuffers same(2, 16), in(2, 16), out(2, 16);
    CFilterProperties values;
    InitFromFilter(values, tested);
    int block = 0;
    for (const CStep& step : steps) {
        for (int k = 0; k < 2; ++k, ++block) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 16; ++i)
                    same.at(c, i) = in.at(c, i) = 0.125f * float((block + i + c) % 5) - 0.25f;
            CProcessBlock run;
            run.samplesCount = 16;
            if (step.how == 'a' && k == 0) {
                values.m_params.SetValue(0, step.value);
                tested.ApplyProperties(values);
                reference.ApplyProperties(values);
            }
            if (step.how == 'r' && k == 0) {
                testedDriver.SetParam(0, step.value);
                referenceDriver.SetParam(0, step.value);
                testedDriver.Run(&same.list, &same.list, 16);
                referenceDriver.Run(&in.list, &out.list, 16);
            } else {
                run.inputs = &same.list;
                run.outputs = &same.list;
                EXPECT_EQ(tested.LeavesSamplesInPlace(run), exact && atUnity(tested)) << name << ": " << step.name;
                tested.Process(run);
                run.inputs = &in.list;
                run.outputs = &out.list;
                reference.Process(run);
            }
            EXPECT_EQ(same.data, out.data) << name << ": " << step.name << " block " << k;
        }
    }
}

} // namespace

TEST(DspLeafFilters, InPlaceAtUnityAgreesWithACopyWhateverChangesTheValue)
{
    CGain gain(Stereo()), gainReference(Stereo());
    CLevel level(2), levelReference(2);
    CCountingPreProcess<CGain> derivedGain(Stereo()), derivedGainReference(Stereo());
    CCountingPreProcess<CLevel> derivedLevel(2), derivedLevelReference(2);
    auto gainAtUnity = [](const CGain& g) { return g.GetGain() == 1.0f; };
    auto levelAtUnity = [](const CLevel& l) { return l.GetLevel() == 1.0; };
    ExpectInPlaceAgrees(gain, gainReference, -6.0, 0.0, true, "gain", gainAtUnity);
    ExpectInPlaceAgrees(level, levelReference, 50.0, 100.0, true, "level", levelAtUnity);
    ExpectInPlaceAgrees(derivedGain, derivedGainReference, -6.0, 0.0, false, "derived gain", gainAtUnity);
    ExpectInPlaceAgrees(derivedLevel, derivedLevelReference, 50.0, 100.0, false, "derived level", levelAtUnity);
    EXPECT_EQ(derivedGain.calls, 16) << "a derived class runs its own PreProcess";
}
