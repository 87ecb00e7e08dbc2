// Content may start something that leaves the program only in answer to the
// user's own click or key, once per input: what the message dispatch says.
#include "platform/win32/UserActivation.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/gui/GuiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace StandIn = Velk::Platform::Test;
using Velk::Platform::CUserInputScope;
using Velk::Platform::EUserInput;
using Velk::Platform::TakeUserActivation;

namespace {

// What each message handled could start: "message:first take,second take"
// (a press takes nothing).
thread_local std::vector<std::string>* t_takes = nullptr;

LRESULT TakingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const char* name = message == WM_LBUTTONDOWN ? "down"
                       : message == WM_LBUTTONUP ? "up"
                       : message == WM_KEYDOWN   ? "key"
                       : message == WM_TIMER     ? "timer"
                                                 : nullptr;
    // The press leaves its input to the release: a click is one input.
    if (name && t_takes && message == WM_LBUTTONDOWN) {
        t_takes->push_back(name);
    } else if (name && t_takes) {
        const bool first = TakeUserActivation();
        const bool second = TakeUserActivation();
        t_takes->push_back(std::string(name) + ":" + (first ? "1" : "0") + (second ? "1" : "0"));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class UserActivationTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        t_takes = &takes;
        static const ATOM atom = [] {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = TakingProc;
            wc.lpszClassName = u"Velk::Test::Taking";
            return RegisterClassExW(&wc);
        }();
        ASSERT_NE(atom, 0);
        window = CreateWindowExW(0, u"Velk::Test::Taking", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
        SetFocus(window);
        StandIn::PumpMessages();
        takes.clear();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        t_takes = nullptr;
        GuiTest::TearDown();
    }

    HWND window = nullptr;
    std::vector<std::string> takes;
};

TEST_F(UserActivationTest, OnlyTheUsersClicksAndKeysCountEachOnce)
{
    // A click (press and release) and a key: one each.
    StandIn::Click(window, 5, 5);
    StandIn::PressKey(VK_SPACE);
    StandIn::PumpMessages();
    // The same messages posted by anyone, and a timer: none.
    PostMessageW(window, WM_LBUTTONUP, 0, 0);
    PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    SetTimer(window, 1, 10, nullptr);
    StandIn::AdvanceTime(20);
    StandIn::PumpMessages();
    KillTimer(window, 1);
    EXPECT_EQ(takes, (std::vector<std::string>{"down", "up:10", "key:10", "up:00", "key:00", "timer:00"}));
    // Outside any message nothing counts; a release after the input was
    // spent gives nothing either.
    EXPECT_FALSE(TakeUserActivation());
    takes.clear();
    StandIn::MouseMoveTo(window, 5, 5);
    StandIn::MouseDown(StandIn::EMouseButton::Left);
    StandIn::PumpMessages();
    {
        const CUserInputScope press(EUserInput::Start);
        EXPECT_TRUE(TakeUserActivation());
    }
    StandIn::MouseUp(StandIn::EMouseButton::Left);
    StandIn::PumpMessages();
    EXPECT_EQ(takes, (std::vector<std::string>{"down", "up:00"}));
}

TEST_F(UserActivationTest, ALoopInsideAHandlerGivesTheOuterInputNoSecondGo)
{
    const CUserInputScope click(EUserInput::Start);
    EXPECT_TRUE(TakeUserActivation());
    {
        // A box's own loop, where the user clicks a button of the box.
        const CUserInputScope inBox(EUserInput::Start);
        EXPECT_TRUE(TakeUserActivation());
    }
    EXPECT_FALSE(TakeUserActivation());
    {
        // A timer's message handled meanwhile has none of the click's.
        const CUserInputScope tick(EUserInput::None);
        EXPECT_FALSE(TakeUserActivation());
    }
}

} // namespace
