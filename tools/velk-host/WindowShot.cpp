#include "WindowShot.h"

#include "GuiAnswers.h"

#include "platform/win32/StandInTest.h"

#include <cairo.h>

#include <cstdio>

namespace StandIn = Velk::Platform::Test;

namespace VelkHost {

namespace {

// A window's picture as the stand-in writes it, read back; null when either
// step failed.
cairo_surface_t* Picture(HWND window, bool clientOnly, const std::string& path)
{
    cairo_surface_t* picture = nullptr;
    if (StandIn::CaptureWindow(window, path.c_str(), clientOnly)) {
        picture = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(picture);
            picture = nullptr;
        }
    }
    std::remove(path.c_str());
    return picture;
}

bool IsOwnedBy(HWND window, HWND top)
{
    for (HWND owner = GetWindow(window, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER))
        if (owner == top)
            return true;
    return false;
}

} // namespace

bool WriteWindowShot(HWND window, const std::string& file, std::vector<std::string>* over)
{
    const HWND top = GetAncestor(window, GA_ROOT);
    // The topmost owned windows above it (the fine-edit box), the nearest
    // first: drawn in that order. Editors and dialogs that open beside the
    // window are windows of their own, written by their own steps.
    std::vector<HWND> owned;
    for (HWND above = GetWindow(top, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
        if (IsWindowVisible(above) && (GetWindowLongPtrW(above, GWL_EXSTYLE) & WS_EX_TOPMOST) &&
            IsOwnedBy(above, top))
            owned.push_back(above);
    if (owned.empty())
        return StandIn::CaptureWindow(window, file.c_str());

    cairo_surface_t* picture = Picture(window, true, file + ".window.png");
    if (!picture)
        return false;
    cairo_t* context = cairo_create(picture);
    POINT origin {0, 0};
    ClientToScreen(window, &origin);
    bool ok = true;
    for (HWND popup : owned) {
        RECT rect {};
        cairo_surface_t* layer = GetWindowRect(popup, &rect) ? Picture(popup, false, file + ".owned.png") : nullptr;
        if (!layer) {
            ok = false;
            continue;
        }
        cairo_set_source_surface(context, layer, rect.left - origin.x, rect.top - origin.y);
        cairo_paint(context);
        cairo_surface_destroy(layer);
        if (over)
            over->push_back(WindowTitle(popup));
    }
    cairo_destroy(context);
    const std::string temporary = file + ".part";
    ok = ok && cairo_surface_write_to_png(picture, temporary.c_str()) == CAIRO_STATUS_SUCCESS &&
         std::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    cairo_surface_destroy(picture);
    return ok;
}

bool ShotStep(HWND window, const std::string& file)
{
    std::vector<std::string> over;
    if (!WriteWindowShot(window, file, &over)) {
        std::printf("error: the window could not be written to %s\n", file.c_str());
        return false;
    }
    std::printf("window written to %s", file.c_str());
    for (const std::string& title : over)
        std::printf(", \"%s\" over it", title.c_str());
    std::printf("\n");
    return true;
}

} // namespace VelkHost
