// The X11 presenter: one xcb connection, an X window for each visible
// top-level stand-in window, pixels copied from the stand-in's stores, and X
// input turned into the stand-in's injected input on the window's own thread.
// A reader thread waits on the connection: it answers errors and selection
// requests itself and hands the rest (exposes too) to the thread that owns the
// window, waking its message loop.
#include "platform/x11/X11Presenter.h"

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

namespace {

constexpr UINT kMouseHWheel = 0x020E; // horizontal wheel, posted to the focus window

struct CFreeEvent
{
    void operator()(xcb_generic_event_t* e) const { std::free(e); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, CFreeEvent>;

// An extension's identity: data of the xcb libraries, which are opened with the
// first connection rather than linked (only their functions can be deferred), so
// it is looked up by name once a connection exists. Null: the extension is not used.
xcb_extension_t* ExtensionId(const char* name) { return static_cast<xcb_extension_t*>(dlsym(RTLD_DEFAULT, name)); }

// The property that marks a stand-in child window as the host of a foreign
// editor: it gets a real X child window.
constexpr const char16_t* kForeignHostProperty = u"Velk.ForeignHost";

// A foreign host as the tree has it, and the X child that stands for it.
struct CForeignHost
{
    HWND hwnd = nullptr;
    RECT rect{0, 0, 0, 0};     // in the top-level window's client area, display pixels
    RECT treeRect{0, 0, 0, 0}; // the same in the tree's own pixels
    bool visible = false;
};
struct CForeignChild
{
    xcb_window_t xid = 0;
    RECT rect{0, 0, 0, 0};
    RECT treeRect{0, 0, 0, 0};
    bool mapped = false;
};

// What the presenter keeps of a window it shows.
struct CShown
{
    HWND hwnd = nullptr;
    xcb_window_t xid = 0;
    DWORD thread = 0;
    bool mapped = false;
    RECT client{0, 0, 0, 0}; // desktop pixels, as last agreed with the server
    double scale = 1.0;      // display pixels per pixel of the window's store
    std::u16string title;
    int exposures = 0;
    int configures = 0; // our own configure requests whose notify is still to come
    bool painted = false;     // its pixels were put on its X window
    bool readyMarked = false; // it carries _VELK_READY
    std::map<HWND, CForeignChild> foreign;
};

// A top-level window as the tree has it, read on its own thread.
struct CTreeWindow
{
    HWND hwnd = nullptr;
    bool shown = false;
    RECT client{0, 0, 0, 0}; // desktop pixels
    double scale = 1.0;      // the tree's (see TreeScaleOf)
    RECT insets{0, 0, 0, 0};
    std::u16string title;
    std::u16string className;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    bool ownerDisabled = false;
    std::vector<CForeignHost> hosts;
};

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

enum EAtom {
    WM_PROTOCOLS_ATOM,
    WM_DELETE_WINDOW_ATOM,
    WM_TRANSIENT_FOR_ATOM,
    UTF8_STRING_ATOM,
    NET_WM_NAME,
    NET_WM_STATE,
    NET_WM_STATE_ABOVE,
    NET_WM_STATE_MODAL,
    NET_WM_WINDOW_TYPE,
    NET_WM_WINDOW_TYPE_NORMAL,
    NET_WM_WINDOW_TYPE_DIALOG,
    NET_WM_WINDOW_TYPE_UTILITY,
    NET_WM_WINDOW_TYPE_POPUP_MENU,
    NET_WM_WINDOW_TYPE_TOOLTIP,
    CLIPBOARD_ATOM,
    TARGETS_ATOM,
    VELK_SELECTION,
    RESOURCE_MANAGER_ATOM,
    INCR_ATOM,
    VELK_READY_ATOM,
    kAtomCount
};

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
};

std::string ToUtf8(const std::u16string& text)
{
    return Velk::Platform::Detail::ToUtf8(text.data(), int(text.size()));
}

std::u16string FromUtf8(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = uint8_t(text[i]);
        uint32_t c = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4;
        }
        if (n > 1) {
            if (i + n > text.size()) {
                n = 1;
            } else {
                c = b & (0xFF >> (n + 1));
                for (size_t k = 1; k < n; ++k) {
                    const auto t = uint8_t(text[i + k]);
                    if ((t & 0xC0) != 0x80) {
                        c = 0xFFFD;
                        n = k;
                        break;
                    }
                    c = (c << 6) | (t & 0x3F);
                }
                if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
                    c = 0xFFFD;
            }
        }
        i += n;
        if (c >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

// A copy of all of a client area (the copy keeps to the store).
constexpr RECT kWholeClient{0, 0, 1 << 20, 1 << 20};

// A rectangle of display pixels as store pixels it shows, or the other way,
// both rounded outwards.
RECT ScaleOutwards(const RECT& r, double factor)
{
    if (factor == 1.0)
        return r;
    return RECT{LONG(std::floor(r.left * factor)), LONG(std::floor(r.top * factor)), LONG(std::ceil(r.right * factor)),
                LONG(std::ceil(r.bottom * factor))};
}

// A rectangle (or the insets of a frame) scaled, each side rounded to the
// nearest pixel.
RECT ScaleRounded(const RECT& r, double factor)
{
    if (factor == 1.0)
        return r;
    const auto at = [factor](LONG v) { return LONG(v * factor + (v < 0 ? -0.5 : 0.5)); };
    return RECT{at(r.left), at(r.top), at(r.right), at(r.bottom)};
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class CPresenter
{
public:
    ~CPresenter() { Close(); }

    bool Open(const char* display, std::string& why);
    void Close();

    // Hooks (any thread that owns windows).
    void Pump();
    void Painted(HWND top, const RECT& storeArea);
    void OverlayForeign(HWND top, const RECT& storeArea, uint32_t* pixels, BYTE alpha);

    void SyncThread();
    void PublishReady();
    uint32_t WindowOf(HWND hwnd);
    int ExposuresOf(HWND hwnd);
    uint32_t ForeignWindowOf(HWND host);
    void ExposeForeign(HWND host) { ExposeTree(m_conn, ForeignWindowOf(host)); }

    std::atomic<int> errors{0};
    std::atomic<bool> lost{false};
    std::string lostReason; // set once before lost turns true
    UINT dpi = 96;
    std::atomic<bool> useShm{false};
    bool shmAvailable = false;

    bool SetClipboard(const std::string& utf8);
    bool GetClipboard(std::string& utf8, uint32_t timeoutMs);
    // Text another program of the display holds on CLIPBOARD.
    bool ReadForeign(std::u16string& text);

private:
    void Read();
    void ReadScreens();
    void SetupKeyboard();
    void HandleOnOwner(const xcb_generic_event_t* e);
    void KickOwnerOf(HWND hwnd);
    void HandleKey(HWND hwnd, const xcb_key_press_event_t* e, bool down);
    void GrabPointerFor(xcb_window_t xid);
    void Reconcile(const std::vector<CTreeWindow>& given);
    void ReconcileForeign(CShown& shown, const CTreeWindow& w);
    void CreateXWindow(CShown& shown, const CTreeWindow& w);
    void SetTitle(xcb_window_t xid, const std::u16string& title);
    void CopyClient(HWND hwnd, RECT clientArea);
    void MarkReady(CShown& shown);
    void PutPixels(xcb_window_t xid, int x, int y, int width, int height, const uint32_t* pixels);
    bool EnsureShm(size_t bytes);
    void DropShm();
    void AnswerSelection(const xcb_selection_request_event_t* e);
    void ContinueTransfer(const xcb_property_notify_event_t* e);
    void EndTransfersTo(xcb_window_t requestor);
    std::vector<CTreeWindow> ReadTree();
    // The window shown as an X window, with its thread, its client area and
    // its scale (display pixels per pixel of its store).
    HWND Find(xcb_window_t xid, DWORD* thread = nullptr, RECT* client = nullptr, double* scale = nullptr);

    xcb_connection_t* m_conn = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_gcontext_t m_gc = 0;
    xcb_window_t m_own = 0; // unmapped: wakes the reader, owns selections
    xcb_atom_t m_atoms[kAtomCount] = {};
    bool m_pixelsShown = false;

    std::mutex m_mutex; // windows, pending events, clipboard
    std::map<HWND, CShown> m_windows;
    std::map<DWORD, std::deque<EventPtr>> m_pending;
    std::thread m_reader;
    std::atomic<bool> m_stopping{false};
    bool m_ready = false; // the program takes the user's input (PublishReady); under m_mutex

    std::mutex m_pixelMutex; // the shared segment and the server's use of it
    xcb_shm_seg_t m_seg = 0;
    int m_shmId = -1;
    uint8_t* m_shmAddr = nullptr;
    size_t m_shmSize = 0;

    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_keyState = nullptr;

    std::string m_clipboardText;
    bool m_ownsClipboard = false;
    // Answers larger than one request, in pieces as the requestor deletes
    // the property (the INCR protocol); the reader thread's own.
    struct CTransfer
    {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        std::shared_ptr<const std::string> text;
        size_t sent = 0;
        std::chrono::steady_clock::time_point touched;
    };
    std::vector<CTransfer> m_transfers;
    std::condition_variable m_selectionArrived;
    bool m_selectionDone = false;
    bool m_selectionOk = false;
};

std::mutex g_connectMutex;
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

void Log(const char* format, const std::string& what)
{
    std::fprintf(stderr, format, what.c_str());
    std::fflush(stderr);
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
        std::lock_guard<std::mutex> guard(m_mutex);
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
}

HWND CPresenter::Find(xcb_window_t xid, DWORD* thread, RECT* client, double* scale)
{
    std::lock_guard<std::mutex> guard(m_mutex);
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
    case XCB_EXPOSE:
        return reinterpret_cast<const xcb_expose_event_t*>(e)->window;
    case XCB_CLIENT_MESSAGE:
        return reinterpret_cast<const xcb_client_message_event_t*>(e)->window;
    default:
        return 0;
    }
}

// The reader thread: answers what needs no window thread, queues the rest.
void CPresenter::Read()
{
    for (;;) {
        EventPtr e(xcb_wait_for_event(m_conn));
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
                std::lock_guard<std::mutex> guard(m_mutex);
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
                std::lock_guard<std::mutex> guard(m_mutex);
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
            std::lock_guard<std::mutex> guard(m_mutex);
            m_ownsClipboard = false;
            continue;
        }
        if (type == XCB_SELECTION_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get());
            {
                std::lock_guard<std::mutex> guard(m_mutex);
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
            std::lock_guard<std::mutex> guard(m_mutex);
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
        std::lock_guard<std::recursive_mutex> lock(TableLock());
        if (CWindowObject* w = PeekWindowObject(hwnd))
            queue = w->queue;
    }
    if (queue)
        queue->Kick();
}

std::vector<CTreeWindow> CPresenter::ReadTree()
{
    std::vector<CTreeWindow> tree;
    const DWORD self = GetCurrentThreadId();
    std::lock_guard<std::recursive_mutex> lock(TableLock());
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
        CollectForeignHosts(*w, POINT{0, 0}, true, t.hosts, 0);
        for (CForeignHost& host : t.hosts) {
            host.treeRect = host.rect;
            host.rect = ScaleRounded(host.rect, t.scale);
        }
        tree.push_back(std::move(t));
    }
    return tree;
}

void CPresenter::Pump()
{
    if (!m_conn || lost.load())
        return;
    const DWORD self = GetCurrentThreadId();
    std::deque<EventPtr> events;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_pending.find(self);
        if (it != m_pending.end())
            events.swap(it->second);
    }
    for (const EventPtr& e : events)
        HandleOnOwner(e.get());
    CheckHover();
    Reconcile(ReadTree());
}

void CPresenter::SyncThread()
{
    Pump();
    if (!m_conn || lost.load())
        return;
    if (auto* r = xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr))
        std::free(r);
}

void CPresenter::CreateXWindow(CShown& shown, const CTreeWindow& w)
{
    const bool menu = w.className == u"#32768";
    const bool popup = (w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION;
    const bool overrideRedirect = menu || popup;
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

    // Where the program put it, and a fixed size unless the frame resizes.
    uint32_t hints[18] = {};
    hints[0] = 1 | 4; // USPosition, PPosition
    hints[1] = uint32_t(w.client.left);
    hints[2] = uint32_t(w.client.top);
    hints[3] = uint32_t(width);
    hints[4] = uint32_t(height);
    if (!(w.style & WS_THICKFRAME)) {
        hints[0] |= 16 | 32; // PMinSize, PMaxSize
        hints[5] = hints[7] = uint32_t(width);
        hints[6] = hints[8] = uint32_t(height);
    }
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, shown.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);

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

void CPresenter::SetTitle(xcb_window_t xid, const std::u16string& title)
{
    const std::string utf8 = ToUtf8(title);
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_atoms[NET_WM_NAME], m_atoms[UTF8_STRING_ATOM], 8,
                        uint32_t(utf8.size()), utf8.data());
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_NAME, m_atoms[UTF8_STRING_ATOM], 8,
                        uint32_t(utf8.size()), utf8.data());
}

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
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (const CTreeWindow& w : tree) {
            auto it = m_windows.find(w.hwnd);
            // A hidden window that hosts a foreign editor has its X window
            // already, unmapped, so that the editor can open into it.
            if (!w.shown && (it != m_windows.end() || w.hosts.empty())) {
                if (it != m_windows.end() && it->second.mapped) {
                    xcb_unmap_window(m_conn, it->second.xid);
                    it->second.mapped = false;
                }
                if (it != m_windows.end())
                    ReconcileForeign(it->second, w);
                continue;
            }
            if (it == m_windows.end()) {
                CShown shown;
                shown.hwnd = w.hwnd;
                shown.thread = self;
                shown.client = w.client;
                shown.scale = w.scale;
                shown.title = w.title;
                CreateXWindow(shown, w);
                it = m_windows.emplace(w.hwnd, shown).first;
            }
            CShown& shown = it->second;
            if (!SameRect(shown.client, w.client)) {
                const uint32_t geometry[] = {uint32_t(w.client.left), uint32_t(w.client.top),
                                             uint32_t(std::max<int>(1, w.client.right - w.client.left)),
                                             uint32_t(std::max<int>(1, w.client.bottom - w.client.top))};
                ++shown.configures;
                xcb_configure_window(m_conn, shown.xid,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                         XCB_CONFIG_WINDOW_HEIGHT,
                                     geometry);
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
            if (!w.shown)
                continue;
            if (!shown.mapped) {
                xcb_map_window(m_conn, shown.xid);
                shown.mapped = true;
                if (w.className == kComboListClassName)
                    GrabPointerFor(shown.xid);
            }
        }
        // Windows of this thread that are gone.
        for (auto it = m_windows.begin(); it != m_windows.end();) {
            const bool alive = std::any_of(tree.begin(), tree.end(), [&](const CTreeWindow& w) { return w.hwnd == it->first; });
            if (it->second.thread == self && !alive) {
                xcb_destroy_window(m_conn, it->second.xid);
                it = m_windows.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& [hwnd, area] : fullCopies)
        CopyClient(hwnd, area);
    xcb_flush(m_conn);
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
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& [hwnd, shown] : m_windows) {
        auto it = shown.foreign.find(host);
        if (it != shown.foreign.end())
            return it->second.xid;
    }
    return 0;
}

void CPresenter::HandleOnOwner(const xcb_generic_event_t* e)
{
    RECT client{};
    double scale = 1.0;
    const xcb_window_t window = EventWindow(e);
    HWND hwnd = Find(window, nullptr, &client, &scale);
    if (!hwnd || !IsWindow(hwnd))
        return;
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
            if (activates && GetActiveWindow() != hwnd && IsWindowEnabled(hwnd))
                SetForegroundWindow(hwnd);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // The user (or the window manager) moved or sized the window.
        const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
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
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_windows.find(hwnd);
            if (it != m_windows.end() && it->second.configures > 0) {
                --it->second.configures;
                break;
            }
        }
        if (SameRect(now, client))
            break;
        RECT insets{};
        {
            std::lock_guard<std::recursive_mutex> lock(TableLock());
            if (CWindowObject* w = PeekWindowObject(hwnd))
                insets = w->insets;
        }
        {
            std::lock_guard<std::mutex> guard(m_mutex);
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
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (m->type == m_atoms[WM_PROTOCOLS_ATOM] && m->data.data32[0] == m_atoms[WM_DELETE_WINDOW_ATOM] &&
            IsWindowEnabled(hwnd))
            // As the frame's close box: posted, so that the loop sees it.
            PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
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
        if (virtualKey)
            StandIn::KeyUp(virtualKey);
        return;
    }
    if (virtualKey)
        StandIn::KeyDown(virtualKey);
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

// The frame around a window's client area; false once the window is gone.
static bool ClientInsets(HWND hwnd, RECT& insets)
{
    std::lock_guard<std::recursive_mutex> lock(TableLock());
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
        std::lock_guard<std::mutex> guard(m_mutex);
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
        std::lock_guard<std::mutex> guard(m_mutex);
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
        std::lock_guard<std::recursive_mutex> lock(TableLock());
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
    std::lock_guard<std::mutex> guard(m_mutex);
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
        std::lock_guard<std::mutex> guard(m_mutex);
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
    std::lock_guard<std::mutex> guard(m_pixelMutex);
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

uint32_t CPresenter::WindowOf(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 0 : it->second.xid;
}

int CPresenter::ExposuresOf(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 0 : it->second.exposures;
}

// The largest piece of an answer sent in one request: the server's limit,
// and no more than requestors take comfortably at once.
size_t SelectionPieceBytes(xcb_connection_t* conn)
{
    constexpr size_t kComfortable = 256 * 1024;
    const size_t maxRequest = size_t(xcb_get_maximum_request_length(conn)) * 4;
    return std::min(kComfortable, maxRequest > 1024 ? maxRequest - 1024 : size_t(256));
}

void CPresenter::AnswerSelection(const xcb_selection_request_event_t* e)
{
    xcb_selection_notify_event_t reply{};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = e->time;
    reply.requestor = e->requestor;
    reply.selection = e->selection;
    reply.target = e->target;
    reply.property = XCB_NONE;
    std::string text;
    bool owns;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        owns = m_ownsClipboard;
        if (owns && e->target == m_atoms[UTF8_STRING_ATOM])
            text = m_clipboardText;
    }
    const xcb_atom_t property = e->property ? e->property : e->target;
    if (owns && e->selection == m_atoms[CLIPBOARD_ATOM]) {
        if (e->target == m_atoms[TARGETS_ATOM]) {
            const xcb_atom_t targets[] = {m_atoms[TARGETS_ATOM], m_atoms[UTF8_STRING_ATOM]};
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_ATOM, 32, 2, targets);
            reply.property = property;
        } else if (e->target == m_atoms[UTF8_STRING_ATOM] && text.size() <= SelectionPieceBytes(m_conn)) {
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, e->requestor, property, m_atoms[UTF8_STRING_ATOM], 8,
                                uint32_t(text.size()), text.data());
            reply.property = property;
        } else if (e->target == m_atoms[UTF8_STRING_ATOM]) {
            // Too large for one request (which would end the connection): the
            // property says INCR and the size, and the pieces follow each time
            // the requestor deletes it.
            const auto now = std::chrono::steady_clock::now();
            constexpr size_t kMaxTransfers = 8;
            std::erase_if(m_transfers, [&](const CTransfer& t) {
                return (t.requestor == e->requestor && t.property == property) ||
                       now - t.touched > std::chrono::seconds(60);
            });
            if (m_transfers.size() >= kMaxTransfers)
                m_transfers.erase(m_transfers.begin());
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_conn, e->requestor, XCB_CW_EVENT_MASK, &mask);
            const uint32_t size = uint32_t(std::min<size_t>(text.size(), UINT32_MAX));
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, e->requestor, property, m_atoms[INCR_ATOM], 32, 1, &size);
            m_transfers.push_back({e->requestor, property, m_atoms[UTF8_STRING_ATOM],
                                   std::make_shared<const std::string>(std::move(text)), 0, now});
            reply.property = property;
        }
    }
    xcb_send_event(m_conn, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    xcb_flush(m_conn);
}

// The requestor took a piece (deleted the property): the next one, and an
// empty one at the end.
void CPresenter::ContinueTransfer(const xcb_property_notify_event_t* e)
{
    if (e->state != XCB_PROPERTY_DELETE)
        return;
    auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const CTransfer& t) {
        return t.requestor == e->window && t.property == e->atom;
    });
    if (it == m_transfers.end())
        return;
    const size_t piece = std::min(SelectionPieceBytes(m_conn), it->text->size() - it->sent);
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8, uint32_t(piece),
                        it->text->data() + it->sent);
    if (piece == 0) {
        const xcb_window_t requestor = it->requestor;
        m_transfers.erase(it);
        // Its other transfers (other properties) still need its events.
        if (std::none_of(m_transfers.begin(), m_transfers.end(),
                         [&](const CTransfer& t) { return t.requestor == requestor; })) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(m_conn, requestor, XCB_CW_EVENT_MASK, &none);
        }
    } else {
        it->sent += piece;
        it->touched = std::chrono::steady_clock::now();
    }
    xcb_flush(m_conn);
}

void CPresenter::EndTransfersTo(xcb_window_t requestor)
{
    std::erase_if(m_transfers, [&](const CTransfer& t) { return t.requestor == requestor; });
}

bool CPresenter::SetClipboard(const std::string& utf8)
{
    if (!m_conn || lost.load())
        return false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_clipboardText = utf8;
        m_ownsClipboard = true;
    }
    xcb_set_selection_owner(m_conn, m_own, m_atoms[CLIPBOARD_ATOM], XCB_CURRENT_TIME);
    auto* owner = xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, m_atoms[CLIPBOARD_ATOM]), nullptr);
    const bool ok = owner && owner->owner == m_own;
    std::free(owner);
    return ok;
}

bool CPresenter::ReadForeign(std::u16string& text)
{
    if (!m_conn || lost.load())
        return false;
    // The server's owner decides: another program may have taken the
    // clipboard before its SelectionClear reached the reader thread.
    auto* owner = xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, m_atoms[CLIPBOARD_ATOM]), nullptr);
    const bool other = owner && owner->owner != XCB_NONE && owner->owner != m_own;
    std::free(owner);
    if (!other)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_ownsClipboard = false;
    }
    std::string utf8;
    if (!GetClipboard(utf8, 500))
        return false;
    text = FromUtf8(utf8);
    return true;
}

bool CPresenter::GetClipboard(std::string& utf8, uint32_t timeoutMs)
{
    if (!m_conn || lost.load())
        return false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_ownsClipboard) {
            utf8 = m_clipboardText;
            return true;
        }
        m_selectionDone = false;
        m_selectionOk = false;
    }
    xcb_convert_selection(m_conn, m_own, m_atoms[CLIPBOARD_ATOM], m_atoms[UTF8_STRING_ATOM], m_atoms[VELK_SELECTION],
                          XCB_CURRENT_TIME);
    xcb_flush(m_conn);
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        if (!m_selectionArrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_selectionDone; }) ||
            !m_selectionOk)
            return false;
    }
    auto* prop = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 1, m_own, m_atoms[VELK_SELECTION], XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
        nullptr);
    if (!prop)
        return false;
    utf8.assign(static_cast<const char*>(xcb_get_property_value(prop)), size_t(xcb_get_property_value_length(prop)));
    std::free(prop);
    return true;
}

} // namespace

bool Connect(const char* display, std::string* why)
{
    std::lock_guard<std::mutex> guard(g_connectMutex);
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
    std::lock_guard<std::mutex> guard(g_connectMutex);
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
    std::lock_guard<std::mutex> guard(g_connectMutex);
    return g_presenter && !g_presenter->lost.load();
}

std::string LostReason()
{
    std::lock_guard<std::mutex> guard(g_connectMutex);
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
