#pragma once

// The framework's key codes that the button, pad and drop-down controls
// answer to, and the character test they share.
#include "gui/core/Events.h"

#include <cstdint>

namespace Velk::DataModel::GUIWidgets::WidgetKeys {

enum EKey : int32_t {
    kCharacter = 0,
    kEnter = 1,
    kShift = 5,
    kArrowUp = 9,
    kArrowDown = 10,
    kArrowLeft = 11,
    kArrowRight = 12,
    kPageUp = 13,
    kPageDown = 14
};

// A character event of one of the characters (given without a terminator).
inline bool IsCharacter(const Velk::GUI::IKeyEvent& event, const char* characters)
{
    if (event.GetKeyCode() != kCharacter)
        return false;
    for (const char* c = characters; *c; ++c)
        if (event.GetCharacter() == *c)
            return true;
    return false;
}

inline bool IsArrow(int32_t code)
{
    return code == kArrowUp || code == kArrowDown || code == kArrowLeft || code == kArrowRight;
}

// Enter, the arrows and the page keys: what presses buttons and switches.
inline bool IsPressKey(int32_t code)
{
    return code == kEnter || IsArrow(code) || code == kPageUp || code == kPageDown;
}

} // namespace Velk::DataModel::GUIWidgets::WidgetKeys
