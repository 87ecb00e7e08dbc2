// The generic editor: a skin shown for a hosted plug-in that has no editor of
// its own, whose controls edit the plug-in's parameters.
#include "audio/pluginhost/gui/CGenericPluginEditor.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinControls.h"
#include "tests/gui/GuiFixture.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <cmath>
#include <filesystem>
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

// Shows the plug-in's generic editor with the skin once and closes it, so
// that what a first showing makes for the process exists before counting.
void ShowOnce(Velk::Audio::Plugin::IAudioPlugin* plugin, const std::string& skin)
{
    CGenericPluginEditor generic(plugin, 1.0);
    generic.LoadSkin(skin.c_str());
    CPluginEditorWindow window;
    window.SetEditor(generic.GetEditor(), nullptr, nullptr, false);
    StandIn::PumpMessages();
    window.SetEditor(nullptr, nullptr, nullptr, false);
    StandIn::PumpMessages();
}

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
            ShowOnce(plugin.get(), temp / "Generic.xml");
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

// The slot's own generic skin lists every parameter in one column and
// scrolls it past about a dozen rows; the window takes the visible part.
namespace {

struct SListCase
{
    const char* module;
    double scale;
    int params;
};

const std::string kSlotGenericSkin = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/slot/GenericEditor.xml";

class GenericEditorListTest : public Velk::Test::GuiTest, public ::testing::WithParamInterface<SListCase>
{
protected:
    void SetUp() override
    {
        // The skin's text font is made once for the process: before counting.
        static bool warmedUp = false;
        if (!warmedUp) {
            warmedUp = true;
            std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin(
                VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath("VelkTestEffect").c_str(), 0));
            ASSERT_TRUE(plugin);
            ShowOnce(plugin.get(), kSlotGenericSkin);
        }
        GuiTest::SetUp();
    }
    static HWND Pane(CGenericPluginEditor& generic) { return GetParent(generic.GetGUI().GetWindowHandle()); }
    static bool HasStyle(HWND window, DWORD bit) { return (DWORD(GetWindowLongW(window, GWL_STYLE)) & bit) != 0; }
    static RECT ScreenRect(HWND window)
    {
        RECT r {};
        GetWindowRect(window, &r);
        return r;
    }
    // Whether a band of the window's client area holds text: pixels far
    // brighter than the skin's dark background.
    static bool HasText(HWND window, int left, int top, int right, int bottom)
    {
        HBITMAP bitmap = StandIn::PrintWindowToBitmap(window);
        if (!bitmap)
            return false;
        POINT origin {0, 0};
        ClientToScreen(window, &origin);
        const RECT frame = ScreenRect(window);
        bool found = false;
        for (int y = top; y < bottom && !found; ++y)
            for (int x = left; x < right && !found; ++x) {
                const uint32_t p =
                    StandIn::GetBitmapPixel(bitmap, x + origin.x - frame.left, y + origin.y - frame.top);
                found = ((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) > 0x80 && (p & 0xFF) > 0x80;
            }
        DeleteObject(bitmap);
        return found;
    }
    // The pictures go beside the other tests' (parameterised names hold a '/').
    std::string Picture(const std::string& name) const
    {
        const std::string path = OutputPath(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return path;
    }
};

} // namespace

TEST_P(GenericEditorListTest, ShowsEveryParameterScrollingPastADozenRows)
{
    const SListCase& c = GetParam();
    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin(
        VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath(c.module).c_str(), 0));
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->GetProcessor()->GetParams()->GetCount(), c.params);
    CGenericPluginEditor generic(plugin.get(), c.scale);
    ASSERT_TRUE(generic.LoadSkin(kSlotGenericSkin.c_str()));
    CPluginEditorWindow window;
    ASSERT_TRUE(window.SetEditor(generic.GetEditor(), &plugin->GetProductInfo(), nullptr, false));
    window.Show(true);
    StandIn::PumpMessages();
    HWND handle = window.GetHandle();
    HWND skin = generic.GetGUI().GetWindowHandle();
    ASSERT_NE(skin, nullptr);
    HWND pane = Pane(generic);
    ASSERT_NE(pane, handle) << "the skin sits in a pane of the window";
    const C2DSize skinSize = generic.GetGUI().GetSize();
    // Rows of 44 px at 100 % under a title: the list grows downwards only.
    const int rowPitch = int(std::lround(44 * c.scale));
    auto listHeight = [&](double scale) { return (34 + 44 * c.params) * scale; };
    EXPECT_NEAR(skinSize.height, listHeight(c.scale), 2);
    EXPECT_LT(skinSize.width, 400 * c.scale) << "one column";
    const C2DSize client = Velk::GUI::Win32::GetClientSize(handle);
    const int maxHeight = int(std::lround(600 * c.scale));
    auto shownSize = [](const C2DSize& list, int cap) {
        return list.height <= cap ? list : C2DSize(list.width + GetSystemMetrics(SM_CXVSCROLL), cap);
    };
    if (skinSize.height <= maxHeight) {
        EXPECT_FALSE(HasStyle(pane, WS_VSCROLL));
        EXPECT_FALSE(HasStyle(pane, WS_HSCROLL));
        EXPECT_EQ(client, skinSize) << "the window takes the skin's size";
        EXPECT_TRUE(StandIn::CaptureWindow(handle, Picture("all.png").c_str(), false));
    } else {
        EXPECT_TRUE(HasStyle(pane, WS_VSCROLL));
        EXPECT_FALSE(HasStyle(pane, WS_HSCROLL));
        EXPECT_EQ(client, shownSize(skinSize, maxHeight)) << "capped, the bar beside the list";
        const RECT paneRect = ScreenRect(pane);
        EXPECT_GT(ScreenRect(skin).bottom, paneRect.bottom);
        EXPECT_TRUE(StandIn::CaptureWindow(handle, Picture("top.png").c_str(), false));

        // The wheel over a name (no control of the skin takes it) moves one row.
        StandIn::Click(handle, 30, 40 * int(c.scale));
        StandIn::PumpMessages();
        StandIn::Wheel(-WHEEL_DELTA);
        StandIn::PumpMessages();
        EXPECT_EQ(ScreenRect(skin).top, paneRect.top - rowPitch) << "one row down";
        StandIn::Wheel(WHEEL_DELTA);
        StandIn::PumpMessages();
        EXPECT_EQ(ScreenRect(skin).top, paneRect.top);
        // Keys the skin leaves go up to the pane: a page down, and back.
        StandIn::PressKey(VK_NEXT);
        StandIn::PumpMessages();
        EXPECT_EQ(ScreenRect(skin).top, paneRect.top - maxHeight) << "one page down";
        StandIn::PressKey(VK_PRIOR);
        StandIn::PumpMessages();
        EXPECT_EQ(ScreenRect(skin).top, paneRect.top);

        // To the end: the last parameter's row ends the pane, its name and
        // value shown.
        SendMessageW(pane, WM_VSCROLL, SB_BOTTOM, 0);
        StandIn::PumpMessages();
        EXPECT_EQ(ScreenRect(skin).bottom, paneRect.bottom);
        const int lastRowTop = client.height - int(std::lround(46 * c.scale));
        const int lastRowBottom = client.height - int(std::lround(6 * c.scale));
        EXPECT_TRUE(HasText(handle, int(10 * c.scale), lastRowTop, int(120 * c.scale), lastRowBottom)) << "name";
        EXPECT_TRUE(HasText(handle, int(172 * c.scale), lastRowTop, int(312 * c.scale), lastRowBottom)) << "value";
        EXPECT_TRUE(StandIn::CaptureWindow(handle, Picture("end.png").c_str(), false));
    }

    // Another zoom: the list takes its new size, the window the capped part
    // of it, and the list still fills the pane where its bar says (a position
    // past the new end is pulled back).
    const double other = c.scale == 1.0 ? 1.5 : 1.0;
    ASSERT_TRUE(generic.GetEditor()->SetScale(other));
    EXPECT_TRUE(PumpUntil([&] { return std::abs(generic.GetGUI().GetSize().height - listHeight(other)) <= 2; }));
    const C2DSize expected = shownSize(generic.GetGUI().GetSize(), int(std::lround(600 * other)));
    EXPECT_TRUE(PumpUntil([&] { return Velk::GUI::Win32::GetClientSize(handle) == expected; }));
    skin = generic.GetGUI().GetWindowHandle();
    pane = Pane(generic);
    EXPECT_EQ(ScreenRect(skin).top, ScreenRect(pane).top - GetScrollPos(pane, SB_VERT)) << "where the bar says";
    EXPECT_GE(ScreenRect(skin).bottom, ScreenRect(pane).bottom);
    window.SetEditor(nullptr, nullptr, nullptr, false);
    StandIn::PumpMessages();
}

INSTANTIATE_TEST_SUITE_P(Params, GenericEditorListTest,
                         ::testing::Values(SListCase {"VelkTestEffect", 1.0, 2}, SListCase {"VelkTestEffect", 1.5, 2},
                                           SListCase {"VelkTestMany", 1.0, 150},
                                           SListCase {"VelkTestMany", 1.5, 150}),
                         [](const auto& info) {
                             return std::string(info.param.module + 8) + (info.param.scale == 1.0 ? "At100" : "At150");
                         });

// Keys the scrolling list leaves (neither its skin nor its pane takes them)
// still reach the window's forward widget, as the host's skin.
TEST_F(GenericEditorListTest, KeysTheListLeavesReachTheForwardWidget)
{
    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin(
        VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath("VelkTestMany").c_str(), 0));
    ASSERT_TRUE(plugin);
    Velk::GUI::CFrameWindow hostFrame;
    ASSERT_TRUE(hostFrame.Create(nullptr));
    Velk::GUI::Widgets::CScrollablePane hostSkin;
    ASSERT_TRUE(hostSkin.CreateInWindow(&hostFrame));
    {
        CGenericPluginEditor generic(plugin.get(), 1.0);
        ASSERT_TRUE(generic.LoadSkin(kSlotGenericSkin.c_str()));
        CPluginEditorWindow window(&hostSkin);
        ASSERT_TRUE(window.OpenEditor(generic.GetEditor(), nullptr, &hostSkin, false));
        window.Show(true);
        StandIn::PumpMessages();
        ASSERT_TRUE(HasStyle(Pane(generic), WS_VSCROLL));
        StandIn::Click(window.GetHandle(), 30, 40);
        StandIn::PumpMessages();
        ASSERT_EQ(GetFocus(), generic.GetGUI().GetWindowHandle());
        StandIn::StartSpy();
        StandIn::PressKey('K');
        StandIn::PumpMessages();
        int down = 0;
        for (const StandIn::SpyEntry& entry : StandIn::StopSpy())
            down += entry.hwnd == hostSkin.GetHandle() && entry.message == WM_KEYDOWN;
        EXPECT_EQ(down, 1);
        window.DestroySystemObject();
    }
    hostSkin.DestroySystemObject();
    hostFrame.DestroySystemObject();
}
