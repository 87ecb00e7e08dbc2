#include "audio/dsp/response/FrequencyResponses.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velk::Audio::DSP::Functions;

namespace {
constexpr double kRate = 48000.0;

struct CCountWriter : Velk::Serialization::ISerialize
{
    int count;
    explicit CCountWriter(int n) : count(n) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt("filterCount", count);
    }
};
} // namespace

TEST(ResponseFunctions, DefaultsAndNyquistLimit)
{
    CBiquadGain gain;
    CBiquadPhaseShift phase;
    for (double x : {0.0, 1000.0, 23000.0}) {
        EXPECT_DOUBLE_EQ(gain.Evaluate(x), 1.0);
        EXPECT_DOUBLE_EQ(phase.Evaluate(x), 0.0);
    }
    gain.invSampleRate = phase.invSampleRate = 1.0 / kRate;
    gain.a1 = phase.a1 = 0.3;
    gain.b1 = phase.b1 = 0.2;
    EXPECT_DOUBLE_EQ(gain.Evaluate(30000.0), gain.Evaluate(24000.0));
    EXPECT_EQ(phase.Evaluate(30000.0), 0.0);
}

TEST(ResponseFunctions, FirstOrderSections)
{
    CMonoQuadGain average;
    average.a0 = average.a1 = 0.5;
    average.invSampleRate = 1.0 / kRate;
    EXPECT_NEAR(average.Evaluate(0.0), 1.0, 1e-12);
    EXPECT_NEAR(average.Evaluate(24000.0), 0.0, 1e-15);
    CMonoQuadPhaseShift lag;
    lag.a0 = lag.a1 = 0.5;
    lag.invSampleRate = 1.0 / kRate;
    EXPECT_NEAR(lag.Evaluate(12000.0), 0.125, 1e-12);

    CMonoQuadGain pole;
    pole.a0 = 1.0;
    pole.b1 = 0.5;
    EXPECT_DOUBLE_EQ(pole.Evaluate(0.0), 2.0);
    CMonoQuadPhaseShift polePhase;
    polePhase.a0 = 1.0;
    polePhase.b1 = 0.5;
    EXPECT_DOUBLE_EQ(polePhase.Evaluate(0.0), 0.0);
}

TEST(ResponseFunctions, CascadeMultipliesSections)
{
    CFilterCascadeGainResponse cascade;
    EXPECT_DOUBLE_EQ(cascade.Evaluate(1000.0), 1.0);
    CBiquadGain one;
    one.a0 = 0.7;
    one.a1 = 0.2;
    one.b1 = 0.1;
    one.invSampleRate = 1.0 / kRate;
    cascade.biquads.SetSize(2, false);
    cascade.biquads.data[0] = one;
    cascade.biquads.data[1] = one;
    EXPECT_NEAR(cascade.Evaluate(5000.0), one.Evaluate(5000.0) * one.Evaluate(5000.0), 1e-12);
    cascade.useOddStage = true;
    cascade.oddFilter.a0 = 2.0;
    EXPECT_NEAR(cascade.Evaluate(5000.0), 2.0 * one.Evaluate(5000.0) * one.Evaluate(5000.0), 1e-12);
}

TEST(ResponseFunctions, SerializedCascadeRoundTripsAndBoundsCounts)
{
    CFilterCascadeGainResponse source;
    source.biquads.SetSize(3, false);
    for (int i = 0; i < 3; ++i) {
        source.biquads.data[i] = CBiquadGain();
        source.biquads.data[i].a1 = 0.1 * (i + 1);
    }
    source.useOddStage = true;
    source.oddFilter.a0 = 0.5;
    Velk::Serialization::CMemDataObject data;
    ASSERT_TRUE(source.SerializeTo(data));

    CFilterCascadeGainResponse target;
    target.biquads.SetSize(5, false);
    ASSERT_TRUE(target.DeSerializeFrom(data));
    ASSERT_EQ(target.biquads.count, 3);
    EXPECT_DOUBLE_EQ(target.biquads.data[2].a1, 0.3);
    EXPECT_TRUE(target.useOddStage);
    EXPECT_DOUBLE_EQ(target.Evaluate(3000.0), source.Evaluate(3000.0));

    // A stored count beyond any sensible cascade is refused, nothing lost.
    Velk::Serialization::CMemDataObject hostile;
    hostile.WriteObject("biquads", CCountWriter(1 << 30));
    hostile.WriteBool("useOddStage", true);
    EXPECT_FALSE(target.DeSerializeFrom(hostile));
    EXPECT_EQ(target.biquads.count, 3);
    Velk::Serialization::CMemDataObject negative;
    negative.WriteObject("biquads", CCountWriter(-1));
    EXPECT_FALSE(target.DeSerializeFrom(negative));
    EXPECT_EQ(target.biquads.count, 3);

    // A missing key on a full stream resets the field and fails.
    Velk::Serialization::CMemDataObject partial;
    partial.WriteDouble("inputCoeff1", 0.25);
    CBiquadGain biquad;
    biquad.a0 = 3.0;
    EXPECT_FALSE(biquad.DeSerializeFrom(partial));
    EXPECT_EQ(biquad.a0, 1.0);
    EXPECT_EQ(biquad.a1, 0.25);
}

TEST(ResponseFunctions, CreatedByClassId)
{
    const char* ids[] = {CBiquadGain::ClassId, CBiquadPhaseShift::ClassId, CMonoQuadGain::ClassId,
                         CMonoQuadPhaseShift::ClassId, CFilterCascadeGainResponse::ClassId};
    for (const char* id : ids) {
        std::unique_ptr<Velk::Math::IFunction> f(
            static_cast<Velk::Math::IFunction*>(Velk::Runtime::CreateObject(id, Velk::Math::IFunction::InterfaceId)));
        ASSERT_TRUE(f) << id;
        EXPECT_STREQ(f->GetTypeId(), id);
        std::unique_ptr<Velk::Math::IFunction> copy(f->Clone());
        EXPECT_STREQ(copy->GetTypeId(), id);
    }
    EXPECT_EQ(Velk::Runtime::CreateObject("{f5a5c4cc-51d6-49ec-a269-a3b2b1e8037e}", Velk::Math::IFunction::InterfaceId),
              nullptr)
        << "ids compare case-sensitively";
}
