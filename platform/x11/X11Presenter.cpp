// The X11 presenter: one xcb connection, an X window for each visible
// top-level stand-in window, pixels copied from the stand-in's stores, and X
// input turned into the stand-in's injected input on the window's own thread.
// This file holds the connection, the display's monitors and DPI, and the
// reader thread: it waits on the connection, answers errors and selection
// requests itself and hands the rest (exposes too) to the thread that owns
// the window, waking its message loop. The other parts are named in
// X11PresenterParts.h.
#include "platform/x11/X11Presenter.h"
#include "platform/x11/X11PresenterParts.h"

#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/win32/internal/Queues.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/x11/X11Dialogs.h"
#include "platform/x11/X11ForeignExpose.h"
#include "platform/x11/X11Keys.h"
#include "platform/x11/X11Menus.h"
#include "platform/x11/X11MessageBox.h"
#include "platform/runtime/PlatformLocks.h"

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Velk::Platform::Detail;
namespace StandIn = Velk::Platform::Test;

namespace Velk::Platform::X11 {

namespace Presenting {

xcb_extension_t* ExtensionId(const char* name) { return static_cast<xcb_extension_t*>(dlsym(RTLD_DEFAULT, name)); }

namespace {

constexpr const char* kAtomNames[kAtomCount] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TRANSIENT_FOR",
    "UTF8_STRING",
    "_NET_WM_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "CLIPBOARD",
    "TARGETS",
    "VELK_SELECTION",
    "RESOURCE_MANAGER",
    "INCR",
    "_VELK_READY",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
};

} // namespace

std::string ToUtf8(const std::u16string& text)
{
    return Velk::Platform::Detail::ToUtf8(text.data(), int(text.size()));
}

void Log(const char* format, const std::string& what)
{
    std::fprintf(stderr, format, what.c_str());
    std::fflush(stderr);
}

xcb_window_t EventWindow(const xcb_generic_event_t* e)
{
    switch (e->response_type & 0x7F) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        return reinterpret_cast<const xcb_button_press_event_t*>(e)->event;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        return reinterpret_cast<const xcb_focus_in_event_t*>(e)->event;
    case XCB_CONFIGURE_NOTIFY:
        return reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window;
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t*>(e)->window;
    case XCB_EXPOSE:
        return reinterpret_cast<const xcb_expose_event_t*>(e)->window;
    case XCB_CLIENT_MESSAGE:
        return reinterpret_cast<const xcb_client_message_event_t*>(e)->window;
    default:
        return 0;
    }
}

bool CPresenter::Open(const char* display, std::string& why)
{
    const char* name = display ? display : std::getenv("DISPLAY");
    if (!name || !*name) {
        why = "DISPLAY is not set";
        return false;
    }
    int screenIndex = 0;
    m_conn = xcb_connect(name, &screenIndex);
    if (!m_conn || xcb_connection_has_error(m_conn)) {
        why = std::string("cannot open display \"") + name + "\"";
        if (m_conn)
            xcb_disconnect(m_conn);
        m_conn = nullptr;
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(m_conn);
    auto it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenIndex && it.rem; ++i)
        xcb_screen_next(&it);
    m_screen = it.data;

    // Pixels go as they are when the server keeps 32-bit pixels of our byte order.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == m_screen->root_depth && f.data->bits_per_pixel == 32)
            m_pixelsShown = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
                            (m_screen->root_depth == 24 || m_screen->root_depth == 32);
    if (!m_pixelsShown)
        Log("x11: the display's pixel format is not 32-bit true colour (%s); windows stay blank\n",
            std::to_string(m_screen->root_depth));

    xcb_intern_atom_cookie_t cookies[kAtomCount];
    for (int i = 0; i < kAtomCount; ++i)
        cookies[i] = xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i]);
    for (int i = 0; i < kAtomCount; ++i)
        if (auto* r = xcb_intern_atom_reply(m_conn, cookies[i], nullptr)) {
            m_atoms[i] = r->atom;
            std::free(r);
        }
    m_atoms[WM_TRANSIENT_FOR_ATOM] = XCB_ATOM_WM_TRANSIENT_FOR;

    m_gc = xcb_generate_id(m_conn);
    xcb_create_gc(m_conn, m_gc, m_screen->root, 0, nullptr);
    m_own = xcb_generate_id(m_conn);
    const uint32_t ownMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_own, m_screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_EVENT_MASK, &ownMask);

    xcb_extension_t* const shmId = ExtensionId("xcb_shm_id");
    if (const xcb_query_extension_reply_t* shm = shmId ? xcb_get_extension_data(m_conn, shmId) : nullptr;
        shm && shm->present) {
        if (auto* v = xcb_shm_query_version_reply(m_conn, xcb_shm_query_version(m_conn), nullptr)) {
            shmAvailable = true;
            std::free(v);
        }
    }
    useShm.store(shmAvailable);

    ReadScreens();
    SetupKeyboard();
    xcb_flush(m_conn);
    m_reader = std::thread([this] { Read(); });
    return true;
}

void CPresenter::Close()
{
    if (!m_conn)
        return;
    m_stopping.store(true);
    if (!lost.load()) {
        xcb_client_message_event_t wake{};
        wake.response_type = XCB_CLIENT_MESSAGE;
        wake.format = 32;
        wake.window = m_own;
        wake.type = m_atoms[WM_PROTOCOLS_ATOM];
        xcb_send_event(m_conn, 0, m_own, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&wake));
        xcb_flush(m_conn);
    }
    if (m_reader.joinable())
        m_reader.join();
    {
        std::lock_guard guard(m_mutex);
        for (auto& [hwnd, shown] : m_windows)
            xcb_destroy_window(m_conn, shown.xid);
        m_windows.clear();
        m_pending.clear();
    }
    DropShm();
    if (m_keyState)
        xkb_state_unref(m_keyState);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    if (m_xkb)
        xkb_context_unref(m_xkb);
    m_keyState = nullptr;
    m_keymap = nullptr;
    m_xkb = nullptr;
    xcb_destroy_window(m_conn, m_own);
    xcb_free_gc(m_conn, m_gc);
    xcb_flush(m_conn);
    xcb_disconnect(m_conn);
    m_conn = nullptr;
}

// Monitors from RandR's active CRTCs (the primary output's first), DPI from
// the Xft.dpi resource.
void CPresenter::ReadScreens()
{
    if (auto* prop = xcb_get_property_reply(
            m_conn,
            xcb_get_property(m_conn, 0, m_screen->root, m_atoms[RESOURCE_MANAGER_ATOM], XCB_ATOM_STRING, 0, 65536),
            nullptr)) {
        const std::string text(static_cast<const char*>(xcb_get_property_value(prop)),
                               size_t(xcb_get_property_value_length(prop)));
        std::free(prop);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.rfind("Xft.dpi:", 0) == 0) {
                const double value = std::atof(line.c_str() + 8);
                if (value >= 24 && value <= 960)
                    dpi = UINT(value + 0.5);
            }
        }
    }

    std::vector<StandIn::MonitorSpec> monitors;
    xcb_extension_t* const randrId = ExtensionId("xcb_randr_id");
    if (const xcb_query_extension_reply_t* ext = randrId ? xcb_get_extension_data(m_conn, randrId) : nullptr;
        ext && ext->present) {
        xcb_randr_output_t primary = 0;
        if (auto* p = xcb_randr_get_output_primary_reply(m_conn, xcb_randr_get_output_primary(m_conn, m_screen->root),
                                                         nullptr)) {
            primary = p->output;
            std::free(p);
        }
        if (auto* res = xcb_randr_get_screen_resources_current_reply(
                m_conn, xcb_randr_get_screen_resources_current(m_conn, m_screen->root), nullptr)) {
            const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(res);
            const int count = xcb_randr_get_screen_resources_current_crtcs_length(res);
            for (int i = 0; i < count; ++i) {
                auto* info = xcb_randr_get_crtc_info_reply(
                    m_conn, xcb_randr_get_crtc_info(m_conn, crtcs[i], res->config_timestamp), nullptr);
                if (!info)
                    continue;
                if (info->mode && info->width && info->height) {
                    const StandIn::MonitorSpec spec{
                        RECT{info->x, info->y, info->x + int(info->width), info->y + int(info->height)}, dpi};
                    bool isPrimary = false;
                    const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(info);
                    for (int o = 0; o < xcb_randr_get_crtc_info_outputs_length(info); ++o)
                        isPrimary = isPrimary || outputs[o] == primary;
                    if (isPrimary)
                        monitors.insert(monitors.begin(), spec);
                    else
                        monitors.push_back(spec);
                }
                std::free(info);
            }
            std::free(res);
        }
    }
    if (monitors.empty())
        monitors.push_back({RECT{0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels}, dpi});
    StandIn::SetMonitors(monitors.data(), int(monitors.size()));
}

HWND CPresenter::Find(xcb_window_t xid, DWORD* thread, RECT* client, double* scale)
{
    std::lock_guard guard(m_mutex);
    for (const auto& [hwnd, shown] : m_windows)
        if (shown.xid == xid) {
            if (thread)
                *thread = shown.thread;
            if (client)
                *client = shown.client;
            if (scale)
                *scale = shown.scale;
            return hwnd;
        }
    return nullptr;
}

// The reader thread: answers what needs no window thread, queues the rest.
void CPresenter::Read()
{
    EventPtr next;
    for (;;) {
        EventPtr e(next ? next.release() : xcb_wait_for_event(m_conn));
        if (e && !m_detectableRepeat && (e->response_type & 0x7F) == XCB_KEY_RELEASE) {
            next.reset(xcb_poll_for_event(m_conn));
            if (IsRepeatPair(e.get(), next.get()))
                e = std::move(next);
        }
        if (!e) {
            if (m_stopping.load())
                return;
            const int code = xcb_connection_has_error(m_conn);
            lostReason = code == XCB_CONN_ERROR ? "the display closed the connection"
                                                : "the display connection was lost (xcb error " + std::to_string(code) + ")";
            lost.store(true);
            Log("x11: %s; its windows are closed\n", lostReason);
            std::vector<HWND> windows;
            {
                std::lock_guard guard(m_mutex);
                for (const auto& [hwnd, shown] : m_windows)
                    windows.push_back(hwnd);
                m_selectionDone = true;
            }
            m_selectionArrived.notify_all();
            for (HWND hwnd : windows)
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return;
        }
        const uint8_t type = e->response_type & 0x7F;
        if (type == 0) {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(e.get());
            ++errors;
            char text[160];
            std::snprintf(text, sizeof text, "code %u, request %u.%u, resource 0x%x", unsigned(error->error_code),
                          unsigned(error->major_code), unsigned(error->minor_code), unsigned(error->resource_id));
            Log("x11: error from the display: %s\n", text);
            continue;
        }
        if (type == XCB_EXPOSE) {
            // The window's own thread copies the pixels: it draws into its
            // store without the table lock, so only it may read the store.
            const auto* x = reinterpret_cast<const xcb_expose_event_t*>(e.get());
            HWND hwnd = nullptr;
            {
                std::lock_guard guard(m_mutex);
                for (auto& [h, shown] : m_windows)
                    if (shown.xid == x->window) {
                        hwnd = h;
                        ++shown.exposures;
                        m_pending[shown.thread].push_back(std::move(e));
                        break;
                    }
            }
            if (hwnd)
                KickOwnerOf(hwnd);
            continue;
        }
        if (type == XCB_SELECTION_REQUEST) {
            AnswerSelection(reinterpret_cast<const xcb_selection_request_event_t*>(e.get()));
            continue;
        }
        if (type == XCB_PROPERTY_NOTIFY) {
            ContinueTransfer(reinterpret_cast<const xcb_property_notify_event_t*>(e.get()));
            continue;
        }
        if (type == XCB_DESTROY_NOTIFY) {
            EndTransfersTo(reinterpret_cast<const xcb_destroy_notify_event_t*>(e.get())->window);
            continue;
        }
        if (type == XCB_SELECTION_CLEAR) {
            std::lock_guard guard(m_mutex);
            m_ownsClipboard = false;
            continue;
        }
        if (type == XCB_SELECTION_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get());
            {
                std::lock_guard guard(m_mutex);
                m_selectionDone = true;
                m_selectionOk = n->property != XCB_NONE;
            }
            m_selectionArrived.notify_all();
            continue;
        }
        const xcb_window_t window = EventWindow(e.get());
        if (window == m_own) {
            if (m_stopping.load())
                return;
            continue;
        }
        DWORD thread = 0;
        HWND hwnd = Find(window, &thread);
        if (!hwnd)
            continue;
        {
            std::lock_guard guard(m_mutex);
            m_pending[thread].push_back(std::move(e));
        }
        KickOwnerOf(hwnd);
    }
}

// Wakes the loop of the thread that owns the window, to take its events.
void CPresenter::KickOwnerOf(HWND hwnd)
{
    QueuePtr queue;
    {
        std::lock_guard lock(TableLock());
        if (CWindowObject* w = PeekWindowObject(hwnd))
            queue = w->queue;
    }
    if (queue)
        queue->Kick();
}

void CPresenter::Pump()
{
    if (!m_conn || lost.load())
        return;
    const DWORD self = GetCurrentThreadId();
    std::deque<EventPtr> events;
    {
        std::lock_guard guard(m_mutex);
        auto it = m_pending.find(self);
        if (it != m_pending.end())
            events.swap(it->second);
    }
    for (const EventPtr& e : events)
        HandleOnOwner(e.get());
    CheckHover();
    std::vector<CTreeWindow> tree = ReadTree();
    bool ended = false;
    {
        std::lock_guard guard(m_mutex);
        ended = m_inputEnded;
    }
    // A window that hosts a foreign editor stays until the editor closed:
    // its picture is read back from the display.
    if (ended)
        for (CTreeWindow& w : tree)
            w.shown = w.shown && !w.hosts.empty();
    Reconcile(tree);
}

void CPresenter::EndInput()
{
    if (!m_conn || lost.load())
        return;
    {
        std::lock_guard guard(m_mutex);
        m_inputEnded = true;
    }
    // The windows go (unmapped by the calling thread's pump, others' at
    // theirs), and the input that came for them is dropped.
    SyncThread();
    constexpr UINT kLastKeyMessage = 0x0109;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYDOWN, kLastKeyMessage, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, kMouseHWheel, PM_REMOVE)) {
    }
}

void CPresenter::SyncThread()
{
    Pump();
    if (!m_conn || lost.load())
        return;
    if (auto* r = xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr))
        std::free(r);
}

uint32_t CPresenter::WindowOf(HWND hwnd)
{
    std::lock_guard guard(m_mutex);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 0 : it->second.xid;
}

int CPresenter::ExposuresOf(HWND hwnd)
{
    std::lock_guard guard(m_mutex);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 0 : it->second.exposures;
}
} // namespace Presenting

namespace {

using namespace Presenting;

Velk::Platform::CPlatformMutex g_connectMutex;
CPresenter* g_presenter = nullptr;
std::atomic<CPresenter*> g_active{nullptr};

void PumpHook()
{
    if (CPresenter* p = g_active.load())
        p->Pump();
}

void PaintedHook(HWND top, const RECT& area)
{
    if (CPresenter* p = g_active.load())
        p->Painted(top, area);
}

void OverlayForeignHook(HWND top, const RECT& area, uint32_t* pixels, BYTE alpha)
{
    if (CPresenter* p = g_active.load())
        p->OverlayForeign(top, area, pixels, alpha);
}

void PublishTextHook(const std::u16string& text)
{
    if (CPresenter* p = g_active.load())
        p->SetClipboard(ToUtf8(text));
}

bool ReadForeignTextHook(std::u16string& text)
{
    CPresenter* p = g_active.load();
    return p && p->ReadForeign(text);
}

std::vector<int> TrackMenuHook(HMENU menu, HWND owner, POINT screen)
{
    return g_active.load() ? TrackMenuLive(menu, owner, screen) : std::vector<int>();
}

int MessageBoxHook(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)
{
    return MessageBoxLive(owner, text, caption, type);
}

Test::FileDialogAnswer FileDialogHook(const Test::FileDialogRequest& request)
{
    return g_active.load() ? FileDialogLive(request) : Test::FileDialogAnswer{};
}

Test::FolderBrowserAnswer FolderDialogHook(const Test::FolderBrowserRequest& request)
{
    return g_active.load() ? FolderDialogLive(request) : Test::FolderBrowserAnswer{};
}

Test::ColorDialogAnswer ColorDialogHook(const Test::ColorDialogRequest& request)
{
    return g_active.load() ? ColorDialogLive(request) : Test::ColorDialogAnswer{};
}

const CPresenterHooks kHooks{PumpHook,         PaintedHook,     OverlayForeignHook, PublishTextHook,
                             ReadForeignTextHook, TrackMenuHook, MessageBoxHook,  FileDialogHook,
                             FolderDialogHook, ColorDialogHook};

} // namespace

bool Connect(const char* display, std::string* why)
{
    std::lock_guard guard(g_connectMutex);
    if (g_presenter)
        return true;
    auto presenter = std::make_unique<CPresenter>();
    std::string reason;
    if (!presenter->Open(display, reason)) {
        if (why)
            *why = reason;
        return false;
    }
    g_presenter = presenter.release();
    g_active.store(g_presenter);
    SetLiveClock(true);
    SetPresenterHooks(&kHooks);
    return true;
}

bool ConnectIfRequested(std::string* why)
{
    const char* present = std::getenv("VELK_PRESENT");
    if (!present || std::strcmp(present, "x11") != 0)
        return false;
    return Connect(nullptr, why);
}

void Disconnect()
{
    std::lock_guard guard(g_connectMutex);
    if (!g_presenter)
        return;
    SetPresenterHooks(nullptr);
    g_active.store(nullptr);
    g_presenter->Close();
    // A hook that was already running may still read it: it is kept, closed.
    static std::vector<std::unique_ptr<CPresenter>> retired;
    retired.emplace_back(g_presenter);
    g_presenter = nullptr;
    SetLiveClock(false);
    StandIn::ResetMonitors();
}

bool IsConnected()
{
    std::lock_guard guard(g_connectMutex);
    return g_presenter && !g_presenter->lost.load();
}

std::string LostReason()
{
    std::lock_guard guard(g_connectMutex);
    return g_presenter && g_presenter->lost.load() ? g_presenter->lostReason : std::string();
}

void Sync()
{
    if (CPresenter* p = g_active.load())
        p->SyncThread();
}

void PublishReady()
{
    if (CPresenter* p = g_active.load())
        p->PublishReady();
}

void EndInput()
{
    if (CPresenter* p = g_active.load())
        p->EndInput();
}

uint32_t WindowOf(HWND window)
{
    CPresenter* p = g_active.load();
    return p ? p->WindowOf(window) : 0;
}

uint32_t ForeignHostWindow(HWND host)
{
    CPresenter* p = g_active.load();
    if (!p || !IsWindow(host) || !GetParent(host) || GetWindowThreadProcessId(host, nullptr) != GetCurrentThreadId())
        return 0;
    SetPropW(host, kForeignHostProperty, reinterpret_cast<HANDLE>(1));
    p->SyncThread();
    return p->ForeignWindowOf(host);
}

void ShowAsDialog(HWND window)
{
    if (IsWindow(window))
        SetPropW(window, kDialogProperty, reinterpret_cast<HANDLE>(1));
}

void ReleaseForeignHost(HWND host)
{
    if (IsWindow(host) && RemovePropW(host, kForeignHostProperty))
        Sync();
}

void ExposeForeignHost(HWND host)
{
    if (CPresenter* p = g_active.load())
        p->ExposeForeign(host);
}

int ExposuresOf(HWND window)
{
    CPresenter* p = g_active.load();
    return p ? p->ExposuresOf(window) : 0;
}

int ErrorCount()
{
    CPresenter* p = g_active.load();
    return p ? p->errors.load() : 0;
}

UINT DisplayDpi()
{
    CPresenter* p = g_active.load();
    return p ? p->dpi : 96;
}

bool UsesSharedMemory()
{
    CPresenter* p = g_active.load();
    return p && p->useShm.load();
}

void SetUseSharedMemory(bool use)
{
    if (CPresenter* p = g_active.load())
        p->useShm.store(use && p->shmAvailable);
}

bool SetClipboardText(const std::string& utf8)
{
    CPresenter* p = g_active.load();
    return p && p->SetClipboard(utf8);
}

bool GetClipboardText(std::string& utf8, uint32_t timeoutMs)
{
    CPresenter* p = g_active.load();
    return p && p->GetClipboard(utf8, timeoutMs);
}

} // namespace Velk::Platform::X11

namespace Velk::Platform::Detail {

void PresentIfRequested()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::string why;
        const char* present = std::getenv("VELK_PRESENT");
        if (present && std::strcmp(present, "x11") == 0 && !X11::ConnectIfRequested(&why))
            std::fprintf(stderr, "x11: VELK_PRESENT=x11 but %s; windows stay headless\n", why.c_str());
    });
}

} // namespace Velk::Platform::Detail