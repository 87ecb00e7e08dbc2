#pragma once

// Answers the drop-down dialog in which a shell module offers its plug-ins:
// a step of the calling thread's modal script, run while the dialog waits,
// that picks an item (or cancels) and notes what the dialog showed.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <string>
#include <vector>

namespace VelkTest {

struct CShellDialogSeen
{
    std::u16string title;
    std::vector<std::u16string> items;
    bool ownerDisabled = false;
};

// index -1 cancels (Escape).
inline void ScriptShellChoice(int index, CShellDialogSeen* seen = nullptr, HWND owner = nullptr)
{
    namespace StandIn = Velk::Platform::Test;
    StandIn::AddModalStep(
        [index, seen, owner] {
            HWND list = GetFocus(); // the dialog gives its list the focus
            if (seen) {
                WCHAR title[128] = {};
                GetWindowTextW(GetAncestor(list, GA_ROOT), title, 128);
                seen->title = title;
                seen->items = StandIn::GetComboItems(list);
                seen->ownerDisabled = owner && !IsWindowEnabled(owner);
            }
            if (index >= 0)
                StandIn::ChooseComboItem(list, index);
            StandIn::PressKey(index >= 0 ? VK_RETURN : VK_ESCAPE);
        },
        "choose a shell plug-in");
}

} // namespace VelkTest
