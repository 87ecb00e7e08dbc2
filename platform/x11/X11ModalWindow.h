#pragma once

// The plain modal popup the live dialogs share: captioned, centred on its
// owner (or the primary monitor), the owner disabled while it is up; and the
// DPI that live UI is drawn at.
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/WindowObjects.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Velk::Platform::X11 {

// Live UI is drawn at the DPI of the monitor it shows on, whatever the
// caller's awareness. While a scope lives the thread is per-monitor aware:
// windows made then are too, and positions and sizes are physical pixels.
class CPerMonitorScope : Detail::CThreadDpiScope
{
public:
    CPerMonitorScope() : CThreadDpiScope(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) {}
};

// A screen point of the calling thread (in its own awareness) in physical
// pixels.
POINT PhysicalPoint(POINT point);
// The DPI of the monitor at a physical point (the nearest monitor's when
// none holds it).
UINT DpiAtPoint(POINT physical);
// A length of the 96-DPI design at a DPI, as the system's metrics scale.
inline int Scaled(int length, UINT dpi)
{
    return Detail::ScaleMetric(length, dpi);
}
// The label font at a DPI (kept for the process, never deleted).
HFONT LabelFont(UINT dpi);

struct CModalWindow
{
    HWND owner = nullptr;
    HWND window = nullptr; // null when it could not be made
    bool ownerEnabled = false;
    UINT dpi = 96; // of the monitor it shows on; the window is per-monitor aware
    int Scale(int length) const { return Scaled(length, dpi); }
};

// The DPI a popup owned by a window shows at (its owner's monitor's, or the
// primary monitor's).
UINT ModalDpi(HWND owner);

// Registers the popup's window class once per call site (keep the atom static).
ATOM RegisterModalClass(WNDPROC proc, const char16_t* className);

// Makes the popup with a client area of width by height (96-DPI design
// pixels, scaled to the DPI of the owner's monitor), kept on that monitor;
// data goes to GWLP_USERDATA. On failure the owner is enabled again and
// window is null.
CModalWindow OpenModalWindow(HWND owner, const char16_t* className, const std::u16string& caption, int width,
                             int height, void* data);

// Pumps messages until answer is set or the popup goes; a quit is posted
// again. take(msg) true means the message was dealt with there.
void RunModalWindow(const CModalWindow& modal, const int& answer, const std::function<bool(MSG& msg)>& take);

// Begins painting the popup and fills its client area with the face colour.
HDC BeginModalPaint(HWND window, PAINTSTRUCT& paint);

// Selects the label font at a DPI, black on a transparent ground; returns
// the font to select back.
HGDIOBJ SelectLabelFont(HDC dc, UINT dpi);

// Gives the owner back its input and focus and destroys the popup.
void CloseModalWindow(const CModalWindow& modal);

} // namespace Velk::Platform::X11
