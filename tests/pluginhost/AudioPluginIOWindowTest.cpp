// The modal window that wires a hosted plug-in's inputs and outputs to the
// host's channels, over the test VST2 effect (two inputs, two outputs).
#include "audio/plugin/hosting/IAudioProcessor.h"
#include "audio/pluginhost/gui/CAudioPluginIOWindow.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/WinControls.h"
#include "tests/gui/GuiFixture.h"
#include "tests/pluginhost/HostingTestSupport.h"
#include "widgets/native/CGUISysControls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio;
using Velk::Audio::DSP::CProcessorIOMap;
using Velk::Audio::PluginHost::CAudioPluginIOWindow;
namespace StandIn = Velk::Platform::Test;

namespace {

class AudioPluginIOWindowTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        plugin.reset(VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath("VelkTestEffect").c_str(), 0));
        ASSERT_TRUE(plugin);
        // Fonts and text measures of the controls live for the process.
        static bool warmedUp = false;
        if (!warmedUp) {
            warmedUp = true;
            CProcessorIOMap map;
            Run(map, [](CAudioPluginIOWindow& w) { Click(w.GetCancelButton()); });
        }
        GuiTest::SetUp();
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        plugin.reset();
    }

    static void Click(Velk::GUI::IWidget& button) { SendMessageW(button.GetHandle(), BM_CLICK, 0, 0); }
    static std::vector<std::u16string> Items(Velk::GUI::IWidget& list) { return StandIn::GetComboItems(list.GetHandle()); }
    static bool Enabled(Velk::GUI::IWidget& widget) { return IsWindowEnabled(widget.GetHandle()) != FALSE; }

    // Runs the window modally; the step acts while it runs and must end it.
    bool Run(CProcessorIOMap& map, std::function<void(CAudioPluginIOWindow&)> step, int hostInputs = 2,
             int hostOutputs = 2)
    {
        CAudioPluginIOWindow window(map, *plugin->GetProcessor(), hostInputs, hostOutputs);
        window.SetTitle("Effect Audio I/O");
        StandIn::AddModalStep([&] { step(window); }, "I/O window step");
        return window.ShowModal(nullptr);
    }

    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin;
};

} // namespace

TEST_F(AudioPluginIOWindowTest, AutomaticCountsShowTheCurrentNumberAndDisableTheRows)
{
    CProcessorIOMap map;
    const CProcessorIOMap original = map;
    const bool accepted = Run(map, [&](CAudioPluginIOWindow& w) {
        ASSERT_EQ(w.GetInputRowCount(), 2);
        EXPECT_EQ(Items(w.GetInputsCountList()),
                  (std::vector<std::u16string> {u"Automatic (2)", u"0 Inputs", u"1 Input", u"2 Inputs"}));
        EXPECT_EQ(Items(w.GetOutputsCountList())[2], u"1 Output");
        EXPECT_EQ(w.GetInputsCountList().GetSelection(), 0);
        EXPECT_EQ(Items(w.GetInputSelector(0)), (std::vector<std::u16string> {u"None", u"Channel 1", u"Channel 2"}));
        EXPECT_FALSE(Enabled(w.GetInputSelector(0))) << "automatic: every row is shown but disabled";
        EXPECT_FALSE(Enabled(w.GetInputSelector(1)));
        EXPECT_EQ(w.GetInputSelector(1).GetSelection(), 0) << "an automatic map holds no channels";
        EXPECT_TRUE(StandIn::CaptureWindow(w.GetHandle(), OutputPath("automatic.png").c_str(), false));

        // The one-input item enables only row 01.
        ASSERT_TRUE(StandIn::ChooseComboItem(w.GetInputsCountList().GetHandle(), 2));
        EXPECT_EQ(map.GetInputsCount(), 1);
        EXPECT_EQ(w.GetInputsCountValue().GetValue(), 1.0);
        EXPECT_TRUE(Enabled(w.GetInputSelector(0)));
        EXPECT_FALSE(Enabled(w.GetInputSelector(1)));
        EXPECT_EQ(w.GetInputSelector(0).GetSelection(), 1) << "leaving automatic maps channels in order";
        ASSERT_TRUE(StandIn::ChooseComboItem(w.GetInputSelector(0).GetHandle(), 2));
        EXPECT_EQ(map.GetInputChannel(0), 1);
        EXPECT_TRUE(StandIn::CaptureWindow(w.GetHandle(), OutputPath("one-input.png").c_str(), false));
        Click(w.GetCancelButton());
    });
    EXPECT_FALSE(accepted) << "Cancel: the caller keeps its own map";
    EXPECT_NE(map, original) << "the window edited the copy it was given";
}

TEST_F(AudioPluginIOWindowTest, OkAcceptsTheEditedMapAndNoneUnmapsAChannel)
{
    CProcessorIOMap map;
    map.SetOutputsCount(2);
    const bool accepted = Run(map, [&](CAudioPluginIOWindow& w) {
        EXPECT_EQ(Items(w.GetOutputsCountList())[0], u"Automatic") << "a set count shows no current number";
        EXPECT_EQ(w.GetOutputsCountList().GetSelection(), 3);
        EXPECT_TRUE(Enabled(w.GetOutputSelector(1)));
        ASSERT_TRUE(StandIn::ChooseComboItem(w.GetOutputSelector(1).GetHandle(), 0));
        ASSERT_TRUE(StandIn::ChooseComboItem(w.GetOutputSelector(0).GetHandle(), 2));
        w.GetMuteValue().SetValue(1.0);
        Click(w.GetOkButton());
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(map.GetOutputChannel(0), 1);
    EXPECT_EQ(map.GetOutputChannel(1), -1) << "\"None\" gives -1";
    EXPECT_TRUE(map.GetMuteUnusedChannels());
}

TEST_F(AudioPluginIOWindowTest, AChannelBeyondTheHostsShowsNone)
{
    CProcessorIOMap map;
    map.SetInputsCount(2);
    map.SetInputMapping(0, 5);
    map.SetInputMapping(1, 0);
    Run(map, [&](CAudioPluginIOWindow& w) {
        EXPECT_EQ(w.GetInputSelector(0).GetSelection(), 0) << "channel 6 of 2";
        EXPECT_EQ(w.GetInputSelector(1).GetSelection(), 1);
        Click(w.GetCancelButton());
    });
    EXPECT_EQ(map.GetInputChannel(0), 5) << "showing None writes nothing";
}

// A plug-in offering many channels: its rows outgrow the columns' height and
// scroll in their pane, every row reachable.
class CWideProcessor : public Velk::Audio::Plugin::IAudioProcessor
{
public:
    explicit CWideProcessor(Velk::Audio::Plugin::IAudioProcessor& inner) : m_inner(inner), m_info(32, 32) {}
    const Velk::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_info; }
    const Velk::Audio::DSP::IIOConfiguration& GetIOConfiguration() const override { return m_info; }
    int32_t GetTailSize() const override { return 0; }
    int32_t GetLatency() const override { return 0; }
    void Initialize(double, const Velk::Audio::Plugin::CProcessorSetup&) override {}
    void Start() override {}
    void Process(const Velk::Audio::Plugin::CProcessBlock&) override {}
    void Reset() override {}
    void Stop() override {}
    void SetBypass(bool) override {}
    bool IsBypassed() const override { return false; }
    Velk::Core::IEventProvider* GetBypassEvents() override { return nullptr; }
    const Velk::Audio::Plugin::IPluginParams* GetParams() const override { return m_inner.GetParams(); }
    Velk::Audio::Plugin::IPluginParams* GetParams() override { return m_inner.GetParams(); }
    const Velk::Audio::Plugin::IPluginParams* GetOutputParams() const override { return m_inner.GetOutputParams(); }
    Velk::Audio::Plugin::IPluginParams* GetOutputParams() override { return m_inner.GetOutputParams(); }
    void SetParamValue(int32_t, double) override {}

private:
    Velk::Audio::Plugin::IAudioProcessor& m_inner;
    Velk::Audio::DSP::CProcessInfo m_info;
};

TEST_F(AudioPluginIOWindowTest, ManyChannelsScrollToTheirLastRow)
{
    CWideProcessor wide(*plugin->GetProcessor());
    CProcessorIOMap map;
    map.SetInputsCount(32);
    CAudioPluginIOWindow window(map, wide, 32, 32);
    StandIn::AddModalStep(
        [&] {
            ASSERT_EQ(window.GetInputRowCount(), 32);
            HWND pane = window.GetChannelPane().GetHandle();
            EXPECT_TRUE(GetWindowLongW(pane, GWL_STYLE) & WS_VSCROLL);
            EXPECT_FALSE(GetWindowLongW(pane, GWL_STYLE) & WS_HSCROLL);
            RECT paneRect {}, last {};
            GetWindowRect(pane, &paneRect);
            HWND row = window.GetInputSelector(31).GetHandle();
            EXPECT_TRUE(IsWindowVisible(row));
            GetWindowRect(row, &last);
            EXPECT_GT(last.bottom, paneRect.bottom) << "below the pane before scrolling";
            SendMessageW(pane, WM_VSCROLL, SB_BOTTOM, 0);
            GetWindowRect(row, &last);
            EXPECT_LE(last.bottom, paneRect.bottom) << "the last row scrolled into the pane";
            EXPECT_GE(last.top, paneRect.top);
            Click(window.GetCancelButton());
        },
        "I/O window step");
    window.ShowModal(nullptr);
}
