// The hosting skin's editor window: its client area follows the editor, it
// drives the editor's idle work, forwards keys to the skin and closes the
// editor with itself.
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "audio/pluginhost/vst2/CVSTEditorAdapter.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "core/events/CEventProvider.h"
#include "gui/controls/CScrollablePane.h"
#include "gui/windows/DpiApi.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinDpi.h"
#include "tests/gui/GuiFixture.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <dlfcn.h>

#include <memory>
#include <string>

using namespace Velk::Audio;
using Velk::Audio::PluginHost::CPluginEditorWindow;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

// An editor whose size the test sets.
class CFakeEditor : public Plugin::IPluginEditor
{
public:
    void GetSize(C2DSize& size) const override { size = m_size; }
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return &m_events; }
    bool Open(HWND parent) override
    {
        ++opens;
        awarenessAtOpen = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
        this->parent = parent;
        return openResult;
    }
    void Close() override
    {
        ++closes;
        parent = nullptr;
    }
    bool SetScale(double) override { return false; }
    void Idle() override { ++idles; }

    void Resize(int width, int height)
    {
        m_size = C2DSize(width, height);
        m_events.Notify();
    }

    HWND parent = nullptr;
    int opens = 0;
    int closes = 0;
    int idles = 0;
    bool openResult = true;
    DPI_AWARENESS awarenessAtOpen = DPI_AWARENESS_INVALID;

private:
    C2DSize m_size {200, 100};
    Velk::Core::CEventProvider m_events;
};

// An editor of a plug-in built for Linux: it draws into a real X window of
// its own.
class CForeignFakeEditor : public CFakeEditor, public PluginHost::IForeignPluginEditor
{
public:
    bool IsForeign() const override { return true; }
};

std::string Title(CPluginEditorWindow& window)
{
    return window.GetTitle() ? window.GetTitle() : "";
}

C2DSize ClientSize(CPluginEditorWindow& window)
{
    return Velk::GUI::Win32::GetClientSize(window.GetHandle());
}

class PluginEditorWindowTest : public Velk::Test::GuiTest
{
};

} // namespace

TEST_F(PluginEditorWindowTest, VST2EditorFillsTheWindowWhichFollowsItsResizes)
{
    void* module = dlopen(VelkTest::TestVSTPath("VelkTestEffect").c_str(), RTLD_NOW);
    ASSERT_TRUE(module);
    auto requestSize = reinterpret_cast<VelkTestRequestEditorSizeProc>(dlsym(module, "VelkTestRequestEditorSize"));
    ASSERT_TRUE(requestSize);
    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin(
        VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath("VelkTestEffect").c_str(), 0));
    ASSERT_TRUE(plugin);
    CVelkTestRecord* record = VelkTest::RecordOf(VelkTest::TestVSTPath("VelkTestEffect"));
    ASSERT_TRUE(record);
    const int closesBefore = record->editorCloses;
    const std::string name = plugin->GetProductInfo().GetName();

    {
        CPluginEditorWindow window;
        window.SetTitlePrefix("Slot 1 - ");
        ASSERT_TRUE(window.SetEditor(plugin->GetEditor(), &plugin->GetProductInfo(), nullptr, false));
        HWND handle = window.GetHandle();
        EXPECT_EQ(record->editorParent, handle);
        EXPECT_EQ(Title(window), "Slot 1 - " + name);
        EXPECT_EQ(ClientSize(window), C2DSize(320, 200));
        EXPECT_EQ(DWORD(GetWindowLongW(handle, GWL_STYLE)) & (WS_THICKFRAME | WS_POPUP | WS_MINIMIZEBOX | WS_BORDER),
                  DWORD(WS_MINIMIZEBOX | WS_BORDER))
            << "option set 35: bordered, minimise box, no resize frame, not a pop-up";
        EXPECT_FALSE(IsWindowVisible(handle)) << "a new window stays hidden until its owner shows it";
        window.Show(true);
        StandIn::PumpMessages(); // shown through the window's invoker
        EXPECT_TRUE(StandIn::CaptureWindow(handle, OutputPath("vst2.png").c_str(), false));
        EXPECT_EQ(StandIn::GetWindowPixel(handle, 3, 100), 0xFF306090u) << "the editor paints the client area";
        EXPECT_EQ(StandIn::GetWindowPixel(handle, 319, 199), 0xFFE02020u) << "its corner marker is in view";

        // The editor asks for another size: the client area follows exactly,
        // the window grows by its frame.
        RECT before;
        GetWindowRect(handle, &before);
        EXPECT_EQ(requestSize(480, 300), 1);
        EXPECT_TRUE(PumpUntil([&] { return ClientSize(window) == C2DSize(480, 300); }));
        RECT after;
        GetWindowRect(handle, &after);
        EXPECT_EQ((after.right - after.left) - (before.right - before.left), 160);
        EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), 100);
        EXPECT_EQ(after.left, before.left) << "not moved";
        EXPECT_TRUE(StandIn::CaptureWindow(handle, OutputPath("vst2-resized.png").c_str(), false));
        EXPECT_EQ(StandIn::GetWindowPixel(handle, 479, 299), 0xFFE02020u);

        // No editor: the window goes and closes the editor with it.
        EXPECT_FALSE(window.SetEditor(nullptr, nullptr, nullptr, false));
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_EQ(record->editorCloses, closesBefore + 1);
        EXPECT_EQ(window.GetEditor(), nullptr);
    }
    plugin.reset();
    dlclose(module);
}

TEST_F(PluginEditorWindowTest, ClientSizeFollowsTheEditorWithinBounds)
{
    struct Case
    {
        int width, height;
        C2DSize expected;
    };
    const Case cases[] = {
        {640, 480, {640, 480}},
        {0, 5, {1, 5}},
        {-20, -1, {1, 1}},
        {20000, 300, {16384, 300}},
        {300, 1 << 30, {300, 16384}},
    };
    CFakeEditor editor;
    CPluginEditorWindow window;
    ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr, false));
    EXPECT_EQ(editor.opens, 1);
    EXPECT_EQ(editor.parent, window.GetHandle());
    EXPECT_EQ(window.GetEditorName(), std::string("Plug-In"));
    EXPECT_EQ(Title(window), "Plug-In");
    EXPECT_EQ(ClientSize(window), C2DSize(200, 100));
    for (const Case& c : cases) {
        editor.Resize(c.width, c.height);
        EXPECT_EQ(ClientSize(window), c.expected) << c.width << " x " << c.height;
    }
    // A move (or anything that put the window out of shape) fits it again.
    editor.Resize(250, 150);
    SetWindowPos(window.GetHandle(), nullptr, 40, 30, 500, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(ClientSize(window), C2DSize(250, 150));
}

TEST_F(PluginEditorWindowTest, IdleRunsEveryFiftyMillisecondsUntilTheWindowGoes)
{
    CFakeEditor editor;
    editor.openResult = false; // a failed open leaves an empty window; idle runs anyway
    CPluginEditorWindow window;
    ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr, false));
    EXPECT_TRUE(window.HasEditorOpenFailed());
    EXPECT_FALSE(window.IsEditorOpen());
    EXPECT_EQ(StandIn::CountTimers(window.GetHandle()), 1);
    StandIn::AdvanceTime(49);
    StandIn::PumpMessages();
    EXPECT_EQ(editor.idles, 0);
    StandIn::AdvanceTime(1);
    StandIn::PumpMessages();
    EXPECT_EQ(editor.idles, 1);
    StandIn::AdvanceTime(100);
    StandIn::PumpMessages();
    EXPECT_GE(editor.idles, 2);

    window.DestroySystemObject();
    EXPECT_EQ(editor.closes, 0) << "an editor that never opened is not closed";
    const int idles = editor.idles;
    StandIn::AdvanceTime(200);
    StandIn::PumpMessages();
    EXPECT_EQ(editor.idles, idles);
}

TEST_F(PluginEditorWindowTest, TitlePrefixOwnerAndReplacement)
{
    CFakeEditor first;
    CFakeEditor second;
    CPluginEditorWindow window;
    window.SetTitlePrefix("A: ");
    ASSERT_TRUE(window.SetEditor(&first, nullptr, nullptr, false));
    EXPECT_EQ(Title(window), "A: Plug-In");
    window.SetTitle("changed elsewhere");
    window.SetTitlePrefix("A: ");
    EXPECT_EQ(Title(window), "changed elsewhere") << "the same prefix changes nothing";
    window.SetTitlePrefix("B: ");
    EXPECT_EQ(Title(window), "B: Plug-In");

    // A new editor closes the first with the old window.
    ASSERT_TRUE(window.SetEditor(&second, nullptr, nullptr, false));
    EXPECT_EQ(first.closes, 1);
    EXPECT_EQ(second.opens, 1);
    first.Resize(900, 900);
    EXPECT_EQ(ClientSize(window), C2DSize(200, 100)) << "the old editor is no longer followed";

    // An owner widget without a window: nothing is made.
    Velk::GUI::Widgets::CScrollablePane ownerless;
    EXPECT_FALSE(window.OpenEditor(&first, nullptr, &ownerless, false));
    EXPECT_EQ(second.closes, 1);
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(first.opens, 1);
}

TEST_F(PluginEditorWindowTest, KeysGoToTheSkinWidgetAndTheOwnerIsItsTopLevelWindow)
{
    Velk::GUI::CFrameWindow skinFrame;
    ASSERT_TRUE(skinFrame.Create(nullptr));
    Velk::GUI::Widgets::CScrollablePane skin;
    ASSERT_TRUE(skin.CreateInWindow(&skinFrame));
    CFakeEditor editor;
    CPluginEditorWindow window(&skin);
    ASSERT_TRUE(window.OpenEditor(&editor, nullptr, &skin, false));
    EXPECT_EQ(GetWindow(window.GetHandle(), GW_OWNER), skinFrame.GetHandle());

    SetFocus(window.GetHandle());
    StandIn::StartSpy();
    StandIn::PressKey('K');
    StandIn::PumpMessages();
    int down = 0;
    int up = 0;
    for (const StandIn::SpyEntry& entry : StandIn::StopSpy()) {
        if (entry.hwnd != skin.GetHandle())
            continue;
        down += entry.message == WM_KEYDOWN;
        up += entry.message == WM_KEYUP;
    }
    EXPECT_EQ(down, 1);
    EXPECT_EQ(up, 1);
    window.DestroySystemObject();
    skin.DestroySystemObject();
    skinFrame.DestroySystemObject();
}

TEST_F(PluginEditorWindowTest, ADpiChangeKeepsTheSuggestedPositionAndTheEditorsSize)
{
    const StandIn::MonitorSpec monitors[] = {{{0, 0, 1920, 1080}, 96}, {{1920, 0, 3840, 1080}, 192}};
    StandIn::SetMonitors(monitors, 2);
    DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    {
        CFakeEditor editor;
        CPluginEditorWindow window;
        ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr, false));
        StandIn::MoveToMonitor(window.GetHandle(), 1);
        StandIn::PumpMessages();
        EXPECT_EQ(Velk::GUI::Win32::GetSizeOfWindow(window.GetHandle(), false), C2DSize(200, 100));
        RECT rect;
        GetWindowRect(window.GetHandle(), &rect);
        EXPECT_GE(rect.left, 1920);
    }
    SetThreadDpiAwarenessContext(previous);
    StandIn::ResetMonitors();
}

TEST_F(PluginEditorWindowTest, AutoScaleMakesAStandInEditorInTheUnawareContextNotAForeignOneAndRestoresTheThreads)
{
    DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    {
        CFakeEditor scaled;
        CPluginEditorWindow window;
        ASSERT_TRUE(window.SetEditor(&scaled, nullptr, nullptr, true));
        EXPECT_EQ(scaled.awarenessAtOpen, DPI_AWARENESS_UNAWARE) << "the system scales an old editor";
        EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
                  DPI_AWARENESS_PER_MONITOR_AWARE);
        CFakeEditor plain;
        ASSERT_TRUE(window.SetEditor(&plain, nullptr, nullptr, false));
        EXPECT_EQ(plain.awarenessAtOpen, DPI_AWARENESS_PER_MONITOR_AWARE);
        // Nothing stretches a real X window, and such an editor scales its
        // view from the display itself.
        CForeignFakeEditor foreign;
        ASSERT_TRUE(window.SetEditor(&foreign, nullptr, nullptr, true));
        EXPECT_EQ(foreign.awarenessAtOpen, DPI_AWARENESS_PER_MONITOR_AWARE);
        EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window.GetHandle())),
                  DPI_AWARENESS_PER_MONITOR_AWARE);
        window.SetEditor(nullptr, nullptr, nullptr, false);
    }
    SetThreadDpiAwarenessContext(previous);
}
