// The window tree: classes, creation and destruction, window data,
// properties, same-thread messages, parents, owners and z-order.
#include "platform/win32/WinBase.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/GdiInternal.h"
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <utility>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

struct CClassRegistry
{
    std::vector<std::shared_ptr<CWindowClass>> classes;
    ATOM nextAtom = 0xC000;
};

CClassRegistry& Classes()
{
    static auto* registry = new CClassRegistry;
    return *registry;
}

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool SameName(const std::u16string& a, const WCHAR* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (!b[i] || Lower(a[i]) != Lower(b[i]))
            return false;
    return b[i] == 0;
}

// A class by name or atom: the module's own first, then the stand-in's.
std::shared_ptr<CWindowClass> FindClass(const WCHAR* name, HINSTANCE instance)
{
    if (!name)
        return nullptr;
    std::shared_ptr<CWindowClass> system;
    for (const auto& c : Classes().classes) {
        const bool match = IS_INTRESOURCE(name) ? c->atom == LOWORD(reinterpret_cast<uintptr_t>(name))
                                                : SameName(c->name, name);
        if (!match)
            continue;
        if (c->instance == instance)
            return c;
        if (c->system || (c->style & CS_GLOBALCLASS))
            system = c;
    }
    return system;
}

thread_local HWND t_focus = nullptr;
thread_local HWND t_active = nullptr;

HWND g_desktop = nullptr;

CWindowObject* CreateDesktop()
{
    auto desktop = std::make_unique<CWindowObject>();
    desktop->SetStock();
    desktop->desktop = true;
    desktop->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    desktop->state = CWindowObject::EState::Alive;
    desktop->dpiContext = DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
    RECT box = Monitors()[0].rect;
    for (const CMonitor& m : Monitors()) {
        box.left = std::min(box.left, m.rect.left);
        box.top = std::min(box.top, m.rect.top);
        box.right = std::max(box.right, m.rect.right);
        box.bottom = std::max(box.bottom, m.rect.bottom);
    }
    desktop->rect = box;
    CWindowObject* raw = desktop.get();
    raw->handle = static_cast<HWND>(AddObject(std::move(desktop)));
    g_desktop = raw->handle;
    return raw;
}

CWindowObject* Desktop()
{
    Lock lock(TableLock());
    if (CWindowObject* d = PeekWindowObject(g_desktop))
        return d;
    return CreateDesktop();
}

// The list of siblings a window sits in.
std::vector<HWND>* SiblingList(const CWindowObject& w)
{
    if (w.messageOnly || w.desktop)
        return nullptr;
    CWindowObject* parent = PeekWindowObject(w.parent);
    return parent ? &parent->children : nullptr;
}

void Unlink(CWindowObject& w)
{
    if (auto* list = SiblingList(w))
        list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
}

// Topmost windows stay above the others among top-level windows.
void LinkAtTop(CWindowObject& w)
{
    auto* list = SiblingList(w);
    if (!list)
        return;
    auto at = list->begin();
    if (w.parent == g_desktop && !(w.exStyle & WS_EX_TOPMOST))
        while (at != list->end()) {
            CWindowObject* sibling = PeekWindowObject(*at);
            if (!sibling || !(sibling->exStyle & WS_EX_TOPMOST))
                break;
            ++at;
        }
    list->insert(at, w.handle);
}

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(window, message, wParam, lParam);
}

DWORD ThreadOf(HWND window)
{
    Lock lock(TableLock());
    CWindowObject* w = PeekWindowObject(window);
    return w ? w->thread : 0;
}

void CollectOwned(HWND owner, std::vector<HWND>& out)
{
    for (HWND top : Desktop()->children) {
        CWindowObject* w = PeekWindowObject(top);
        if (w && w->owner == owner && w->state != CWindowObject::EState::Destroying)
            out.push_back(top);
    }
}

void SendDestroy(HWND window)
{
    std::vector<HWND> children;
    {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return;
        w->state = CWindowObject::EState::Destroying;
        children = w->children;
    }
    if (t_focus == window) {
        t_focus = nullptr;
        Send(window, WM_KILLFOCUS, 0, 0);
    }
    Send(window, WM_DESTROY);
    for (HWND child : children)
        SendDestroy(child);
}

void FinishDestroy(HWND window)
{
    std::vector<HWND> children;
    {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return;
        children = w->children;
    }
    for (HWND child : children)
        FinishDestroy(child);
    Send(window, WM_NCDESTROY);
    // What the system keeps for a window goes with it.
    KillTimersOf(window);
    ForgetSystemMenuOf(window);
    ForgetInputWindow(window);
    ForgetScrollBarDrag(window);
    RevokeDropTargetOf(window);
    Lock lock(TableLock());
    CWindowObject* w = PeekWindowObject(window);
    if (!w)
        return;
    ForgetPaintOf(*w);
    Unlink(*w);
    if (w->windowClass)
        --w->windowClass->windows;
    if (t_active == window)
        t_active = nullptr;
    RemoveObject(window);
}

// Frame insets of a window at the DPI of its tree's pixels.
void UpdateInsets(CWindowObject& w)
{
    w.insets = FrameInsets(w.style, w.exStyle, false, TreeDpiOf(w), true);
}

ATOM PropertyAtom(const WCHAR* name, bool add)
{
    if (!name)
        return 0;
    if (IS_INTRESOURCE(name))
        return LOWORD(reinterpret_cast<uintptr_t>(name));
    return add ? GlobalAddAtomW(name) : GlobalFindAtomW(name);
}

} // namespace

namespace Velk::Platform::Detail {

CWindowObject* PeekWindowObject(HWND window)
{
    Lock lock(TableLock());
    if (!window)
        return nullptr;
    // Probing without counting: stale handles are expected here.
    CObject* o = PeekObject(window);
    return o && o->GetKind() == EObjectKind::Window ? static_cast<CWindowObject*>(o) : nullptr;
}

CWindowObject* FindWindowObject(HWND window)
{
    CWindowObject* w = Find<CWindowObject>(window);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

} // namespace Velk::Platform::Detail

HWND GetDesktopWindow()
{
    return Desktop()->handle;
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || !wc->lpfnWndProc ||
        wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lock lock(TableLock());
    CClassRegistry& registry = Classes();
    if (!IS_INTRESOURCE(wc->lpszClassName))
        for (const auto& c : registry.classes)
            if (c->instance == wc->hInstance && SameName(c->name, wc->lpszClassName)) {
                SetLastError(ERROR_CLASS_ALREADY_EXISTS);
                return 0;
            }
    auto c = std::make_shared<CWindowClass>();
    if (IS_INTRESOURCE(wc->lpszClassName)) {
        c->atom = LOWORD(reinterpret_cast<uintptr_t>(wc->lpszClassName));
        c->name = u"#" + ToUtf16(std::to_string(c->atom).c_str());
    } else {
        c->name = std::u16string(wc->lpszClassName, WideLength(wc->lpszClassName));
        c->atom = registry.nextAtom++;
    }
    c->style = wc->style;
    c->procedure = wc->lpfnWndProc;
    c->classExtra = wc->cbClsExtra;
    c->windowExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->smallIcon = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        c->menuName = std::u16string(wc->lpszMenuName, WideLength(wc->lpszMenuName));
    registry.classes.push_back(c);
    return c->atom;
}

namespace Velk::Platform::Detail {

ATOM RegisterSystemClass(const WNDCLASSEXW& windowClass)
{
    Lock lock(TableLock());
    for (const auto& c : Classes().classes)
        if (c->system && SameName(c->name, windowClass.lpszClassName))
            return c->atom;
    const ATOM atom = RegisterClassExW(&windowClass);
    for (const auto& c : Classes().classes)
        if (c->atom == atom)
            c->system = true;
    return atom;
}

} // namespace Velk::Platform::Detail

BOOL UnregisterClassW(const WCHAR* className, HINSTANCE instance)
{
    Lock lock(TableLock());
    auto& list = Classes().classes;
    for (auto it = list.begin(); it != list.end(); ++it) {
        const auto& c = *it;
        const bool match = IS_INTRESOURCE(className) ? c->atom == LOWORD(reinterpret_cast<uintptr_t>(className))
                                                     : className && SameName(c->name, className);
        if (!match || c->instance != instance)
            continue;
        if (c->windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        list.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfoExW(HINSTANCE instance, const WCHAR* className, WNDCLASSEXW* wc)
{
    Lock lock(TableLock());
    auto c = FindClass(className, instance);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->procedure;
    wc->cbClsExtra = c->classExtra;
    wc->cbWndExtra = c->windowExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = nullptr;
    wc->lpszClassName = className;
    wc->hIconSm = c->smallIcon;
    return c->atom;
}

int GetClassNameW(HWND window, WCHAR* buffer, int size)
{
    Lock lock(TableLock());
    // The parent of message-only windows answers as the platform's does.
    CWindowObject* w = window == HWND_MESSAGE ? nullptr : FindWindowObject(window);
    if ((!w && window != HWND_MESSAGE) || !buffer || size <= 0)
        return 0;
    const std::u16string name = !w ? u"Message" : w->desktop ? u"#32769" : w->windowClass->name;
    const int n = std::min(int(name.size()), size - 1);
    std::memcpy(buffer, name.data(), size_t(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    auto object = std::make_unique<CWindowObject>();
    CWindowObject& w = *object;
    {
        Lock lock(TableLock());
        w.windowClass = FindClass(className, instance);
        if (!w.windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        CWindowObject* desktop = Desktop();
        CWindowObject* parentObject = nullptr;
        if (parent == HWND_MESSAGE) {
            w.messageOnly = true;
            style &= ~(WS_CHILD | WS_VISIBLE);
        } else if (parent && parent != desktop->handle) {
            parentObject = FindWindowObject(parent);
            if (!parentObject)
                return nullptr;
        }
        if ((style & WS_CHILD) && !parentObject && !w.messageOnly) {
            SetLastError(1406); // ERROR_TLW_WITH_WSCHILD
            return nullptr;
        }
        w.style = style;
        w.exStyle = exStyle;
        w.procedure = w.windowClass->procedure;
        w.instance = instance;
        w.extra.assign(size_t(w.windowClass->windowExtra), 0);
        w.thread = GetCurrentThreadId();
        w.queue = CurrentQueue();
        // A child window has its parent's awareness, whatever the thread's
        // is at the time (a box's loop may hold another): the system hosts
        // no child of another awareness.
        w.dpiContext = (style & WS_CHILD) && parentObject ? parentObject->dpiContext : ThreadDpiContext();
        if (style & WS_CHILD) {
            w.parent = parentObject->handle;
            w.id = LONG_PTR(reinterpret_cast<uintptr_t>(menu));
        } else if (!w.messageOnly) {
            w.parent = desktop->handle;
            if (parentObject)
                w.owner = TopLevelOf(*parentObject)->handle;
        }
        if (w.messageOnly) {
            w.rect = RECT{0, 0, std::max(width, 0), std::max(height, 0)};
        } else if (style & WS_CHILD) {
            const double toPhysical = 1.0 / ViewScaleOf(*parentObject);
            auto scale = [toPhysical](int v) { return int(v * toPhysical + (v < 0 ? -0.5 : 0.5)); };
            if (x == CW_USEDEFAULT)
                x = y = 0;
            if (width == CW_USEDEFAULT)
                width = height = 0;
            w.rect = RECT{scale(x), scale(y), scale(x) + scale(std::max(width, 0)), scale(y) + scale(std::max(height, 0))};
        } else {
            if (x == CW_USEDEFAULT)
                x = y = 100;
            if (width == CW_USEDEFAULT) {
                width = 800;
                height = 600;
            }
            // The window takes the thread's awareness, so the size the
            // thread sees is the window's own (see TreeScaleOf).
            const POINT origin = ViewToScreen(POINT{x, y});
            w.rect = RECT{origin.x, origin.y, origin.x + std::max(width, 0), origin.y + std::max(height, 0)};
        }
        w.handle = static_cast<HWND>(AddObject(std::move(object)));
        if (!w.handle)
            return nullptr;
        UpdateInsets(w);
        UpdateStore(w);
        LinkAtTop(w);
        ++w.windowClass->windows;
    }
    const HWND hwnd = w.handle;
    CREATESTRUCTW create{param, instance, menu, w.messageOnly ? HWND_MESSAGE : parent, height, width, y, x,
                         LONG(style), windowName, className, exStyle};
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        if (IsWindow(hwnd)) {
            SendDestroy(hwnd);
            FinishDestroy(hwnd);
        }
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    RECT client{};
    GetClientRect(hwnd, &client);
    Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    POINT origin{0, 0};
    if (!w.messageOnly) {
        ClientToScreen(hwnd, &origin);
        if (style & WS_CHILD)
            ScreenToClient(parent, &origin);
    }
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (!IsWindow(hwnd))
        return nullptr;
    {
        Lock lock(TableLock());
        if (CWindowObject* alive = PeekWindowObject(hwnd))
            alive->state = CWindowObject::EState::Alive;
    }
    if (style & WS_VISIBLE) {
        Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        OnWindowShown(hwnd, true);
    }
    return hwnd;
}

BOOL DestroyWindow(HWND window)
{
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w || w->desktop)
            return FALSE;
        if (w->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (w->state == CWindowObject::EState::Destroying)
            return TRUE;
    }
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        Lock lock(TableLock());
        CollectOwned(window, owned);
    }
    for (HWND o : owned)
        DestroyWindow(o);
    if (!IsWindow(window))
        return TRUE;
    // What a child covered shows its parent again.
    if (IsWindowVisible(window))
        OnWindowShown(window, false);
    SendDestroy(window);
    FinishDestroy(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    Lock lock(TableLock());
    return PeekWindowObject(window) ? TRUE : FALSE;
}

namespace {

LONG_PTR GetLong(HWND window, int index)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC: return LONG_PTR(reinterpret_cast<intptr_t>(w->procedure));
    case GWLP_HINSTANCE: return LONG_PTR(reinterpret_cast<intptr_t>(w->instance));
    case GWLP_HWNDPARENT: return LONG_PTR(reinterpret_cast<intptr_t>(w->owner));
    case GWLP_ID: return w->id;
    case GWL_STYLE: return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default:
        if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR v;
            std::memcpy(&v, w->extra.data() + index, sizeof(v));
            return v;
        }
        SetLastError(1413); // ERROR_INVALID_INDEX
        return 0;
    }
}

LONG_PTR SetLong(HWND window, int index, LONG_PTR value, size_t width)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return LONG_PTR(reinterpret_cast<intptr_t>(
            std::exchange(w->procedure, reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(value)))));
    case GWLP_HINSTANCE:
        return LONG_PTR(reinterpret_cast<intptr_t>(
            std::exchange(w->instance, reinterpret_cast<HINSTANCE>(value))));
    case GWLP_HWNDPARENT: {
        HWND previous = w->owner;
        if (!(w->style & WS_CHILD) && !w->messageOnly) {
            CWindowObject* owner = PeekWindowObject(reinterpret_cast<HWND>(value));
            w->owner = owner ? TopLevelOf(*owner)->handle : nullptr;
        }
        return LONG_PTR(reinterpret_cast<intptr_t>(previous));
    }
    case GWLP_ID: return std::exchange(w->id, value);
    case GWL_STYLE: {
        const DWORD previous = w->style;
        // WS_CHILD does not change after creation.
        w->style = (DWORD(value) & ~WS_CHILD) | (previous & WS_CHILD);
        return LONG_PTR(LONG(previous));
    }
    case GWL_EXSTYLE: {
        const DWORD previous = w->exStyle;
        w->exStyle = DWORD(value);
        return LONG_PTR(LONG(previous));
    }
    case GWLP_USERDATA: return std::exchange(w->userData, value);
    default:
        if (index >= 0 && size_t(index) + width <= w->extra.size()) {
            LONG_PTR previous = 0;
            std::memcpy(&previous, w->extra.data() + index, width);
            std::memcpy(w->extra.data() + index, &value, width);
            return previous;
        }
        SetLastError(1413);
        return 0;
    }
}

} // namespace

LONG GetWindowLongW(HWND window, int index)
{
    return LONG(GetLong(window, index));
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    return LONG(SetLong(window, index, LONG_PTR(value), sizeof(LONG)));
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    return GetLong(window, index);
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    return SetLong(window, index, value, sizeof(LONG_PTR));
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Velk::Platform::CheckNoPlatformLockHeld("a window procedure call");
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId)
{
    const DWORD thread = ThreadOf(window);
    if (processId)
        *processId = thread ? DWORD(getpid()) : 0;
    return thread;
}

// Properties
BOOL SetPropW(HWND window, const WCHAR* name, HANDLE data)
{
    const ATOM atom = PropertyAtom(name, true);
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w || !atom)
        return FALSE;
    w->properties[atom] = data;
    return TRUE;
}

HANDLE GetPropW(HWND window, const WCHAR* name)
{
    const ATOM atom = PropertyAtom(name, false);
    Lock lock(TableLock());
    CWindowObject* w = PeekWindowObject(window);
    if (!w || !atom)
        return nullptr;
    auto it = w->properties.find(atom);
    return it == w->properties.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND window, const WCHAR* name)
{
    const ATOM atom = PropertyAtom(name, false);
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w || !atom)
        return nullptr;
    auto it = w->properties.find(atom);
    if (it == w->properties.end())
        return nullptr;
    HANDLE data = it->second;
    w->properties.erase(it);
    return data;
}

namespace {

template <class F>
auto WithWideName(const char* name, F f)
{
    if (!name || IS_INTRESOURCE(name))
        return f(reinterpret_cast<const WCHAR*>(name));
    const std::u16string wide = ToUtf16(name);
    return f(wide.c_str());
}

} // namespace

BOOL SetPropA(HWND window, const char* name, HANDLE data)
{
    return WithWideName(name, [&](const WCHAR* n) { return SetPropW(window, n, data); });
}

HANDLE GetPropA(HWND window, const char* name)
{
    return WithWideName(name, [&](const WCHAR* n) { return GetPropW(window, n); });
}

HANDLE RemovePropA(HWND window, const char* name)
{
    return WithWideName(name, [&](const WCHAR* n) { return RemovePropW(window, n); });
}

// Tree
HWND GetParent(HWND window)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent;
    if (w->style & WS_POPUP)
        return w->owner;
    return nullptr;
}

HWND GetAncestor(HWND window, UINT flags)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w || w->desktop)
        return nullptr;
    switch (flags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT: return TopLevelOf(*w)->handle;
    case GA_ROOTOWNER: {
        const CWindowObject* top = TopLevelOf(*w);
        while (CWindowObject* owner = PeekWindowObject(top->owner))
            top = owner;
        return top->handle;
    }
    default: return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND window)
{
    Lock lock(TableLock());
    CWindowObject* w = PeekWindowObject(window);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = PeekWindowObject(w->parent);
    }
    return FALSE;
}

HWND SetParent(HWND child, HWND newParent)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(child);
    if (!w || w->desktop)
        return nullptr;
    CWindowObject* desktop = Desktop();
    CWindowObject* target = newParent ? FindWindowObject(newParent) : desktop;
    if (!target)
        return nullptr;
    for (CWindowObject* a = target; a; a = PeekWindowObject(a->parent))
        if (a == w) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    const HWND previous = w->messageOnly ? HWND_MESSAGE : w->parent;
    Unlink(*w);
    w->messageOnly = false;
    w->parent = target->handle;
    LinkAtTop(*w);
    return previous;
}

HWND GetWindow(HWND window, UINT command)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w)
        return nullptr;
    if (command == GW_OWNER)
        return w->owner;
    if (command == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    const auto* list = SiblingList(*w);
    if (!list || list->empty())
        return nullptr;
    auto at = std::find(list->begin(), list->end(), window);
    switch (command) {
    case GW_HWNDFIRST: return list->front();
    case GW_HWNDLAST: return list->back();
    case GW_HWNDNEXT: return at != list->end() && at + 1 != list->end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV: return at != list->end() && at != list->begin() ? *(at - 1) : nullptr;
    default: SetLastError(ERROR_INVALID_GW_COMMAND); return nullptr;
    }
}

// Focus and activation
HWND SetFocus(HWND window)
{
    if (window && (!IsWindow(window) || ThreadOf(window) != GetCurrentThreadId()))
        return nullptr;
    const HWND previous = t_focus;
    if (previous == window)
        return previous;
    t_focus = window;
    if (previous && IsWindow(previous))
        Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && t_focus == window)
        Send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus()
{
    return IsWindow(t_focus) ? t_focus : nullptr;
}

HWND GetActiveWindow()
{
    return IsWindow(t_active) ? t_active : nullptr;
}

HWND SetActiveWindow(HWND window)
{
    const HWND previous = GetActiveWindow();
    bool takesFocus = false;
    if (window) {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w || w->thread != GetCurrentThreadId())
            return nullptr;
        const CWindowObject* top = TopLevelOf(*w);
        t_active = top->handle;
        takesFocus = !(top->exStyle & WS_EX_NOACTIVATE);
    } else {
        t_active = nullptr;
    }
    // The focus belongs to the active window: left in another top-level
    // window, it goes to the one activated (as WM_ACTIVATE's default gives
    // it), so that its keys (Escape, Alt+F4) reach it.
    const HWND focus = GetFocus();
    if (takesFocus && t_active != previous && focus && GetAncestor(focus, GA_ROOT) != t_active)
        SetFocus(t_active);
    return previous;
}

HWND GetLastActivePopup(HWND window)
{
    return IsWindow(window) ? window : nullptr;
}

namespace {
HWND g_foreground = nullptr;
}

BOOL SetForegroundWindow(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    g_foreground = window;
    if (ThreadOf(window) == GetCurrentThreadId())
        SetActiveWindow(window);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return IsWindow(g_foreground) ? g_foreground : nullptr;
}
