#include "audio/dsp/resampler/CMultiChannelResampler.h"
#include "tests/dsp/DspChainTestSupport.h"

#include <gtest/gtest.h>
#include <samplerate.h>

#include <cmath>

using namespace Velk::Audio::DSP;
using DspChainTest::CBuffers;

TEST(Resampler, QualitiesMapToConverterTypes)
{
    EXPECT_EQ(CMultiChannelResampler::GetConverterType(0), SRC_SINC_FASTEST);
    EXPECT_EQ(CMultiChannelResampler::GetConverterType(1), SRC_SINC_MEDIUM_QUALITY);
    EXPECT_EQ(CMultiChannelResampler::GetConverterType(2), SRC_SINC_BEST_QUALITY);
    EXPECT_EQ(CMultiChannelResampler::GetConverterType(7), SRC_SINC_MEDIUM_QUALITY);
    CMultiChannelResampler r(2, 7);
    EXPECT_TRUE(r.HasConverter(0) && r.HasConverter(1));
}

TEST(Resampler, OutputRoom)
{
    EXPECT_EQ(CMultiChannelResampler::GetOutputRoom(256, 1.5), 384);
    EXPECT_EQ(CMultiChannelResampler::GetOutputRoom(100, 0.9), 90);
    EXPECT_EQ(CMultiChannelResampler::GetOutputRoom(512, 1.0001), 513);
    EXPECT_EQ(CMultiChannelResampler::GetOutputRoom(512, 300.0), 0) << "ratio refused";
    EXPECT_EQ(CMultiChannelResampler::GetOutputRoom(512, 1.0 / 300.0), 0);
}

TEST(Resampler, ConvertsCommonChannelsOnly)
{
    CMultiChannelResampler r(4, 0);
    CBuffers in(3, 256, 0.25f), out(2, 512, 9.0f);
    int produced = 0;
    for (int k = 0; k < 8; ++k)
        produced = r.Process(in.list, out.list, 256, 2.0);
    EXPECT_GT(produced, 0);
    EXPECT_LE(produced, 512);
    EXPECT_NEAR(out.at(0, produced - 1), 0.25f, 0.01f);
    EXPECT_NEAR(out.at(1, produced - 1), 0.25f, 0.01f);
}

TEST(Resampler, NeverWritesPastTheOutputStream)
{
    CMultiChannelResampler r(1, 1);
    CBuffers in(1, 256, 0.5f);
    // Room would be 512; the stream holds 100 samples in a larger buffer.
    std::vector<float> buffer(600, 7.0f);
    CAudioStream stream(buffer.data(), 100);
    CAudioStreams out(&stream, 1);
    for (int k = 0; k < 6; ++k)
        EXPECT_LE(r.Process(in.list, out, 256, 2.0), 100);
    for (size_t i = 100; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 7.0f) << i;
}

TEST(Resampler, RefusedRatiosAndLatencyProbe)
{
    CMultiChannelResampler r(2, 2);
    CBuffers in(2, 64, 0.5f), out(2, 64 * 300);
    EXPECT_EQ(r.Process(in.list, out.list, 64, 300.0), 0);
    EXPECT_EQ(r.EstimateLatency(300.0), -1.0);
    CMultiChannelResampler fresh(2, 2);
    const double latency = fresh.EstimateLatency(48000.0 / 44100.0);
    EXPECT_GT(latency, 0.0);
    EXPECT_LT(latency, 1024.0);
    CMultiChannelResampler none(0, 0);
    EXPECT_EQ(none.EstimateLatency(1.0), 0.0);
}
