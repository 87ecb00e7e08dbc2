// Window classes, the DPI rules, window operations, key state, cursors and
// the other USER utilities of the GUI toolkit.
#include "graphics/fonts/CFont.h"
#include "graphics/images/CCursor.h"
#include "gui/core/AsynchronousKeysFlag.h"
#include "gui/windows/CWin32WindowClassManager.h"
#include "gui/windows/CenterWindow.h"
#include "gui/windows/DpiApi.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

LRESULT g_hitTestAnswer = HTCLIENT;

LRESULT TestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCHITTEST)
        return g_hitTestAnswer;
    return DefWindowProcW(window, message, wParam, lParam);
}

const char* ClassName()
{
    static const bool registered = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = TestProcedure;
        wc.lpszClassName = "Velk::Test::Window";
        return CWin32WindowClassManager::GetInstance().RegisterClass(wc);
    }();
    EXPECT_TRUE(registered);
    return "Velk::Test::Window";
}

class WindowUtilitiesTest : public Velk::Test::StandInTest
{
protected:
    void SetUp() override
    {
        ClassName();
        // Shared cursors and atoms stay for the process: make them first.
        GetStandardCursor(0);
        GetStandardCursor(13);
        m_leaks = Velk::Test::CStandInLeakCheck();
    }

    void TearDown() override
    {
        StandIn::ResetMonitors();
        StandIn::SetProcessDefaultDpiContext(DPI_AWARENESS_CONTEXT_UNAWARE);
        StandIn::SetDpiFunctionsAvailable(true);
        ReloadDpiApi();
        StandIn::ResetKeyState();
        AsynchronousKeysFlag.store(0);
        g_hitTestAnswer = HTCLIENT;
        StandInTest::TearDown();
    }

    // A per-monitor-aware thread with a monitor at 144 DPI on the left.
    void UseHighDpi()
    {
        const StandIn::MonitorSpec monitors[] = {{RECT{0, 0, 1920, 1080}, 144}, {RECT{1920, 0, 3840, 1080}, 96}};
        StandIn::SetMonitors(monitors, 2);
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }

    HWND Create(DWORD style, HWND parent, RECT r)
    {
        const std::u16string name = u"Velk::Test::Window";
        return CreateWindowExW(0, name.c_str(), u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               parent, nullptr, nullptr, nullptr);
    }
};

TEST_F(WindowUtilitiesTest, ClassesAreRegisteredOnce)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TestProcedure;
    wc.lpszClassName = ClassName();
    EXPECT_FALSE(CWin32WindowClassManager::GetInstance().RegisterClass(wc)) << "registered already";
}

TEST_F(WindowUtilitiesTest, SizesFollowTheWindowDpi)
{
    UseHighDpi();
    HWND w = Create(WS_POPUP, nullptr, {300, 150, 600, 300});
    EXPECT_TRUE(Win32::IsDpiAwarenessActive());
    EXPECT_EQ(Win32::GetWindowDpi(w), 144u);
    EXPECT_EQ(Win32::GetWindowScaleFactor(w), 1.5);
    EXPECT_EQ(Win32::ScaleToWindow(w, C2DSize(100, 50)), C2DSize(150, 75));
    EXPECT_EQ(Win32::ScaleToWindow(w, 101), 152) << "151.5 rounds away from zero";
    // The single-length form, asked with a 32-bit length.
    EXPECT_EQ(Win32::ScaleToWindow(w, int32_t{101}), int32_t{152}) << "151.5 rounds away from zero";
    EXPECT_EQ(Win32::ScaleToWindow(w, int32_t{-101}), int32_t{-152});
    EXPECT_EQ(Win32::ScaleFromWindow(w, C2DPoint(150, -75)), C2DPoint(100, -50));
    EXPECT_EQ(Win32::ScaleFromWindow(w, C2DRectangle(3, 3, 30, 15)), C2DRectangle(2, 2, 20, 10));
    EXPECT_EQ(Win32::ScaleRect(C2DRectangle(1, 1, 3, 3), 1.5, 1.5), C2DRectangle(1, 1, 5, 5))
        << "left and top down, right and bottom up";
    EXPECT_EQ(Win32::GetOuterSize(w), C2DSize(200, 100));
    EXPECT_EQ(Win32::GetMeasuredScaleX(w, 200), 1.5);
    EXPECT_NEAR(Win32::GetMeasuredScaleX(w, 190), 300.0 / 190, 1e-12) << "the actual extent wins";
    EXPECT_EQ(Win32::GetSystemMetric(SM_CXSCREEN), 1280);
    DestroyWindow(w);

    HWND normal = Create(WS_POPUP, nullptr, {2000, 100, 2100, 200});
    EXPECT_EQ(Win32::GetWindowScaleFactor(normal), 1.0) << "a 96-DPI monitor under a per-monitor thread";
    EXPECT_EQ(Win32::ScaleToWindow(normal, C2DSize(101, 7)), C2DSize(101, 7));
    DestroyWindow(normal);
    EXPECT_EQ(Win32::GetWindowDpi(nullptr), 96u);
}

TEST_F(WindowUtilitiesTest, WithoutTheDpiFunctionsEverythingIs96)
{
    UseHighDpi();
    StandIn::SetDpiFunctionsAvailable(false);
    ReloadDpiApi();
    EXPECT_EQ(GetDpiApi(), nullptr);
    HWND w = Create(WS_POPUP, nullptr, {0, 0, 100, 100});
    EXPECT_FALSE(Win32::IsDpiAwarenessActive());
    EXPECT_EQ(Win32::GetWindowDpi(w), 96u);
    EXPECT_EQ(Win32::ScaleToWindow(w, C2DSize(100, 50)), C2DSize(100, 50));
    DestroyWindow(w);
}

TEST_F(WindowUtilitiesTest, ChildPositionsAndSizesAreLogical)
{
    UseHighDpi();
    HWND top = Create(WS_POPUP | WS_VISIBLE, nullptr, {150, 150, 750, 450});
    HWND child = Create(WS_CHILD | WS_VISIBLE, top, {0, 0, 30, 30});
    Win32::MoveTo(child, C2DPoint(10, 20));
    EXPECT_EQ(Win32::GetPosition(child), C2DPoint(10, 20));
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 150 + 15) << "physical pixels";
    Win32::MoveBy(child, C2DPoint(2, 0));
    EXPECT_EQ(Win32::GetPosition(child), C2DPoint(12, 20));
    Win32::SetSize(child, C2DSize(40, 10));
    EXPECT_EQ(Win32::GetSizeOfWindow(child), C2DSize(40, 10));
    EXPECT_EQ(Win32::GetSizeOfWindow(child, false), C2DSize(60, 15));
    EXPECT_EQ(Win32::GetPosition(top), C2DPoint(0, 0)) << "top-level windows have no position here";
    EXPECT_EQ(Win32::GetTopLevelPosition(top), C2DPoint(100, 100)) << "DPI-unaware screen position";
    Win32::SetTopLevelPosition(top, C2DPoint(50, 60));
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 75);
    EXPECT_EQ(Win32::ClientToScreen(child, C2DPoint(0, 0)), C2DPoint(50 + 12, 60 + 20));
    EXPECT_EQ(Win32::ScreenToClient(child, C2DPoint(62, 80)), C2DPoint(0, 0));
    EXPECT_EQ(Win32::GetTopLevelWindow(child), top);
    EXPECT_EQ(Win32::GetParentOfChild(child), top);
    EXPECT_EQ(Win32::GetParentOfChild(top), nullptr);
    EXPECT_EQ(Win32::GetPhysicalScreenPosition(C2DPoint(100, 100)), C2DPoint(150, 150));
    DestroyWindow(top);
}

TEST_F(WindowUtilitiesTest, TopLevelSizesAreClientSizes)
{
    HWND w = CreateWindowExW(0, u"Velk::Test::Window", u"", WS_OVERLAPPEDWINDOW, 10, 10, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    Win32::SetSize(w, C2DSize(200, 120));
    EXPECT_EQ(Win32::GetClientSize(w), C2DSize(200, 120));
    EXPECT_EQ(GetWindowSize(w), C2DSize(200, 120));
    EXPECT_EQ(Win32::GetOuterSize(w), C2DSize(216, 159));
    EXPECT_EQ(Win32::GetClientRectangle(w), C2DRectangle(8, 31, 200, 120));
    Win32::SetOuterSize(w, C2DSize(100, 100));
    EXPECT_EQ(Win32::GetOuterSize(w), C2DSize(100, 100));
    DestroyWindow(w);
}

TEST_F(WindowUtilitiesTest, OpacityUsesTheLayeredStyle)
{
    HWND w = Create(WS_POPUP, nullptr, {0, 0, 10, 10});
    Win32::SetOpacity(w, 0.999);
    EXPECT_TRUE(Win32::IsTransparentWindow(w));
    BYTE alpha = 0;
    GetLayeredWindowAttributes(w, nullptr, &alpha, nullptr);
    EXPECT_EQ(alpha, 254);
    Win32::SetOpacity(w, 1.0);
    EXPECT_FALSE(Win32::IsTransparentWindow(w)) << "alpha 255 removes the layered style";
    DestroyWindow(w);
}

TEST_F(WindowUtilitiesTest, HitTestsAreInsideUnlessTheAnswerIsHTERROR)
{
    HWND w = Create(WS_POPUP, nullptr, {0, 0, 10, 10});
    g_hitTestAnswer = HTTRANSPARENT;
    EXPECT_TRUE(Win32::HitTest(w, C2DPoint(1, 1)));
    g_hitTestAnswer = HTERROR;
    EXPECT_FALSE(Win32::HitTest(w, C2DPoint(1, 1)));
    DestroyWindow(w);
}

TEST_F(WindowUtilitiesTest, WindowPropertiesHoldTheObject)
{
    HWND w = Create(WS_POPUP, nullptr, {0, 0, 10, 10});
    int object = 0;
    Win32::SetObjectProperty(w, Win32::EWindowProperty::Widget, &object);
    EXPECT_EQ(Win32::GetObjectProperty(w, Win32::EWindowProperty::Widget), &object);
    EXPECT_EQ(Win32::GetObjectProperty(w, Win32::EWindowProperty::Window), nullptr);
    EXPECT_NE(std::string(Win32::GetPropertyName(Win32::EWindowProperty::Widget)).find("::_CWidgetBase::Ptr_"),
              std::string::npos);
    Win32::RemoveObjectProperty(w, Win32::EWindowProperty::Widget);
    EXPECT_EQ(Win32::GetObjectProperty(w, Win32::EWindowProperty::Widget), nullptr);
    Win32::TagAsInvisibleParent(w, true);
    EXPECT_TRUE(Win32::IsInvisibleParent(w));
    Win32::TagAsInvisibleParent(w, false);
    EXPECT_FALSE(Win32::IsInvisibleParent(w));
    DestroyWindow(w);
    EXPECT_EQ(Win32::GetObjectProperty(w, Win32::EWindowProperty::Widget), nullptr);
}

TEST_F(WindowUtilitiesTest, AltFollowsTheAsynchronousTableOnlyWhileTheFlagIsSet)
{
    StandIn::SetAsyncKeyDown(VK_MENU, true); // injected, not yet retrieved by this thread
    EXPECT_FALSE(IsKeyDown(0));
    AsynchronousKeysFlag.store(1);
    EXPECT_TRUE(IsKeyDown(0));
    StandIn::SetThreadKeyDown(VK_SHIFT, true);
    StandIn::SetAsyncKeyDown(VK_CONTROL, true);
    EXPECT_TRUE(IsKeyDown(1));
    EXPECT_FALSE(IsKeyDown(3)) << "Control always reads the thread's table";
    EXPECT_FALSE(IsKeyDown(2)) << "kind 2 is no key here";
    StandIn::SetAsyncKeyDown(VK_LBUTTON, true);
    EXPECT_TRUE(IsMouseButtonDown(0));
    EXPECT_FALSE(IsMouseButtonDown(5));
}

TEST_F(WindowUtilitiesTest, KeyCodesOfVirtualKeys)
{
    const std::vector<std::pair<int, int>> table = {{VK_RETURN, 1}, {VK_SPACE, 2},  {VK_TAB, 3},     {VK_ESCAPE, 4},
                                                    {VK_SHIFT, 5},  {VK_MENU, 6},   {VK_RWIN, 7},    {VK_CONTROL, 8},
                                                    {VK_UP, 9},     {VK_DOWN, 10},  {VK_LEFT, 11},   {VK_RIGHT, 12},
                                                    {VK_PRIOR, 13}, {VK_NEXT, 14},  {VK_INSERT, 15}, {VK_DELETE, 16},
                                                    {VK_BACK, 17},  {VK_F1, 18},    {VK_F20, 37},    {'A', 38}};
    for (const auto& [key, code] : table)
        EXPECT_EQ(GetKeyCode(key), code) << key;
}

TEST_F(WindowUtilitiesTest, DesktopFittingAndSystemColours)
{
    int32_t x = 500, y = -20, w = 3000, h = 100;
    FitPositionInDesktop(x, y, w, h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(y, 0);
    x = 1900, y = 1000, w = 100, h = 100;
    FitPositionInDesktop(x, y, w, h);
    EXPECT_EQ(x, 1820);
    EXPECT_EQ(y, 980);
    EXPECT_EQ(GetSystemColor(0), (Velk::Graphics::CColor3{0, 0, 0}));
    EXPECT_EQ(GetSystemColor(2), (Velk::Graphics::CColor3{255, 255, 255}));
    EXPECT_EQ(GetSystemColor(7), (Velk::Graphics::CColor3{0, 0, 0}));
    EXPECT_FALSE(IsRunningUnderWow64());
    EXPECT_EQ(ShowErrorMessage(nullptr, "text", "caption"), IDOK);
}

// Centring and keeping a framed window on its monitor put it whole on the
// work area, or, larger than the area, its client area (a desktop without a
// window manager draws no frame), wherever it stood before: a window whose
// client is exactly as wide as the area once went to two places in turn.
TEST_F(WindowUtilitiesTest, CentredAndKeptWindowsLandWholeWhereverTheyStood)
{
    constexpr RECT kArea{0, 0, 1600, 1200};
    constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
    const auto text = [](const RECT& r) {
        return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " at " +
               std::to_string(r.left) + "," + std::to_string(r.top);
    };
    for (const UINT dpi : {96u, 192u}) {
        const StandIn::MonitorSpec monitor{kArea, dpi};
        StandIn::SetMonitors(&monitor, 1);
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        // The frame around a client area at this DPI.
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectExForDpi(&frame, kStyle, FALSE, 0, dpi);
        const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
        struct SSize
        {
            const char* what;
            int width, height;
        };
        const SSize sizes[] = {
            {"smaller than the area", 700, 500},
            {"as wide as the area", 1600, 300},
            {"its client as wide as the area", 1600 + frameWidth, 214 + frameHeight},
            {"its client wider than the area", 2100, 400},
            {"its client as tall as the area", 600, 1200 + frameHeight},
            {"larger every way", 1700 + frameWidth, 1300 + frameHeight},
        };
        const POINT starts[] = {{0, 0}, {16, 62}, {-425, 314}, {1, 314}, {1500, 1100}, {-3000, -2000}};
        // The window the centred ones go over: near the top-left corner.
        const HWND over = Create(kStyle, nullptr, {16, 62, 16 + 720, 62 + 764});
        for (const SSize& size : sizes) {
            const bool wide = size.width > kArea.right, tall = size.height > kArea.bottom;
            const auto whole = [&](HWND w, const char* how, const RECT& before) {
                RECT r{}, client{};
                GetWindowRect(w, &r);
                GetClientRect(w, &client);
                POINT origin{0, 0};
                ClientToScreen(w, &origin);
                const RECT c{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
                const RECT& x = wide ? c : r;
                const RECT& y = tall ? c : r;
                const bool clientTooWide = client.right > kArea.right, clientTooTall = client.bottom > kArea.bottom;
                const bool across = clientTooWide ? c.left == kArea.left : x.left >= kArea.left && x.right <= kArea.right;
                const bool down = clientTooTall ? c.top == kArea.top : y.top >= kArea.top && y.bottom <= kArea.bottom;
                EXPECT_TRUE(across && down) << dpi << " DPI, " << size.what << ", " << how << " from " << text(before)
                                            << ": " << text(r) << ", client " << text(c);
                return r;
            };
            std::vector<RECT> centred, centredOver;
            for (const POINT start : starts) {
                const HWND w = Create(kStyle, nullptr, {start.x, start.y, start.x + size.width, start.y + size.height});
                RECT before{};
                GetWindowRect(w, &before);
                ASSERT_EQ(before.right - before.left, size.width);
                const RECT kept = (Win32::KeepWindowOnMonitor(w), whole(w, "kept on its monitor", before));
                // Kept once more, a window that is whole stays.
                Win32::KeepWindowOnMonitor(w);
                RECT again{};
                GetWindowRect(w, &again);
                EXPECT_EQ(text(again), text(kept)) << dpi << " DPI, " << size.what;

                SetWindowPos(w, nullptr, start.x, start.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                Win32::CenterWindow(w, nullptr);
                centred.push_back(whole(w, "centred on the area", before));
                Win32::CenterWindow(w, over);
                centredOver.push_back(whole(w, "centred over a window", before));
                Win32::CenterWindow(w, over);
                RECT twice{};
                GetWindowRect(w, &twice);
                EXPECT_EQ(text(twice), text(centredOver.back())) << dpi << " DPI, " << size.what << ": centred twice";
                DestroyWindow(w);
            }
            // Centring gives one place whatever the start.
            for (size_t i = 1; i < centred.size(); ++i) {
                EXPECT_EQ(text(centred[i]), text(centred[0])) << dpi << " DPI, " << size.what << ", start " << i;
                EXPECT_EQ(text(centredOver[i]), text(centredOver[0])) << dpi << " DPI, " << size.what << ", start " << i;
            }
        }
        DestroyWindow(over);
    }
}

TEST_F(WindowUtilitiesTest, StandardCursorsAndTheGrabCursor)
{
    for (int kind = 0; kind <= 13; ++kind)
        EXPECT_NE(GetStandardCursor(kind), nullptr) << kind;
    EXPECT_EQ(GetStandardCursor(14), nullptr);
    EXPECT_EQ(GetStandardCursor(13), GetStandardCursor(13)) << "made once";
    size_t size = 0;
    GetGrabCursorFile(size);
    EXPECT_EQ(size, 328u);
    int width = 0, height = 0;
    POINT hot{};
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(StandIn::GetCursorImage(GetStandardCursor(13), width, height, hot, &pixels));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(hot.x, 15);
    EXPECT_EQ(hot.y, 15);
    EXPECT_EQ(pixels[15 * 32 + 15], 0xFFFFFFFFu) << "the inside of the hand";
    EXPECT_EQ(pixels[0], 0u) << "clear around it";

    std::unique_ptr<ICursor> arrow(CreateStandardCursor(0));
    ASSERT_TRUE(arrow);
    std::unique_ptr<ICursor> clone(arrow->Clone());
    EXPECT_EQ(clone->GetHandle(), arrow->GetHandle());
    clone.reset();
    EXPECT_EQ(arrow->GetHandle(), GetStandardCursor(0));
    EXPECT_EQ(CreateStandardCursor(99), nullptr);
    EXPECT_EQ(LoadFileCursor(nullptr), nullptr);
    EXPECT_EQ(LoadFileCursor("/nonexistent/file.cur"), nullptr);
    SetCursorShape(GetStandardCursor(1));
    EXPECT_EQ(GetCursor(), GetStandardCursor(1));
}

TEST_F(WindowUtilitiesTest, FontsScaleWithTheWindow)
{
    UseHighDpi();
    HWND w = Create(WS_POPUP, nullptr, {0, 0, 10, 10});
    Velk::Graphics::CFontDescription d;
    d.SetSize(12, 1);
    Velk::Graphics::CFont font(d);
    std::unique_ptr<Velk::Graphics::IFont> scaled(Win32::ScaleFont(w, font));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->GetDescription().GetSize(), 18);
    EXPECT_EQ(scaled->GetDescription().GetSizeMode(), 1);
    std::unique_ptr<Velk::Graphics::IFont> back(Win32::UnscaleFont(w, *scaled));
    EXPECT_EQ(back->GetDescription().GetSize(), 12);
    DestroyWindow(w);
    HWND normal = Create(WS_POPUP, nullptr, {2000, 0, 2010, 10});
    EXPECT_EQ(Win32::ScaleFont(normal, font), nullptr);
    DestroyWindow(normal);
}

} // namespace
