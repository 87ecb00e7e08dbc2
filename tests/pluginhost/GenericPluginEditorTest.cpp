// The generic editor: a skin shown for a hosted plug-in that has no editor of
// its own, whose controls edit the plug-in's parameters.
#include "audio/pluginhost/gui/CGenericPluginEditor.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "gui/windows/Win32Windows.h"
#include "tests/gui/GuiFixture.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <fstream>
#include <memory>

using namespace Velk::Audio;
using Velk::Audio::PluginHost::CGenericPluginEditor;
using Velk::Audio::PluginHost::CPluginEditorWindow;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

constexpr const char* kGenericSkin = R"(<?xml version="1.0" encoding="UTF-8"?>
<SKIN author="Velk tests" name="Generic">
  <ROW h_margin="10" v_margin="10" spacing="10" back_color="#203040">
    <INVISIBLE_PARAM_KNOB id="gain" param_id="dsp.input0" width="60" height="60" pixel_range="100"/>
    <PARAM_TEXT id="gain_text" param_id="dsp.input0" width="80" height="20" text_color="#FFFFFF"/>
  </ROW>
</SKIN>
)";

class GenericPluginEditorTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        plugin.reset(VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath("VelkTestEffect").c_str(), 0));
        ASSERT_TRUE(plugin);
        std::ofstream(temp / "Generic.xml") << kGenericSkin;
        // The skin's text font is made once for the process: before counting.
        static bool warmedUp = false;
        if (!warmedUp) {
            warmedUp = true;
            CGenericPluginEditor generic(plugin.get(), 1.0);
            generic.LoadSkin((temp / "Generic.xml").c_str());
            CPluginEditorWindow window;
            window.SetEditor(generic.GetEditor(), nullptr, nullptr, false);
            StandIn::PumpMessages();
            window.SetEditor(nullptr, nullptr, nullptr, false);
            StandIn::PumpMessages();
        }
        GuiTest::SetUp();
    }
    void TearDown() override
    {
        plugin.reset();
        GuiTest::TearDown();
    }

    double Gain() { return plugin->GetProcessor()->GetParams()->GetAt(0)->GetValue(); }

    VelkTest::CTempFolder temp;
    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin;
};

} // namespace

TEST_F(GenericPluginEditorTest, KnobsOfTheSkinEditThePlugin)
{
    const double before = Gain();
    {
        CGenericPluginEditor generic(plugin.get(), 1.0);
        ASSERT_TRUE(generic.LoadSkin((temp / "Generic.xml").c_str()));
        CPluginEditorWindow window;
        ASSERT_TRUE(window.SetEditor(generic.GetEditor(), &plugin->GetProductInfo(), nullptr, false));
        window.Show(true);
        StandIn::PumpMessages();
        HWND handle = window.GetHandle();
        EXPECT_EQ(Velk::GUI::Win32::GetClientSize(handle), C2DSize(170, 80)) << "the window takes the skin's size";

        StandIn::MouseMoveTo(handle, 40, 40);
        StandIn::MouseDown();
        StandIn::PumpMessages();
        for (int i = 1; i <= 4; ++i) {
            StandIn::MouseMoveTo(handle, 40, 40 - 5 * i);
            StandIn::PumpMessages();
        }
        StandIn::MouseUp();
        StandIn::PumpMessages();
        EXPECT_GT(Gain(), before) << "dragging the knob up raises the plug-in's gain";
        EXPECT_TRUE(StandIn::CaptureWindow(handle, OutputPath("generic.png").c_str(), false));

        // Binding the same plug-in again keeps the shown skin: no reconnection.
        HWND skinWindow = generic.GetGUI().GetWindowHandle();
        ASSERT_NE(skinWindow, nullptr);
        generic.Bind(plugin.get());
        EXPECT_EQ(generic.GetGUI().GetWindowHandle(), skinWindow);
        EXPECT_TRUE(IsWindow(skinWindow));

        // Idle does nothing; a scale reaches the skin's zoom.
        generic.GetEditor()->Idle();
        EXPECT_TRUE(generic.GetEditor()->SetScale(1.5));
        StandIn::PumpMessages();
        EXPECT_TRUE(PumpUntil([&] { return Velk::GUI::Win32::GetClientSize(handle) == C2DSize(255, 120); }));
        window.SetEditor(nullptr, nullptr, nullptr, false);
    }
    // The editor went; the plug-in keeps its edited value and still works.
    EXPECT_GT(Gain(), before);
    EXPECT_EQ(plugin->GetProcessor()->GetParams()->GetCount(), 2);
}

TEST_F(GenericPluginEditorTest, BindingNullDisconnectsAndRebindingConnectsAgain)
{
    CGenericPluginEditor generic(nullptr, 1.0);
    EXPECT_EQ(generic.GetPlugin(), nullptr);
    generic.Bind(plugin.get());
    EXPECT_EQ(generic.GetPlugin(), plugin.get());
    generic.Bind(nullptr);
    EXPECT_EQ(generic.GetPlugin(), nullptr);
    EXPECT_FALSE(generic.LoadSkin(""));
}
