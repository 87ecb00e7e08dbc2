#pragma once

// The X11 presenter's parts, each in a file of its own: the connection and
// its reader thread (X11Presenter.cpp), input and key state (X11Input.cpp),
// windows, their geometry and size hints (X11Geometry.cpp), pixels
// (X11Painting.cpp) and the clipboard (X11Clipboard.cpp). Internal to
// platform/x11.
#include "platform/win32/WinTypes.h"
#include "platform/x11/X11ForeignExpose.h"
#include "platform/runtime/PlatformLocks.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Velk::Platform::X11::Presenting {

constexpr UINT kMouseHWheel = 0x020E; // horizontal wheel, posted to the focus window

struct CFreeEvent
{
    void operator()(xcb_generic_event_t* e) const { std::free(e); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, CFreeEvent>;

// An extension's identity: data of the xcb libraries, which are opened with the
// first connection rather than linked (only their functions can be deferred), so
// it is looked up by name once a connection exists. Null: the extension is not used.
xcb_extension_t* ExtensionId(const char* name);

// The property that marks a stand-in child window as the host of a foreign
// editor: it gets a real X child window.
constexpr const char16_t* kForeignHostProperty = u"Velk.ForeignHost";
// The property that marks a top-level popup without a caption as a dialog
// (ShowAsDialog): framed, not override-redirect.
constexpr const char16_t* kDialogProperty = u"Velk.Dialog";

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
    bool overrideRedirect = false; // a menu, list or tip: no window manager takes it
    bool readyMarked = false; // it carries _VELK_READY
    HWND owner = nullptr;     // the window it goes back to when it closes while active
    std::map<HWND, CForeignChild> foreign;
    // Shown by the program but not mapped yet (its first picture is due),
    // since when.
    bool due = false;
    std::chrono::steady_clock::time_point dueSince;
    bool managed = false;            // a window manager framed it (reparented)
    bool activationPending = false;  // asked to activate before it was managed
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
    bool dialog = false; // marked by ShowAsDialog
    bool painting = false; // it or a window in it still has a paint due
    std::vector<CForeignHost> hosts;
};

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
    NET_ACTIVE_WINDOW,
    NET_SUPPORTING_WM_CHECK,
    kAtomCount
};

std::string ToUtf8(const std::u16string& text);
void Log(const char* format, const std::string& what);
// The window an event is about (0: none of ours).
xcb_window_t EventWindow(const xcb_generic_event_t* e);
// A key release and the event after it are one repeat of a held key.
bool IsRepeatPair(const xcb_generic_event_t* release, const xcb_generic_event_t* next);


// A copy of all of a client area (the copy keeps to the store).
constexpr RECT kWholeClient{0, 0, 1 << 20, 1 << 20};

// A rectangle of display pixels as store pixels it shows, or the other way,
// both rounded outwards.
inline RECT ScaleOutwards(const RECT& r, double factor)
{
    if (factor == 1.0)
        return r;
    return RECT{LONG(std::floor(r.left * factor)), LONG(std::floor(r.top * factor)), LONG(std::ceil(r.right * factor)),
                LONG(std::ceil(r.bottom * factor))};
}

// A rectangle (or the insets of a frame) scaled, each side rounded to the
// nearest pixel.
inline RECT ScaleRounded(const RECT& r, double factor)
{
    if (factor == 1.0)
        return r;
    const auto at = [factor](LONG v) { return LONG(v * factor + (v < 0 ? -0.5 : 0.5)); };
    return RECT{at(r.left), at(r.top), at(r.right), at(r.bottom)};
}

inline bool SameRect(const RECT& a, const RECT& b)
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
    void EndInput();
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
    void FollowKeys(const xcb_generic_event_t* e, bool windowGone);
    void LetGoOfKey(uint8_t code);
    void BringBlockingDialogForward(HWND blocked);
    bool IsBesideModalDialog(HWND window, HWND dialog);
    void KeepModalDialogAbove();
    void Configured(HWND hwnd, const xcb_configure_notify_event_t* c, const RECT& client, double scale);
    void GrabPointerFor(xcb_window_t xid);
    void Reconcile(const std::vector<CTreeWindow>& given);
    void ReconcileForeign(CShown& shown, const CTreeWindow& w);
    void CreateXWindow(CShown& shown, const CTreeWindow& w);
    void SetTitle(xcb_window_t xid, const std::u16string& title);
    void SetSizeHints(xcb_window_t xid, const CTreeWindow& w);
    void FollowActivation(const std::vector<CTreeWindow>& tree);
    void AskActivation(xcb_window_t xid);
    bool IsStaleFocus(HWND hwnd);
    void FollowFocus(HWND hwnd);
    void Reparented(HWND hwnd, bool managed);
    bool HasWindowManager();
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

    Velk::Platform::CPlatformMutex m_mutex; // windows, pending events, clipboard
    std::map<HWND, CShown> m_windows;
    std::map<DWORD, std::deque<EventPtr>> m_pending;
    std::thread m_reader;
    std::atomic<bool> m_stopping{false};
    bool m_ready = false; // the program takes the user's input (PublishReady); under m_mutex
    bool m_inputEnded = false; // it takes no more (EndInput): nothing is shown; under m_mutex
    // The active window of each thread as the display was last told of it.
    std::map<DWORD, HWND> m_toldActive;
    // Per thread: the modal dialog told active (its owner disabled then), or null.
    std::map<DWORD, HWND> m_toldModal;
    // Each thread's active window the display has not been told of, since
    // when a focus first found it so; under m_mutex.
    struct SUntold
    {
        HWND active = nullptr;
        std::chrono::steady_clock::time_point since;
    };
    std::map<DWORD, SUntold> m_untold;

    Velk::Platform::CPlatformMutex m_pixelMutex; // the shared segment and the server's use of it
    xcb_shm_seg_t m_seg = 0;
    int m_shmId = -1;
    uint8_t* m_shmAddr = nullptr;
    size_t m_shmSize = 0;

    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_keyState = nullptr;
    // The server tells a held key's repeats as presses alone (XKB's
    // detectable auto-repeat); without it, as a release and a press of the
    // same time, which the reader makes one press.
    bool m_detectableRepeat = false;
    // The keys a press of ours holds down (X key code: virtual key) until
    // their release or their real state says they are up; under m_mutex.
    std::map<uint8_t, int> m_heldKeys;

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
    Velk::Platform::CPlatformCondition m_selectionArrived;
    bool m_selectionDone = false;
    bool m_selectionOk = false;
};

} // namespace Velk::Platform::X11::Presenting
