// Top-level windows: creation by class and flags, keys, default buttons,
// closing, modal loops, Tab navigation and the DPI messages.
#include "gui/controls/IButton.h"
#include "gui/core/CWidgetAdapter.h"
#include "gui/windows/CWin32WindowClassManager.h"
#include "gui/windows/DpiApi.h"
#include "gui/windows/WindowClasses.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinDpi.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/TestWidgets.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::Test::CColorWidget;
namespace StandIn = Velk::Platform::Test;

namespace {

using CCount = Velk::Test::CCountingCommand;
using CMessages = Velk::Test::CMessageLog;

class CTestButton : public CColorWidget, public virtual IButton
{
public:
    CTestButton() : CColorWidget({90, 90, 90}) { SetSize(C2DSize(75, 23)); }
    void SetDefault(bool isDefault) override { defaults.push_back(isDefault); }
    void Click() override { ++clicks; }
    std::vector<bool> defaults;
    int clicks = 0;
};

class TopLevelWindowsTest : public Velk::Test::GuiTest
{
protected:
    void TearDown() override
    {
        StandIn::ResetMonitors();
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
        GuiTest::TearDown();
    }
};

TEST_F(TopLevelWindowsTest, GenericCreationFlagsGiveTheListedStyles)
{
    const struct
    {
        uint32_t flags;
        DWORD style;
        DWORD exStyle;
    } cases[] = {
        {0x00, WS_CLIPCHILDREN | WS_BORDER | WS_POPUP, 0},
        {0x01, WS_CLIPCHILDREN | WS_BORDER | WS_POPUP, 0},
        {0x02, WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_BORDER | WS_POPUP, 0},
        {0x04, WS_CLIPCHILDREN | WS_SYSMENU | WS_MAXIMIZEBOX | WS_BORDER | WS_POPUP, 0},
        {0x08, WS_CLIPCHILDREN | WS_POPUP, 0},
        {0x10, WS_CLIPCHILDREN | WS_SYSMENU | WS_BORDER | WS_POPUP, 0},
        {0x20, WS_CLIPCHILDREN | WS_BORDER, 0},
        {0x40, WS_CLIPCHILDREN | WS_BORDER | WS_POPUP, WS_EX_TOOLWINDOW},
        {0x80, WS_CLIPCHILDREN | WS_BORDER | WS_POPUP | WS_THICKFRAME, 0},
        {0xFF, WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME, WS_EX_TOOLWINDOW},
    };
    for (const auto& c : cases) {
        CGenericWindow window;
        window.SetCreationFlags(c.flags);
        window.Show(false);
        window.SetSize(C2DSize(80, 60));
        ASSERT_TRUE(window.Create(nullptr));
        EXPECT_EQ(DWORD(GetWindowLongW(window.GetHandle(), GWL_STYLE)), c.style) << std::hex << c.flags;
        EXPECT_EQ(DWORD(GetWindowLongW(window.GetHandle(), GWL_EXSTYLE)), c.exStyle) << std::hex << c.flags;
        WNDCLASSEXW info{};
        WCHAR name[128];
        GetClassNameW(window.GetHandle(), name, 128);
        ASSERT_TRUE(GetClassInfoExW(Velk::GUI::CWin32WindowClassManager::GetModuleInstance(), name, &info));
        EXPECT_EQ((info.style & CS_NOCLOSE) != 0, !(c.flags & 1)) << std::hex << c.flags;
        window.DestroySystemObject();
    }
    CFrameWindow frame;
    frame.Enable(false);
    ASSERT_TRUE(frame.Create(nullptr));
    EXPECT_EQ(DWORD(GetWindowLongW(frame.GetHandle(), GWL_STYLE)) & ~WS_VISIBLE, 0x0ACF0000u);
    EXPECT_TRUE(frame.IsVisible()) << "shown when created";
    frame.DestroySystemObject();
}

TEST_F(TopLevelWindowsTest, CreationRespectsTheInvisibleParentAndMessageParents)
{
    CNullWindow null;
    ASSERT_TRUE(null.Create(nullptr));
    EXPECT_FALSE(null.IsVisible()) << "hidden from construction on";
    EXPECT_TRUE(Win32::IsInvisibleParent(null.GetHandle()));
    CFrameWindow over;
    EXPECT_FALSE(over.Create(null.GetHandle())) << "nothing over the invisible parent";
    EXPECT_TRUE(over.Create(HWND_MESSAGE));
    EXPECT_EQ(GetWindow(over.GetHandle(), GW_OWNER), nullptr) << "a Message parent gives an unowned window";
    CFrameWindow owned;
    ASSERT_TRUE(owned.Create(over.GetHandle()));
    EXPECT_EQ(owned.GetOwnerHandle(), over.GetHandle());
    owned.DestroySystemObject();
    over.DestroySystemObject();
    null.DestroySystemObject();
    EXPECT_FALSE(null.IsCreated());
}

TEST_F(TopLevelWindowsTest, TitlePlacementAndOpacity)
{
    CFrameWindow frame;
    frame.SetTitle("Fenêtre");
    frame.SetPosition(C2DPoint(40, 30));
    frame.SetSize(C2DSize(300, 200));
    frame.SetOpacity(0.5f);
    ASSERT_TRUE(frame.Create(nullptr));
    EXPECT_STREQ(frame.GetTitle(), "Fenêtre");
    EXPECT_EQ(frame.GetPosition(), C2DPoint(40, 30));
    C2DSize size;
    frame.GetSize(size);
    EXPECT_EQ(size, C2DSize(300, 200));
    EXPECT_TRUE(frame.IsTransparent()) << "layered below full opacity";
    CMessages messages;
    frame.GetNativeEvents()->AddListener(&messages);
    frame.SetPosition(C2DPoint(40, 30));
    frame.SetSize(C2DSize(300, 200));
    frame.SetOpacity(0.5f);
    EXPECT_EQ(messages.Count(WM_WINDOWPOSCHANGED), 0u) << "the same values do nothing native";
    frame.SetOpacity(1.0f);
    EXPECT_FALSE(frame.IsTransparent());
    frame.GetNativeEvents()->RemoveListener(&messages);
    frame.DestroySystemObject();
}

TEST_F(TopLevelWindowsTest, ReturnClicksTheDefaultButton)
{
    CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    CTestButton ok, cancel;
    ASSERT_TRUE(ok.CreateUnder(CWidgetAdapter::FromHandle(frame.GetHandle())));
    ASSERT_TRUE(cancel.CreateUnder(CWidgetAdapter::FromHandle(frame.GetHandle())));
    frame.GetDefaultButtonManager()->SetDefaultButton(&cancel);
    frame.GetDefaultButtonManager()->SetDefaultButton(&ok);
    EXPECT_EQ(ok.defaults, (std::vector<bool>{true}));
    EXPECT_EQ(cancel.defaults, (std::vector<bool>{true, false}));
    cancel.SetFocus(true); // a registered button that gets the focus becomes the default one
    EXPECT_EQ(frame.GetDefaultButtonManager()->GetDefaultButton(), &cancel);
    EXPECT_EQ(ok.defaults, (std::vector<bool>{true, false}));
    frame.SetFocus(true);
    StandIn::PressKey(VK_RETURN);
    StandIn::PumpMessages();
    EXPECT_EQ(cancel.clicks, 1);
    EXPECT_EQ(ok.clicks, 0);
    frame.GetDefaultButtonManager()->Clear();
    ok.DestroySystemObject();
    cancel.DestroySystemObject();
    frame.DestroySystemObject();
}

TEST_F(TopLevelWindowsTest, EscapeWithoutCloseOnEscapeGoesToTheKeyboardTarget)
{
    CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    CMessages messages;
    frame.GetNativeEvents()->AddListener(&messages);
    frame.SetFocus(true);
    StandIn::PressKey(VK_ESCAPE);
    StandIn::PumpMessages();
    EXPECT_TRUE(frame.IsCreated());
    EXPECT_EQ(messages.Count(WM_KEYDOWN), 1u);
    frame.GetNativeEvents()->RemoveListener(&messages);
    frame.DestroySystemObject();
}

TEST_F(TopLevelWindowsTest, HideOnCloseOnlyHidesAndEndsTheModalLoop)
{
    CFrameWindow owner;
    ASSERT_TRUE(owner.Create(nullptr));
    CFrameWindow dialog;
    dialog.SetHideOnClose(true);
    ASSERT_TRUE(dialog.Create(owner.GetHandle()));
    CCount closed;
    dialog.GetClosedByUserEvent()->AddListener(&closed);
    StandIn::AddModalStep([&] { SendMessageW(dialog.GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, "close box");
    dialog.RunModal(true);
    EXPECT_TRUE(dialog.IsCreated());
    StandIn::PumpMessages();
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_EQ(closed.runs, 0);
    EXPECT_TRUE(IsWindowEnabled(owner.GetHandle())) << "the owner is enabled again";
    EXPECT_EQ(GetFocus(), owner.GetHandle()) << "and has the focus";
    dialog.GetClosedByUserEvent()->RemoveListener(&closed);
    dialog.DestroySystemObject();
    owner.DestroySystemObject();
}

TEST_F(TopLevelWindowsTest, ModalLoopsDisableTheOwnerAndEndAfterTheMessage)
{
    CFrameWindow owner;
    ASSERT_TRUE(owner.Create(nullptr));
    CFrameWindow dialog;
    ASSERT_TRUE(dialog.Create(owner.GetHandle()));
    bool ownerDisabled = false;
    StandIn::AddModalStep(
        [&] {
            ownerDisabled = !IsWindowEnabled(owner.GetHandle());
            PostMessageW(dialog.GetHandle(), WM_USER, 0, 0);
        },
        "post");
    struct CEndOnUser : Velk::Core::TIArgCommand<const IEvent&>
    {
        CWindow* window;
        int seen = 0;
        void Execute(const IEvent& event) override
        {
            if (event.GetNativeEvent().GetMessage() == WM_USER && ++seen == 1)
                window->EndModal();
        }
    } ender;
    ender.window = &dialog;
    dialog.GetNativeEvents()->AddListener(&ender);
    dialog.RunModal(true);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(ender.seen, 1) << "the loop ended after that message";
    EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
    dialog.GetNativeEvents()->RemoveListener(&ender);
    // A loop ends on WM_QUIT and leaves it for the loops further out.
    StandIn::AddModalStep([] { PostQuitMessage(7); }, "quit");
    dialog.RunModal(false);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    dialog.DestroySystemObject();
    owner.DestroySystemObject();
}

TEST_F(TopLevelWindowsTest, KeysNobodyTakesReachTheOwner)
{
    CFrameWindow host;
    ASSERT_TRUE(host.Create(nullptr));
    CFrameWindow plugin;
    ASSERT_TRUE(plugin.Create(host.GetHandle()));
    CMessages hostMessages;
    host.GetNativeEvents()->AddListener(&hostMessages);
    plugin.SetFocus(true);
    StandIn::PressKey(0x74);
    StandIn::PumpMessages();
    EXPECT_EQ(hostMessages.Count(WM_KEYDOWN), 1u);
    EXPECT_EQ(hostMessages.Count(WM_KEYUP), 1u);
    host.GetNativeEvents()->RemoveListener(&hostMessages);
    plugin.DestroySystemObject();
    host.DestroySystemObject();
}

TEST_F(TopLevelWindowsTest, TabWrapsAndSkipsDisabledWindows)
{
    CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    IWidget* client = CWidgetAdapter::FromHandle(frame.GetHandle());
    CColorWidget a({0, 0, 0}), b({0, 0, 0}), c({0, 0, 0});
    for (CColorWidget* w : {&a, &b, &c}) {
        ASSERT_TRUE(w->CreateUnder(client));
        w->SetTabStop(true);
    }
    // Top of the z-order first: c, b, a. Tab goes to the previous sibling.
    b.Enable(false);
    c.SetFocus(true);
    auto tab = [&](bool shift) {
        if (shift)
            StandIn::KeyDown(VK_SHIFT);
        SendMessageW(frame.GetHandle(), WM_KEYDOWN, VK_TAB, 0);
        if (shift)
            StandIn::KeyUp(VK_SHIFT);
        StandIn::PumpMessages();
        return GetFocus();
    };
    EXPECT_EQ(tab(false), a.GetHandle()) << "b is disabled";
    EXPECT_EQ(tab(false), c.GetHandle()) << "wraps to the last";
    EXPECT_EQ(tab(true), a.GetHandle()) << "Shift goes the other way, wrapping to the first";
    a.SetTabStop(false);
    c.SetTabStop(false);
    a.SetFocus(true);
    EXPECT_EQ(tab(false), a.GetHandle()) << "nobody takes it: the search stops at its start";
    a.DestroySystemObject();
    b.DestroySystemObject();
    c.DestroySystemObject();
    frame.DestroySystemObject();
}

TEST_F(TopLevelWindowsTest, DpiMessagesScaleTheClientPart)
{
    const StandIn::MonitorSpec monitors[] = {{RECT{0, 0, 1920, 1080}, 96}, {RECT{1920, 0, 3840, 1080}, 144}};
    StandIn::SetMonitors(monitors, 2);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    CFrameWindow frame;
    frame.SetPosition(C2DPoint(100, 100));
    frame.SetSize(C2DSize(400, 300));
    ASSERT_TRUE(frame.Create(nullptr));
    RECT frame96{0, 0, 0, 0}, frame144{0, 0, 0, 0};
    GetDpiApi()->AdjustWindowRectExForDpi(&frame96, 0x02CF0000, FALSE, 0, 96);
    GetDpiApi()->AdjustWindowRectExForDpi(&frame144, 0x02CF0000, FALSE, 0, 144);
    const int clientWidth = 400 - (frame96.right - frame96.left);
    const int clientHeight = 300 - (frame96.bottom - frame96.top);
    SIZE asked{};
    EXPECT_EQ(SendMessageW(frame.GetHandle(), WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&asked)), 1);
    EXPECT_EQ(asked.cx, LONG(std::lround(clientWidth * 1.5)) + (frame144.right - frame144.left));
    EXPECT_EQ(asked.cy, LONG(std::lround(clientHeight * 1.5)) + (frame144.bottom - frame144.top));
    StandIn::MoveToMonitor(frame.GetHandle(), 1);
    RECT r;
    GetWindowRect(frame.GetHandle(), &r);
    EXPECT_EQ(r.right - r.left, asked.cx);
    EXPECT_EQ(r.bottom - r.top, asked.cy);
    EXPECT_EQ(frame.GetClientSize(), C2DSize(clientWidth, clientHeight)) << "the same logical client";
    frame.DestroySystemObject();
}

} // namespace
