#pragma once
// The user's input steps that `skin` and `gui` play on a window: points are
// in the window's client pixels.
#include "platform/win32/WinUser.h"

#include <string>
#include <vector>

namespace VelkHost {

struct SInputStep
{
    std::string verb;
    int x = 0, y = 0, dx = 0, dy = 0, count = 0;
    double seconds = 0;
    std::string text;
};

// Two integers written "A,B" (nothing else around them).
bool ParsePair(const std::string& text, int& a, int& b);
// The virtual key of a key name ("enter", "pageup", a letter or digit...), or 0.
int KeyCode(const std::string& name);

// Plays "click", "rclick", "drag", "wheel", "key", "type" and "hover" (the
// mouse rests there until a tooltip's delay is over) as a hand would; false
// (nothing done) for any other verb.
bool PlayInputStep(HWND window, const SInputStep& step);

// The texts of the tooltips on show now, in window order (UTF-8).
std::vector<std::string> ShownTooltips(HWND window);

} // namespace VelkHost
