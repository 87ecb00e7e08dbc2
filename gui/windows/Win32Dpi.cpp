#include "gui/windows/Win32Dpi.h"

#include "graphics/fonts/IFont.h"
#include "graphics/surface/Rounding.h"
#include "gui/windows/CWin32WindowClassManager.h"
#include "gui/windows/DpiApi.h"

#include <cmath>

namespace Velk::GUI::Win32 {

using Velk::Graphics::RoundHalfAway;

namespace {

HWND TopLevelOf(HWND window)
{
    while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(window);
        if (!parent)
            break;
        window = parent;
    }
    return window;
}

Velk::Graphics::IFont* ScaledClone(const Velk::Graphics::IFont& font, double factor)
{
    Velk::Graphics::IFont* clone = font.Clone();
    Velk::Graphics::IFontDescription& d = clone->GetDescription();
    d.SetSize(RoundHalfAway(d.GetSize() * factor), d.GetSizeMode());
    return clone;
}

LRESULT ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

bool IsDpiAwarenessActive()
{
    const CDpiApi* api = GetDpiApi();
    if (!api)
        return false;
    const DPI_AWARENESS awareness = api->GetAwarenessFromDpiAwarenessContext(api->GetThreadDpiAwarenessContext());
    return awareness == DPI_AWARENESS_SYSTEM_AWARE || awareness == DPI_AWARENESS_PER_MONITOR_AWARE;
}

bool IsPerMonitorDpiAware()
{
    const CDpiApi* api = GetDpiApi();
    return api && api->GetAwarenessFromDpiAwarenessContext(api->GetThreadDpiAwarenessContext()) ==
                      DPI_AWARENESS_PER_MONITOR_AWARE;
}

bool IsPerMonitorV2OrUnaware()
{
    const CDpiApi* api = GetDpiApi();
    if (!api || !IsDpiAwarenessActive())
        return true;
    return api->AreDpiAwarenessContextsEqual(api->GetThreadDpiAwarenessContext(),
                                             DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != FALSE;
}

UINT GetWindowDpi(HWND window)
{
    if (!window || !IsDpiAwarenessActive())
        return 96;
    const CDpiApi* api = GetDpiApi();
    if (api->GetAwarenessFromDpiAwarenessContext(api->GetWindowDpiAwarenessContext(window)) ==
        DPI_AWARENESS_PER_MONITOR_AWARE)
        return api->GetDpiForWindow(window);
    HMONITOR monitor = MonitorFromWindow(TopLevelOf(window), MONITOR_DEFAULTTONULL);
    UINT x = 0, y = 0;
    if (!monitor || api->GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y) != S_OK || x == 0)
        return 96;
    return x;
}

double GetWindowScaleFactor(HWND window)
{
    if (!window || !IsDpiAwarenessActive())
        return 1.0;
    return GetWindowDpi(window) / 96.0;
}

namespace {

int32_t Scale(int32_t v, double f)
{
    return f == 1.0 || f <= 0 ? v : RoundHalfAway(v * f);
}

} // namespace

Velk::Core::C2DPoint ScaleToWindow(HWND window, const Velk::Core::C2DPoint& p)
{
    const double f = GetWindowScaleFactor(window);
    return Velk::Core::C2DPoint(Scale(p.x, f), Scale(p.y, f));
}

Velk::Core::C2DSize ScaleToWindow(HWND window, const Velk::Core::C2DSize& s)
{
    const double f = GetWindowScaleFactor(window);
    return Velk::Core::C2DSize(Scale(s.width, f), Scale(s.height, f));
}

int32_t ScaleToWindow(HWND window, int32_t length)
{
    return Scale(length, GetWindowScaleFactor(window));
}

Velk::Core::C2DPoint ScaleFromWindow(HWND window, const Velk::Core::C2DPoint& p)
{
    const double f = GetWindowScaleFactor(window);
    return f == 1.0 || f <= 0 ? p : Velk::Core::C2DPoint(Scale(p.x, 1 / f), Scale(p.y, 1 / f));
}

Velk::Core::C2DSize ScaleFromWindow(HWND window, const Velk::Core::C2DSize& s)
{
    const double f = GetWindowScaleFactor(window);
    return f == 1.0 || f <= 0 ? s : Velk::Core::C2DSize(Scale(s.width, 1 / f), Scale(s.height, 1 / f));
}

int32_t ScaleFromWindow(HWND window, int32_t length)
{
    const double f = GetWindowScaleFactor(window);
    return f == 1.0 || f <= 0 ? length : Scale(length, 1 / f);
}

Velk::Core::C2DRectangle ScaleFromWindow(HWND window, const Velk::Core::C2DRectangle& r)
{
    const Velk::Core::C2DPoint origin = ScaleFromWindow(window, r.GetOrigin());
    const Velk::Core::C2DSize size = ScaleFromWindow(window, r.GetSize());
    return Velk::Core::C2DRectangle(origin, size);
}

Velk::Core::C2DRectangle ScaleRect(const Velk::Core::C2DRectangle& r, double fx, double fy)
{
    if ((fx == 1.0 && fy == 1.0) || fx <= 0 || fy <= 0)
        return r;
    const int32_t left = int32_t(std::floor(r.x * fx));
    const int32_t top = int32_t(std::floor(r.y * fy));
    const int32_t right = int32_t(std::ceil((r.x + r.width) * fx));
    const int32_t bottom = int32_t(std::ceil((r.y + r.height) * fy));
    return Velk::Core::C2DRectangle(left, top, right - left, bottom - top);
}

namespace {

// The window's extent in its own pixels: outer size of a child, client size
// of a top-level window.
Velk::Core::C2DSize CurrentExtent(HWND window)
{
    RECT r{};
    if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)
        GetWindowRect(window, &r);
    else
        GetClientRect(window, &r);
    return Velk::Core::C2DSize(r.right - r.left, r.bottom - r.top);
}

double MeasuredScale(HWND window, int32_t logical, int32_t current)
{
    double f = GetWindowScaleFactor(window);
    if (logical > 0 && std::fabs(current - logical * f) >= 0.25)
        f = double(current) / logical;
    return f;
}

} // namespace

double GetMeasuredScaleX(HWND window, int32_t logicalWidth)
{
    return MeasuredScale(window, logicalWidth, CurrentExtent(window).width);
}

double GetMeasuredScaleY(HWND window, int32_t logicalHeight)
{
    return MeasuredScale(window, logicalHeight, CurrentExtent(window).height);
}

Velk::Graphics::IFont* ScaleFont(HWND window, const Velk::Graphics::IFont& font)
{
    const double f = GetWindowScaleFactor(window);
    return IsDpiAwarenessActive() && f != 1.0 ? ScaledClone(font, f) : nullptr;
}

Velk::Graphics::IFont* UnscaleFont(HWND window, const Velk::Graphics::IFont& font)
{
    const double f = GetWindowScaleFactor(window);
    return IsDpiAwarenessActive() && f != 1.0 && f > 0 ? ScaledClone(font, 1 / f) : nullptr;
}

int GetSystemMetric(int index)
{
    if (!IsDpiAwarenessActive())
        return GetSystemMetrics(index);
    const CDpiApi* api = GetDpiApi();
    int value = api->GetSystemMetricsForDpi(index, 96);
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
        HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        UINT x = 96, y = 96;
        if (api->GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &x, &y) == S_OK) {
            const UINT dpi = index == SM_CXSCREEN ? x : y;
            if (dpi)
                value = RoundHalfAway(double(value) / dpi * 96);
        }
    }
    return value;
}

bool AdjustWindowRectForDpi(HWND window, RECT& rect, UINT dpi)
{
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    if (IsDpiAwarenessActive()) {
        const UINT used = dpi < 1 ? GetDpiApi()->GetDpiForWindow(window) : dpi;
        return GetDpiApi()->AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, used) != FALSE;
    }
    return AdjustWindowRectEx(&rect, style, FALSE, exStyle) != FALSE;
}

void EnableNonClientScaling(HWND window)
{
    if (IsDpiAwarenessActive())
        GetDpiApi()->EnableNonClientDpiScaling(window);
}

DPI_AWARENESS_CONTEXT SetThreadDpiContext(DPI_AWARENESS_CONTEXT context)
{
    const CDpiApi* api = GetDpiApi();
    if (!api || !context)
        return nullptr;
    return api->SetThreadDpiAwarenessContext(context);
}

CWindowDpiContext::CWindowDpiContext(HWND window)
{
    if (const CDpiApi* api = GetDpiApi())
        m_previous = SetThreadDpiContext(api->GetWindowDpiAwarenessContext(window));
}

CWindowDpiContext::~CWindowDpiContext()
{
    if (m_previous)
        SetThreadDpiContext(m_previous);
}

Velk::Core::C2DPoint GetPhysicalScreenPosition(const Velk::Core::C2DPoint& logical)
{
    if (!IsDpiAwarenessActive())
        return logical;
    // A hidden 1 x 1 borderless window placed at the logical point tells
    // where that point lies in physical pixels.
    static const bool registered = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ProbeProcedure;
        wc.lpszClassName = "Velk::GUI::ScreenPositionProbe";
        return CWin32WindowClassManager::GetInstance().RegisterClass(wc) || true;
    }();
    (void)registered;
    HWND probe;
    {
        CUnawareContext unaware;
        probe = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"Velk::GUI::ScreenPositionProbe", nullptr,
                                WS_POPUP, logical.x, logical.y, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }
    if (!probe)
        return logical;
    RECT r{};
    GetWindowRect(probe, &r);
    DestroyWindow(probe);
    return Velk::Core::C2DPoint(r.left, r.top);
}

} // namespace Velk::GUI::Win32
