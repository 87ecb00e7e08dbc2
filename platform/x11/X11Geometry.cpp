// The X11 presenter's windows: an X window for each visible top-level
// stand-in window with its size hints, kind and owner, kept in step with the
// tree's windows (place, size, title, foreign hosts' X children), and the
// moves and sizes a window manager or the user makes.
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

#include <algorithm>

using namespace Velk::Platform::Detail;
namespace StandIn = Velk::Platform::Test;

namespace Velk::Platform::X11::Presenting {


// The marked descendants of a window, their rectangles in its client area.
void CollectForeignHosts(const CWindowObject& parent, POINT origin, bool visible, std::vector<CForeignHost>& out,
                         int depth)
{
    if (depth > 64)
        return;
    for (HWND hwnd : parent.children) {
        const CWindowObject* c = PeekWindowObject(hwnd);
        if (!c || c->state != CWindowObject::EState::Alive)
            continue;
        const bool shown = visible && (c->style & WS_VISIBLE);
        const POINT at{origin.x + c->rect.left, origin.y + c->rect.top};
        if (GetPropW(hwnd, kForeignHostProperty))
        {
            CForeignHost host;
            host.hwnd = hwnd;
            host.rect = RECT{at.x, at.y, at.x + (c->rect.right - c->rect.left), at.y + (c->rect.bottom - c->rect.top)};
            host.visible = shown;
            out.push_back(host);
        }
        CollectForeignHosts(*c, POINT{at.x + c->insets.left, at.y + c->insets.top}, shown, out, depth + 1);
    }
}

std::vector<CTreeWindow> CPresenter::ReadTree()
{
    std::vector<CTreeWindow> tree;
    const DWORD self = GetCurrentThreadId();
    std::lock_guard lock(TableLock());
    const CWindowObject* desktop = PeekWindowObject(GetDesktopWindow());
    if (!desktop)
        return tree;
    for (HWND hwnd : desktop->children) {
        const CWindowObject* w = PeekWindowObject(hwnd);
        if (!w || w->thread != self || w->messageOnly || w->state == CWindowObject::EState::Destroying)
            continue;
        CTreeWindow t;
        t.hwnd = hwnd;
        t.style = w->style;
        t.exStyle = w->exStyle;
        // A window without a client area has nothing to show: an X window
        // cannot be empty, and a 1x1 one would stand over the window below.
        t.shown = (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) && w->state == CWindowObject::EState::Alive &&
                  ClientWidth(*w) > 0 && ClientHeight(*w) > 0;
        t.insets = w->insets;
        // An unaware window on a monitor of another DPI is shown stretched.
        t.scale = TreeScaleOf(*w);
        t.client = TreeToDesktop(*w, RECT{w->rect.left + w->insets.left, w->rect.top + w->insets.top,
                                          w->rect.left + w->insets.left + ClientWidth(*w),
                                          w->rect.top + w->insets.top + ClientHeight(*w)});
        t.title = w->text;
        t.className = w->windowClass ? w->windowClass->name : std::u16string();
        t.owner = w->owner;
        if (const CWindowObject* o = PeekWindowObject(w->owner))
            t.ownerDisabled = (o->style & WS_DISABLED) != 0;
        t.dialog = GetPropW(hwnd, kDialogProperty) != nullptr;
        t.painting = t.shown && FindWindowToPaint(self, hwnd) != nullptr;
        CollectForeignHosts(*w, POINT{0, 0}, true, t.hosts, 0);
        for (CForeignHost& host : t.hosts) {
            host.treeRect = host.rect;
            host.rect = ScaleRounded(host.rect, t.scale);
        }
        tree.push_back(std::move(t));
    }
    return tree;
}

void CPresenter::CreateXWindow(CShown& shown, const CTreeWindow& w)
{
    const bool menu = w.className == u"#32768";
    // A popup without a caption is a menu's kind (a list, a tip), unless
    // marked as a dialog: that one a window manager frames and activates.
    const bool popup = (w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION && !w.dialog;
    const bool overrideRedirect = menu || popup;
    shown.overrideRedirect = overrideRedirect;
    const int width = std::max<int>(1, w.client.right - w.client.left);
    const int height = std::max<int>(1, w.client.bottom - w.client.top);
    shown.xid = xcb_generate_id(m_conn);
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                            XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                            XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE;
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST, overrideRedirect ? 1u : 0u, events};
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, shown.xid, m_screen->root, int16_t(w.client.left),
                      int16_t(w.client.top), uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      m_screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const xcb_atom_t protocols[] = {m_atoms[WM_DELETE_WINDOW_ATOM]};
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, shown.xid, m_atoms[WM_PROTOCOLS_ATOM], XCB_ATOM_ATOM, 32, 1,
                        protocols);
    static const char kClass[] = "velk\0Velk";
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, shown.xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kClass, kClass);
    SetTitle(shown.xid, w.title);

    SetSizeHints(shown.xid, w);

    if (w.owner) {
        xcb_window_t owner = 0;
        for (const auto& [hwnd, other] : m_windows)
            if (hwnd == w.owner)
                owner = other.xid;
        if (owner)
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, shown.xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                                32, 1, &owner);
    }
    xcb_atom_t type = m_atoms[NET_WM_WINDOW_TYPE_NORMAL];
    if (menu)
        type = m_atoms[NET_WM_WINDOW_TYPE_POPUP_MENU];
    else if (w.className == u"tooltips_class32")
        type = m_atoms[NET_WM_WINDOW_TYPE_TOOLTIP];
    else if (w.exStyle & WS_EX_TOOLWINDOW)
        type = m_atoms[NET_WM_WINDOW_TYPE_UTILITY];
    else if (w.owner)
        type = m_atoms[NET_WM_WINDOW_TYPE_DIALOG];
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, shown.xid, m_atoms[NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, 32, 1,
                        &type);
    std::vector<xcb_atom_t> state;
    if (w.exStyle & WS_EX_TOPMOST)
        state.push_back(m_atoms[NET_WM_STATE_ABOVE]);
    // A dialog whose owner it disabled is modal.
    if (w.owner && w.ownerDisabled)
        state.push_back(m_atoms[NET_WM_STATE_MODAL]);
    if (!state.empty())
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, shown.xid, m_atoms[NET_WM_STATE], XCB_ATOM_ATOM, 32,
                            uint32_t(state.size()), state.data());
}

// Where the program put the window, and a fixed size unless its frame
// resizes: told again at each size the program gives it (an editor that
// grows to its view at the desktop's scale), so that a window manager that
// keeps windows to their hints keeps it whole.
void CPresenter::SetSizeHints(xcb_window_t xid, const CTreeWindow& w)
{
    const int width = std::max<int>(1, w.client.right - w.client.left);
    const int height = std::max<int>(1, w.client.bottom - w.client.top);
    uint32_t hints[18] = {};
    hints[0] = 1 | 4; // USPosition, PPosition
    hints[1] = uint32_t(w.client.left);
    hints[2] = uint32_t(w.client.top);
    hints[3] = uint32_t(width);
    hints[4] = uint32_t(height);
    // An owned window's place (an editor's, a dialog's) is its client area's,
    // its frame around it (static gravity): a window manager that took it as
    // its frame's would move one made again where it stood by its title bar.
    // A window of its own keeps its frame at the place, so that its title
    // bar stays on the screen (the product's window stands at 0,0).
    if (w.owner) {
        hints[0] |= 512; // PWinGravity
        hints[17] = 10;  // StaticGravity
    }
    if (!(w.style & WS_THICKFRAME)) {
        hints[0] |= 16 | 32; // PMinSize, PMaxSize
        hints[5] = hints[7] = uint32_t(width);
        hints[6] = hints[8] = uint32_t(height);
    }
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
}

void CPresenter::SetTitle(xcb_window_t xid, const std::u16string& title)
{
    const std::string utf8 = ToUtf8(title);
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_atoms[NET_WM_NAME], m_atoms[UTF8_STRING_ATOM], 8,
                        uint32_t(utf8.size()), utf8.data());
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_NAME, m_atoms[UTF8_STRING_ATOM], 8,
                        uint32_t(utf8.size()), utf8.data());
}

// How long a shown window may keep painting before it is mapped anyway.
constexpr std::chrono::milliseconds kLongestFirstPaint{1000};

// Makes the X side follow the calling thread's top-level windows.
void CPresenter::Reconcile(const std::vector<CTreeWindow>& given)
{
    // Owners before the windows they own, so that these can name them.
    std::vector<CTreeWindow> tree = given;
    const auto depth = [&](const CTreeWindow& w) {
        int d = 0;
        for (HWND o = w.owner; o && d < 16; ++d) {
            auto it = std::find_if(given.begin(), given.end(), [&](const CTreeWindow& t) { return t.hwnd == o; });
            o = it == given.end() ? nullptr : it->owner;
        }
        return d;
    };
    std::stable_sort(tree.begin(), tree.end(), [&](const CTreeWindow& a, const CTreeWindow& b) { return depth(a) < depth(b); });
    const DWORD self = GetCurrentThreadId();
    std::vector<std::pair<HWND, RECT>> fullCopies;
    // A window that goes while active hands the activation to its owner, as a
    // window manager's focus would (without one nothing else does): the
    // owner's widgets take the keys and the wheel again without a click.
    const HWND active = GetActiveWindow();
    std::vector<HWND> handBack;
    {
        std::lock_guard guard(m_mutex);
        for (const CTreeWindow& w : tree) {
            auto it = m_windows.find(w.hwnd);
            if (it != m_windows.end())
                it->second.owner = w.owner;
            // A hidden window that hosts a foreign editor has its X window
            // already, unmapped, so that the editor can open into it.
            if (!w.shown && (it != m_windows.end() || w.hosts.empty())) {
                if (it != m_windows.end() && it->second.mapped) {
                    xcb_unmap_window(m_conn, it->second.xid);
                    it->second.mapped = false;
                    if (active == w.hwnd && w.owner)
                        handBack.push_back(w.owner);
                }
                if (it != m_windows.end())
                    ReconcileForeign(it->second, w);
                continue;
            }
            if (it == m_windows.end()) {
                CShown shown;
                shown.hwnd = w.hwnd;
                shown.owner = w.owner;
                shown.thread = self;
                shown.client = w.client;
                shown.scale = w.scale;
                shown.title = w.title;
                CreateXWindow(shown, w);
                it = m_windows.emplace(w.hwnd, shown).first;
            }
            CShown& shown = it->second;
            if (!SameRect(shown.client, w.client)) {
                const bool moved = w.client.left != shown.client.left || w.client.top != shown.client.top;
                const bool sized = (w.client.right - w.client.left) != (shown.client.right - shown.client.left) ||
                                   (w.client.bottom - w.client.top) != (shown.client.bottom - shown.client.top);
                // The hints first: a window manager checks the request against them.
                if (sized)
                    SetSizeHints(shown.xid, w);
                // Only what changed: a window manager takes a place as its
                // frame's, so a place asked along with a new size would move
                // a framed window by its title bar each time.
                uint32_t geometry[4];
                uint16_t mask = 0;
                int n = 0;
                if (moved) {
                    mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
                    geometry[n++] = uint32_t(w.client.left);
                    geometry[n++] = uint32_t(w.client.top);
                }
                if (sized) {
                    mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
                    geometry[n++] = uint32_t(std::max<int>(1, w.client.right - w.client.left));
                    geometry[n++] = uint32_t(std::max<int>(1, w.client.bottom - w.client.top));
                }
                ++shown.configures;
                xcb_configure_window(m_conn, shown.xid, mask, geometry);
                const bool grew = (w.client.right - w.client.left) > (shown.client.right - shown.client.left) ||
                                  (w.client.bottom - w.client.top) > (shown.client.bottom - shown.client.top);
                shown.client = w.client;
                if (grew && shown.mapped && shown.scale == w.scale)
                    fullCopies.push_back({w.hwnd, kWholeClient});
            }
            if (shown.scale != w.scale) {
                shown.scale = w.scale;
                if (shown.mapped)
                    fullCopies.push_back({w.hwnd, kWholeClient});
            }
            if (shown.title != w.title) {
                shown.title = w.title;
                SetTitle(shown.xid, w.title);
            }
            ReconcileForeign(shown, w);
            if (!w.shown) {
                shown.due = false;
                continue;
            }
            // Mapped once it stands where the program puts it and has
            // painted (its first paint comes after the posted work that
            // places it), with its picture: never at a first place, blank.
            // One that keeps painting is mapped after a while all the same.
            const auto now = std::chrono::steady_clock::now();
            if (!shown.mapped && !shown.due) {
                shown.due = true;
                shown.dueSince = now;
            }
            if (!shown.mapped && (!w.painting || now - shown.dueSince >= kLongestFirstPaint)) {
                xcb_map_window(m_conn, shown.xid);
                shown.mapped = true;
                shown.due = false;
                fullCopies.push_back({w.hwnd, kWholeClient});
                if (w.className == kComboListClassName)
                    GrabPointerFor(shown.xid);
            }
        }
        // Windows of this thread that are gone.
        for (auto it = m_windows.begin(); it != m_windows.end();) {
            const bool alive = std::any_of(tree.begin(), tree.end(), [&](const CTreeWindow& w) { return w.hwnd == it->first; });
            if (it->second.thread == self && !alive) {
                if (!active && it->second.mapped && it->second.owner)
                    handBack.push_back(it->second.owner);
                xcb_destroy_window(m_conn, it->second.xid);
                it = m_windows.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& [hwnd, area] : fullCopies)
        CopyClient(hwnd, area);
    FollowActivation(tree);
    xcb_flush(m_conn);
    // A window manager gives the focus back itself: a second activation from
    // here would race its own.
    if (!handBack.empty() && HasWindowManager())
        handBack.clear();
    for (HWND owner : handBack)
        if ((!GetActiveWindow() || GetActiveWindow() == active) && IsWindow(owner) && IsWindowVisible(owner) &&
            IsWindowEnabled(owner) && GetWindowThreadProcessId(owner, nullptr) == self)
            SetForegroundWindow(owner);
}

// The program made one of its windows active (a dialog shown, or brought
// forward by its command again): a window manager is asked to activate it
// as well, so that it is raised and takes the keys it binds (Alt+F4);
// without one it is raised. A window the user activated is told again,
// which changes nothing.
void CPresenter::FollowActivation(const std::vector<CTreeWindow>& tree)
{
    const DWORD self = GetCurrentThreadId();
    HWND active = GetActiveWindow();
    // A window beside the modal dialog told (a click on it activated it)
    // stays below the dialog: the dialog is made active again and told anew,
    // whatever was told since (the window manager's focus on the window may
    // have come first).
    HWND modal = nullptr;
    {
        std::lock_guard guard(m_mutex);
        const auto it = m_toldModal.find(self);
        modal = it != m_toldModal.end() ? it->second : nullptr;
    }
    if (active && modal && IsBesideModalDialog(active, modal)) {
        SetForegroundWindow(modal);
        if (GetActiveWindow() == modal) {
            active = modal;
            std::lock_guard guard(m_mutex);
            m_toldActive[self] = nullptr;
        }
    }
    // A dialog that blocks its owner (read before the presenter's lock).
    const HWND activeOwner = active ? GetWindow(active, GW_OWNER) : nullptr;
    const bool blocking = activeOwner && !IsWindowEnabled(activeOwner);
    xcb_window_t xid = 0;
    // Without a window manager: it and the windows it owns above it, as the
    // tree has them (owners first).
    std::vector<xcb_window_t> raised;
    {
        std::lock_guard guard(m_mutex);
        HWND& told = m_toldActive[self];
        if (told == active)
            return;
        const auto it = m_windows.find(active);
        const bool shown = std::any_of(tree.begin(), tree.end(), [&](const CTreeWindow& w) { return w.hwnd == active && w.shown; });
        if (!active || it == m_windows.end() || !it->second.mapped || it->second.overrideRedirect || !shown) {
            // Told once it shows.
            if (!active)
                told = nullptr;
            return;
        }
        told = active;
        m_toldModal[self] = blocking ? active : nullptr;
        xid = it->second.xid;
        std::vector<HWND> owners{active};
        for (const CTreeWindow& w : tree) {
            if (!w.shown || std::find(owners.begin(), owners.end(), w.owner) == owners.end())
                continue;
            owners.push_back(w.hwnd);
            const auto owned = m_windows.find(w.hwnd);
            if (owned != m_windows.end() && owned->second.mapped)
                raised.push_back(owned->second.xid);
        }
    }
    if (HasWindowManager()) {
        // Not yet managed by the window manager (just mapped), the request
        // may be dropped: it is asked again once the window is framed.
        {
            std::lock_guard guard(m_mutex);
            const auto it = m_windows.find(active);
            if (it != m_windows.end())
                it->second.activationPending = !it->second.managed;
        }
        AskActivation(xid);
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_conn, xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        for (const xcb_window_t owned : raised)
            xcb_configure_window(m_conn, owned, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // A dialog that blocks its owner takes the keyboard: with the focus
        // following the pointer, a key would go to a window beside it that
        // was clicked (a plug-in's editor, maybe another client's). When it
        // goes, the focus follows the pointer again.
        if (blocking)
            xcb_set_input_focus(m_conn, XCB_INPUT_FOCUS_POINTER_ROOT, xid, XCB_CURRENT_TIME);
    }
}

void CPresenter::AskActivation(xcb_window_t xid)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xid;
    message.type = m_atoms[NET_ACTIVE_WINDOW];
    message.data.data32[0] = 1; // asked by the application
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_conn, 0, m_screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// The window manager's focus lags the program's activations: a focus it
// gave before it learnt of the program's last one (a window it framed a
// moment ago) is no choice of the user's, and following it would undo the
// program's. Stale is a focus that comes while the program's active window
// has not been told to the display yet (for a while: an active window may
// never show).
bool CPresenter::IsStaleFocus(HWND hwnd)
{
    constexpr auto kLongestUntold = std::chrono::seconds(1);
    const HWND active = GetActiveWindow();
    const auto now = std::chrono::steady_clock::now();
    const DWORD self = GetCurrentThreadId();
    std::lock_guard guard(m_mutex);
    const auto told = m_toldActive.find(self);
    if (!active || active == hwnd || (told != m_toldActive.end() && told->second == active))
        return false;
    SUntold& untold = m_untold[self];
    if (untold.active != active)
        untold = {active, now};
    return now - untold.since < kLongestUntold;
}

// The window manager's focus, followed: the window is the program's active
// one, and the display needs no telling (asking the window manager again
// would answer a stale focus with a request of its own, after the program's).
void CPresenter::FollowFocus(HWND hwnd)
{
    SetForegroundWindow(hwnd);
    const bool active = GetActiveWindow() == hwnd;
    std::lock_guard guard(m_mutex);
    if (active)
        m_toldActive[GetCurrentThreadId()] = hwnd;
}

// A window manager framed a window (or let it go): an activation asked
// before is asked again, while the window is still the program's active one.
void CPresenter::Reparented(HWND hwnd, bool managed)
{
    xcb_window_t xid = 0;
    {
        std::lock_guard guard(m_mutex);
        const auto it = m_windows.find(hwnd);
        if (it == m_windows.end())
            return;
        it->second.managed = managed;
        if (!managed || !it->second.activationPending)
            return;
        it->second.activationPending = false;
        xid = it->second.xid;
    }
    if (GetActiveWindow() == hwnd) {
        AskActivation(xid);
        xcb_flush(m_conn);
    }
}

// A window manager announces itself on the root window (EWMH): the root names
// a check window of its own, which names itself. One that ended may leave the
// root's property behind, naming a window that is gone (or another's).
bool CPresenter::HasWindowManager()
{
    const auto named = [this](xcb_window_t on) -> xcb_window_t {
        xcb_generic_error_t* error = nullptr;
        auto* r = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, on, m_atoms[NET_SUPPORTING_WM_CHECK], XCB_ATOM_WINDOW, 0, 1), &error);
        std::free(error);
        const xcb_window_t window = r && r->format == 32 && xcb_get_property_value_length(r) == 4
                                        ? *static_cast<const xcb_window_t*>(xcb_get_property_value(r))
                                        : 0;
        std::free(r);
        return window;
    };
    const xcb_window_t check = named(m_screen->root);
    // A window that is gone answers with an error, taken here.
    return check && named(check) == check;
}


// The X children of the foreign hosts follow their rectangles and
// visibility; a host that is gone (or unmarked) loses its X child, after the
// editor inside it was closed.
void CPresenter::ReconcileForeign(CShown& shown, const CTreeWindow& w)
{
    for (const CForeignHost& host : w.hosts) {
        auto it = shown.foreign.find(host.hwnd);
        const uint32_t width = uint32_t(std::max<int>(1, host.rect.right - host.rect.left));
        const uint32_t height = uint32_t(std::max<int>(1, host.rect.bottom - host.rect.top));
        if (it == shown.foreign.end()) {
            CForeignChild child;
            child.xid = xcb_generate_id(m_conn);
            child.rect = host.rect;
            child.treeRect = host.treeRect;
            const uint32_t values[] = {m_screen->black_pixel, XCB_GRAVITY_NORTH_WEST};
            xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, child.xid, shown.xid, int16_t(host.rect.left),
                              int16_t(host.rect.top), uint16_t(width), uint16_t(height), 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY, values);
            it = shown.foreign.emplace(host.hwnd, child).first;
        }
        CForeignChild& child = it->second;
        if (!SameRect(child.rect, host.rect)) {
            const uint32_t geometry[] = {uint32_t(host.rect.left), uint32_t(host.rect.top), width, height};
            xcb_configure_window(m_conn, child.xid,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 geometry);
            child.rect = host.rect;
        }
        child.treeRect = host.treeRect;
        if (host.visible != child.mapped) {
            if (host.visible)
                xcb_map_window(m_conn, child.xid);
            else
                xcb_unmap_window(m_conn, child.xid);
            child.mapped = host.visible;
        }
    }
    for (auto it = shown.foreign.begin(); it != shown.foreign.end();) {
        const bool kept = std::any_of(w.hosts.begin(), w.hosts.end(), [&](const CForeignHost& h) { return h.hwnd == it->first; });
        if (!kept) {
            xcb_destroy_window(m_conn, it->second.xid);
            it = shown.foreign.erase(it);
        } else {
            ++it;
        }
    }
}

uint32_t CPresenter::ForeignWindowOf(HWND host)
{
    std::lock_guard guard(m_mutex);
    for (const auto& [hwnd, shown] : m_windows) {
        auto it = shown.foreign.find(host);
        if (it != shown.foreign.end())
            return it->second.xid;
    }
    return 0;
}

// The user (or the window manager) moved or sized the window: the stand-in
// window follows.
void CPresenter::Configured(HWND hwnd, const xcb_configure_notify_event_t* c, const RECT& client, double scale)
{
    int x = c->x, y = c->y;
    if (!(c->response_type & 0x80)) {
        // A real event is relative to the parent, which a window manager may have put in between.
        if (auto* t = xcb_translate_coordinates_reply(
                m_conn, xcb_translate_coordinates(m_conn, c->window, m_screen->root, 0, 0), nullptr)) {
            x = t->dst_x;
            y = t->dst_y;
            std::free(t);
        }
    }
    const RECT now{x, y, x + c->width, y + c->height};
    {
        // What we asked for ourselves comes back first.
        std::lock_guard guard(m_mutex);
        auto it = m_windows.find(hwnd);
        if (it != m_windows.end() && it->second.configures > 0) {
            --it->second.configures;
            return;
        }
    }
    if (SameRect(now, client))
        return;
    RECT insets{};
    {
        std::lock_guard lock(TableLock());
        if (CWindowObject* w = PeekWindowObject(hwnd))
            insets = w->insets;
    }
    {
        std::lock_guard guard(m_mutex);
        auto it = m_windows.find(hwnd);
        if (it != m_windows.end())
            it->second.client = now;
    }
    // Stand-in positions are in the thread's view; the store follows the
    // size. The frame is in the window's own pixels.
    const RECT frame = ScaleRounded(insets, scale);
    const POINT corner = ScreenToView(POINT{now.left - frame.left, now.top - frame.top});
    const POINT far = ScreenToView(POINT{now.right + frame.right, now.bottom + frame.bottom});
    SetWindowPos(hwnd, nullptr, corner.x, corner.y, far.x - corner.x, far.y - corner.y,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(hwnd);
}

} // namespace Velk::Platform::X11::Presenting
