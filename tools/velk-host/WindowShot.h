#pragma once
// What a `shot` step writes: a window's client area as its user sees it.
#include "platform/win32/WinUser.h"

#include <string>
#include <vector>

namespace VelkHost {

// Writes the client area of `window` as a PNG file, with the shown topmost
// windows that its top-level window owns (a fine-edit box) drawn over it
// where they lie; their titles go to `over` when given. False when a picture
// could not be taken or written.
bool WriteWindowShot(HWND window, const std::string& file, std::vector<std::string>* over = nullptr);

// What a step prints for it: "window written to FILE", with the titles of the
// windows drawn over it.
bool ShotStep(HWND window, const std::string& file);

} // namespace VelkHost
