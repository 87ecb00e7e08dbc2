// System icons, string resources, help, activation contexts and the
// system's version.
#include "platform/win32/CairoWin32.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/runtime/PlatformLocks.h"

#include <cairo.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

using namespace Velk::Platform::Detail;

namespace {

constexpr int kIconSize = 32;

// A plain picture for each system icon: a disc (or a triangle) with a sign.
std::vector<uint32_t> DrawSystemIcon(uintptr_t id)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSize, kIconSize);
    cairo_t* cr = cairo_create(surface);
    const double c = kIconSize / 2.0;
    const char* sign = "";
    switch (id) {
    case 32513: // hand (error)
        cairo_set_source_rgb(cr, 0.85, 0.15, 0.15);
        cairo_arc(cr, c, c, c - 1, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 22, 22);
        cairo_move_to(cr, 22, 10);
        cairo_line_to(cr, 10, 22);
        cairo_stroke(cr);
        break;
    case 32515: // exclamation (warning)
        cairo_set_source_rgb(cr, 0.95, 0.75, 0.1);
        cairo_move_to(cr, c, 1);
        cairo_line_to(cr, kIconSize - 1, kIconSize - 2);
        cairo_line_to(cr, 1, kIconSize - 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        sign = "!";
        break;
    case 32514: // question
    case 32516: // asterisk (information)
        cairo_set_source_rgb(cr, 0.1, 0.4, 0.85);
        cairo_arc(cr, c, c, c - 1, 0, 2 * M_PI);
        cairo_fill(cr);
        sign = id == 32514 ? "?" : "i";
        break;
    default: // application
        cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
        cairo_rectangle(cr, 2, 4, kIconSize - 4, kIconSize - 8);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.7);
        cairo_rectangle(cr, 2, 4, kIconSize - 4, 5);
        cairo_fill(cr);
        break;
    }
    if (*sign) {
        cairo_set_source_rgb(cr, id == 32515 ? 0 : 1, id == 32515 ? 0 : 1, id == 32515 ? 0 : 1);
        Velk::Platform::PinFontConfiguration();
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 20);
        cairo_text_extents_t te;
        cairo_text_extents(cr, sign, &te);
        cairo_move_to(cr, c - te.width / 2 - te.x_bearing, c + (id == 32515 ? 3 : 0) - te.height / 2 - te.y_bearing);
        cairo_show_text(cr, sign);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<uint32_t> pixels(size_t(kIconSize) * kIconSize);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            // cairo keeps premultiplied pixels; icons keep straight ones.
            const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            const uint32_t a = p >> 24;
            auto un = [a](uint32_t v) { return a ? std::min<uint32_t>(255, (v * 255 + a / 2) / a) : 0; };
            pixels[size_t(y) * kIconSize + size_t(x)] =
                (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
        }
    cairo_surface_destroy(surface);
    return pixels;
}

Velk::Platform::CPlatformMutex g_lock;
std::vector<std::string>& HelpCalls()
{
    static auto* calls = new std::vector<std::string>;
    return *calls;
}

std::atomic<DWORD> g_versionMajor{10};
std::atomic<DWORD> g_versionMinor{0};
std::atomic<int> g_activeContexts{0};
std::atomic<int> g_activations{0};
int g_contextTag;

} // namespace

HICON LoadIconW(HINSTANCE instance, const WCHAR* name)
{
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (instance || !IS_INTRESOURCE(name) || id < 32512 || id > 32516) {
        SetLastError(1814); // ERROR_RESOURCE_NAME_NOT_FOUND
        return nullptr;
    }
    static std::map<uintptr_t, HICON>* icons = new std::map<uintptr_t, HICON>;
    std::lock_guard guard(g_lock);
    HICON& icon = (*icons)[id];
    if (!icon)
        icon = AddIconFromPixels(kIconSize, kIconSize, DrawSystemIcon(id), true);
    return icon;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT /*step*/, HBRUSH /*flicker*/,
                UINT /*flags*/)
{
    int w = 0, h = 0;
    POINT hot{};
    std::vector<uint32_t> pixels;
    if (!dc || !Velk::Platform::Test::GetCursorImage(icon, w, h, hot, &pixels))
        return FALSE;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const uint32_t p = pixels[size_t(row) * size_t(w) + size_t(col)];
            const uint32_t a = p >> 24;
            auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
            reinterpret_cast<uint32_t*>(data + row * stride)[col] =
                (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
        }
    cairo_surface_mark_dirty(image);
    WithCairo(dc, [&](cairo_t* cr) {
        cairo_translate(cr, x, y);
        if (width > 0 && height > 0)
            cairo_scale(cr, double(width) / w, double(height) / h);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
    });
    cairo_surface_destroy(image);
    return TRUE;
}

int LoadStringW(HINSTANCE /*instance*/, UINT /*id*/, WCHAR* buffer, int size)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    SetLastError(1814);
    return 0;
}

BOOL WinHelpW(HWND /*window*/, const WCHAR* helpFile, UINT command, ULONG_PTR data)
{
    std::lock_guard guard(g_lock);
    HelpCalls().push_back(ToUtf8(helpFile) + "|" + std::to_string(command) + "|" + std::to_string(data));
    return TRUE;
}

HANDLE CreateActCtxW(const ACTCTXW* context)
{
    if (!context || context->cbSize < sizeof(ULONG) + sizeof(DWORD)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return &g_contextTag;
}

BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie)
{
    if (context != &g_contextTag || !cookie)
        return FALSE;
    *cookie = ULONG_PTR(++g_activations);
    ++g_activeContexts;
    return TRUE;
}

BOOL DeactivateActCtx(DWORD /*flags*/, ULONG_PTR cookie)
{
    if (!cookie)
        return FALSE;
    --g_activeContexts;
    return TRUE;
}

void ReleaseActCtx(HANDLE /*context*/) {}

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW))
        return FALSE;
    info->dwMajorVersion = g_versionMajor;
    info->dwMinorVersion = g_versionMinor;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = 2; // VER_PLATFORM_WIN32_NT
    info->szCSDVersion[0] = 0;
    return TRUE;
}

namespace Velk::Platform::Test {

std::vector<std::string> GetWinHelpCalls()
{
    std::lock_guard guard(g_lock);
    return HelpCalls();
}

void ClearWinHelpCalls()
{
    std::lock_guard guard(g_lock);
    HelpCalls().clear();
}

void SetSystemVersion(DWORD major, DWORD minor)
{
    g_versionMajor = major;
    g_versionMinor = minor;
}

int ActiveActivationContexts()
{
    return g_activeContexts;
}

int ActivationCount()
{
    return g_activations;
}

} // namespace Velk::Platform::Test
