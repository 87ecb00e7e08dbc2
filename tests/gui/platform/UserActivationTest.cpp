// Content may start something that leaves the program only in answer to the
// user's own click or key, once per input: what the message dispatch says.
#include "platform/win32/UserActivation.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/TestWindowClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace StandIn = Velk::Platform::Test;
using Velk::Platform::CUserInputScope;
using Velk::Platform::EUserInput;
using Velk::Platform::TakeUserActivation;

namespace {

// What each message handled could start: "message:first take,second take"
// (a press takes nothing).
thread_local std::vector<std::string>* t_takes = nullptr;

// Whether each message handled was the user's: "message:1" or "message:0".
thread_local std::vector<std::string>* t_users = nullptr;

// The input each message of the user's belongs to, by kind.
thread_local std::vector<std::pair<std::string, uint64_t>>* t_inputs = nullptr;

LRESULT TakingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const char* kind = message == WM_MOUSEMOVE ? "move"
                       : message == WM_CHAR    ? "char"
                       : message == WM_KEYUP   ? "keyup"
                       : message == WM_TIMER   ? "timer"
                                               : nullptr;
    if (kind && t_users)
        t_users->push_back(std::string(kind) + ":" + (Velk::Platform::IsHandlingUserInput() ? "1" : "0"));
    const char* input = message == WM_MOUSEMOVE     ? "move"
                        : message == WM_MOUSEWHEEL  ? "wheel"
                        : message == WM_LBUTTONDOWN ? "down"
                        : message == WM_LBUTTONUP   ? "up"
                        : message == WM_KEYDOWN     ? ((lParam & (1 << 30)) ? "repeat" : "key")
                        : message == WM_KEYUP       ? "keyup"
                        : message == WM_CHAR        ? "char"
                                                    : nullptr;
    if (input && t_inputs)
        t_inputs->emplace_back(input, Velk::Platform::GetUserInputId());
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
        t_users = &users;
        t_inputs = &inputs;
        static const ATOM atom = VelkTest::RegisterTestWindowClass(u"Velk::Test::Taking", TakingProc);
        ASSERT_NE(atom, 0);
        window = CreateWindowExW(0, u"Velk::Test::Taking", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
        SetFocus(window);
        StandIn::PumpMessages();
        takes.clear();
        inputs.clear();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        t_takes = nullptr;
        t_users = nullptr;
        t_inputs = nullptr;
        GuiTest::TearDown();
    }

    HWND window = nullptr;
    std::vector<std::string> takes;
    std::vector<std::string> users;
    std::vector<std::pair<std::string, uint64_t>> inputs;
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

// Every message of the user's input is the user's, the characters a key types
// included, though only presses give an activation; what anyone posts and a
// timer are not, nor is a run a user's message did not start.
TEST_F(UserActivationTest, EveryMessageOfTheUsersInputIsTheUsers)
{
    StandIn::MouseMoveTo(window, 7, 7);
    StandIn::PressKey('A');
    StandIn::PumpMessages();
    PostMessageW(window, WM_CHAR, 'b', 0);
    PostMessageW(window, WM_MOUSEMOVE, 0, 0);
    SetTimer(window, 1, 10, nullptr);
    StandIn::AdvanceTime(20);
    StandIn::PumpMessages();
    KillTimer(window, 1);
    EXPECT_EQ(users, (std::vector<std::string>{"move:1", "char:1", "keyup:1", "char:0", "move:0", "timer:0"}));
    EXPECT_EQ(takes, (std::vector<std::string>{"key:10", "timer:00"}));
    EXPECT_FALSE(Velk::Platform::IsHandlingUserInput());
    {
        // A run a key posted still answers the user, with no activation.
        const CUserInputScope posted(EUserInput::None, true);
        EXPECT_TRUE(Velk::Platform::IsHandlingUserInput());
        EXPECT_FALSE(TakeUserActivation());
        const CUserInputScope tick(EUserInput::None);
        EXPECT_FALSE(Velk::Platform::IsHandlingUserInput());
    }
    EXPECT_FALSE(Velk::Platform::IsHandlingUserInput());
}

// Work that answers the user gets an allowance per input: the moves and
// wheel notches of one movement, a key's repeats and the characters it types
// are one input with their press, not one each; each press starts another.
// A key's repeat still gives an activation of its own.
TEST_F(UserActivationTest, OneGestureIsOneInput)
{
    // The inputs of each step: kinds and numbers.
    const auto step = [this](const std::function<void()>& act) {
        inputs.clear();
        act();
        StandIn::PumpMessages();
        return inputs;
    };
    const auto movement = step([this] {
        StandIn::MouseMoveTo(window, 5, 5);
        StandIn::MouseMoveTo(window, 9, 9);
        StandIn::Wheel(120);
        StandIn::Wheel(120);
        StandIn::MouseMoveTo(window, 12, 12);
    });
    const auto key = step([] {
        StandIn::KeyDown('A');
        StandIn::KeyDown('A');
        StandIn::KeyUp('A');
    });
    // Where the movement left the mouse.
    const auto click = step([this] {
        StandIn::MouseDown();
        StandIn::MouseUp();
        StandIn::MouseMoveTo(window, 20, 20);
    });
    const auto kindsOf = [](const std::vector<std::pair<std::string, uint64_t>>& list) {
        std::multiset<std::string> kinds;
        for (const auto& entry : list)
            kinds.insert(entry.first);
        return kinds;
    };
    EXPECT_EQ(kindsOf(movement), (std::multiset<std::string>{"move", "move", "move", "wheel", "wheel"}));
    EXPECT_EQ(kindsOf(key), (std::multiset<std::string>{"key", "repeat", "char", "char", "keyup"}));
    EXPECT_EQ(kindsOf(click), (std::multiset<std::string>{"down", "up", "move"}));
    uint64_t previous = 0;
    for (const auto* list : {&movement, &key, &click}) {
        ASSERT_FALSE(list->empty());
        const uint64_t id = list->front().second;
        EXPECT_GT(id, previous) << "each press starts an input";
        for (const auto& [kind, same] : *list)
            EXPECT_EQ(same, id) << kind;
        previous = id;
    }
    EXPECT_EQ(takes, (std::vector<std::string>{"key:10", "key:10", "down", "up:10"}));
}

} // namespace
