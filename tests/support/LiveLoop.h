#pragma once

// The stand-in's live loop on a display, pumped until a condition holds. The
// pumped messages may open a modal loop (a menu, a message box, a dialog) that
// waits for the user as long as it takes: when the test's scripted input never
// arrives, the watchdog fails the test and a quit ends the loop.
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"
#include "tests/support/Watchdog.h"

#include <chrono>
#include <thread>

namespace VelkTest {

template <class F>
bool PumpLiveUntil(F condition, int seconds)
{
    const DWORD thread = GetCurrentThreadId();
    const CWatchdog watchdog("a modal loop opened by the pumped messages to end (its input never came)",
                             std::chrono::seconds(seconds) + std::chrono::seconds(30),
                             [thread] { PostThreadMessageW(thread, WM_QUIT, 0, 0); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Velk::Platform::X11::Sync();
        Velk::Platform::Test::PumpMessages();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Polls a condition of another process or the display (no messages pumped)
// until it holds, at most the given time; its last answer.
template <class F>
bool WaitUntil(F condition, int seconds, int pauseMilliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
    }
    return condition();
}

} // namespace VelkTest
