// The slot demo's core: the product's core around a filter that runs the
// plug-in held in its input custom property.
#include "audio/pluginhost/demo/CSlotDemoCore.h"

#include "audio/pluginhost/demo/CHostedPluginFilter.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using Velk::Audio::PluginHost::CSlotDemoCore;
namespace fs = std::filesystem;

constexpr int kBlock = 256;

class SlotDemoCore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder / "plugins");
        fs::copy_file(VelkTest::TestVSTPath("VelkTestEffect"), m_folder / "plugins/VelkTestEffect.so");
    }
    // The peak of the left output over blocks of a 0.5 tone.
    float Run(CSlotDemoCore& demo, int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kBlock; ++i)
                m_in[size_t(i)] = 0.5f * float(std::sin(6.283185307179586 * 440.0 * double(m_phase++) / 44100.0));
            const float* in[2] = {m_in.data(), m_in.data()};
            float* out[2] = {m_left.data(), m_right.data()};
            demo.GetCore().Process(in, out, kBlock, nullptr, 0);
            for (float sample : m_left)
                peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    VelkTest::CTempFolder m_folder;
    VelkTest::CScopedEnv m_data {"XDG_DATA_HOME", m_folder / "data"};
    VelkTest::CScopedEnv m_documents {"XDG_DOCUMENTS_DIR", m_folder / "documents"};
    VelkTest::CScopedEnv m_vst {"VST_PATH", m_folder / "plugins"};
    std::vector<float> m_in = std::vector<float>(kBlock), m_left = std::vector<float>(kBlock),
                       m_right = std::vector<float>(kBlock);
    int64_t m_phase = 0;
};

} // namespace

TEST_F(SlotDemoCore, RunsThePluginInItsSlotWithoutAllocatingAndPassesAudioWhenEmpty)
{
    CSlotDemoCore demo(44100.0, kBlock);
    const auto* published = demo.GetCore().GetConnections().GetInputCustomProperties();
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->GetCount(), 1);
    EXPECT_NEAR(Run(demo, 40), 0.5f, 1e-3f);
    EXPECT_FALSE(demo.GetFilter().IsRunningPlugin());

    Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
    std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> effect(
        loader.Load((m_folder / "plugins/VelkTestEffect.so").c_str()));
    ASSERT_NE(effect, nullptr);
    demo.GetSlot().SetValue(*effect);
    effect.reset();
    EXPECT_EQ(demo.GetPluginName(), "Velk Test Effect");
    EXPECT_EQ(demo.GetParameterNames(), (std::vector<std::string> {"Gain", "Drive"}));
    Run(demo, 2);
    {
        // The slot's instance is taken and run by the audio thread without allocating.
        VelkTest::CAllocationScope allocations;
        const float peak = Run(demo, 40);
        EXPECT_EQ(allocations.Count(), 0u);
        EXPECT_NEAR(peak, 0.25f, 1e-3f);
    }
    EXPECT_TRUE(demo.GetFilter().IsRunningPlugin());

    // Emptied: the instance the audio thread let go is released on this side.
    demo.GetSlot().SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_NEAR(Run(demo, 40), 0.5f, 1e-3f);
    EXPECT_FALSE(demo.GetFilter().IsRunningPlugin());
    demo.GetFilter().Collect();
}
