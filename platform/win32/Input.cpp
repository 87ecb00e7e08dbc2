// Mouse and keyboard: injected input, the window under the mouse (hit tests
// that walk through HTTRANSPARENT), capture, hover and leave tracking on the
// stand-in's clock, and the key tables.
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinNonClient.h"
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;
using Velk::Platform::Test::EMouseButton;

constexpr UINT kDefaultHoverTime = 400;
constexpr UINT WM_XBUTTONDOWN_ = 0x020B;
constexpr UINT WM_XBUTTONUP_ = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK_ = 0x020D;

// The top-level window the display reports the pointer over (CDisplayPointerScope).
thread_local HWND t_displayPointerWindow = nullptr;

struct CInputState
{
    Velk::Platform::CPlatformMutex mutex;
    HWND capture = nullptr;
    // TrackMouseEvent
    HWND tracked = nullptr;
    DWORD trackFlags = 0;
    UINT hoverTime = kDefaultHoverTime;
    uint64_t hoverStart = 0;
    // Double clicks
    HWND lastDownWindow = nullptr;
    int lastDownButton = -1;
    uint64_t lastDownTime = 0;
    POINT lastDownPoint{0, 0};
    bool lastWasDouble = false;
    // A left press on a window's own scroll bar: the moves and the release
    // go to that window's bar until the button is up.
    HWND barPress = nullptr;
    LRESULT barHit = HTNOWHERE;
};

CInputState& State()
{
    static auto* state = new CInputState;
    return *state;
}

int ButtonKey(EMouseButton button)
{
    switch (button) {
    case EMouseButton::Left: return VK_LBUTTON;
    case EMouseButton::Right: return VK_RBUTTON;
    case EMouseButton::Middle: return VK_MBUTTON;
    case EMouseButton::X1: return VK_XBUTTON1;
    case EMouseButton::X2: return VK_XBUTTON2;
    }
    return VK_LBUTTON;
}

bool AsyncDown(int key)
{
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

WPARAM MouseKeyState()
{
    WPARAM state = 0;
    if (AsyncDown(VK_LBUTTON))
        state |= MK_LBUTTON;
    if (AsyncDown(VK_RBUTTON))
        state |= MK_RBUTTON;
    if (AsyncDown(VK_MBUTTON))
        state |= MK_MBUTTON;
    if (AsyncDown(VK_XBUTTON1))
        state |= MK_XBUTTON1;
    if (AsyncDown(VK_XBUTTON2))
        state |= MK_XBUTTON2;
    if (AsyncDown(VK_SHIFT))
        state |= MK_SHIFT;
    if (AsyncDown(VK_CONTROL))
        state |= MK_CONTROL;
    return state;
}

bool ContainsPoint(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

struct CCandidate
{
    HWND hwnd;
    RECT screen;
    bool sameThread;
};

// Visible, enabled windows of a list whose rectangle holds the point,
// topmost first; disabled ones too when asked (top-level windows a modal
// dialog blocks, which take the mouse from the windows below them).
std::vector<CCandidate> Candidates(const std::vector<HWND>& list, POINT p, bool disabledToo = false)
{
    std::vector<CCandidate> found;
    for (HWND h : list) {
        const CWindowObject* c = PeekWindowObject(h);
        if (!c || !(c->style & WS_VISIBLE) || ((c->style & WS_DISABLED) && !disabledToo))
            continue;
        const RECT r = DesktopRectOf(*c);
        if (ContainsPoint(r, p))
            found.push_back({h, r, c->thread == GetCurrentThreadId()});
    }
    return found;
}

// The deepest window at the point inside w; null when w and everything in
// it answer HTTRANSPARENT, so that the caller goes on beneath.
HWND HitIn(HWND window, bool sameThread, POINT physical, LRESULT& hit)
{
    std::vector<CCandidate> children;
    bool inClient = false;
    {
        Lock lock(TableLock());
        const CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return nullptr;
        const RECT screen = ScreenRectOf(*w);
        const RECT client = TreeToDesktop(*w, RECT{screen.left + w->insets.left, screen.top + w->insets.top,
                                                   screen.left + w->insets.left + ClientWidth(*w),
                                                   screen.top + w->insets.top + ClientHeight(*w)});
        inClient = ContainsPoint(client, physical);
        if (inClient)
            children = Candidates(w->children, physical);
    }
    for (const CCandidate& c : children)
        if (HWND found = HitIn(c.hwnd, c.sameThread, physical, hit))
            return found;
    const POINT view = ScreenToView(physical);
    // A window of another thread is taken as it is: asking it would wait for that thread.
    hit = sameThread ? SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(view.x, view.y)) : HTCLIENT;
    if (hit == HTTRANSPARENT)
        return nullptr;
    return window;
}

bool IsDisabled(HWND window)
{
    Lock lock(TableLock());
    const CWindowObject* w = PeekWindowObject(window);
    return w && (w->style & WS_DISABLED);
}

// The window the mouse is over. With `blocked`, a disabled top-level window
// there (one a modal dialog blocks) takes the point, as on a desktop: no
// window below it gets the input, and `blocked` names it.
HWND WindowAt(POINT physical, LRESULT& hit, HWND* blocked = nullptr)
{
    hit = HTNOWHERE;
    if (blocked)
        *blocked = nullptr;
    std::vector<CCandidate> tops;
    {
        Lock lock(TableLock());
        const CWindowObject* desktop = PeekWindowObject(GetDesktopWindow());
        if (!desktop)
            return nullptr;
        tops = Candidates(desktop->children, physical, blocked != nullptr);
        // The display's word on the top-level window under the pointer goes
        // before the stand-in's z-order.
        const auto shown = std::find_if(tops.begin(), tops.end(),
                                        [](const CCandidate& c) { return c.hwnd == t_displayPointerWindow; });
        if (shown != tops.end())
            tops = {*shown};
    }
    for (const CCandidate& c : tops) {
        if (blocked && IsDisabled(c.hwnd)) {
            hit = HTERROR;
            *blocked = c.hwnd;
            return nullptr;
        }
        if (HWND found = HitIn(c.hwnd, c.sameThread, physical, hit))
            return found;
    }
    return nullptr;
}

// The window that blocks a disabled one: its enabled, visible owned window
// (through a chain of them, a dialog's own dialog), null when none.
HWND BlockingPopupOf(HWND blocked)
{
    Lock lock(TableLock());
    const CWindowObject* desktop = PeekWindowObject(GetDesktopWindow());
    if (!desktop)
        return nullptr;
    HWND at = blocked;
    for (int depth = 0; at && depth < 16; ++depth) {
        HWND next = nullptr;
        for (HWND h : desktop->children) { // topmost first
            const CWindowObject* c = PeekWindowObject(h);
            if (c && c->owner == at && (c->style & WS_VISIBLE) && c->state == CWindowObject::EState::Alive) {
                next = h;
                break;
            }
        }
        if (!next)
            return nullptr;
        const CWindowObject* n = PeekWindowObject(next);
        if (!(n->style & WS_DISABLED))
            return next;
        at = next;
    }
    return nullptr;
}

bool QueueInput(HWND target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT hit, int key, bool down)
{
    QueuePtr queue;
    {
        Lock lock(TableLock());
        const CWindowObject* w = PeekWindowObject(target);
        if (!w)
            return false;
        queue = w->queue;
    }
    if (!queue)
        return false;
    POINT cursor{};
    GetCursorPos(&cursor);
    CInputRecord record;
    record.msg = MSG{target, message, wParam, lParam, GetTickCount(), cursor, DWORD(EMessageSource::Input)};
    record.hitTest = hit;
    record.virtualKey = key;
    record.down = down;
    {
        std::lock_guard guard(queue->mutex);
        if (!queue->alive)
            return false;
        queue->input.push_back(record);
    }
    queue->wake.notify_all();
    return true;
}

// Where a screen point lies in a window's client area, in the window's own
// coordinates (those of its DPI awareness), whichever thread asks.
LPARAM ClientPoint(HWND window, POINT physical)
{
    DPI_AWARENESS_CONTEXT own = nullptr;
    {
        Lock lock(TableLock());
        if (const CWindowObject* w = PeekWindowObject(window)) {
            own = w->dpiContext;
            // A stretched window: the pixel drawn where the mouse is.
            if (const double k = TreeScaleOf(*w); k != 1.0) {
                const POINT origin = DesktopClientOrigin(*w);
                return MAKELPARAM(int(std::floor((physical.x - origin.x) / k)), int(std::floor((physical.y - origin.y) / k)));
            }
        }
    }
    const CThreadDpiScope scope(own);
    POINT p = ScreenToView(physical);
    ScreenToClient(window, &p);
    return MAKELPARAM(p.x, p.y);
}

// A screen point as its hit test saw it (the calling thread's view).
LPARAM ViewPoint(POINT physical)
{
    const POINT p = ScreenToView(physical);
    return MAKELPARAM(p.x, p.y);
}

HWND BarPressWindow(LRESULT& hit)
{
    std::lock_guard guard(State().mutex);
    hit = State().barHit;
    return State().barPress;
}

HWND CapturedWindow()
{
    std::lock_guard guard(State().mutex);
    return State().capture;
}

void PostLeave(HWND window)
{
    PostMessageW(window, WM_MOUSELEAVE, 0, 0);
}

// Leave and hover bookkeeping after the mouse moved to a window.
void TrackMove(HWND under)
{
    HWND leave = nullptr;
    {
        std::lock_guard guard(State().mutex);
        CInputState& s = State();
        if (!s.tracked)
            return;
        if (s.tracked != under) {
            if (s.trackFlags & TME_LEAVE)
                leave = s.tracked;
            s.tracked = nullptr;
            s.trackFlags = 0;
        } else {
            s.hoverStart = Now();
        }
    }
    if (leave)
        PostLeave(leave);
}

UINT ButtonMessage(EMouseButton button, bool down, bool dbl)
{
    switch (button) {
    case EMouseButton::Left: return down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case EMouseButton::Right: return down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    case EMouseButton::Middle: return down ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    default: return down ? (dbl ? WM_XBUTTONDBLCLK_ : WM_XBUTTONDOWN_) : WM_XBUTTONUP_;
    }
}

bool HasDoubleClicks(HWND window)
{
    Lock lock(TableLock());
    const CWindowObject* w = PeekWindowObject(window);
    return w && w->windowClass && (w->windowClass->style & CS_DBLCLKS);
}

void Button(EMouseButton button, bool down)
{
    const int key = ButtonKey(button);
    Velk::Platform::Test::SetAsyncKeyDown(key, down);
    const POINT physical = CursorPosition();
    LRESULT hit = HTCLIENT;
    if (button == EMouseButton::Left && !down) {
        LRESULT barHit;
        if (HWND bar = BarPressWindow(barHit)) {
            {
                std::lock_guard guard(State().mutex);
                State().barPress = nullptr;
            }
            QueueInput(bar, WM_NCLBUTTONUP, WPARAM(barHit), ViewPoint(physical), barHit, key, down);
            return;
        }
    }
    HWND target = CapturedWindow();
    HWND blocked = nullptr;
    if (!target)
        target = WindowAt(physical, hit, &blocked);
    if (blocked) {
        // A press on a window a modal dialog blocks brings that dialog
        // forward; the press itself goes nowhere.
        if (down)
            ActivateBlockingPopup(blocked);
        return;
    }
    if (!target)
        return;
    bool dbl = false;
    if (down) {
        const int dx = MetricAt(SM_CXDOUBLECLK, 96) / 2, dy = MetricAt(SM_CYDOUBLECLK, 96) / 2;
        const bool classWants = HasDoubleClicks(target);
        {
            std::lock_guard guard(State().mutex);
            CInputState& s = State();
            dbl = classWants && !s.lastWasDouble && s.lastDownWindow == target && s.lastDownButton == int(button) &&
                  Now() - s.lastDownTime <= GetDoubleClickTime() && std::abs(physical.x - s.lastDownPoint.x) <= dx &&
                  std::abs(physical.y - s.lastDownPoint.y) <= dy;
            s.lastWasDouble = dbl;
            s.lastDownWindow = target;
            s.lastDownButton = int(button);
            s.lastDownTime = Now();
            s.lastDownPoint = physical;
        }
        // A press activates the top-level window, unless it never takes
        // activation (an open drop-down list).
        HWND top = GetAncestor(target, GA_ROOT);
        if (top && GetWindowThreadProcessId(top, nullptr) == GetCurrentThreadId() &&
            !(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
            SetActiveWindow(top);
    }
    if (button == EMouseButton::Left && !CapturedWindow() && (hit == HTVSCROLL || hit == HTHSCROLL)) {
        if (down) {
            std::lock_guard guard(State().mutex);
            State().barPress = target;
            State().barHit = hit;
        }
        QueueInput(target, WM_NCLBUTTONDOWN, WPARAM(hit), ViewPoint(physical), hit, key, down);
        return;
    }
    WPARAM wParam = MouseKeyState();
    if (button == EMouseButton::X1 || button == EMouseButton::X2)
        wParam |= WPARAM(button == EMouseButton::X1 ? 1 : 2) << 16;
    QueueInput(target, ButtonMessage(button, down, dbl), wParam, ClientPoint(target, physical), hit, key, down);
}

// Scan codes of a US keyboard (set 1) and whether the key is an extended one.
UINT ScanCode(UINT key, bool& extended)
{
    extended = false;
    static const char kLetters[] = "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10\x13\x1F\x14"
                                   "\x16\x2F\x11\x2D\x15\x2C";
    if (key >= 'A' && key <= 'Z')
        return UINT(uint8_t(kLetters[key - 'A']));
    if (key >= '1' && key <= '9')
        return 0x02 + (key - '1');
    if (key >= UINT(VK_F1) && key <= UINT(VK_F1) + 9)
        return 0x3B + (key - UINT(VK_F1));
    switch (key) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL:
    case VK_LCONTROL: return 0x1D;
    case VK_SHIFT:
    case VK_LSHIFT: return 0x2A;
    case VK_RSHIFT: return 0x36;
    case VK_MENU:
    case VK_LMENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case 0x7A: return 0x57; // F11
    case 0x7B: return 0x58; // F12
    case 0xBA: return 0x27;
    case 0xBB: return 0x0D;
    case 0xBC: return 0x33;
    case 0xBD: return 0x0C;
    case 0xBE: return 0x34;
    case 0xBF: return 0x35;
    case 0xC0: return 0x29;
    case 0xDB: return 0x1A;
    case 0xDC: return 0x2B;
    case 0xDD: return 0x1B;
    case 0xDE: return 0x28;
    default: break;
    }
    extended = true;
    switch (key) {
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_RCONTROL: return 0x1D;
    case VK_RMENU: return 0x38;
    case VK_LWIN: return 0x5B;
    case VK_RWIN: return 0x5C;
    default: extended = false; return 0;
    }
}

// A key in a table; the generic key follows its left and right forms.
void SetKey(void (*set)(int, bool), int key, bool down)
{
    set(key, down);
    if (key == VK_LSHIFT || key == VK_RSHIFT)
        set(VK_SHIFT, down);
    if (key == VK_LCONTROL || key == VK_RCONTROL)
        set(VK_CONTROL, down);
    if (key == VK_LMENU || key == VK_RMENU)
        set(VK_MENU, down);
}

// Keys go to the focus, else the active window; none to a window a modal
// dialog blocks.
HWND KeyTarget()
{
    HWND target = GetFocus();
    if (!target)
        target = GetActiveWindow();
    if (target && IsDisabled(GetAncestor(target, GA_ROOT)))
        return nullptr;
    return target;
}

} // namespace

namespace Velk::Platform::Detail {

void OnInputRemoved(const CInputRecord& record)
{
    if (record.virtualKey >= 0)
        SetKey(Velk::Platform::Test::SetThreadKeyDown, record.virtualKey, record.down);
    const UINT m = record.msg.message;
    if (m >= WM_MOUSEMOVE && m <= WM_XBUTTONDBLCLK_ && m != WM_MOUSEWHEEL && !CapturedWindow())
        SendMessageW(record.msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(record.msg.hwnd),
                     MAKELPARAM(int(record.hitTest), int(m)));
}

bool FoldKeyPress(int virtualKey)
{
    const HWND target = KeyTarget();
    QueuePtr queue;
    {
        Lock lock(TableLock());
        if (const CWindowObject* w = PeekWindowObject(target))
            queue = w->queue;
    }
    if (!queue)
        return false;
    {
        std::lock_guard guard(queue->mutex);
        auto& input = queue->input;
        // The key's last press, followed by nothing but its release and
        // mouse moves: a fold keeps the order of everything else.
        auto press = input.end();
        for (auto it = input.end(); it != input.begin();) {
            --it;
            const UINT m = it->msg.message;
            if (m == WM_MOUSEMOVE)
                continue;
            if (it->virtualKey != virtualKey || it->msg.hwnd != target)
                return false;
            if (it->down) {
                press = it;
                break;
            }
            if (m != WM_KEYUP && m != WM_SYSKEYUP)
                return false;
        }
        if (press == input.end() || (press->msg.message != WM_KEYDOWN && press->msg.message != WM_SYSKEYDOWN))
            return false;
        const LPARAM count = std::min<LPARAM>((press->msg.lParam & 0xFFFF) + 1, 0xFFFF);
        press->msg.lParam = (press->msg.lParam & ~LPARAM(0xFFFF)) | count;
        for (auto it = press + 1; it != input.end();)
            it = it->virtualKey == virtualKey ? input.erase(it) : it + 1;
    }
    SetKey(Velk::Platform::Test::SetAsyncKeyDown, virtualKey, true);
    return true;
}

CDisplayPointerScope::CDisplayPointerScope(HWND topLevel) : m_previous(t_displayPointerWindow)
{
    t_displayPointerWindow = topLevel;
}

CDisplayPointerScope::~CDisplayPointerScope()
{
    t_displayPointerWindow = m_previous;
}

HWND ActivateBlockingPopup(HWND blocked)
{
    HWND popup = BlockingPopupOf(blocked);
    if (popup && GetWindowThreadProcessId(popup, nullptr) == GetCurrentThreadId())
        SetForegroundWindow(popup);
    return popup;
}

void WheelUnderMouse(int delta)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    LRESULT hit = HTCLIENT;
    HWND target = CapturedWindow();
    HWND blocked = nullptr;
    if (!target)
        target = WindowAt(CursorPosition(), hit, &blocked);
    if (blocked)
        return;
    if (!target)
        target = KeyTarget();
    if (target)
        QueueInput(target, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeyState()), delta), MAKELPARAM(cursor.x, cursor.y),
                   HTCLIENT, -1, false);
}

void CheckHover()
{
    HWND window = nullptr;
    {
        std::lock_guard guard(State().mutex);
        CInputState& s = State();
        if (!s.tracked || !(s.trackFlags & TME_HOVER) || Now() - s.hoverStart < s.hoverTime)
            return;
        window = s.tracked;
        s.trackFlags &= ~TME_HOVER;
        if (!s.trackFlags)
            s.tracked = nullptr;
    }
    PostMessageW(window, WM_MOUSEHOVER, MouseKeyState(), ClientPoint(window, CursorPosition()));
}

void ForgetInputWindow(HWND window)
{
    std::lock_guard guard(State().mutex);
    CInputState& s = State();
    if (s.capture == window)
        s.capture = nullptr;
    if (s.tracked == window) {
        s.tracked = nullptr;
        s.trackFlags = 0;
    }
    if (s.lastDownWindow == window)
        s.lastDownWindow = nullptr;
    if (s.barPress == window)
        s.barPress = nullptr;
}

} // namespace Velk::Platform::Detail

HWND SetCapture(HWND window)
{
    if (!IsWindow(window) || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return nullptr;
    HWND previous;
    {
        std::lock_guard guard(State().mutex);
        previous = State().capture;
        State().capture = window;
    }
    if (previous && previous != window && IsWindow(previous))
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous && GetWindowThreadProcessId(previous, nullptr) == GetCurrentThreadId() ? previous : nullptr;
}

BOOL ReleaseCapture()
{
    HWND previous;
    {
        std::lock_guard guard(State().mutex);
        previous = State().capture;
        if (previous && GetWindowThreadProcessId(previous, nullptr) != GetCurrentThreadId())
            return TRUE;
        State().capture = nullptr;
    }
    if (previous && IsWindow(previous))
        SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    HWND capture = CapturedWindow();
    return capture && GetWindowThreadProcessId(capture, nullptr) == GetCurrentThreadId() ? capture : nullptr;
}

HWND WindowFromPoint(POINT point)
{
    LRESULT hit;
    return WindowAt(ViewToScreen(point), hit);
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (track->dwFlags & TME_QUERY) {
        std::lock_guard guard(State().mutex);
        track->hwndTrack = State().tracked;
        track->dwFlags = State().trackFlags;
        track->dwHoverTime = State().hoverTime;
        return TRUE;
    }
    if (!IsWindow(track->hwndTrack))
        return FALSE;
    const DWORD flags = track->dwFlags & (TME_HOVER | TME_LEAVE);
    if (track->dwFlags & TME_CANCEL) {
        std::lock_guard guard(State().mutex);
        if (State().tracked == track->hwndTrack) {
            State().trackFlags &= ~flags;
            if (!State().trackFlags)
                State().tracked = nullptr;
        }
        return TRUE;
    }
    LRESULT hit;
    const bool over = WindowAt(CursorPosition(), hit) == track->hwndTrack;
    bool leaveNow = false;
    {
        std::lock_guard guard(State().mutex);
        CInputState& s = State();
        if (s.tracked != track->hwndTrack)
            s.trackFlags = 0;
        s.tracked = track->hwndTrack;
        s.trackFlags |= flags;
        if (flags & TME_HOVER) {
            s.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? kDefaultHoverTime : track->dwHoverTime;
            s.hoverStart = Now();
        }
        // Asked to watch for leaving while not over the window: it has left.
        if ((flags & TME_LEAVE) && !over) {
            leaveNow = true;
            s.tracked = nullptr;
            s.trackFlags = 0;
        }
    }
    if (leaveNow)
        PostLeave(track->hwndTrack);
    return TRUE;
}

namespace Velk::Platform::Test {

void MouseMove(POINT screen)
{
    const POINT physical = ViewToScreen(screen);
    SetCursorPosition(physical);
    LRESULT hit = HTCLIENT;
    HWND blocked = nullptr;
    HWND under = WindowAt(physical, hit, &blocked);
    TrackMove(under);
    LRESULT barHit;
    if (HWND bar = BarPressWindow(barHit)) {
        QueueInput(bar, WM_NCMOUSEMOVE, WPARAM(barHit), ViewPoint(physical), barHit, -1, false);
        return;
    }
    HWND target = CapturedWindow();
    if (!target) {
        target = under;
    } else {
        hit = HTCLIENT;
    }
    if (target)
        QueueInput(target, WM_MOUSEMOVE, MouseKeyState(), ClientPoint(target, physical), hit, -1, false);
}

void MouseMoveTo(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    MouseMove(p);
}

void MouseDown(EMouseButton button)
{
    Button(button, true);
}

void MouseUp(EMouseButton button)
{
    Button(button, false);
}

void Click(HWND window, int x, int y, EMouseButton button)
{
    MouseMoveTo(window, x, y);
    MouseDown(button);
    MouseUp(button);
}

void DoubleClick(HWND window, int x, int y)
{
    Click(window, x, y);
    Click(window, x, y);
}

void Wheel(int delta)
{
    HWND target = KeyTarget();
    if (!target)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    QueueInput(target, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeyState()), delta), MAKELPARAM(cursor.x, cursor.y),
               HTCLIENT, -1, false);
}

void KeyDown(int virtualKey, int repeat)
{
    const bool alt = AsyncDown(VK_MENU) || virtualKey == VK_MENU;
    const bool ctrl = AsyncDown(VK_CONTROL);
    const bool wasDown = AsyncDown(virtualKey);
    SetKey(SetAsyncKeyDown, virtualKey, true);
    HWND target = KeyTarget();
    if (!target)
        return;
    bool extended;
    const UINT scan = ScanCode(UINT(virtualKey), extended);
    const bool system = (alt && !ctrl) || virtualKey == 0x79; // F10
    const LPARAM lParam = LPARAM(uint32_t(repeat & 0xFFFF) | (scan << 16) | (extended ? 1u << 24 : 0) |
                                 (alt ? 1u << 29 : 0) | (wasDown ? 1u << 30 : 0));
    QueueInput(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(virtualKey), lParam, 0, virtualKey, true);
}

void KeyUp(int virtualKey)
{
    const bool alt = AsyncDown(VK_MENU);
    const bool ctrl = AsyncDown(VK_CONTROL);
    SetKey(SetAsyncKeyDown, virtualKey, false);
    HWND target = KeyTarget();
    if (!target)
        return;
    bool extended;
    const UINT scan = ScanCode(UINT(virtualKey), extended);
    const bool system = (alt && !ctrl) || virtualKey == 0x79;
    const LPARAM lParam = LPARAM(1u | (scan << 16) | (extended ? 1u << 24 : 0) |
                                 (alt && virtualKey != VK_MENU ? 1u << 29 : 0) | (1u << 30) | (1u << 31));
    QueueInput(target, system ? WM_SYSKEYUP : WM_KEYUP, WPARAM(virtualKey), lParam, 0, virtualKey, false);
}

void PressKey(int virtualKey)
{
    KeyDown(virtualKey);
    KeyUp(virtualKey);
}

void InjectChar(WCHAR character)
{
    if (HWND target = KeyTarget())
        QueueInput(target, WM_CHAR, WPARAM(character), 1, 0, -1, false);
}

void TypeText(const std::u16string& text)
{
    for (char16_t c : text) {
        const SHORT scan = VkKeyScanW(c);
        if (scan == -1) {
            InjectChar(c);
            continue;
        }
        const bool shift = (scan >> 8) & 1;
        if (shift)
            KeyDown(VK_SHIFT);
        PressKey(scan & 0xFF);
        if (shift)
            KeyUp(VK_SHIFT);
    }
}

void ResetInput()
{
    for (int key : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2})
        SetAsyncKeyDown(key, false);
    std::lock_guard guard(State().mutex);
    CInputState& s = State();
    s.capture = nullptr;
    s.tracked = nullptr;
    s.trackFlags = 0;
    s.lastDownWindow = nullptr;
    s.lastDownButton = -1;
    s.lastWasDouble = false;
}

} // namespace Velk::Platform::Test

UINT MapVirtualKeyW(UINT code, UINT mapType)
{
    bool extended;
    switch (mapType) {
    case MAPVK_VK_TO_VSC: return ScanCode(code, extended);
    case MAPVK_VSC_TO_VK:
        for (UINT key = 1; key < 256; ++key)
            if (ScanCode(key, extended) == code && !extended)
                return key;
        return 0;
    case MAPVK_VK_TO_CHAR: {
        BYTE state[256] = {};
        WCHAR c[4];
        return ToUnicode(code, 0, state, c, 4, 0) == 1 ? UINT(c[0] >= u'a' && c[0] <= u'z' ? c[0] - 32 : c[0]) : 0;
    }
    default: return 0;
    }
}
