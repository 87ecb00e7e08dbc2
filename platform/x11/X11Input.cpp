// The X11 presenter's input: the keyboard's keymap, X pointer and key events
// turned into the stand-in's injected input on the window's own thread, focus
// and the window manager's close request.
#include "platform/x11/X11PresenterParts.h"

#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/win32/internal/Queues.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/x11/X11Keys.h"
#include "platform/runtime/PlatformLocks.h"

// The header names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>

using namespace Velk::Platform::Detail;
namespace StandIn = Velk::Platform::Test;

namespace Velk::Platform::X11::Presenting {

void CPresenter::SetupKeyboard()
{
    if (!xkb_x11_setup_xkb_extension(m_conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        Log("x11: %s\n", "the display has no XKB extension; keys are not read");
        return;
    }
    m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const int32_t device = xkb_x11_get_core_keyboard_device_id(m_conn);
    if (m_xkb && device >= 0)
        m_keymap = xkb_x11_keymap_new_from_device(m_xkb, m_conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (m_keymap)
        m_keyState = xkb_x11_state_new_from_device(m_keymap, m_conn, device);
    if (!m_keyState)
        Log("x11: %s\n", "the keyboard's keymap could not be read; keys are not read");
    // A held key is one input: its repeats come as presses alone, its release
    // when it is let go.
    constexpr uint32_t kDetectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_generic_error_t* error = nullptr;
    auto* flags = xcb_xkb_per_client_flags_reply(
        m_conn, xcb_xkb_per_client_flags(m_conn, XCB_XKB_ID_USE_CORE_KBD, kDetectable, kDetectable, 0, 0, 0), &error);
    m_detectableRepeat = flags && (flags->value & kDetectable);
    std::free(flags);
    std::free(error);
}

// Without detectable auto-repeat a held key repeats as a release and a press
// of the same time, sent together: the pair is the press alone.
bool IsRepeatPair(const xcb_generic_event_t* release, const xcb_generic_event_t* next)
{
    if (!next || (next->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    const auto* up = reinterpret_cast<const xcb_key_release_event_t*>(release);
    const auto* down = reinterpret_cast<const xcb_key_press_event_t*>(next);
    return up->detail == down->detail && up->time == down->time && up->event == down->event;
}


// An open drop-down list holds the mouse as its stand-in window does: a
// press anywhere on the screen, not only on our windows, reaches it (and
// closes it). The server ends the grab when the list is unmapped.
void CPresenter::GrabPointerFor(xcb_window_t xid)
{
    const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    xcb_discard_reply(m_conn, xcb_grab_pointer(m_conn, 1, xid, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                               XCB_NONE, XCB_NONE, XCB_CURRENT_TIME)
                                  .sequence);
}

void CPresenter::HandleOnOwner(const xcb_generic_event_t* e)
{
    RECT client{};
    double scale = 1.0;
    const xcb_window_t window = EventWindow(e);
    HWND hwnd = Find(window, nullptr, &client, &scale);
    const bool gone = !hwnd || !IsWindow(hwnd);
    FollowKeys(e, gone);
    if (gone)
        return;
    {
        // The program takes no more input (EndInput): only the windows'
        // own events are answered.
        std::lock_guard guard(m_mutex);
        const uint8_t type = e->response_type & 0x7F;
        if (m_inputEnded && type != XCB_EXPOSE && type != XCB_CONFIGURE_NOTIFY && type != XCB_REPARENT_NOTIFY)
            return;
    }
    // The display says which of our windows the pointer is over.
    const CDisplayPointerScope pointerOver(hwnd);
    // The pointer moved only when it is somewhere else (enter, motion and
    // buttons all tell where it is).
    // Injected as display pixels: a thread's view of the screen may be
    // coarser than them (a stretched window's pixel is several of them).
    const auto moveTo = [&](int x, int y) {
        const POINT physical{client.left + x, client.top + y};
        const POINT cursor = CursorPosition();
        if (cursor.x != physical.x || cursor.y != physical.y) {
            const CThreadDpiScope displayPixels(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
            StandIn::MouseMove(physical);
        }
    };
    switch (e->response_type & 0x7F) {
    case XCB_MOTION_NOTIFY: {
        const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(e);
        moveTo(m->event_x, m->event_y);
        break;
    }
    case XCB_ENTER_NOTIFY: {
        const auto* m = reinterpret_cast<const xcb_enter_notify_event_t*>(e);
        moveTo(m->event_x, m->event_y);
        break;
    }
    case XCB_LEAVE_NOTIFY: {
        // The pointer went where no stand-in window shows (or to another that
        // tells its own enter).
        const auto* m = reinterpret_cast<const xcb_leave_notify_event_t*>(e);
        if (!(m->state & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) && m->mode == XCB_NOTIFY_MODE_NORMAL) {
            const CThreadDpiScope displayPixels(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
            StandIn::MouseMove(POINT{m->root_x, m->root_y});
        }
        break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
        const bool down = (e->response_type & 0x7F) == XCB_BUTTON_PRESS;
        moveTo(b->event_x, b->event_y);
        // A window a modal dialog blocks takes no click or wheel: a press
        // brings the dialog forward, as a desktop does, and nothing is kept
        // for after the dialog.
        if (!IsWindowEnabled(hwnd) && !GetCapture()) {
            if (down && b->detail != 4 && b->detail != 5 && b->detail != 6 && b->detail != 7)
                BringBlockingDialogForward(hwnd);
            break;
        }
        switch (b->detail) {
        case 1: down ? StandIn::MouseDown(StandIn::EMouseButton::Left) : StandIn::MouseUp(StandIn::EMouseButton::Left); break;
        case 2: down ? StandIn::MouseDown(StandIn::EMouseButton::Middle) : StandIn::MouseUp(StandIn::EMouseButton::Middle); break;
        case 3: down ? StandIn::MouseDown(StandIn::EMouseButton::Right) : StandIn::MouseUp(StandIn::EMouseButton::Right); break;
        case 4:
        case 5:
            if (down)
                Detail::WheelUnderMouse(b->detail == 4 ? WHEEL_DELTA : -WHEEL_DELTA);
            break;
        case 6:
        case 7:
            if (down)
                if (HWND focus = GetFocus() ? GetFocus() : GetActiveWindow()) {
                    POINT cursor{};
                    GetCursorPos(&cursor);
                    PostMessageW(focus, kMouseHWheel, MAKEWPARAM(0, b->detail == 7 ? WHEEL_DELTA : -WHEEL_DELTA),
                                 MAKELPARAM(cursor.x, cursor.y));
                }
            break;
        case 8: down ? StandIn::MouseDown(StandIn::EMouseButton::X1) : StandIn::MouseUp(StandIn::EMouseButton::X1); break;
        case 9: down ? StandIn::MouseDown(StandIn::EMouseButton::X2) : StandIn::MouseUp(StandIn::EMouseButton::X2); break;
        default: break;
        }
        break;
    }
    case XCB_EXPOSE: {
        const auto* x = reinterpret_cast<const xcb_expose_event_t*>(e);
        CopyClient(hwnd, ScaleOutwards(RECT{x->x, x->y, x->x + x->width, x->y + x->height}, 1.0 / scale));
        break;
    }
    case XCB_KEY_PRESS:
        HandleKey(hwnd, reinterpret_cast<const xcb_key_press_event_t*>(e), true);
        break;
    case XCB_KEY_RELEASE:
        HandleKey(hwnd, reinterpret_cast<const xcb_key_press_event_t*>(e), false);
        break;
    case XCB_FOCUS_IN: {
        const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
        // A window that never activates (an open list, a menu) leaves the
        // active window and its focus as they are.
        const bool activates = !(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
        if (f->mode == XCB_NOTIFY_MODE_NORMAL || f->mode == XCB_NOTIFY_MODE_WHILE_GRABBED)
            if (activates && GetActiveWindow() != hwnd && IsWindowEnabled(hwnd) && !IsStaleFocus(hwnd)) {
                if (IsBesideModalDialog(hwnd, GetActiveWindow()))
                    KeepModalDialogAbove();
                else
                    FollowFocus(hwnd);
            }
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        Configured(hwnd, reinterpret_cast<const xcb_configure_notify_event_t*>(e), client, scale);
        break;
    case XCB_REPARENT_NOTIFY:
        Reparented(hwnd, reinterpret_cast<const xcb_reparent_notify_event_t*>(e)->parent != m_screen->root);
        break;
    case XCB_CLIENT_MESSAGE: {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        // As the frame's close box: posted, so that the loop sees it, ahead
        // of the work and input the program is behind with. A window a modal
        // dialog blocks drops it.
        if (m->type == m_atoms[WM_PROTOCOLS_ATOM] && m->data.data32[0] == m_atoms[WM_DELETE_WINDOW_ATOM]) {
            if (IsWindowEnabled(hwnd))
                PostAhead(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                BringBlockingDialogForward(hwnd);
        }
        break;
    }
    default:
        break;
    }
}

void CPresenter::HandleKey(HWND /*hwnd*/, const xcb_key_press_event_t* e, bool down)
{
    if (!m_keyState)
        return;
    const uint32_t mods = e->state & 0xFF;
    xkb_state_update_mask(m_keyState, mods & ~uint32_t(XCB_MOD_MASK_LOCK), 0, mods & XCB_MOD_MASK_LOCK, 0, 0,
                          (e->state >> 13) & 3);
    const xkb_keycode_t code = e->detail;
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(m_keyState, code);
    // The key is named by what it types without modifiers, as the platform does.
    const xkb_keysym_t* base = nullptr;
    const int baseCount = xkb_keymap_key_get_syms_by_level(m_keymap, code, xkb_state_key_get_layout(m_keyState, code), 0, &base);
    int virtualKey = baseCount > 0 ? VirtualKeyOfKeysym(base[0]) : 0;
    if (!virtualKey)
        virtualKey = VirtualKeyOfKeysym(sym);
    if (!down) {
        {
            std::lock_guard guard(m_mutex);
            m_heldKeys.erase(uint8_t(code));
        }
        if (virtualKey)
            StandIn::KeyUp(virtualKey);
        return;
    }
    if (virtualKey) {
        {
            std::lock_guard guard(m_mutex);
            m_heldKeys[uint8_t(code)] = virtualKey;
        }
        // Pressed again while the program has not taken its last press yet:
        // one press more of that one (its character included).
        if (FoldKeyPress(virtualKey))
            return;
        StandIn::KeyDown(virtualKey);
    }
    const uint32_t c = xkb_state_key_get_utf32(m_keyState, code);
    const bool control = (mods & XCB_MOD_MASK_CONTROL) != 0;
    if (c < 0x20 || c == 0x7F || control || (virtualKey && TranslatesToCharacter(virtualKey) && c < 0x80))
        return;
    if (c >= 0x10000) {
        StandIn::InjectChar(WCHAR(0xD800 + ((c - 0x10000) >> 10)));
        StandIn::InjectChar(WCHAR(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        StandIn::InjectChar(WCHAR(c));
    }
}

namespace {

// The stand-in's key tables (the process's and the calling thread's) say a
// key is up, without a message: its release went elsewhere.
void ForgetKey(int virtualKey)
{
    if (GetAsyncKeyState(virtualKey) < 0)
        StandIn::SetAsyncKeyDown(virtualKey, false);
    if (GetKeyState(virtualKey) < 0)
        StandIn::SetThreadKeyDown(virtualKey, false);
}

} // namespace

// A press or close given to a window a modal dialog blocks: the dialog is
// made active, and the display is told again (raised, and a window manager
// asked to activate it) even when it was active already.
void CPresenter::BringBlockingDialogForward(HWND blocked)
{
    if (!ActivateBlockingPopup(blocked))
        return;
    std::lock_guard guard(m_mutex);
    m_toldActive[GetCurrentThreadId()] = nullptr;
}

// A window beside a modal dialog: owned by the window the dialog blocks, as
// a plug-in's editor beside the slot's dialog. A window manager raises it
// over the dialog when it is clicked (its content may be another client's);
// the dialog is kept above, so that the blocked window shows why.
bool CPresenter::IsBesideModalDialog(HWND window, HWND dialog)
{
    if (!window || !dialog || window == dialog || !IsWindowVisible(dialog) || !IsWindowEnabled(dialog))
        return false;
    {
        // Only a dialog told while it blocked its owner: a window beside it
        // that was active before it opened is not its dialog.
        std::lock_guard guard(m_mutex);
        const auto modal = m_toldModal.find(GetCurrentThreadId());
        if (modal == m_toldModal.end() || modal->second != dialog)
            return false;
    }
    const HWND owner = GetWindow(dialog, GW_OWNER);
    return owner && !IsWindowEnabled(owner) && GetWindow(window, GW_OWNER) == owner;
}

// The active window (the modal dialog) is told to the display again: raised,
// and a window manager asked to activate it.
void CPresenter::KeepModalDialogAbove()
{
    std::lock_guard guard(m_mutex);
    m_toldActive[GetCurrentThreadId()] = nullptr;
}

// A key a press of ours holds down is let go of without a message.
void CPresenter::LetGoOfKey(uint8_t code)
{
    int virtualKey = 0;
    {
        std::lock_guard guard(m_mutex);
        auto it = m_heldKeys.find(code);
        if (it == m_heldKeys.end())
            return;
        virtualKey = it->second;
        m_heldKeys.erase(it);
        for (const auto& [other, key] : m_heldKeys)
            if (key == virtualKey)
                return; // the other Shift, Control or Alt still holds it
    }
    ForgetKey(virtualKey);
}

// The keys the stand-in holds follow the keys' real state. A release can miss
// the window its press went to: it went to a window gone by then (Alt+F4
// closed a dialog between the press and the release) or to another program's
// window that had the focus. The modifiers an input event carries tell
// Shift, Control and Alt at each event; the keyboard's map tells the other
// keys when the pointer comes in, a button goes down or the focus comes back.
// A key held is never made down here: only its own press does that.
void CPresenter::FollowKeys(const xcb_generic_event_t* e, bool windowGone)
{
    const uint8_t type = e->response_type & 0x7F;
    if (type == XCB_KEY_RELEASE && windowGone)
        LetGoOfKey(reinterpret_cast<const xcb_key_release_event_t*>(e)->detail);
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        // The state before the event, at the same place in each of these.
        const uint16_t state = reinterpret_cast<const xcb_button_press_event_t*>(e)->state;
        struct SModifier
        {
            uint16_t mask;
            int virtualKey;
        };
        static constexpr SModifier kModifiers[] = {{XCB_MOD_MASK_SHIFT, VK_SHIFT},
                                                   {XCB_MOD_MASK_CONTROL, VK_CONTROL},
                                                   {XCB_MOD_MASK_1 | XCB_MOD_MASK_5, VK_MENU}};
        for (const SModifier& m : kModifiers) {
            if (state & m.mask)
                continue;
            {
                std::lock_guard guard(m_mutex);
                std::erase_if(m_heldKeys, [&](const auto& held) { return held.second == m.virtualKey; });
            }
            ForgetKey(m.virtualKey);
        }
        break;
    }
    default: break;
    }
    if (type != XCB_FOCUS_IN && type != XCB_ENTER_NOTIFY && type != XCB_BUTTON_PRESS)
        return;
    std::vector<uint8_t> held;
    {
        std::lock_guard guard(m_mutex);
        for (const auto& [code, key] : m_heldKeys)
            held.push_back(code);
    }
    if (held.empty())
        return;
    auto* keymap = xcb_query_keymap_reply(m_conn, xcb_query_keymap(m_conn), nullptr);
    if (!keymap)
        return;
    for (const uint8_t code : held)
        if (!(keymap->keys[code / 8] & (1 << (code % 8))))
            LetGoOfKey(code);
    std::free(keymap);
}

} // namespace Velk::Platform::X11::Presenting
