#pragma once

// The plain modal popup the live dialogs share: captioned, centred on its
// owner (or the primary monitor), the owner disabled while it is up.
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"

#include <functional>
#include <string>

namespace Velk::Platform::X11 {

struct CModalWindow
{
    HWND owner = nullptr;
    HWND window = nullptr; // null when it could not be made
    bool ownerEnabled = false;
};

// Registers the popup's window class once per call site (keep the atom static).
ATOM RegisterModalClass(WNDPROC proc, const char16_t* className);

// Makes the popup with a client area of width by height; data goes to
// GWLP_USERDATA. On failure the owner is enabled again and window is null.
CModalWindow OpenModalWindow(HWND owner, const char16_t* className, const std::u16string& caption, int width,
                             int height, void* data);

// Pumps messages until answer is set or the popup goes; a quit is posted
// again. take(msg) true means the message was dealt with there.
void RunModalWindow(const CModalWindow& modal, const int& answer, const std::function<bool(MSG& msg)>& take);

// Begins painting the popup and fills its client area with the face colour.
HDC BeginModalPaint(HWND window, PAINTSTRUCT& paint);

// Selects the label font, black on a transparent ground; returns the font
// to select back.
HGDIOBJ SelectLabelFont(HDC dc);

// Gives the owner back its input and focus and destroys the popup.
void CloseModalWindow(const CModalWindow& modal);

} // namespace Velk::Platform::X11
