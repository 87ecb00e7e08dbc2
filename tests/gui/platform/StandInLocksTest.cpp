// The stand-in calls out to code above it (a window's or a timer's
// procedure, what answers a box or a launch) holding none of its own locks:
// builds with assertions stop the process where it would.
#include "platform/runtime/PlatformLocks.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/Shell.h"
#include "platform/win32/WinUser.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/TestWindowClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

namespace {

int t_calls = 0;

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        ++t_calls;
    return DefWindowProcW(window, message, wParam, lParam);
}

void CountingTimer(HWND, UINT, UINT_PTR, DWORD)
{
    ++t_calls;
}

Velk::Platform::CPlatformMutex g_lock;
Velk::Platform::CPlatformRecursiveMutex g_recursive;

class StandInLocksDeathTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        static const ATOM atom = VelkTest::RegisterTestWindowClass(u"Velk::Test::Counting", CountingProc);
        ASSERT_NE(atom, 0);
        m_window = CreateWindowExW(0, u"Velk::Test::Counting", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        t_calls = 0;
    }

    void TearDown() override
    {
        if (IsWindow(m_window))
            DestroyWindow(m_window);
        GuiTest::TearDown();
    }

    HWND m_window = nullptr;
};

} // namespace

#ifndef NDEBUG
// Each call out runs with no stand-in lock held and stops, naming what it
// is, under one (plain, or recursive and taken twice).
TEST_F(StandInLocksDeathTest, ACallOutUnderAStandInLockStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct SCallOut
    {
        const char* what;
        std::function<void()> call;
        int calls; // of the window's or the timer's procedure, run with no lock held
    };
    const SCallOut callOuts[] = {
        {"a window procedure call", [&] { SendMessageW(m_window, WM_USER, 0, 0); }, 1},
        {"a window procedure call", [&] { CallWindowProcW(CountingProc, m_window, WM_USER, 0, 0); }, 1},
        {"a timer procedure call",
         [&] {
             const MSG msg{m_window, WM_TIMER, 1, reinterpret_cast<LPARAM>(&CountingTimer), 0, {0, 0}, 0};
             DispatchMessageW(&msg);
         },
         1},
        {"a message box's answer", [] { MessageBoxW(nullptr, u"text", u"caption", MB_OK); }, 0},
        {"a shell launch",
         [] {
             Velk::Platform::ShellLauncher previous =
                 Velk::Platform::SetShellLauncher([](const Velk::Platform::CShellRequest&) { return intptr_t(42); });
             ShellExecuteA(nullptr, "open", "https://example.org/", nullptr, nullptr, SW_SHOWNORMAL);
             Velk::Platform::SetShellLauncher(std::move(previous));
         },
         0},
    };
    for (const SCallOut& c : callOuts) {
        SCOPED_TRACE(c.what);
        t_calls = 0;
        c.call();
        EXPECT_EQ(t_calls, c.calls);
        const std::string message = std::string("velk: ") + c.what + " made holding a platform stand-in lock";
        EXPECT_DEATH(
            {
                const std::lock_guard guard(g_lock);
                c.call();
            },
            message);
        EXPECT_DEATH(
            {
                const std::lock_guard outer(g_recursive);
                const std::lock_guard inner(g_recursive);
                c.call();
            },
            message);
        EXPECT_EQ(Velk::Platform::PlatformLocksHeld(), 0);
    }
}
#endif
