// Update regions and painting. Every top-level window draws into a store of
// its own (32-bit pixels of its whole rectangle); window DCs draw there,
// clipped to the visible part of the window and, from BeginPaint, to the
// update region. How the stores are later shown is not this file's concern.
#include "platform/win32/internal/GdiInternal.h"
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

constexpr uint32_t kFrameColor = 0xFFF0F0F0;
constexpr uint32_t kCaptionColor = 0xFFE3E3E3;
constexpr uint32_t kBorderColor = 0xFF7A7A7A;
constexpr int kMaxStoreSide = 16384;

class CRegion
{
public:
    CRegion() { pixman_region32_init(&m_region); }
    CRegion(int x, int y, int width, int height)
    {
        if (width > 0 && height > 0)
            pixman_region32_init_rect(&m_region, x, y, unsigned(width), unsigned(height));
        else
            pixman_region32_init(&m_region);
    }
    ~CRegion() { pixman_region32_fini(&m_region); }
    CRegion(const CRegion&) = delete;
    CRegion& operator=(const CRegion&) = delete;

    pixman_region32_t* Get() { return &m_region; }
    bool IsEmpty() { return !pixman_region32_not_empty(&m_region); }

private:
    pixman_region32_t m_region;
};

POINT ClientOriginOf(const CWindowObject& w)
{
    const RECT r = ScreenRectOf(w);
    return POINT{r.left + w.insets.left, r.top + w.insets.top};
}

// Cuts a region given relative to a point of the window (screen
// coordinates) to every ancestor's client area, without the siblings above
// of each window on the way that has WS_CLIPSIBLINGS.
void ClipToAncestors(const CWindowObject& w, POINT origin, pixman_region32_t& out)
{
    const CWindowObject* current = &w;
    while (current->style & WS_CHILD) {
        const CWindowObject* parent = PeekWindowObject(current->parent);
        if (!parent)
            break;
        const POINT p = ClientOriginOf(*parent);
        const int dx = p.x - origin.x, dy = p.y - origin.y;
        CRegion area(dx, dy, ClientWidth(*parent), ClientHeight(*parent));
        pixman_region32_intersect(&out, &out, area.Get());
        if (current->style & WS_CLIPSIBLINGS)
            for (HWND h : parent->children) {
                if (h == current->handle)
                    break;
                const CWindowObject* s = PeekWindowObject(h);
                if (s && (s->style & WS_VISIBLE)) {
                    CRegion sibling(dx + s->rect.left, dy + s->rect.top, s->rect.right - s->rect.left,
                                    s->rect.bottom - s->rect.top);
                    pixman_region32_subtract(&out, &out, sibling.Get());
                }
            }
        current = parent;
    }
}

// The part of the client area that drawing may reach: inside every
// ancestor's client area, without siblings above (WS_CLIPSIBLINGS) and, with
// WS_CLIPCHILDREN, without the window's own children. Client coordinates.
void VisibleRegion(const CWindowObject& w, pixman_region32_t& out)
{
    pixman_region32_fini(&out);
    if (!IsShownInTree(w)) {
        pixman_region32_init(&out);
        return;
    }
    pixman_region32_init_rect(&out, 0, 0, unsigned(std::max(ClientWidth(w), 0)), unsigned(std::max(ClientHeight(w), 0)));
    const POINT origin = ClientOriginOf(w);
    if (w.style & WS_CLIPCHILDREN)
        for (HWND h : w.children) {
            const CWindowObject* c = PeekWindowObject(h);
            if (c && (c->style & WS_VISIBLE)) {
                CRegion child(c->rect.left, c->rect.top, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top);
                pixman_region32_subtract(&out, &out, child.Get());
            }
        }
    ClipToAncestors(w, origin, out);
}

// The same for the whole window (its frame included), in window
// coordinates: a child's frame never reaches beyond its parent's client area.
void VisibleWindowRegion(const CWindowObject& w, pixman_region32_t& out)
{
    pixman_region32_fini(&out);
    if (!IsShownInTree(w)) {
        pixman_region32_init(&out);
        return;
    }
    const RECT screen = ScreenRectOf(w);
    pixman_region32_init_rect(&out, 0, 0, unsigned(std::max(int(screen.right - screen.left), 0)),
                              unsigned(std::max(int(screen.bottom - screen.top), 0)));
    ClipToAncestors(w, POINT{screen.left, screen.top}, out);
}

void Fill(CBitmapObject& store, int left, int top, int right, int bottom, uint32_t color)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, store.width);
    bottom = std::min(bottom, store.height);
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(store.bits.get() + size_t(y) * size_t(store.stride));
        std::fill(row + left, row + std::max(left, right), color);
    }
}

// A plain frame: the non-client area, its border and a caption band.
void PaintFrame(CBitmapObject& store, const CWindowObject& w)
{
    const RECT& in = w.insets;
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0)
        return;
    const int width = store.width, height = store.height;
    Fill(store, 0, 0, width, in.top, kFrameColor);
    Fill(store, 0, height - in.bottom, width, height, kFrameColor);
    Fill(store, 0, in.top, in.left, height - in.bottom, kFrameColor);
    Fill(store, width - in.right, in.top, width, height - in.bottom, kFrameColor);
    const int frame = std::min({in.left, in.right, in.bottom});
    if ((w.style & WS_CAPTION) == WS_CAPTION)
        Fill(store, frame, frame, width - frame, in.top, kCaptionColor);
    if (frame > 0) {
        Fill(store, 0, 0, width, 1, kBorderColor);
        Fill(store, 0, height - 1, width, height, kBorderColor);
        Fill(store, 0, 0, 1, height, kBorderColor);
        Fill(store, width - 1, 0, width, height, kBorderColor);
    }
}

bool WindowTarget(const CDCObject& dc, CDCTarget& target)
{
    Lock lock(TableLock());
    const CWindowObject* w = PeekWindowObject(dc.window);
    if (!w)
        return false;
    const CWindowObject* top = TopLevelOf(*w);
    if (!top->store || !top->store->bits)
        return false;
    const RECT screen = ScreenRectOf(*w);
    const POINT origin = dc.wholeWindow ? POINT{screen.left, screen.top} : ClientOriginOf(*w);
    target.bitmap = top->store.get();
    target.handle = nullptr;
    target.offsetX = origin.x - top->rect.left;
    target.offsetY = origin.y - top->rect.top;
    CRegion visible;
    if (dc.wholeWindow) {
        target.width = screen.right - screen.left;
        target.height = screen.bottom - screen.top;
        VisibleWindowRegion(*w, *visible.Get());
    } else {
        target.width = ClientWidth(*w);
        target.height = ClientHeight(*w);
        VisibleRegion(*w, *visible.Get());
    }
    if (dc.paintClip)
        pixman_region32_intersect(visible.Get(), visible.Get(), dc.paintClip.get());
    dc.visibleClip = NewRegionCopy(*visible.Get());
    target.systemClip = dc.visibleClip.get();
    return true;
}

// A presenter shows what a window DC drew: its area of the top-level store.
void TellPresenter(const CDCObject& dc)
{
    const CPresenterHooks* hooks = PresenterHooks();
    if (!hooks || !hooks->painted || dc.type != CDCObject::EType::Window)
        return;
    HWND top = nullptr;
    RECT area{};
    {
        Lock lock(TableLock());
        const CWindowObject* w = PeekWindowObject(dc.window);
        if (!w || w->desktop || w->messageOnly)
            return;
        const CWindowObject* t = TopLevelOf(*w);
        if (!t->store)
            return;
        const RECT screen = ScreenRectOf(*w);
        const POINT origin = dc.wholeWindow ? POINT{screen.left, screen.top} : ClientOriginOf(*w);
        const int x = origin.x - t->rect.left, y = origin.y - t->rect.top;
        area = dc.wholeWindow ? RECT{x, y, x + int(screen.right - screen.left), y + int(screen.bottom - screen.top)}
                              : RECT{x, y, x + ClientWidth(*w), y + ClientHeight(*w)};
        if (dc.paintClip) {
            const pixman_box32_t* e = pixman_region32_extents(dc.paintClip.get());
            if (e->x2 <= e->x1 || e->y2 <= e->y1)
                return;
            area = RECT{std::max<LONG>(area.left, x + e->x1), std::max<LONG>(area.top, y + e->y1),
                        std::min<LONG>(area.right, x + e->x2), std::min<LONG>(area.bottom, y + e->y2)};
        }
        top = t->handle;
    }
    if (area.right > area.left && area.bottom > area.top)
        hooks->painted(top, area);
}

HDC NewWindowDC(HWND window, bool wholeWindow)
{
    HDC dc = CreateWindowDC(window, false);
    if (auto* d = Find<CDCObject>(dc)) {
        d->targetProvider = WindowTarget;
        d->wholeWindow = wholeWindow;
    }
    return dc;
}

bool NeedsPaint(const CWindowObject& w)
{
    return w.redraw && pixman_region32_not_empty(const_cast<pixman_region32_t*>(&w.update)) && IsShownInTree(w);
}

int Depth(const CWindowObject& w)
{
    int depth = 0;
    for (const CWindowObject* c = &w; c->style & WS_CHILD; ++depth) {
        c = PeekWindowObject(c->parent);
        if (!c)
            break;
    }
    return depth;
}

// The shallowest window that needs painting among those the test accepts.
template <class F>
HWND FindPaintable(F accept)
{
    Lock lock(TableLock());
    HWND best = nullptr;
    int bestDepth = 0;
    ForEachObject(EObjectKind::Window, [&](void* handle, CObject& object) {
        auto& w = static_cast<CWindowObject&>(object);
        if (!NeedsPaint(w) || !accept(w))
            return;
        const int depth = Depth(w);
        if (!best || depth < bestDepth) {
            best = static_cast<HWND>(handle);
            bestDepth = depth;
        }
    });
    return best;
}

bool AreaOf(HWND window, const RECT* rect, HRGN region, CRegion& area, bool& whole)
{
    whole = false;
    if (region) {
        auto* r = Find<CRegionObject>(region);
        if (!r)
            return false;
        pixman_region32_copy(area.Get(), &r->region);
    } else if (rect) {
        if (rect->right > rect->left && rect->bottom > rect->top)
            pixman_region32_init_rect(area.Get(), rect->left, rect->top, unsigned(rect->right - rect->left),
                                      unsigned(rect->bottom - rect->top));
    } else {
        whole = true;
    }
    return IsWindow(window) != FALSE;
}

} // namespace

namespace Velk::Platform::Detail {

int ClientWidth(const CWindowObject& w)
{
    return std::max(0, int(w.rect.right - w.rect.left - w.insets.left - w.insets.right));
}

int ClientHeight(const CWindowObject& w)
{
    return std::max(0, int(w.rect.bottom - w.rect.top - w.insets.top - w.insets.bottom));
}

bool IsShownInTree(const CWindowObject& w)
{
    const CWindowObject* c = &w;
    while (c) {
        if (!(c->style & WS_VISIBLE) || c->messageOnly)
            return false;
        if (!(c->style & WS_CHILD))
            return true;
        c = PeekWindowObject(c->parent);
    }
    return false;
}

void UpdateStore(CWindowObject& w)
{
    if ((w.style & WS_CHILD) || w.messageOnly || w.desktop)
        return;
    const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    if (width <= 0 || height <= 0 || width > kMaxStoreSide || height > kMaxStoreSide) {
        w.store.reset();
        return;
    }
    if (w.store && w.store->width == width && w.store->height == height) {
        PaintFrame(*w.store, w);
        return;
    }
    auto store = std::make_unique<CBitmapObject>();
    if (!AllocateBitmap(*store, width, height, 32)) {
        w.store.reset();
        return;
    }
    Fill(*store, 0, 0, width, height, kFrameColor);
    if (w.store) {
        const int rows = std::min(height, w.store->height);
        const size_t bytes = size_t(std::min(width, w.store->width)) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(store->bits.get() + size_t(y) * size_t(store->stride),
                        w.store->bits.get() + size_t(y) * size_t(w.store->stride), bytes);
    }
    PaintFrame(*store, w);
    w.store = std::move(store);
}

void OnWindowRectChanged(HWND window, const RECT& oldRect, bool redraw)
{
    HWND parent = nullptr;
    RECT oldArea{}, newArea{};
    bool child = false, sized = false, shown = false;
    int oldClientWidth = 0, oldClientHeight = 0;
    {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return;
        child = (w->style & WS_CHILD) != 0;
        sized = (oldRect.right - oldRect.left) != (w->rect.right - w->rect.left) ||
                (oldRect.bottom - oldRect.top) != (w->rect.bottom - w->rect.top);
        oldClientWidth = std::max(0, int(oldRect.right - oldRect.left - w->insets.left - w->insets.right));
        oldClientHeight = std::max(0, int(oldRect.bottom - oldRect.top - w->insets.top - w->insets.bottom));
        if (!child)
            UpdateStore(*w);
        shown = IsShownInTree(*w);
        parent = w->parent;
        oldArea = oldRect;
        newArea = w->rect;
    }
    if (!shown)
        return;
    if (!child) {
        if (!sized)
            return;
        // The store keeps what it had; only what is new needs painting.
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        CRegion exposed(0, 0, ClientWidth(*w), ClientHeight(*w));
        CRegion kept(0, 0, oldClientWidth, oldClientHeight);
        pixman_region32_subtract(exposed.Get(), exposed.Get(), kept.Get());
        if (!exposed.IsEmpty())
            ChangeUpdateRegion(window, exposed.Get(), RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, false);
        return;
    }
    if (!redraw)
        return;
    CRegion exposed(oldArea.left, oldArea.top, oldArea.right - oldArea.left, oldArea.bottom - oldArea.top);
    CRegion covered(newArea.left, newArea.top, newArea.right - newArea.left, newArea.bottom - newArea.top);
    pixman_region32_union(exposed.Get(), exposed.Get(), covered.Get());
    ChangeUpdateRegion(parent, exposed.Get(), RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, false);
    ChangeUpdateRegion(window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, false);
}

void OnWindowShown(HWND window, bool shown)
{
    if (shown) {
        PresentIfRequested();
        ChangeUpdateRegion(window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, false);
        return;
    }
    HWND parent;
    RECT r;
    {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        if (!w || !(w->style & WS_CHILD))
            return;
        parent = w->parent;
        r = w->rect;
    }
    CRegion exposed(r.left, r.top, r.right - r.left, r.bottom - r.top);
    ChangeUpdateRegion(parent, exposed.Get(), RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, false);
}

void TellPresenterOfPaint(const CDCObject& dc)
{
    TellPresenter(dc);
}

void ForgetPaintOf(CWindowObject& w)
{
    if (w.ownDC) {
        RemoveObject(w.ownDC);
        w.ownDC = nullptr;
    }
}

void ChangeUpdateRegion(HWND window, const pixman_region32_t* area, UINT flags, bool validate)
{
    Lock lock(TableLock());
    CWindowObject* w = PeekWindowObject(window);
    if (!w || w->desktop || w->messageOnly)
        return;
    if (!validate && !IsShownInTree(*w))
        return;
    CRegion region(0, 0, ClientWidth(*w), ClientHeight(*w));
    if (area)
        pixman_region32_intersect(region.Get(), region.Get(), const_cast<pixman_region32_t*>(area));
    if (region.IsEmpty())
        return;
    if (validate) {
        pixman_region32_subtract(&w->update, &w->update, region.Get());
        if (!pixman_region32_not_empty(&w->update))
            w->erase = false;
    } else {
        pixman_region32_union(&w->update, &w->update, region.Get());
        if (flags & RDW_ERASE)
            w->erase = true;
        if (w->queue)
            w->queue->Kick();
    }
    if (flags & RDW_NOERASE)
        w->erase = false;
    const bool children =
        (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!children)
        return;
    ChangeChildrenUpdateRegions(*w, *region.Get(), flags, validate);
}

void ChangeChildrenUpdateRegions(const CWindowObject& w, const pixman_region32_t& region, UINT flags, bool validate)
{
    const std::vector<HWND> list = w.children;
    for (HWND h : list) {
        const CWindowObject* c = PeekWindowObject(h);
        if (!c || (!validate && !(c->style & WS_VISIBLE)))
            continue;
        CRegion childArea;
        pixman_region32_copy(childArea.Get(), const_cast<pixman_region32_t*>(&region));
        if (!validate && (c->insets.left || c->insets.top || c->insets.right || c->insets.bottom)) {
            // A child's frame is drawn with its client area: when the parent
            // paints over the frame, the child paints again, frame and all.
            CRegion frame(c->rect.left, c->rect.top, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top);
            CRegion client(c->rect.left + c->insets.left, c->rect.top + c->insets.top, ClientWidth(*c),
                           ClientHeight(*c));
            pixman_region32_subtract(frame.Get(), frame.Get(), client.Get());
            pixman_region32_intersect(frame.Get(), frame.Get(), const_cast<pixman_region32_t*>(&region));
            if (!frame.IsEmpty())
                pixman_region32_union(childArea.Get(), childArea.Get(), client.Get());
        }
        pixman_region32_translate(childArea.Get(), -(c->rect.left + c->insets.left), -(c->rect.top + c->insets.top));
        ChangeUpdateRegion(h, childArea.Get(), flags, validate);
    }
}

void PaintTree(HWND window)
{
    std::set<HWND> painted;
    for (int round = 0; round < 100000; ++round) {
        const HWND next = FindPaintable([&](const CWindowObject& w) {
            return w.thread == GetCurrentThreadId() && !painted.count(w.handle) &&
                   (w.handle == window || IsChild(window, w.handle));
        });
        if (!next)
            return;
        painted.insert(next);
        SendMessageW(next, WM_PAINT, 0, 0);
    }
}

HWND FindWindowToPaint(DWORD thread, HWND filter)
{
    if (filter == reinterpret_cast<HWND>(intptr_t(-1)))
        return nullptr;
    return FindPaintable([&](const CWindowObject& w) {
        return w.queue && w.queue->thread == thread && (!filter || w.handle == filter || IsChild(filter, w.handle));
    });
}

} // namespace Velk::Platform::Detail

HDC GetDC(HWND window)
{
    if (!window)
        return CreateWindowDC(GetDesktopWindow(), true);
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w)
            return nullptr;
        if (w->desktop)
            return CreateWindowDC(window, true);
        if (w->windowClass && (w->windowClass->style & CS_OWNDC)) {
            if (!w->ownDC) {
                w->ownDC = NewWindowDC(window, false);
                if (auto* d = Find<CDCObject>(w->ownDC))
                    d->ownDC = true;
            }
            return w->ownDC;
        }
    }
    return NewWindowDC(window, false);
}

HDC GetWindowDC(HWND window)
{
    if (!window || !IsWindow(window))
        return nullptr;
    return NewWindowDC(window, true);
}

int ReleaseDC(HWND /*window*/, HDC dc)
{
    CDCObject* d = Find<CDCObject>(dc);
    if (!d || d->type == CDCObject::EType::Memory)
        return 0;
    TellPresenter(*d);
    if (!d->ownDC)
        RemoveObject(dc);
    return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    CRegion region;
    bool erase;
    bool frame;
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w || w->thread != GetCurrentThreadId())
            return nullptr;
        frame = (w->style & WS_CHILD) && (w->insets.left || w->insets.top || w->insets.right || w->insets.bottom);
        CRegion client(0, 0, ClientWidth(*w), ClientHeight(*w));
        pixman_region32_intersect(region.Get(), &w->update, client.Get());
        erase = w->erase;
        w->erase = false;
        pixman_region32_clear(&w->update);
        // A parent that does not clip its children paints over them: they
        // paint again afterwards, whatever moved since they were invalidated.
        if (!(w->style & WS_CLIPCHILDREN) && !region.IsEmpty())
            ChangeChildrenUpdateRegions(*w, *region.Get(), RDW_INVALIDATE | RDW_ERASE, false);
    }
    // A child's frame (edges, scroll bars) is drawn with its client area.
    if (frame)
        SendMessageW(window, WM_NCPAINT, 1, 0);
    HDC dc = NewWindowDC(window, false);
    CDCObject* d = Find<CDCObject>(dc);
    if (!d)
        return nullptr;
    d->paintClip = NewRegionCopy(*region.Get());
    BOOL mustErase = FALSE;
    if (erase)
        mustErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    if (paint) {
        *paint = PAINTSTRUCT{};
        paint->hdc = dc;
        paint->fErase = mustErase;
        const pixman_box32_t* e = pixman_region32_extents(region.Get());
        if (!region.IsEmpty())
            paint->rcPaint = RECT{e->x1, e->y1, e->x2, e->y2};
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags)
{
    CRegion area;
    bool whole;
    if (!AreaOf(window, rect, region, area, whole))
        return FALSE;
    if (flags & RDW_INVALIDATE)
        ChangeUpdateRegion(window, whole ? nullptr : area.Get(), flags, false);
    else if (flags & RDW_VALIDATE)
        ChangeUpdateRegion(window, whole ? nullptr : area.Get(), flags, true);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (flags & RDW_ALLCHILDREN)
            PaintTree(window);
        else
            UpdateWindow(window);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    return RedrawWindow(window, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase)
{
    if (!region)
        return InvalidateRect(window, nullptr, erase);
    return RedrawWindow(window, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    return RedrawWindow(window, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND window, HRGN region)
{
    if (!region)
        return ValidateRect(window, nullptr);
    return RedrawWindow(window, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND window)
{
    bool paint;
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w)
            return FALSE;
        paint = NeedsPaint(*w) && w->thread == GetCurrentThreadId();
    }
    if (paint)
        SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase)
{
    auto* r = Find<CRegionObject>(region);
    bool mustErase = false;
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w || !r)
            return ERROR;
        pixman_region32_copy(&r->region, &w->update);
        mustErase = erase && w->erase && pixman_region32_not_empty(&w->update);
        if (mustErase)
            w->erase = false;
    }
    if (mustErase) {
        HDC dc = NewWindowDC(window, false);
        if (auto* d = Find<CDCObject>(dc))
            d->paintClip = NewRegionCopy(r->region);
        SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(window, dc);
    }
    return RegionType(r->region);
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int type = GetUpdateRgn(window, region, erase);
    BOOL result = FALSE;
    if (type != ERROR) {
        RECT box{};
        GetRgnBox(region, &box);
        if (rect)
            *rect = box;
        result = type != NULLREGION ? TRUE : FALSE;
    }
    DeleteObject(region);
    return result;
}
