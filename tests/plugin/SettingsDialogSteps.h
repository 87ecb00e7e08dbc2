#pragma once

// The user's "Ok" in a product window's running settings dialog, as the next
// step of the stand-in's modal script.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/dialogs/CPluginSettingsDialog.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "widgets/native/CGUISysControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace VelkPluginTest {

// The user's edit and "Ok": "Use global skin" on the General page ticked or
// unticked, then "Ok" (queued in that order). An "Ok" that changes nothing
// tells the host nothing; this one does. `gui` is asked when the step runs: a
// host's call may have ended the dialog first, which leaves nothing to click,
// and fails the test when `mustRun`.
inline void AddSettingsEditAndOkStep(std::function<Velk::Audio::Plugin::CAudioPluginSkinGUI*()> gui,
                                     bool mustRun = true)
{
    Velk::Platform::Test::AddModalStep(
        [gui = std::move(gui), mustRun] {
            Velk::Audio::Plugin::CAudioPluginSkinGUI* window = gui();
            Velk::Audio::Plugin::CPluginSettingsDialog* dialog = window ? window->GetRunningSettingsDialog() : nullptr;
            if (!dialog) {
                EXPECT_FALSE(mustRun) << "no settings dialog runs";
                return;
            }
            auto* box = dialog->GetGeneralPage().GetUseGlobalCheckBox();
            ASSERT_NE(box, nullptr) << "no \"Use global skin\"";
            for (HWND control : {box->GetHandle(), dialog->GetOkButton().GetHandle()}) {
                RECT rect;
                GetClientRect(control, &rect);
                Velk::Platform::Test::Click(control, rect.right / 2, rect.bottom / 2);
            }
        },
        "an edit and Ok in the settings dialog");
}

} // namespace VelkPluginTest
