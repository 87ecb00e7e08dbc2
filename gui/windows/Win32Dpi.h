#pragma once

// The rules by which sizes follow a window's DPI. Positions are handled in
// DPI-unaware (96-DPI virtualised) coordinates; sizes are scaled explicitly.
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DRectangle.h"
#include "core/geometry/C2DSize.h"
#include "platform/win32/WinDpi.h"

namespace Velk::Graphics {
class IFont;
}

namespace Velk::GUI::Win32 {

// The DPI functions exist and the calling thread is system or per-monitor aware.
bool IsDpiAwarenessActive();
// The DPI functions exist and the calling thread is per-monitor aware.
bool IsPerMonitorDpiAware();
// Whether the thread's context is per-monitor version 2 (or the DPI
// functions are missing altogether).
bool IsPerMonitorV2OrUnaware();
UINT GetWindowDpi(HWND window);
double GetWindowScaleFactor(HWND window);

Velk::Core::C2DPoint ScaleToWindow(HWND window, const Velk::Core::C2DPoint& point);
Velk::Core::C2DSize ScaleToWindow(HWND window, const Velk::Core::C2DSize& size);
int32_t ScaleToWindow(HWND window, int32_t length);
Velk::Core::C2DPoint ScaleFromWindow(HWND window, const Velk::Core::C2DPoint& point);
Velk::Core::C2DSize ScaleFromWindow(HWND window, const Velk::Core::C2DSize& size);
int32_t ScaleFromWindow(HWND window, int32_t length);
Velk::Core::C2DRectangle ScaleFromWindow(HWND window, const Velk::Core::C2DRectangle& rect);
// Outward: left and top rounded down, right and bottom up.
Velk::Core::C2DRectangle ScaleRect(const Velk::Core::C2DRectangle& rect, double fx, double fy);
// The scale factor corrected by the window's actual extent.
double GetMeasuredScaleX(HWND window, int32_t logicalWidth);
double GetMeasuredScaleY(HWND window, int32_t logicalHeight);
// A clone (the caller's) with the size scaled, or null at factor 1.
Velk::Graphics::IFont* ScaleFont(HWND window, const Velk::Graphics::IFont& font);
Velk::Graphics::IFont* UnscaleFont(HWND window, const Velk::Graphics::IFont& font);
int GetSystemMetric(int index);
bool AdjustWindowRectForDpi(HWND window, RECT& rect, UINT dpi);
void EnableNonClientScaling(HWND window);
// Returns the previous context (null when nothing was switched).
DPI_AWARENESS_CONTEXT SetThreadDpiContext(DPI_AWARENESS_CONTEXT context);
Velk::Core::C2DPoint GetPhysicalScreenPosition(const Velk::Core::C2DPoint& logical);

// Switches the calling thread to a context for a scope.
class CThreadDpiContext
{
public:
    explicit CThreadDpiContext(DPI_AWARENESS_CONTEXT context) : m_previous(SetThreadDpiContext(context)) {}
    ~CThreadDpiContext()
    {
        if (m_previous)
            SetThreadDpiContext(m_previous);
    }
    CThreadDpiContext(const CThreadDpiContext&) = delete;
    CThreadDpiContext& operator=(const CThreadDpiContext&) = delete;

    // The context the thread had before (null when nothing was switched).
    DPI_AWARENESS_CONTEXT GetPrevious() const { return m_previous; }

private:
    DPI_AWARENESS_CONTEXT m_previous;
};

// The thread in the window's own context for a scope.
class CWindowDpiContext
{
public:
    explicit CWindowDpiContext(HWND window);
    ~CWindowDpiContext();
    CWindowDpiContext(const CWindowDpiContext&) = delete;
    CWindowDpiContext& operator=(const CWindowDpiContext&) = delete;

private:
    DPI_AWARENESS_CONTEXT m_previous = nullptr;
};

// The DPI-unaware context for a scope (positions).
class CUnawareContext : public CThreadDpiContext
{
public:
    CUnawareContext() : CThreadDpiContext(DPI_AWARENESS_CONTEXT_UNAWARE) {}
};

} // namespace Velk::GUI::Win32
