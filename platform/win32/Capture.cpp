// Pictures of windows for tests (PNG files and pixel probes), and moving a
// window to a monitor of another DPI as a user would.
#include "platform/win32/StandInTest.h"
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/runtime/PlatformLocks.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

// Straight ARGB of a window's pixel: opaque, then the layered alpha.
uint32_t Compose(uint32_t pixel, BYTE alpha)
{
    return (uint32_t(alpha) << 24) | (pixel & 0xFFFFFF);
}

struct CArea
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    BYTE alpha = 255;
    HWND top = nullptr;  // whose store it came from (null: printed)
    RECT inStore{0, 0, 0, 0};
};

// Copies an area of a window (client or whole) out of its top-level store.
bool CopyFromStore(HWND window, bool clientOnly, CArea& area)
{
    Lock lock(TableLock());
    const CWindowObject* w = PeekWindowObject(window);
    if (!w)
        return false;
    const CWindowObject* top = TopLevelOf(*w);
    if (!top->store)
        return false;
    const RECT screen = ScreenRectOf(*w);
    int x = screen.left - top->rect.left, y = screen.top - top->rect.top;
    area.width = screen.right - screen.left;
    area.height = screen.bottom - screen.top;
    if (clientOnly) {
        x += w->insets.left;
        y += w->insets.top;
        area.width = ClientWidth(*w);
        area.height = ClientHeight(*w);
    }
    area.alpha = (top->exStyle & WS_EX_LAYERED) && (top->layeredFlags & LWA_ALPHA) ? top->layeredAlpha : 255;
    area.top = top->handle;
    area.inStore = RECT{x, y, x + area.width, y + area.height};
    area.pixels.assign(size_t(std::max(area.width, 0)) * size_t(std::max(area.height, 0)), 0);
    const CBitmapObject& store = *top->store;
    for (int j = 0; j < area.height; ++j)
        for (int i = 0; i < area.width; ++i) {
            const int sx = x + i, sy = y + j;
            if (sx < 0 || sy < 0 || sx >= store.width || sy >= store.height)
                continue;
            uint32_t v;
            std::memcpy(&v, store.bits.get() + size_t(sy) * size_t(store.stride) + size_t(sx) * 4, 4);
            area.pixels[size_t(j) * size_t(area.width) + size_t(i)] = Compose(v, area.alpha);
        }
    return true;
}

bool CopyFromPrint(HWND window, bool clientOnly, CArea& area)
{
    HBITMAP bitmap = Velk::Platform::Test::PrintWindowToBitmap(window);
    if (!bitmap)
        return false;
    RECT insets{}, full{};
    BYTE alpha = 255;
    int clientWidth = 0, clientHeight = 0;
    {
        Lock lock(TableLock());
        const CWindowObject* w = PeekWindowObject(window);
        if (w) {
            insets = w->insets;
            full = w->rect;
            clientWidth = ClientWidth(*w);
            clientHeight = ClientHeight(*w);
            if ((w->exStyle & WS_EX_LAYERED) && (w->layeredFlags & LWA_ALPHA))
                alpha = w->layeredAlpha;
        }
    }
    const int x = clientOnly ? insets.left : 0, y = clientOnly ? insets.top : 0;
    area.width = clientOnly ? clientWidth : full.right - full.left;
    area.height = clientOnly ? clientHeight : full.bottom - full.top;
    area.alpha = alpha;
    area.pixels.assign(size_t(std::max(area.width, 0)) * size_t(std::max(area.height, 0)), 0);
    for (int j = 0; j < area.height; ++j)
        for (int i = 0; i < area.width; ++i)
            area.pixels[size_t(j) * size_t(area.width) + size_t(i)] =
                Compose(Velk::Platform::Test::GetBitmapPixel(bitmap, x + i, y + j), alpha);
    DeleteObject(bitmap);
    return true;
}

bool CaptureArea(HWND window, bool clientOnly, CArea& area)
{
    if (!IsWindow(window))
        return false;
    if (IsWindowVisible(window)) {
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
            PaintTree(window);
        if (!CopyFromStore(window, clientOnly, area))
            return false;
        // Foreign editors draw into real windows of the display, not the store.
        const CPresenterHooks* hooks = PresenterHooks();
        if (hooks && hooks->overlayForeign && !area.pixels.empty())
            hooks->overlayForeign(area.top, area.inStore, area.pixels.data(), area.alpha);
        return true;
    }
    return CopyFromPrint(window, clientOnly, area);
}

void SendToDescendants(HWND window, UINT message, bool parentsFirst)
{
    std::vector<HWND> children;
    {
        Lock lock(TableLock());
        const CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return;
        children = w->children;
    }
    for (HWND child : children) {
        if (parentsFirst)
            SendMessageW(child, message, 0, 0);
        SendToDescendants(child, message, parentsFirst);
        if (!parentsFirst)
            SendMessageW(child, message, 0, 0);
    }
}

} // namespace

namespace Velk::Platform::Test {

HBITMAP PrintWindowToBitmap(HWND window)
{
    RECT r{};
    {
        Lock lock(TableLock());
        const CWindowObject* w = FindWindowObject(window);
        if (!w)
            return nullptr;
        r = w->rect;
    }
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (!bitmap)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return bitmap;
}

bool CaptureWindow(HWND window, const char* pngPath, bool clientOnly)
{
    CArea area;
    if (!pngPath || !CaptureArea(window, clientOnly, area) || area.width <= 0 || area.height <= 0)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int j = 0; j < area.height; ++j)
        for (int i = 0; i < area.width; ++i) {
            // cairo keeps premultiplied pixels.
            const uint32_t v = area.pixels[size_t(j) * size_t(area.width) + size_t(i)];
            const uint32_t a = v >> 24;
            auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
            const uint32_t p = (a << 24) | (premultiply((v >> 16) & 0xFF) << 16) |
                               (premultiply((v >> 8) & 0xFF) << 8) | premultiply(v & 0xFF);
            std::memcpy(data + size_t(j) * size_t(stride) + size_t(i) * 4, &p, 4);
        }
    cairo_surface_mark_dirty(surface);
    const std::string temporary = std::string(pngPath) + ".part" + std::to_string(::getpid());
    bool written = cairo_surface_write_to_png(surface, temporary.c_str()) == CAIRO_STATUS_SUCCESS;
    written = written && std::rename(temporary.c_str(), pngPath) == 0;
    if (!written)
        std::remove(temporary.c_str());
    cairo_surface_destroy(surface);
    return written;
}

uint32_t GetWindowPixel(HWND window, int x, int y)
{
    CArea area;
    if (!CaptureArea(window, true, area) || x < 0 || y < 0 || x >= area.width || y >= area.height)
        return 0;
    return area.pixels[size_t(y) * size_t(area.width) + size_t(x)];
}

void MoveToMonitor(HWND window, int monitor)
{
    const auto& monitors = Monitors();
    if (monitor < 0 || size_t(monitor) >= monitors.size())
        return;
    const CMonitor target = monitors[size_t(monitor)];
    RECT rect{};
    UINT oldDpi = 96;
    DPI_AWARENESS_CONTEXT context = nullptr;
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w || (w->style & WS_CHILD))
            return;
        rect = w->rect;
        oldDpi = MonitorDpiOf(*w);
        context = w->dpiContext;
    }
    int from = MonitorOfRect(rect);
    if (from < 0)
        from = NearestMonitor(POINT{rect.left, rect.top});
    const RECT source = monitors[size_t(from)].rect;
    const double f = double(target.dpi) / oldDpi;
    const int left = target.rect.left + int((rect.left - source.left) * f);
    const int top = target.rect.top + int((rect.top - source.top) * f);
    SIZE size{LONG((rect.right - rect.left) * f + 0.5), LONG((rect.bottom - rect.top) * f + 0.5)};
    if (target.dpi == oldDpi) {
        // A plain move: the system tells nothing of a DPI that stays.
        const DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (previous)
            SetThreadDpiAwarenessContext(previous);
        return;
    }
    const bool perMonitor = AwarenessOf(context) == DPI_AWARENESS_PER_MONITOR_AWARE;
    const bool v2 = context == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2;
    if (v2) {
        SIZE asked{};
        if (SendMessageW(window, WM_GETDPISCALEDSIZE, WPARAM(target.dpi), reinterpret_cast<LPARAM>(&asked)))
            size = asked;
    }
    {
        // The window is on the new monitor (with its old size) when it hears of it.
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return;
        const RECT before = w->rect;
        w->rect = RECT{left, top, left + (before.right - before.left), top + (before.bottom - before.top)};
        w->insets = FrameInsets(w->style, w->exStyle, false, TreeDpiOf(*w), true);
        UpdateStore(*w);
    }
    if (!perMonitor) {
        // Its own pixels stay as they were; the system scales them anew.
        OnWindowRectChanged(window, rect, true);
        return;
    }
    if (v2)
        SendToDescendants(window, WM_DPICHANGED_BEFOREPARENT, true);
    RECT suggested{left, top, left + size.cx, top + size.cy};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(int(target.dpi), int(target.dpi)), reinterpret_cast<LPARAM>(&suggested));
    if (v2)
        SendToDescendants(window, WM_DPICHANGED_AFTERPARENT, true);
}

} // namespace Velk::Platform::Test
