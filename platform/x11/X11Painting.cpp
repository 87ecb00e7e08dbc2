// The X11 presenter's pixels: copies of the stand-in's stores put on the X
// windows (through MIT-SHM or in strips, stretched for a scaled window), the
// foreign editors' pixels read back over a picture, and _VELK_READY.
#include "platform/x11/X11PresenterParts.h"

#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/win32/internal/Queues.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Velk::Platform::Detail;
namespace StandIn = Velk::Platform::Test;

namespace Velk::Platform::X11::Presenting {


// The frame around a window's client area; false once the window is gone.
static bool ClientInsets(HWND hwnd, RECT& insets)
{
    std::lock_guard lock(TableLock());
    const CWindowObject* w = PeekWindowObject(hwnd);
    if (!w)
        return false;
    insets = w->insets;
    return true;
}

void CPresenter::Painted(HWND top, const RECT& storeArea)
{
    if (!m_conn || lost.load())
        return;
    RECT insets{};
    if (!ClientInsets(top, insets))
        return;
    CopyClient(top, RECT{storeArea.left - insets.left, storeArea.top - insets.top, storeArea.right - insets.left,
                         storeArea.bottom - insets.top});
    xcb_flush(m_conn);
}

// What the display shows of the foreign editors' X windows inside an area of
// a top-level window's store, read back from the server over the picture.
void CPresenter::OverlayForeign(HWND top, const RECT& storeArea, uint32_t* pixels, BYTE alpha)
{
    if (!m_conn || lost.load() || !m_pixelsShown)
        return;
    RECT insets{};
    if (!ClientInsets(top, insets))
        return;
    struct CChild
    {
        xcb_window_t xid;
        RECT rect, treeRect;
    };
    std::vector<CChild> children;
    double scale = 1.0;
    {
        std::lock_guard guard(m_mutex);
        auto it = m_windows.find(top);
        if (it == m_windows.end() || !it->second.mapped)
            return;
        scale = it->second.scale;
        for (const auto& [host, child] : it->second.foreign)
            if (child.mapped)
                children.push_back({child.xid, child.rect, child.treeRect});
    }
    const int areaWidth = storeArea.right - storeArea.left;
    for (const CChild& child : children) {
        // The child in store pixels, and the part of it in the area.
        const RECT inStore{child.treeRect.left + insets.left, child.treeRect.top + insets.top,
                           child.treeRect.right + insets.left, child.treeRect.bottom + insets.top};
        const RECT part{std::max(inStore.left, storeArea.left), std::max(inStore.top, storeArea.top),
                        std::min(inStore.right, storeArea.right), std::min(inStore.bottom, storeArea.bottom)};
        if (part.right <= part.left || part.bottom <= part.top)
            continue;
        // What the display shows of it there (a stretched window's part is larger).
        const RECT relative{part.left - inStore.left, part.top - inStore.top, part.right - inStore.left,
                            part.bottom - inStore.top};
        RECT shown = ScaleOutwards(relative, scale);
        shown.right = std::min<LONG>(shown.right, child.rect.right - child.rect.left);
        shown.bottom = std::min<LONG>(shown.bottom, child.rect.bottom - child.rect.top);
        const int shownWidth = shown.right - shown.left, shownHeight = shown.bottom - shown.top;
        if (shownWidth <= 0 || shownHeight <= 0)
            continue;
        auto* image = xcb_get_image_reply(m_conn,
                                          xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, child.xid, int16_t(shown.left),
                                                        int16_t(shown.top), uint16_t(shownWidth), uint16_t(shownHeight), ~0u),
                                          nullptr);
        if (!image)
            continue;
        if (size_t(xcb_get_image_data_length(image)) >= size_t(shownWidth) * size_t(shownHeight) * 4) {
            const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
            for (int y = part.top; y < part.bottom; ++y)
                for (int x = part.left; x < part.right; ++x) {
                    // The display pixel at the store pixel's centre.
                    const int u = std::clamp(int((x - inStore.left + 0.5) * scale) - int(shown.left), 0, shownWidth - 1);
                    const int v = std::clamp(int((y - inStore.top + 0.5) * scale) - int(shown.top), 0, shownHeight - 1);
                    pixels[size_t(y - storeArea.top) * size_t(areaWidth) + size_t(x - storeArea.left)] =
                        (uint32_t(alpha) << 24) | (data[size_t(v) * size_t(shownWidth) + size_t(u)] & 0xFFFFFF);
                }
        }
        std::free(image);
    }
}

// Copies a rectangle of a window's client area (store pixels) to its X window,
// on the window's own thread (the one that draws into the store); a scaled
// window's pixels are stretched to the display's, each display pixel taking
// the store pixel it lies on.
void CPresenter::CopyClient(HWND hwnd, RECT area)
{
    if (!m_pixelsShown)
        return;
    xcb_window_t xid = 0;
    double scale = 1.0;
    RECT shownClient{};
    {
        std::lock_guard guard(m_mutex);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end() || !it->second.mapped)
            return;
        xid = it->second.xid;
        scale = it->second.scale;
        shownClient = it->second.client;
    }
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    {
        std::lock_guard lock(TableLock());
        const CWindowObject* w = PeekWindowObject(hwnd);
        if (!w || !w->store || !w->store->bits)
            return;
        const CBitmapObject& store = *w->store;
        area.left = std::max<LONG>(area.left, 0);
        area.top = std::max<LONG>(area.top, 0);
        area.right = std::min<LONG>(area.right, ClientWidth(*w));
        area.bottom = std::min<LONG>(area.bottom, ClientHeight(*w));
        // Only what the store holds.
        area.right = std::min<LONG>(area.right, store.width - w->insets.left);
        area.bottom = std::min<LONG>(area.bottom, store.height - w->insets.top);
        width = area.right - area.left;
        height = area.bottom - area.top;
        if (width <= 0 || height <= 0)
            return;
        if (scale == 1.0) {
            pixels.resize(size_t(width) * size_t(height));
            for (int y = 0; y < height; ++y)
                std::memcpy(&pixels[size_t(y) * size_t(width)],
                            store.Row(w->insets.top + area.top + y) + size_t(w->insets.left + area.left) * 4,
                            size_t(width) * 4);
        } else {
            const RECT shown = ScaleOutwards(area, scale);
            const RECT target{shown.left, shown.top, std::min<LONG>(shown.right, shownClient.right - shownClient.left),
                              std::min<LONG>(shown.bottom, shownClient.bottom - shownClient.top)};
            const int sourceRight = area.right, sourceBottom = area.bottom;
            area = target;
            width = target.right - target.left;
            height = target.bottom - target.top;
            if (width <= 0 || height <= 0)
                return;
            pixels.resize(size_t(width) * size_t(height));
            // The store's column under each display column, the same on every row.
            std::vector<int> columns(static_cast<size_t>(width));
            for (int x = 0; x < width; ++x)
                columns[size_t(x)] = w->insets.left + std::min(sourceRight - 1, int((target.left + x + 0.5) / scale));
            for (int y = 0; y < height; ++y) {
                const int sy = std::min(sourceBottom - 1, int((target.top + y + 0.5) / scale));
                const auto* row = reinterpret_cast<const uint32_t*>(store.Row(w->insets.top + sy));
                uint32_t* out = &pixels[size_t(y) * size_t(width)];
                for (int x = 0; x < width; ++x)
                    out[x] = row[columns[size_t(x)]];
            }
        }
    }
    PutPixels(xid, area.left, area.top, width, height, pixels.data());
    std::lock_guard guard(m_mutex);
    auto it = m_windows.find(hwnd);
    if (it != m_windows.end() && it->second.xid == xid) {
        it->second.painted = true;
        MarkReady(it->second);
    }
}

// A window the program takes the user's input in, whose pixels reached the
// display, says so with _VELK_READY (1): a program or test driving it waits
// for that before its first click or key. Under m_mutex.
void CPresenter::MarkReady(CShown& shown)
{
    if (!m_ready || !shown.painted || shown.readyMarked || !shown.mapped)
        return;
    const uint32_t one = 1;
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, shown.xid, m_atoms[VELK_READY_ATOM], XCB_ATOM_CARDINAL, 32, 1,
                        &one);
    shown.readyMarked = true;
}

void CPresenter::PublishReady()
{
    if (!m_conn || lost.load())
        return;
    {
        std::lock_guard guard(m_mutex);
        m_ready = true;
        for (auto& [hwnd, shown] : m_windows)
            MarkReady(shown);
    }
    xcb_flush(m_conn);
}

bool CPresenter::EnsureShm(size_t bytes)
{
    if (m_shmAddr && m_shmSize >= bytes)
        return true;
    DropShm();
    const size_t size = std::max<size_t>(bytes, 1 << 20);
    m_shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (m_shmId < 0)
        return false;
    void* addr = shmat(m_shmId, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(m_shmId, IPC_RMID, nullptr);
        m_shmId = -1;
        return false;
    }
    m_shmAddr = static_cast<uint8_t*>(addr);
    m_seg = xcb_generate_id(m_conn);
    xcb_generic_error_t* error = xcb_request_check(m_conn, xcb_shm_attach_checked(m_conn, m_seg, uint32_t(m_shmId), 0));
    // Gone as soon as both sides let go.
    shmctl(m_shmId, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(m_shmAddr);
        m_shmAddr = nullptr;
        m_seg = 0;
        Log("x11: %s\n", "the display refused the shared segment; pixels go in strips");
        useShm.store(false);
        return false;
    }
    m_shmSize = size;
    return true;
}

void CPresenter::DropShm()
{
    if (!m_shmAddr)
        return;
    if (m_conn && !lost.load())
        xcb_shm_detach(m_conn, m_seg);
    shmdt(m_shmAddr);
    m_shmAddr = nullptr;
    m_shmSize = 0;
    m_seg = 0;
}

void CPresenter::PutPixels(xcb_window_t xid, int x, int y, int width, int height, const uint32_t* pixels)
{
    std::lock_guard guard(m_pixelMutex);
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (useShm.load() && EnsureShm(bytes)) {
        std::memcpy(m_shmAddr, pixels, bytes);
        xcb_shm_put_image(m_conn, xid, m_gc, uint16_t(width), uint16_t(height), 0, 0, uint16_t(width),
                          uint16_t(height), int16_t(x), int16_t(y), m_screen->root_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                          m_seg, 0);
        // The segment is used again only after the server has read it.
        if (auto* r = xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr))
            std::free(r);
        return;
    }
    // Strips as large as one request may be.
    const size_t maxBytes = size_t(xcb_get_maximum_request_length(m_conn)) * 4 - 64;
    const int rowsPerStrip = std::max(1, int(maxBytes / (size_t(width) * 4)));
    for (int row = 0; row < height; row += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, height - row);
        xcb_put_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, m_gc, uint16_t(width), uint16_t(rows), int16_t(x),
                      int16_t(y + row), 0, m_screen->root_depth, uint32_t(size_t(width) * size_t(rows) * 4),
                      reinterpret_cast<const uint8_t*>(pixels + size_t(row) * size_t(width)));
    }
    xcb_flush(m_conn);
}

} // namespace Velk::Platform::X11::Presenting
