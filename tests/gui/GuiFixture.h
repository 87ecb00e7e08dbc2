#pragma once

// GUI tests: nothing may block (a would-be block fails the test with the
// spy's last messages), input and the clock start fresh, and no window, DC
// or GDI object outlives the test.
#include "graphics/images/CCursor.h"
#include "gui/windows/GUIUtilities.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Velk::Test {

class GuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace StandIn = Velk::Platform::Test;
        // Shared cursors stay for the process: make them before counting.
        Velk::GUI::GetStandardCursor(0);
        m_leaks = CStandInLeakCheck();
        m_previousHandler = StandIn::SetStallHandler([](const std::string& report) { ADD_FAILURE() << report; });
        StandIn::SetBlockLimit(5000);
        StandIn::ResetInput();
        StandIn::ResetKeyState();
        SetCursorPos(-100, -100);
    }

    void TearDown() override
    {
        namespace StandIn = Velk::Platform::Test;
        StandIn::PumpMessages();
        StandIn::ClearModalScript();
        StandIn::SetDragScript({});
        StandIn::DiscardQuit();
        StandIn::ResetInput();
        StandIn::ResetKeyState();
        StandIn::SetStallHandler(m_previousHandler);
        m_leaks.Check();
    }

    // Runs the calling thread's messages until the condition holds (other
    // threads may be what it waits for); false when it never did.
    template <class F>
    bool PumpUntil(F condition)
    {
        for (int round = 0; round < 1000; ++round) {
            Velk::Platform::Test::PumpMessages();
            if (condition())
                return true;
            WaitMessage();
            if (Velk::Platform::Test::DiscardQuit())
                return condition();
        }
        return condition();
    }

    // A folder of the test's own for captured pictures.
    std::string OutputPath(const std::string& name) const
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "velk-gui-tests" / info->test_suite_name();
        std::filesystem::create_directories(folder);
        return (folder / (std::string(info->name()) + "-" + name)).string();
    }

    CStandInLeakCheck m_leaks;
    Velk::Platform::Test::StallHandler m_previousHandler;
};

} // namespace Velk::Test
