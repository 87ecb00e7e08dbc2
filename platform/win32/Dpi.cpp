// The DPI model: virtual monitors, awareness contexts of the process and its
// threads, the per-monitor DPI functions, system metrics and frame sizes.
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/internal/WindowObjects.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

using namespace Velk::Platform::Detail;

namespace {

std::vector<CMonitor>& MonitorList()
{
    static auto* monitors = new std::vector<CMonitor>{CMonitor{RECT{0, 0, 1920, 1080}, 96}};
    return *monitors;
}

DPI_AWARENESS_CONTEXT g_processContext = DPI_AWARENESS_CONTEXT_UNAWARE;
bool g_processContextSet = false;
thread_local std::optional<DPI_AWARENESS_CONTEXT> t_threadContext;

constexpr uintptr_t kMonitorBase = 0x4D000000;

int RoundHalfAway(double v)
{
    return int(v < 0 ? v - 0.5 : v + 0.5);
}

bool IsValidContext(DPI_AWARENESS_CONTEXT context)
{
    const auto v = reinterpret_cast<intptr_t>(context);
    return v >= -5 && v <= -1;
}

int64_t Overlap(const RECT& a, const RECT& b)
{
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int64_t DistanceSquared(const RECT& r, POINT p)
{
    const int64_t dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    const int64_t dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// A monitor's rectangle as the calling thread sees it.
RECT ViewRect(const CMonitor& m)
{
    const UINT view = ThreadViewDpi(m.dpi);
    if (view == m.dpi)
        return m.rect;
    const double f = double(view) / m.dpi;
    return RECT{m.rect.left, m.rect.top, m.rect.left + RoundHalfAway((m.rect.right - m.rect.left) * f),
                m.rect.top + RoundHalfAway((m.rect.bottom - m.rect.top) * f)};
}

HMONITOR Fallback(POINT point, DWORD flags)
{
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return MonitorHandle(0);
    if (flags == MONITOR_DEFAULTTONEAREST)
        return MonitorHandle(size_t(NearestMonitor(point)));
    return nullptr;
}

int ScreenMetric(int index)
{
    const std::vector<CMonitor>& monitors = Monitors();
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
        const RECT r = ViewRect(monitors[0]);
        return index == SM_CXSCREEN ? r.right - r.left : r.bottom - r.top;
    }
    RECT box = ViewRect(monitors[0]);
    for (const CMonitor& m : monitors) {
        const RECT r = ViewRect(m);
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    switch (index) {
    case SM_XVIRTUALSCREEN: return box.left;
    case SM_YVIRTUALSCREEN: return box.top;
    case SM_CXVIRTUALSCREEN: return box.right - box.left;
    default: return box.bottom - box.top;
    }
}

bool IsScreenMetric(int index)
{
    return index == SM_CXSCREEN || index == SM_CYSCREEN || (index >= SM_XVIRTUALSCREEN && index <= SM_CYVIRTUALSCREEN);
}

} // namespace

namespace Velk::Platform::Detail {

const std::vector<CMonitor>& Monitors()
{
    return MonitorList();
}

HMONITOR MonitorHandle(size_t index)
{
    return reinterpret_cast<HMONITOR>(kMonitorBase + (index + 1) * 16);
}

const CMonitor* FindMonitor(HMONITOR monitor)
{
    const auto v = reinterpret_cast<uintptr_t>(monitor);
    if (v <= kMonitorBase || (v - kMonitorBase) % 16 != 0)
        return nullptr;
    const size_t index = (v - kMonitorBase) / 16 - 1;
    return index < Monitors().size() ? &Monitors()[index] : nullptr;
}

int MonitorOfRect(const RECT& rect)
{
    int best = -1;
    int64_t bestArea = 0;
    const auto& monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t area = Overlap(rect, monitors[i].rect);
        if (area > bestArea) {
            bestArea = area;
            best = int(i);
        }
    }
    return best;
}

int MonitorOfPoint(POINT point)
{
    const auto& monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i)
        if (Contains(monitors[i].rect, point))
            return int(i);
    return -1;
}

int NearestMonitor(POINT point)
{
    const auto& monitors = Monitors();
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t d = DistanceSquared(monitors[i].rect, point);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

UINT SystemDpi()
{
    return Monitors()[0].dpi;
}

DPI_AWARENESS_CONTEXT ThreadDpiContext()
{
    return t_threadContext ? *t_threadContext : g_processContext;
}

DPI_AWARENESS AwarenessOf(DPI_AWARENESS_CONTEXT context)
{
    switch (reinterpret_cast<intptr_t>(context)) {
    case -1:
    case -5: return DPI_AWARENESS_UNAWARE;
    case -2: return DPI_AWARENESS_SYSTEM_AWARE;
    case -3:
    case -4: return DPI_AWARENESS_PER_MONITOR_AWARE;
    default: return DPI_AWARENESS_INVALID;
    }
}

UINT ThreadViewDpi(UINT monitorDpi)
{
    switch (AwarenessOf(ThreadDpiContext())) {
    case DPI_AWARENESS_SYSTEM_AWARE: return SystemDpi();
    case DPI_AWARENESS_PER_MONITOR_AWARE: return monitorDpi;
    default: return 96;
    }
}

CThreadDpiScope::CThreadDpiScope(DPI_AWARENESS_CONTEXT context)
{
    if (!IsValidContext(context))
        return;
    m_switched = true;
    m_hadOwn = t_threadContext.has_value();
    m_previous = m_hadOwn ? *t_threadContext : nullptr;
    t_threadContext = context;
}

CThreadDpiScope::~CThreadDpiScope()
{
    if (!m_switched)
        return;
    if (m_hadOwn)
        t_threadContext = m_previous;
    else
        t_threadContext.reset();
}

POINT ScreenToView(POINT physical)
{
    if (AwarenessOf(ThreadDpiContext()) == DPI_AWARENESS_PER_MONITOR_AWARE)
        return physical;
    int m = MonitorOfPoint(physical);
    if (m < 0)
        m = NearestMonitor(physical);
    const CMonitor& monitor = Monitors()[size_t(m)];
    const UINT view = ThreadViewDpi(monitor.dpi);
    if (view == monitor.dpi)
        return physical;
    const double f = double(view) / monitor.dpi;
    return POINT{monitor.rect.left + RoundHalfAway((physical.x - monitor.rect.left) * f),
                 monitor.rect.top + RoundHalfAway((physical.y - monitor.rect.top) * f)};
}

POINT ViewToScreen(POINT view)
{
    if (AwarenessOf(ThreadDpiContext()) == DPI_AWARENESS_PER_MONITOR_AWARE)
        return view;
    const auto& monitors = Monitors();
    int found = -1;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < monitors.size() && found < 0; ++i) {
        const RECT r = ViewRect(monitors[i]);
        if (Contains(r, view))
            found = int(i);
    }
    if (found < 0)
        for (size_t i = 0; i < monitors.size(); ++i) {
            const int64_t d = DistanceSquared(ViewRect(monitors[i]), view);
            if (d < bestDistance) {
                bestDistance = d;
                found = int(i);
            }
        }
    const CMonitor& monitor = monitors[size_t(found)];
    const UINT viewDpi = ThreadViewDpi(monitor.dpi);
    if (viewDpi == monitor.dpi)
        return view;
    const double f = double(monitor.dpi) / viewDpi;
    return POINT{monitor.rect.left + RoundHalfAway((view.x - monitor.rect.left) * f),
                 monitor.rect.top + RoundHalfAway((view.y - monitor.rect.top) * f)};
}

int ScaleMetric(int value96, UINT dpi)
{
    return MulDiv(value96, int(dpi), 96);
}

int MetricAt(int index, UINT dpi)
{
    switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return ScaleMetric(17, dpi);
    case SM_CYCAPTION: return ScaleMetric(23, dpi);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return ScaleMetric(3, dpi);
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return ScaleMetric(32, dpi);
    case SM_CYMENU: return ScaleMetric(20, dpi);
    case SM_SWAPBUTTON: return 0;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME: return ScaleMetric(4, dpi);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return ScaleMetric(4, dpi);
    case SM_CXEDGE:
    case SM_CYEDGE: return ScaleMetric(2, dpi);
    case SM_CXSMICON:
    case SM_CYSMICON: return ScaleMetric(16, dpi);
    case SM_CYSMCAPTION: return ScaleMetric(15, dpi);
    case SM_CXDRAG:
    case SM_CYDRAG: return ScaleMetric(4, dpi);
    case SM_CMONITORS: return int(Monitors().size());
    case SM_CXPADDEDBORDER: return ScaleMetric(4, dpi);
    default: return 0;
    }
}

RECT FrameInsets(DWORD style, DWORD exStyle, bool menu, UINT dpi, bool scrollBars)
{
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = MetricAt(SM_CXSIZEFRAME, dpi) + MetricAt(SM_CXPADDEDBORDER, dpi);
    else if (style & WS_DLGFRAME)
        frame = MetricAt(SM_CXFIXEDFRAME, dpi);
    else if (style & WS_BORDER)
        frame = MetricAt(SM_CXBORDER, dpi);
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += MetricAt(SM_CXEDGE, dpi);
    if (exStyle & WS_EX_STATICEDGE)
        frame += MetricAt(SM_CXBORDER, dpi);
    RECT insets{frame, frame, frame, frame};
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += MetricAt((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION, dpi);
    if (menu)
        insets.top += MetricAt(SM_CYMENU, dpi);
    if (scrollBars) {
        if (style & WS_VSCROLL)
            insets.right += MetricAt(SM_CXVSCROLL, dpi);
        if (style & WS_HSCROLL)
            insets.bottom += MetricAt(SM_CYHSCROLL, dpi);
    }
    return insets;
}

} // namespace Velk::Platform::Detail

BOOL SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT context)
{
    if (!IsValidContext(context)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (g_processContextSet) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    g_processContext = context;
    g_processContextSet = true;
    return TRUE;
}

DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context)
{
    if (!IsValidContext(context)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DPI_AWARENESS_CONTEXT previous = ThreadDpiContext();
    t_threadContext = context;
    return previous;
}

DPI_AWARENESS_CONTEXT GetThreadDpiAwarenessContext()
{
    return ThreadDpiContext();
}

DPI_AWARENESS GetAwarenessFromDpiAwarenessContext(DPI_AWARENESS_CONTEXT context)
{
    return AwarenessOf(context);
}

BOOL AreDpiAwarenessContextsEqual(DPI_AWARENESS_CONTEXT first, DPI_AWARENESS_CONTEXT second)
{
    return IsValidContext(first) && first == second ? TRUE : FALSE;
}

int GetSystemMetricsForDpi(int index, UINT dpi)
{
    if (IsScreenMetric(index))
        return ScreenMetric(index);
    return MetricAt(index, dpi);
}

int GetSystemMetrics(int index)
{
    if (IsScreenMetric(index))
        return ScreenMetric(index);
    const UINT dpi = AwarenessOf(ThreadDpiContext()) == DPI_AWARENESS_UNAWARE ? 96 : SystemDpi();
    return MetricAt(index, dpi);
}

BOOL AdjustWindowRectExForDpi(RECT* rect, DWORD style, BOOL menu, DWORD exStyle, UINT dpi)
{
    if (!rect || dpi == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT insets = FrameInsets(style, exStyle, menu != FALSE, dpi, false);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    const UINT dpi = AwarenessOf(ThreadDpiContext()) == DPI_AWARENESS_UNAWARE ? 96 : SystemDpi();
    return AdjustWindowRectExForDpi(rect, style, menu, exStyle, dpi);
}

HRESULT SetProcessDpiAwareness(PROCESS_DPI_AWARENESS value)
{
    static const DPI_AWARENESS_CONTEXT contexts[] = {DPI_AWARENESS_CONTEXT_UNAWARE, DPI_AWARENESS_CONTEXT_SYSTEM_AWARE,
                                                     DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE};
    if (value < PROCESS_DPI_UNAWARE || value > PROCESS_PER_MONITOR_DPI_AWARE)
        return E_INVALIDARG;
    if (g_processContextSet)
        return E_ACCESSDENIED;
    g_processContext = contexts[value];
    g_processContextSet = true;
    return S_OK;
}

HRESULT GetProcessDpiAwareness(HANDLE /*process*/, PROCESS_DPI_AWARENESS* value)
{
    if (!value)
        return E_INVALIDARG;
    *value = PROCESS_DPI_AWARENESS(std::max<int>(0, AwarenessOf(g_processContext)));
    return S_OK;
}

HRESULT GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE /*type*/, UINT* dpiX, UINT* dpiY)
{
    const CMonitor* m = FindMonitor(monitor);
    if (!m || !dpiX || !dpiY)
        return E_INVALIDARG;
    *dpiX = *dpiY = m->dpi;
    return S_OK;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const POINT physical = ViewToScreen(point);
    const int m = MonitorOfPoint(physical);
    return m >= 0 ? MonitorHandle(size_t(m)) : Fallback(physical, flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    const POINT a = ViewToScreen(POINT{rect->left, rect->top});
    const POINT b = ViewToScreen(POINT{rect->right, rect->bottom});
    const int m = MonitorOfRect(RECT{a.x, a.y, b.x, b.y});
    return m >= 0 ? MonitorHandle(size_t(m)) : Fallback(a, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    const CMonitor* m = FindMonitor(monitor);
    if (!m || !info || info->cbSize < sizeof(MONITORINFO))
        return FALSE;
    const RECT view = ViewRect(*m);
    info->rcMonitor = view;
    info->rcWork = view;
    info->dwFlags = m == &Monitors()[0] ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

namespace Velk::Platform::Test {

void SetMonitors(const MonitorSpec* monitors, int count)
{
    if (!monitors || count < 1)
        return;
    std::vector<CMonitor>& list = MonitorList();
    list.clear();
    for (int i = 0; i < count; ++i)
        list.push_back(CMonitor{monitors[i].rect, monitors[i].dpi ? monitors[i].dpi : 96});
}

void ResetMonitors()
{
    const MonitorSpec standard{RECT{0, 0, 1920, 1080}, 96};
    SetMonitors(&standard, 1);
}

void SetProcessDefaultDpiContext(DPI_AWARENESS_CONTEXT context)
{
    if (IsValidContext(context))
        g_processContext = context;
    g_processContextSet = false;
    t_threadContext.reset();
}

} // namespace Velk::Platform::Test
