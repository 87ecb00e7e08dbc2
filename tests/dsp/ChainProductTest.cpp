#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/dsp/DspChainTestSupport.h"
#include "tests/dsp/ProductChain.h"
#include "tests/dsp/TestFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Velk::Audio::DSP;
using DspChainTest::CBuffers;
using DspChainTest::CProductChain;

namespace {

struct CRig
{
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 256;
    CProductChain chain {2};
    VelkTest::CCoreDriver driver {chain.top, kRate, kBlock};
    CFilterBypassManager bypass;
    CBuffers in {2, kBlock, 0.25f};
    CBuffers out {2, kBlock};
    std::vector<float> left;

    CRig()
    {
        bypass.SetFadeTime(10.0);
        bypass.Init(&chain.top, kRate, kBlock);
        left.reserve(size_t(kBlock) * 256);
    }
    void Run(int blocks)
    {
        for (int b = 0; b < blocks; ++b) {
            CProcessBlock block;
            block.inputs = &in.list;
            block.outputs = &out.list;
            block.samplesCount = kBlock;
            block.hostFlag = 1; // playing: the meters measure
            block.variations = driver.Begin(kBlock);
            bypass.Process(block);
            driver.End();
            for (int i = 0; i < kBlock; ++i)
                left.push_back(out.at(0, i));
        }
    }
};

} // namespace

TEST(ChainProduct, PublishesTheProductNames)
{
    CProductChain chain(2);
    const char* names[] = {"Thru Level", "Send Gain", "Rcv Gain", "Rcv Level", "Out Gain"};
    ASSERT_EQ(chain.top.GetParams().GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(chain.top.GetParams().GetAt(i)->GetName(), names[i]);
    EXPECT_GT(chain.top.GetPrivateOutputParams().GetCount(), 0);
    bool outMeter = false;
    for (int i = 0; i < chain.top.GetPrivateOutputParams().GetCount(); ++i)
        outMeter = outMeter || std::string(chain.top.GetPrivateOutputParams().GetAt(i)->GetName()).rfind("Out ", 0) == 0;
    EXPECT_TRUE(outMeter);
    EXPECT_EQ(chain.top.GetLatency(), 0);
}

TEST(ChainProduct, RunsBehindTheBypassManagerWithoutAllocating)
{
    CRig rig;
    rig.Run(2);
    EXPECT_NEAR(rig.out.at(0, 100), 0.5f, 1e-6f) << "thru and receive paths summed";
    EXPECT_NEAR(rig.out.at(1, 100), 0.5f, 1e-6f);

    VelkTest::CAllocationScope scope;
    rig.Run(1);
    EXPECT_EQ(scope.Count(), 0u) << "steady";
    // Halve the send gain: the receive path follows, the thru path does not.
    rig.driver.SetParam(rig.chain.FindParam("Send Gain"), 20.0 * std::log10(0.5));
    rig.Run(4);
    EXPECT_NEAR(rig.out.at(0, 200), 0.375f, 1e-4f);
    for (int b = 0; b < 40; ++b) { // the level falls at its slope limit
        rig.driver.SetParam(rig.chain.FindParam("Thru Level"), 0.0);
        rig.Run(1);
    }
    EXPECT_NEAR(rig.out.at(0, 200), 0.125f, 1e-4f);

    // Output values travel up from the meters.
    rig.chain.top.UpdateOutputParams();
    const auto& values = rig.chain.top.GetPrivateOutputParamsValues();
    bool measured = false;
    for (int i = 0; i < values.GetCount(); ++i)
        measured = measured || values.GetValue(i) > -60.0;
    EXPECT_TRUE(measured);

    // Bypass mid-run: a click-free fade to the dry input.
    const size_t before = rig.left.size();
    rig.bypass.SetBypass(true);
    rig.Run(4);
    EXPECT_TRUE(rig.bypass.IsStable());
    EXPECT_NEAR(rig.out.at(0, 255), 0.25f, 1e-6f);
    float largestJump = 0.0f;
    for (size_t i = before; i < rig.left.size(); ++i)
        largestJump = std::max(largestJump, std::fabs(rig.left[i] - rig.left[i - 1]));
    EXPECT_LT(largestJump, 0.002f);
    rig.bypass.SetBypass(false);
    rig.Run(4);
    EXPECT_NEAR(rig.out.at(0, 255), 0.125f, 1e-4f);
    EXPECT_EQ(scope.Count(), 0u) << "no heap allocation per block after the first";
}
