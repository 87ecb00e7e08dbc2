#pragma once

// The stand-in's window tree: classes, windows and the DPI model they live in.
#include "platform/win32/WinDpi.h"
#include "platform/win32/internal/GdiObjects.h"
#include "platform/win32/internal/HandleTable.h"
#include "platform/win32/internal/Queues.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Platform::Detail {

struct CGLBuffer;

struct CWindowClass
{
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::u16string menuName;
    int windows = 0;
    bool system = false; // registered by the stand-in, usable from any module
};

// A window's own scroll bar (SB_HORZ, SB_VERT).
struct CScrollBarState
{
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
};

class CWindowObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::Window;
    CWindowObject() : CObject(kKind) { pixman_region32_init(&update); }
    ~CWindowObject() override { pixman_region32_fini(&update); }

    HWND handle = nullptr;
    std::shared_ptr<CWindowClass> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    std::u16string text;
    std::vector<uint8_t> extra; // cbWndExtra bytes

    HWND parent = nullptr; // child windows: the parent; top-level: the desktop; null when message-only
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, topmost first
    bool messageOnly = false;
    bool desktop = false;

    // The tree's own pixels (physical ones unless the tree is scaled, see
    // TreeScaleOf): for a child relative to the parent's client origin; for
    // a top-level window its corner in desktop pixels and its size in its
    // own.
    RECT rect{0, 0, 0, 0};
    RECT insets{0, 0, 0, 0}; // client area inside rect

    DWORD thread = 0;
    DPI_AWARENESS_CONTEXT dpiContext = nullptr;
    bool nonClientScaling = false;

    std::map<ATOM, HANDLE> properties;
    BYTE layeredAlpha = 255;
    COLORREF layeredKey = 0;
    DWORD layeredFlags = 0;

    enum class EState { Creating, Alive, Destroying } state = EState::Creating;

    QueuePtr queue; // the queue of the thread that owns the window

    // Painting: the update region in client pixels and whether it wants
    // WM_ERASEBKGND first; top-level windows draw into their own store.
    pixman_region32_t update;
    bool erase = false;
    bool redraw = true; // WM_SETREDRAW
    std::unique_ptr<CBitmapObject> store;
    HDC ownDC = nullptr; // CS_OWNDC

    CScrollBarState scrollBars[2];

    // OpenGL: the pixel format (0 until set) and the colour buffer that
    // contexts current on the window render into (shared with them, so it
    // outlives a window destroyed under a current context).
    int pixelFormat = 0;
    std::shared_ptr<CGLBuffer> glBuffer;
};

CWindowObject* FindWindowObject(HWND window);
// Looks a window up without counting a miss as an invalid use.
CWindowObject* PeekWindowObject(HWND window);

// DPI model
struct CMonitor
{
    RECT rect; // desktop pixels
    UINT dpi;
};
const std::vector<CMonitor>& Monitors();
HMONITOR MonitorHandle(size_t index);
const CMonitor* FindMonitor(HMONITOR monitor);
// The monitor holding the largest part of a desktop rectangle, or -1.
int MonitorOfRect(const RECT& rect);
int MonitorOfPoint(POINT point);
int NearestMonitor(POINT point);
UINT SystemDpi();

DPI_AWARENESS_CONTEXT ThreadDpiContext();
DPI_AWARENESS AwarenessOf(DPI_AWARENESS_CONTEXT context);
// The DPI in which the calling thread sees a monitor of the given DPI.
UINT ThreadViewDpi(UINT monitorDpi);
// Switches the calling thread to a DPI context for a while (nothing for a
// null or invalid one); its own setting, or its lack of one, comes back.
class CThreadDpiScope
{
public:
    explicit CThreadDpiScope(DPI_AWARENESS_CONTEXT context);
    ~CThreadDpiScope();
    CThreadDpiScope(const CThreadDpiScope&) = delete;
    CThreadDpiScope& operator=(const CThreadDpiScope&) = delete;

private:
    bool m_switched = false;
    bool m_hadOwn = false;
    DPI_AWARENESS_CONTEXT m_previous = nullptr;
};

// Rectangle of a window in its tree's pixels from the top-level window's
// corner on the desktop (what drawing into the store goes by), its top-level
// ancestor and that one's DPI.
RECT ScreenRectOf(const CWindowObject& window);
const CWindowObject* TopLevelOf(const CWindowObject& window);
UINT MonitorDpiOf(const CWindowObject& window);
// Desktop pixels per pixel of a window's tree: 1 for a tree aware of its
// monitor's DPI; for an unaware (or system-aware) top-level window on a
// monitor of another DPI, that monitor's DPI over its own. Such a tree lives
// in its own pixels (its store, sizes, children, update regions) and is
// shown stretched, as the system's bitmap scaling shows it.
double TreeScaleOf(const CWindowObject& window);
// The DPI of a tree's own pixels (its frame's metrics).
UINT TreeDpiOf(const CWindowObject& window);
// A rectangle in a window's tree pixels (as ScreenRectOf gives) on the desktop.
RECT TreeToDesktop(const CWindowObject& window, const RECT& inTree);
// A window's rectangle, and its client area's corner, on the desktop.
RECT DesktopRectOf(const CWindowObject& window);
POINT DesktopClientOrigin(const CWindowObject& window);
// Scale from a window's tree pixels to the calling thread's view of it.
double ViewScaleOf(const CWindowObject& window);
// Screen points between the desktop and the calling thread's view.
POINT ScreenToView(POINT physical);
POINT ViewToScreen(POINT view);

// Non-client insets of a style at a DPI.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu, UINT dpi, bool scrollBars);
int ScaleMetric(int value96, UINT dpi);
int MetricAt(int index, UINT dpi);


} // namespace Velk::Platform::Detail
