// The X11 presenter under Xvfb: windows mapped at the stand-in's size with
// the stand-in's pixels, the user's input (sent through XTest) arriving as the
// same messages injected input gives, the close request, live timers, a lost
// display, monitors and the clipboard.
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "tests/plugins/vst3/TestRecord3.h"
#include "core/geometry/C2DSize.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinCommonDialogs.h"
#include "platform/win32/WinControls.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinGL.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/WinOle.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/HostProcess.h"
#include "tests/support/LiveLoop.h"
#include "tests/support/RunQueueWait.h"
#include "tests/support/Xvfb.h"
#include "tests/support/TestWindowClass.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cairo.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace StandIn = Velk::Platform::Test;
namespace X11 = Velk::Platform::X11;
using VelkTest::CXvfb;

namespace {

using Clock = std::chrono::steady_clock;

// The longest a live wait lasts: a machine busy on every core can take
// seconds to draw a window; each wait ends as soon as its condition holds.
constexpr int kLiveWait = 30;

struct CRecord
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const CRecord& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

std::vector<CRecord>* g_log = nullptr;
int g_timerTicks = 0;

// A common dialog the window opens on WM_APP + 2, and what it answered.
struct CDialogCall
{
    enum class EKind { Open, Save, Folder, Colour };
    explicit CDialogCall(EKind k, std::u16string f = {}, DWORD fl = 0) : kind(k), folder(std::move(f)), flags(fl) {}
    EKind kind;
    std::u16string folder;
    DWORD flags;
    std::atomic<bool> done{false};
    bool ok = false;
    std::u16string path;
    COLORREF colour = 0;
};
CDialogCall* g_dialog = nullptr;

void RunDialog(HWND window, CDialogCall& call)
{
    switch (call.kind) {
    case CDialogCall::EKind::Open:
    case CDialogCall::EKind::Save: {
        WCHAR file[512] = u"preset.fxp";
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = window;
        dialog.lpstrFilter = u"Presets\0*.fxp\0";
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = file;
        dialog.nMaxFile = 512;
        dialog.lpstrInitialDir = call.folder.c_str();
        dialog.lpstrTitle = call.kind == CDialogCall::EKind::Open ? u"Open Preset" : u"Save Preset";
        dialog.lpstrDefExt = u"fxp";
        dialog.Flags = call.flags;
        call.ok = call.kind == CDialogCall::EKind::Open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
        if (call.ok)
            call.path = file;
        break;
    }
    case CDialogCall::EKind::Folder: {
        BROWSEINFOW browse{};
        browse.hwndOwner = window;
        browse.lpszTitle = u"Where the presets go";
        ITEMIDLIST* item = SHBrowseForFolderW(&browse);
        call.ok = item != nullptr;
        WCHAR path[kMaxShellPath];
        if (item && SHGetPathFromIDListW(item, path))
            call.path = path;
        CoTaskMemFree(item);
        break;
    }
    case CDialogCall::EKind::Colour: {
        COLORREF custom[16] = {};
        CHOOSECOLORW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = window;
        dialog.rgbResult = RGB(0x12, 0x34, 0x56);
        dialog.lpCustColors = custom;
        dialog.Flags = CC_RGBINIT;
        call.ok = ChooseColorW(&dialog);
        call.colour = dialog.rgbResult;
        break;
    }
    }
    call.done = true;
}

// Paints a pattern that shows any shift or swapped channel; logs input.
LRESULT PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        const COLORREF base = COLORREF(GetWindowLongPtrW(window, GWLP_USERDATA));
        for (int y = 0; y < client.bottom; y += 16)
            for (int x = 0; x < client.right; x += 16) {
                const RECT cell{x, y, x + 16, y + 16};
                HBRUSH brush = CreateSolidBrush(RGB((x * 3 + GetRValue(base)) & 0xFF, (y * 5) & 0xFF, GetBValue(base)));
                FillRect(dc, &cell, brush);
                DeleteObject(brush);
            }
        const RECT mark{5, 7, 23, 13};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &mark, red);
        DeleteObject(red);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
        if (g_log)
            g_log->push_back({message, wParam, 0});
        return 0;
    case WM_APP + 2:
        if (g_dialog)
            RunDialog(window, *g_dialog);
        return 0;
    case WM_APP + 1: {
        const int answer = MessageBoxW(window, u"Replace the preset?\nIts values are lost.", u"Frage", MB_YESNO);
        if (g_log)
            g_log->push_back({message, WPARAM(answer), 0});
        return 0;
    }
    case WM_APP + 3: {
        // A menu with a sub-menu at a screen point (lParam).
        const auto add = [](HMENU to, UINT id, const std::u16string& text, HMENU subMenu) {
            MENUITEMINFOW item{};
            item.cbSize = sizeof item;
            item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING | (subMenu ? MIIM_SUBMENU : 0);
            item.wID = id;
            item.hSubMenu = subMenu;
            item.dwTypeData = const_cast<WCHAR*>(text.c_str());
            InsertMenuItemW(to, UINT(GetMenuItemCount(to)), TRUE, &item);
        };
        HMENU sub = CreatePopupMenu();
        for (UINT i = 0; i < 6; ++i)
            add(sub, 201 + i, u"Sub item " + std::u16string(1, char16_t(u'1' + i)), nullptr);
        HMENU menu = CreatePopupMenu();
        add(menu, 200, u"First", nullptr);
        add(menu, 0, u"More", sub);
        add(menu, 210, u"Last", nullptr);
        TrackPopupMenu(menu, TPM_RIGHTBUTTON, short(LOWORD(lParam)), short(HIWORD(lParam)), 0, window, nullptr);
        DestroyMenu(menu);
        return 0;
    }
    case WM_APP: {
        // A context menu at a client point (lParam).
        HMENU menu = CreatePopupMenu();
        const char16_t* texts[] = {u"Copy", nullptr, u"MIDI Learn", u"Gone"};
        for (UINT i = 0; i < 4; ++i) {
            MENUITEMINFOW item{};
            item.cbSize = sizeof item;
            item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING | MIIM_STATE;
            item.wID = 100 + i;
            item.fType = texts[i] ? 0 : MFT_SEPARATOR;
            item.fState = i == 3 ? MFS_DISABLED : 0;
            item.dwTypeData = const_cast<WCHAR*>(texts[i] ? texts[i] : u"");
            InsertMenuItemW(menu, i, TRUE, &item);
        }
        POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
        ClientToScreen(window, &at);
        TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
        DestroyMenu(menu);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (g_log) {
            // Collapse repeated moves to the same point (enter and motion both report it).
            const CRecord r{message, wParam, message == WM_MOUSEWHEEL ? 0 : lParam};
            if (!(message == WM_MOUSEMOVE && !g_log->empty() && g_log->back() == r))
                g_log->push_back(r);
        }
        return 0;
    case WM_TIMER:
        if (wParam == 1)
            ++g_timerTicks;
        else if (wParam == 2)
            PostQuitMessage(0);
        else if (wParam == 3)
            PostQuitMessage(99); // the loop would have waited for good
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

class X11PresenterTest : public Velk::Test::GuiTest
{
protected:
    static void SetUpTestSuite()
    {
        s_xvfb = VelkTest::StartSuiteXvfb(s_program, s_why);
    }

    static void TearDownTestSuite()
    {
        delete s_xvfb;
        s_xvfb = nullptr;
    }

    void SetUp() override
    {
        // scripts/install-deps.sh installs it: its absence is a broken set-up.
        ASSERT_FALSE(s_program.empty()) << "Xvfb is not installed (Debian package xvfb)";
        ASSERT_NE(s_xvfb, nullptr) << s_why;
        GuiTest::SetUp();
        static const ATOM atom = VelkTest::RegisterTestWindowClass(u"Velk::Test::X11Pattern", PatternProc);
        ASSERT_NE(atom, 0);
        m_user = std::make_unique<VelkTest::CXUser>(s_xvfb->Display());
        ASSERT_TRUE(m_user->IsConnected());
        m_conn = m_user->Connection();
        m_root = m_user->Root();
        g_log = &m_log;
    }

    void TearDown() override
    {
        if (s_program.empty() || !s_xvfb)
            return;
        for (HWND w : m_windows)
            if (IsWindow(w))
                DestroyWindow(w);
        X11::Disconnect();
        g_log = nullptr;
        m_user.reset();
        m_conn = nullptr;
        GuiTest::TearDown();
    }

    HWND Make(const char16_t* title, DWORD style, DWORD exStyle, RECT r, COLORREF base, HWND owner = nullptr)
    {
        HWND w = CreateWindowExW(exStyle, u"Velk::Test::X11Pattern", title, style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, owner, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(w, GWLP_USERDATA, LONG_PTR(base));
        m_windows.push_back(w);
        return w;
    }

    // Connects and takes the user's input from then on, as a live loop does:
    // each window says when it is drawn and ready for input.
    bool ConnectPresenter()
    {
        std::string why;
        const bool ok = X11::Connect(s_xvfb->Display().c_str(), &why);
        EXPECT_TRUE(ok) << why;
        if (ok)
            X11::PublishReady();
        return ok;
    }

    // Pumps until the window was exposed and is ready for input (so it shows
    // its pixels and takes clicks); bounded.
    bool WaitExposed(HWND w)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(kLiveWait);
        while (Clock::now() < deadline) {
            X11::Sync();
            StandIn::PumpMessages();
            if (X11::ExposuresOf(w) > 0 && m_user->IsReady(X11::WindowOf(w))) {
                X11::Sync();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    template <class F>
    bool PumpLive(F condition, int seconds = kLiveWait)
    {
        return VelkTest::PumpLiveUntil(condition, seconds);
    }

    int DifferingPixels(HWND w)
    {
        RECT client;
        GetClientRect(w, &client);
        const std::vector<uint32_t> x = m_user->Pixels(X11::WindowOf(w), client.right, client.bottom);
        if (x.size() != size_t(client.right) * size_t(client.bottom))
            return -1;
        // The stand-in's capture, as a PNG of the client area.
        const std::string png = OutputPath("capture.png");
        if (!StandIn::CaptureWindow(w, png.c_str()))
            return -1;
        cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) != client.right ||
            cairo_image_surface_get_height(s) != client.bottom) {
            cairo_surface_destroy(s);
            return -1;
        }
        int differing = 0;
        for (int j = 0; j < client.bottom; ++j) {
            const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                                j * cairo_image_surface_get_stride(s));
            for (int i = 0; i < client.right; ++i)
                differing += (row[i] & 0xFFFFFF) != x[size_t(j) * size_t(client.right) + size_t(i)];
        }
        cairo_surface_destroy(s);
        return differing;
    }

    // The whole Xvfb screen as a PNG, for people to look at.
    void WriteScreen(const std::string& path)
    {
        const std::vector<uint32_t> pixels = m_user->Pixels(m_root, 640, 480);
        ASSERT_EQ(pixels.size(), size_t(640 * 480));
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 480);
        for (int y = 0; y < 480; ++y)
            std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s), &pixels[size_t(y) * 640],
                        640 * 4);
        cairo_surface_mark_dirty(s);
        cairo_surface_write_to_png(s, path.c_str());
        cairo_surface_destroy(s);
    }

    std::vector<uint32_t> Property32(uint32_t window, const char* name)
    {
        std::vector<uint32_t> out;
        auto* r = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, window, m_user->Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }

    void FakeMotion(POINT screen)
    {
        xcb_test_fake_input(m_conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(screen.x), int16_t(screen.y), 0);
        xcb_flush(m_conn);
    }

    void FakeInput(uint8_t type, uint8_t detail)
    {
        xcb_test_fake_input(m_conn, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_conn);
    }

    // Where the open menus are: the viewable override-redirect windows on the
    // root but one (the window they belong to); only those ready for input
    // when asked.
    std::vector<VelkTest::CXUser::SPlace> ShownMenus(xcb_window_t except, bool readyOnly = false)
    {
        std::vector<VelkTest::CXUser::SPlace> out;
        for (const xcb_window_t child : m_user->Children(m_root)) {
            auto* a = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, child), nullptr);
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->override_redirect && child != except &&
                (!readyOnly || m_user->IsReady(child)))
                out.push_back(m_user->Place(child));
            std::free(a);
        }
        return out;
    }

    // The open menus once there are as many as asked, each drawn and ready
    // for input (fewer after the time a crowded machine may take).
    std::vector<VelkTest::CXUser::SPlace> WaitMenus(size_t count, xcb_window_t except)
    {
        const auto until = Clock::now() + std::chrono::seconds(kLiveWait);
        std::vector<VelkTest::CXUser::SPlace> now;
        while (Clock::now() < until && (now = ShownMenus(except, true)).size() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return now;
    }

    // The titled window once it is ready for input and painted.
    xcb_window_t WaitTitled(const std::string& title)
    {
        const auto until = Clock::now() + std::chrono::seconds(kLiveWait);
        while (Clock::now() < until) {
            if (const xcb_window_t w = m_user->Find(title.c_str()); w && m_user->IsReady(w)) {
                // Painted: more than the face colour shows.
                auto* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, w), nullptr);
                const std::vector<uint32_t> pixels =
                    g ? m_user->Pixels(w, g->width, g->height) : std::vector<uint32_t>();
                std::free(g);
                if (std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != pixels.front(); }))
                    return w;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

    uint8_t KeycodeOf(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        auto* map = xcb_get_keyboard_mapping_reply(
            m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        uint8_t found = 0;
        const xcb_keysym_t* syms = map ? xcb_get_keyboard_mapping_keysyms(map) : nullptr;
        // Unshifted symbols only: the first of each keycode's list.
        for (int i = 0; map && !found && i < xcb_get_keyboard_mapping_keysyms_length(map); i += map->keysyms_per_keycode)
            if (syms[i] == keysym)
                found = uint8_t(setup->min_keycode + i / map->keysyms_per_keycode);
        std::free(map);
        return found;
    }

    // Types lowercase letters, digits, '.', '/' and the named keys.
    void Press(uint32_t keysym)
    {
        const uint8_t key = KeycodeOf(keysym);
        ASSERT_NE(key, 0) << keysym;
        FakeInput(XCB_KEY_PRESS, key);
        FakeInput(XCB_KEY_RELEASE, key);
    }

    void Type(const std::string& text)
    {
        for (char c : text)
            Press(uint8_t(c));
    }

    void ClickAt(xcb_window_t window, int x, int y)
    {
        auto* at = xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, window, m_root, 0, 0), nullptr);
        ASSERT_NE(at, nullptr);
        FakeMotion({at->dst_x + x, at->dst_y + y});
        std::free(at);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        FakeInput(XCB_BUTTON_PRESS, 1);
        FakeInput(XCB_BUTTON_RELEASE, 1);
    }

    // Opens the dialog from the window's own procedure and pumps until it
    // answered, while the user acts on another thread.
    template <class User>
    bool RunDialogWith(HWND w, CDialogCall& call, User user)
    {
        g_dialog = &call;
        std::thread person([&] {
            user();
            // Keys lost on a loaded machine leave the dialog open, and its
            // modal loop would hold the test for good: Escape ends it, so
            // the test fails on what the dialog returned instead.
            for (int i = 1; i <= 100 && !call.done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (i % 20 == 0 && !call.done)
                    Press(0xFF1B);
            }
        });
        PostMessageW(w, WM_APP + 2, 0, 0);
        const bool done = PumpLive([&] { return call.done.load(); });
        person.join();
        g_dialog = nullptr;
        return done;
    }

    static inline std::string s_program;
    static inline std::string s_why;
    static inline CXvfb* s_xvfb = nullptr;
    // The person at the display; its connection and root, for requests of the tests' own.
    std::unique_ptr<VelkTest::CXUser> m_user;
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
    std::vector<HWND> m_windows;
    std::vector<CRecord> m_log;
};

TEST_F(X11PresenterTest, WindowsMapAtClientSizeWithTheStandInsPixelsThroughSharedMemoryAndStrips)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"Velk \u2013 Fenster", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {40, 30, 40 + 330, 30 + 250},
                  RGB(10, 0, 200));
    ASSERT_TRUE(WaitExposed(w));
    const uint32_t xid = X11::WindowOf(w);
    ASSERT_NE(xid, 0u);
    RECT client;
    GetClientRect(w, &client);
    auto* geometry = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, xid), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->width, client.right);
    EXPECT_EQ(geometry->height, client.bottom);
    std::free(geometry);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    auto* where = xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, xid, m_root, 0, 0), nullptr);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->dst_x, origin.x);
    EXPECT_EQ(where->dst_y, origin.y);
    std::free(where);
    EXPECT_EQ(m_user->PropertyText(xid, "_NET_WM_NAME"), "Velk \xE2\x80\x93 Fenster");

    EXPECT_EQ(X11::UsesSharedMemory(), true) << "Xvfb offers MIT-SHM";
    EXPECT_EQ(DifferingPixels(w), 0);

    // A repaint travels in request-sized strips without the shared segment.
    X11::SetUseSharedMemory(false);
    SetWindowLongPtrW(w, GWLP_USERDATA, LONG_PTR(RGB(90, 0, 30)));
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    X11::Sync();
    EXPECT_EQ(DifferingPixels(w), 0);

    // A program's resize reaches the X window.
    SetWindowPos(w, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    UpdateWindow(w);
    X11::Sync();
    GetClientRect(w, &client);
    geometry = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, xid), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->width, client.right);
    EXPECT_EQ(geometry->height, client.bottom);
    std::free(geometry);
    EXPECT_EQ(DifferingPixels(w), 0);
    EXPECT_EQ(X11::ErrorCount(), 0);

    const std::string png = OutputPath("screen.png");
    WriteScreen(png);
    std::printf("screen written to %s\n", png.c_str());
}

TEST_F(X11PresenterTest, OpenGLFramesReachTheXWindowAtEachSwap)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"GL", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {20, 20, 220, 170}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    HDC dc = GetDC(w);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(dc); // the DC stays: the swap itself shows the frame
    X11::Sync();
    RECT client;
    GetClientRect(w, &client);
    const std::vector<uint32_t> x = m_user->Pixels(X11::WindowOf(w), client.right, client.bottom);
    ASSERT_FALSE(x.empty());
    const uint32_t centre = x[size_t(client.bottom / 2) * size_t(client.right) + size_t(client.right / 2)];
    EXPECT_NEAR(int((centre >> 16) & 0xFF), 64, 1);
    EXPECT_NEAR(int((centre >> 8) & 0xFF), 128, 1);
    EXPECT_NEAR(int(centre & 0xFF), 191, 1);
    EXPECT_EQ(DifferingPixels(w), 0);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(w, dc);
}

TEST_F(X11PresenterTest, WindowKindsBecomeTheirXProperties)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND main = Make(u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {10, 10, 210, 160}, RGB(0, 0, 0));
    HWND tool = Make(u"Tool", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, {300, 10, 400, 110},
                     RGB(0, 0, 0), main);
    HWND popup = Make(u"Popup", WS_POPUP | WS_VISIBLE, 0, {300, 200, 380, 260}, RGB(0, 0, 0), main);
    X11::Sync();
    EnableWindow(main, FALSE);
    HWND modal = Make(u"Modal", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, {50, 200, 250, 300}, RGB(0, 0, 0), main);
    X11::Sync();

    const auto overrideRedirect = [&](HWND w) {
        auto* a = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, X11::WindowOf(w)), nullptr);
        const bool value = a && a->override_redirect;
        std::free(a);
        return value;
    };
    EXPECT_FALSE(overrideRedirect(main));
    EXPECT_FALSE(overrideRedirect(tool));
    EXPECT_TRUE(overrideRedirect(popup));

    const uint32_t mainX = X11::WindowOf(main);
    EXPECT_EQ(Property32(X11::WindowOf(tool), "WM_TRANSIENT_FOR"), std::vector<uint32_t>{mainX});
    EXPECT_EQ(Property32(X11::WindowOf(modal), "WM_TRANSIENT_FOR"), std::vector<uint32_t>{mainX});
    EXPECT_EQ(Property32(X11::WindowOf(tool), "_NET_WM_WINDOW_TYPE"),
              std::vector<uint32_t>{m_user->Atom("_NET_WM_WINDOW_TYPE_UTILITY")});
    EXPECT_EQ(Property32(X11::WindowOf(main), "_NET_WM_WINDOW_TYPE"),
              std::vector<uint32_t>{m_user->Atom("_NET_WM_WINDOW_TYPE_NORMAL")});
    EXPECT_EQ(Property32(X11::WindowOf(tool), "_NET_WM_STATE"),
              std::vector<uint32_t>{m_user->Atom("_NET_WM_STATE_ABOVE")});
    EXPECT_EQ(Property32(X11::WindowOf(modal), "_NET_WM_STATE"),
              std::vector<uint32_t>{m_user->Atom("_NET_WM_STATE_MODAL")});
    EXPECT_EQ(Property32(X11::WindowOf(main), "WM_PROTOCOLS"), std::vector<uint32_t>{m_user->Atom("WM_DELETE_WINDOW")});

    // Hidden windows are unmapped; destroyed ones leave no X window.
    ShowWindow(tool, SW_HIDE);
    DestroyWindow(popup);
    X11::Sync();
    auto* a = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, X11::WindowOf(tool)), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->map_state, XCB_MAP_STATE_UNMAPPED);
    std::free(a);
    EXPECT_EQ(X11::WindowOf(popup), 0u);
    EnableWindow(main, TRUE);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

TEST_F(X11PresenterTest, ClicksDragsWheelAndKeysSentThroughXTestArriveAsInjectedInputDoes)
{
    HWND w = Make(u"Input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {60, 50, 360, 290}, RGB(0, 0, 0));
    StandIn::PumpMessages();
    // Headless first: the same gestures injected.
    StandIn::MouseMoveTo(w, 10, 12);
    StandIn::PumpMessages();
    m_log.clear();
    StandIn::MouseDown();
    StandIn::MouseMoveTo(w, 40, 30);
    StandIn::MouseMoveTo(w, 90, 70);
    StandIn::MouseUp();
    StandIn::Wheel(WHEEL_DELTA);
    StandIn::PressKey('A');
    StandIn::PumpMessages();
    const std::vector<CRecord> injected = m_log;
    ASSERT_GE(injected.size(), 8u);
    StandIn::ResetInput();
    StandIn::ResetKeyState();

    ASSERT_TRUE(ConnectPresenter());
    ASSERT_TRUE(WaitExposed(w));
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    FakeMotion({origin.x + 10, origin.y + 12});
    ASSERT_TRUE(PumpLive([&] { return !m_log.empty() && m_log.back().message == WM_MOUSEMOVE && m_log.back().lParam == MAKELPARAM(10, 12); }));
    m_log.clear();
    FakeInput(XCB_BUTTON_PRESS, 1);
    FakeMotion({origin.x + 40, origin.y + 30});
    FakeMotion({origin.x + 90, origin.y + 70});
    FakeInput(XCB_BUTTON_RELEASE, 1);
    FakeInput(XCB_BUTTON_PRESS, 4);
    FakeInput(XCB_BUTTON_RELEASE, 4);
    FakeInput(XCB_KEY_PRESS, 38); // "a" on Xvfb's US keyboard
    FakeInput(XCB_KEY_RELEASE, 38);
    ASSERT_TRUE(PumpLive([&] { return !m_log.empty() && m_log.back().message == WM_KEYUP; }));
    const auto describe = [](const std::vector<CRecord>& log) {
        std::string text;
        for (const CRecord& r : log)
            text += std::to_string(r.message) + "/" + std::to_string(r.wParam) + "/" + std::to_string(r.lParam & 0xFFFFFFFF) + " ";
        return text;
    };
    ASSERT_EQ(m_log.size(), injected.size()) << "live: " << describe(m_log) << "\ninjected: " << describe(injected);
    for (size_t i = 0; i < injected.size(); ++i) {
        EXPECT_EQ(m_log[i].message, injected[i].message) << i;
        EXPECT_EQ(m_log[i].wParam, injected[i].wParam) << i;
        EXPECT_EQ(m_log[i].lParam & 0xFFFFFFFF, injected[i].lParam & 0xFFFFFFFF) << i;
    }
    EXPECT_EQ(X11::ErrorCount(), 0);
}

TEST_F(X11PresenterTest, PopupMenusOpenAsOverrideRedirectWindowsAndAreChosenWithTheMouse)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {60, 50, 360, 290}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    // The user, on another thread while the menu loop runs on this one.
    std::atomic<bool> sawOverrideRedirect{false};
    std::thread user([&] {
        const auto until = Clock::now() + std::chrono::seconds(kLiveWait);
        while (Clock::now() < until) {
            auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
            xcb_window_t menu = 0;
            for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
                const xcb_window_t child = xcb_query_tree_children(tree)[i];
                auto* a = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, child), nullptr);
                if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->override_redirect && m_user->IsReady(child))
                    menu = child;
                std::free(a);
            }
            std::free(tree);
            if (!menu) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            sawOverrideRedirect = true;
            auto* g = xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, menu, m_root, 0, 0), nullptr);
            // "MIDI Learn": the third row, below the separator.
            FakeMotion({g->dst_x + 40, g->dst_y + 2 + 22 + 7 + 11});
            std::free(g);
            WriteScreen(OutputPath("menu.png"));
            FakeInput(XCB_BUTTON_PRESS, 1);
            FakeInput(XCB_BUTTON_RELEASE, 1);
            return;
        }
    });
    PostMessageW(w, WM_APP, 0, MAKELPARAM(30, 40));
    const bool chosen = PumpLive([&] {
        return std::any_of(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_COMMAND; });
    });
    user.join();
    EXPECT_TRUE(sawOverrideRedirect);
    ASSERT_TRUE(chosen);
    const auto command = std::find_if(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_COMMAND; });
    EXPECT_EQ(LOWORD(command->wParam), 102);

    // With the keys: down twice skips the separator, Return chooses.
    POINT corner{250, 200};
    ClientToScreen(w, &corner);
    FakeMotion(corner);
    SetForegroundWindow(w);
    m_log.clear();
    const auto keycodeOf = [&](uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        auto* map = xcb_get_keyboard_mapping_reply(
            m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        uint8_t found = 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; map && !found && i < xcb_get_keyboard_mapping_keysyms_length(map); ++i)
            if (syms[i] == keysym)
                found = uint8_t(setup->min_keycode + i / map->keysyms_per_keycode);
        std::free(map);
        return found;
    };
    const uint8_t down = keycodeOf(0xFF54), enter = keycodeOf(0xFF0D);
    ASSERT_NE(down, 0);
    ASSERT_NE(enter, 0);
    std::thread typist([&] {
        const auto until = Clock::now() + std::chrono::seconds(kLiveWait);
        while (Clock::now() < until) {
            auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
            bool open = false;
            for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
                const xcb_window_t child = xcb_query_tree_children(tree)[i];
                auto* a = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, child), nullptr);
                open = open || (a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->override_redirect && m_user->IsReady(child));
                std::free(a);
            }
            std::free(tree);
            if (open) {
                for (uint8_t key : {down, down, enter}) {
                    FakeInput(XCB_KEY_PRESS, key);
                    FakeInput(XCB_KEY_RELEASE, key);
                }
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    PostMessageW(w, WM_APP, 0, MAKELPARAM(30, 40));
    const bool typed = PumpLive([&] {
        return std::any_of(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_COMMAND; });
    });
    typist.join();
    ASSERT_TRUE(typed);
    const auto keyed = std::find_if(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_COMMAND; });
    EXPECT_EQ(LOWORD(keyed->wParam), 102);
    X11::Sync();
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// Menus near each edge of the 640 x 480 screen open whole on it: to the left
// of the point or above it where they do not fit, a sub-menu to the left of
// its menu or raised; a click on a sub-menu's row where it is drawn chooses it.
TEST_F(X11PresenterTest, MenusAndSubMenusOpenWholeOnTheScreenAtEachEdge)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"Edges", WS_POPUP | WS_VISIBLE, 0, {0, 0, 640, 480}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    struct SCase
    {
        POINT at;
        bool left, up; // the menu's right (bottom) edge at the point instead of its left (top)
    };
    const SCase cases[] = {
        {{40, 30}, false, false}, {{630, 30}, true, false}, {{40, 470}, false, true}, {{630, 470}, true, true}};
    const xcb_window_t owner = X11::WindowOf(w);
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        std::vector<VelkTest::CXUser::SPlace> seen;
        std::thread person([&] {
            std::vector<VelkTest::CXUser::SPlace> open = WaitMenus(1, owner);
            if (open.empty())
                return;
            // Onto "More", the second row: its sub-menu opens.
            FakeMotion({open[0].x + 30, open[0].y + 2 + 22 + 11});
            open = WaitMenus(2, owner);
            seen = open;
            if (open.size() < 2)
                return;
            WriteScreen(OutputPath(std::to_string(c.at.x) + "-" + std::to_string(c.at.y) + ".png"));
            // The sub-menu's third row.
            FakeMotion({open[1].x + 30, open[1].y + 2 + 2 * 22 + 11});
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            FakeInput(XCB_BUTTON_PRESS, 1);
            FakeInput(XCB_BUTTON_RELEASE, 1);
        });
        m_log.clear();
        PostMessageW(w, WM_APP + 3, 0, MAKELPARAM(c.at.x, c.at.y));
        const bool chosen = PumpLive([&] {
            return std::any_of(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_COMMAND; });
        });
        person.join();
        ASSERT_EQ(seen.size(), 2u);
        for (const VelkTest::CXUser::SPlace& p : seen) {
            EXPECT_GE(p.x, 0);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.x + p.width + 2, 640) << "the menu's frame included";
            EXPECT_LE(p.y + p.height + 2, 480);
        }
        // The X windows show the client areas, inside a one-pixel border.
        const VelkTest::CXUser::SPlace& menu = seen[0];
        const VelkTest::CXUser::SPlace& sub = seen[1];
        if (c.left) {
            EXPECT_EQ(menu.x + menu.width + 1, c.at.x);
            EXPECT_LT(sub.x + sub.width, menu.x + 2) << "the sub-menu goes to the left of its menu";
        } else {
            EXPECT_EQ(menu.x - 1, c.at.x);
            EXPECT_GT(sub.x, menu.x + menu.width - 3) << "the sub-menu goes to the right of its menu";
        }
        if (c.up) {
            EXPECT_EQ(menu.y + menu.height + 1, c.at.y);
            EXPECT_LE(sub.y + sub.height + 1, 480);
        } else {
            EXPECT_EQ(menu.y - 1, c.at.y);
            EXPECT_EQ(sub.y, menu.y + 2 + 22) << "beside its item";
        }
        ASSERT_TRUE(chosen);
        const auto command = std::find_if(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_COMMAND; });
        EXPECT_EQ(LOWORD(command->wParam), 203);
        X11::Sync();
    }
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// On a desktop at 200 % (Xft.dpi 192) a DPI-unaware program's window is
// shown stretched to the display's scale, its menu and message box are drawn
// at that scale, and the mouse acts where things are drawn.
TEST_F(X11PresenterTest, AtXftDpi192MenusAndMessageBoxesAreDrawnAtTheScaleAndClickedWhereDrawn)
{
    m_user->SetResources("Xft.dpi:\t192\n");
    const std::shared_ptr<void> resources(nullptr, [&](void*) { m_user->SetResources(""); });
    ASSERT_TRUE(ConnectPresenter());
    ASSERT_EQ(X11::DisplayDpi(), 192u);
    HWND w = Make(u"Scaled", WS_POPUP | WS_VISIBLE, 0, {10, 10, 150, 110}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    const xcb_window_t owner = X11::WindowOf(w);
    const VelkTest::CXUser::SPlace place = m_user->Place(owner);
    EXPECT_EQ(place.x, 20);
    EXPECT_EQ(place.width, 280);
    EXPECT_EQ(place.height, 200);

    // The window itself is unaware: it draws at 96 DPI, each of its pixels
    // shown as 2 x 2, and the mouse over a shown pixel is at that pixel.
    const std::vector<uint32_t> shown = m_user->Pixels(owner, 280, 200);
    ASSERT_EQ(shown.size(), size_t(280 * 200));
    int apart = 0;
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 140; x += 3)
            for (int d = 0; d < 4; ++d)
                apart += shown[size_t(2 * y + d / 2) * 280 + size_t(2 * x + d % 2)] !=
                         (StandIn::GetWindowPixel(w, x, y) & 0xFFFFFF);
    EXPECT_EQ(apart, 0);
    m_log.clear();
    FakeMotion({20 + 2 * 50 + 1, 20 + 2 * 30 + 1});
    EXPECT_TRUE(PumpLive([&] {
        return std::any_of(m_log.begin(), m_log.end(), [](const CRecord& r) {
            return r.message == WM_MOUSEMOVE && r.lParam == MAKELPARAM(50, 30);
        });
    })) << (m_log.empty() ? -1 : int(LOWORD(m_log.back().lParam))) << "," << (m_log.empty() ? -1 : int(HIWORD(m_log.back().lParam)));
    m_log.clear();

    // The menu: rows of 44 pixels, "MIDI Learn" the third below a separator.
    VelkTest::CXUser::SPlace menu;
    std::thread person([&] {
        const std::vector<VelkTest::CXUser::SPlace> open = WaitMenus(1, owner);
        if (open.empty())
            return;
        menu = open.back();
        WriteScreen(OutputPath("menu.png"));
        FakeMotion({menu.x + 80, menu.y + 2 * (2 + 22 + 7 + 11)});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        FakeInput(XCB_BUTTON_PRESS, 1);
        FakeInput(XCB_BUTTON_RELEASE, 1);
    });
    PostMessageW(w, WM_APP, 0, MAKELPARAM(30, 40));
    const bool chosen = PumpLive([&] {
        return std::any_of(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_COMMAND; });
    });
    person.join();
    // At the point: the owner's client corner (20, 20 on the screen) and 30, 40 of its 96-DPI pixels.
    EXPECT_EQ(menu.x - 1, 20 + 60);
    EXPECT_EQ(menu.y - 1, 20 + 80);
    EXPECT_EQ(menu.height, 2 * (2 + 22 + 7 + 22 + 22 + 4) - 2) << "the rows, the separator and the edges at 2x";
    ASSERT_TRUE(chosen);
    const auto command = std::find_if(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_COMMAND; });
    EXPECT_EQ(LOWORD(command->wParam), 102);

    // The message box: two lines and a row of buttons, all at 2x; "No" is
    // the last button, at the bottom right.
    VelkTest::CXUser::SPlace box;
    std::thread answerer([&] {
        const xcb_window_t found = WaitTitled("Frage");
        if (!found)
            return;
        box = m_user->Place(found);
        WriteScreen(OutputPath("box.png"));
        FakeMotion({box.x + box.width - 2 * (12 + 37), box.y + box.height - 2 * (12 + 11)});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        FakeInput(XCB_BUTTON_PRESS, 1);
        FakeInput(XCB_BUTTON_RELEASE, 1);
    });
    m_log.clear();
    PostMessageW(w, WM_APP + 1, 0, 0);
    const bool answered = PumpLive([&] {
        return std::any_of(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_APP + 1; });
    });
    answerer.join();
    EXPECT_EQ(box.height, 2 * (12 + 2 * 16 + 12 + 23 + 12));
    ASSERT_TRUE(answered);
    const auto answer = std::find_if(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_APP + 1; });
    EXPECT_EQ(int(answer->wParam), IDNO);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// A drop-down list on a desktop at 100 % and 200 %: a click on the box opens
// its list as an override-redirect window below it, drawn at the desktop's
// scale with the current item marked; a click on a row where it is drawn
// chooses it, and Escape or a click outside closes the list unchanged.
class X11DropDownListTest : public X11PresenterTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(X11DropDownListTest, OpensBelowTheBoxAtTheDesktopsScaleAndIsChosenWhereDrawn)
{
    const int dpi = GetParam();
    const int k = dpi / 96, row = 18 * k, edge = k;
    m_user->SetResources(dpi == 96 ? "" : "Xft.dpi:\t192\n");
    const std::shared_ptr<void> resources(nullptr, [&](void*) { m_user->SetResources(""); });
    ASSERT_TRUE(ConnectPresenter());
    ASSERT_EQ(X11::DisplayDpi(), UINT(dpi));
    const DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::shared_ptr<void> context(nullptr, [&](void*) { SetThreadDpiAwarenessContext(previous); });
    HWND w = Make(u"Lists", WS_POPUP | WS_VISIBLE, 0, {20, 20, 20 + 300 * k, 20 + 200 * k}, RGB(0, 0, 0));
    HWND combo = CreateWindowExW(WS_EX_CLIENTEDGE, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
                                 20 * k, 20 * k, 150 * k, 23 * k, w, reinterpret_cast<HMENU>(uintptr_t(9)), nullptr,
                                 nullptr);
    ASSERT_NE(combo, nullptr);
    for (const char16_t* text : {u"Circular", u"Relative circular", u"Linear"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(WaitExposed(w));
    const xcb_window_t owner = X11::WindowOf(w);
    RECT box;
    GetWindowRect(combo, &box);
    const auto closedUp = [&] {
        return std::any_of(m_log.begin(), m_log.end(),
                           [](const CRecord& r) { return r.message == WM_COMMAND && HIWORD(r.wParam) == CBN_CLOSEUP; });
    };
    const auto openList = [&] {
        m_log.clear();
        FakeMotion({box.right - 8 * k, box.top + 10 * k});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        FakeInput(XCB_BUTTON_PRESS, 1);
        FakeInput(XCB_BUTTON_RELEASE, 1);
        std::vector<VelkTest::CXUser::SPlace> open;
        // Open, drawn and taking input.
        PumpLive([&] { return (open = ShownMenus(owner, true)).size() == 1 && StandIn::IsComboListOpen(combo); });
        return open;
    };

    std::vector<VelkTest::CXUser::SPlace> open = openList();
    ASSERT_EQ(open.size(), 1u);
    const VelkTest::CXUser::SPlace list = open[0];
    EXPECT_EQ(list.x, box.left);
    EXPECT_EQ(list.y, box.bottom);
    EXPECT_EQ(list.width, box.right - box.left);
    EXPECT_EQ(list.height, 3 * row + 2 * edge);
    const auto rgbOf = [](COLORREF c) {
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    };
    const uint32_t markRgb = rgbOf(GetSysColor(COLOR_HIGHLIGHT));
    std::vector<uint32_t> screen;
    const auto shownAt = [&](int x, int y) { return screen[size_t(y) * 640 + size_t(x)]; };
    const int right = list.x + list.width - 6 * k; // right of every text
    EXPECT_TRUE(PumpLive([&] {
        screen = m_user->Pixels(m_root, 640, 480);
        return screen.size() == size_t(640 * 480) && shownAt(right, list.y + edge + row / 2) == markRgb;
    })) << "the current item is marked";
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    EXPECT_EQ(shownAt(right, list.y + edge + 2 * row + row / 2), rgbOf(GetSysColor(COLOR_WINDOW)));
    WriteScreen(OutputPath("list-" + std::to_string(dpi) + ".png"));

    // "Linear", the third row, where it is drawn.
    FakeMotion({list.x + 20 * k, list.y + edge + 2 * row + row / 2});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    FakeInput(XCB_BUTTON_PRESS, 1);
    FakeInput(XCB_BUTTON_RELEASE, 1);
    ASSERT_TRUE(PumpLive(closedUp));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    std::vector<WORD> codes;
    for (const CRecord& r : m_log)
        if (r.message == WM_COMMAND)
            codes.push_back(HIWORD(r.wParam));
    EXPECT_EQ(codes, (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP}));
    EXPECT_TRUE(PumpLive([&] { return ShownMenus(owner).empty(); }));

    // The keys while it is open: up moves the mark, Escape undoes it; so
    // does a click outside every window of ours.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "a click outside");
        ASSERT_EQ(openList().size(), 1u);
        Press(0xFF52); // Up
        ASSERT_TRUE(PumpLive([&] { return SendMessageW(combo, CB_GETCURSEL, 0, 0) == 1; }));
        if (escape) {
            Press(0xFF1B);
        } else {
            FakeMotion({630, 470});
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            FakeInput(XCB_BUTTON_PRESS, 1);
            FakeInput(XCB_BUTTON_RELEASE, 1);
        }
        ASSERT_TRUE(PumpLive(closedUp));
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
        EXPECT_TRUE(PumpLive([&] { return ShownMenus(owner).empty(); }));
    }
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// The wheel over an open list (sent as the wheel buttons 4 and 5) moves its
// mark a row a notch, scrolling a list longer than it shows; Return takes the
// row the mouse marked when the mouse marked last, else the one the keys did.
TEST_P(X11DropDownListTest, TheWheelMovesTheOpenListsMarkAndReturnTakesTheRowMarkedLast)
{
    const int dpi = GetParam();
    const int k = dpi / 96, row = 18 * k, edge = k;
    m_user->SetResources(dpi == 96 ? "" : "Xft.dpi:\t192\n");
    const std::shared_ptr<void> resources(nullptr, [&](void*) { m_user->SetResources(""); });
    ASSERT_TRUE(ConnectPresenter());
    ASSERT_EQ(X11::DisplayDpi(), UINT(dpi));
    const DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::shared_ptr<void> context(nullptr, [&](void*) { SetThreadDpiAwarenessContext(previous); });
    HWND w = Make(u"Long list", WS_POPUP | WS_VISIBLE, 0, {20, 20, 20 + 300 * k, 20 + 100 * k}, RGB(0, 0, 0));
    HWND combo = CreateWindowExW(WS_EX_CLIENTEDGE, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
                                 20 * k, 20 * k, 150 * k, 23 * k, w, reinterpret_cast<HMENU>(uintptr_t(9)), nullptr,
                                 nullptr);
    ASSERT_NE(combo, nullptr);
    constexpr int kItems = 40; // more than the 30 rows a list shows at most
    for (int i = 0; i < kItems; ++i) {
        const std::u16string text = u"Item " + std::u16string(1, char16_t(u'A' + i / 10)) +
                                    std::u16string(1, char16_t(u'0' + i % 10));
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(WaitExposed(w));
    const xcb_window_t owner = X11::WindowOf(w);
    RECT box;
    GetWindowRect(combo, &box);
    const auto selection = [&] { return int(SendMessageW(combo, CB_GETCURSEL, 0, 0)); };
    const auto closedUp = [&] {
        return std::any_of(m_log.begin(), m_log.end(),
                           [](const CRecord& r) { return r.message == WM_COMMAND && HIWORD(r.wParam) == CBN_CLOSEUP; });
    };
    const auto openList = [&] {
        m_log.clear();
        FakeMotion({box.right - 8 * k, box.top + 10 * k});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        FakeInput(XCB_BUTTON_PRESS, 1);
        FakeInput(XCB_BUTTON_RELEASE, 1);
        std::vector<VelkTest::CXUser::SPlace> open;
        // Open, drawn and taking input.
        PumpLive([&] { return (open = ShownMenus(owner, true)).size() == 1 && StandIn::IsComboListOpen(combo); });
        return open;
    };
    const auto wheel = [&](int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            FakeInput(XCB_BUTTON_PRESS, notches < 0 ? 5 : 4);
            FakeInput(XCB_BUTTON_RELEASE, notches < 0 ? 5 : 4);
        }
    };
    const auto rgbOf = [](COLORREF c) {
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    };
    const uint32_t markRgb = rgbOf(GetSysColor(COLOR_HIGHLIGHT));

    std::vector<VelkTest::CXUser::SPlace> open = openList();
    ASSERT_EQ(open.size(), 1u);
    const VelkTest::CXUser::SPlace list = open[0];
    const int rows = (list.height - 2 * edge) / row;
    ASSERT_LT(rows, kItems);
    const auto rowY = [&](int shown) { return list.y + edge + shown * row + row / 2; };
    // The pointer over the list's first row, then three notches down and one up.
    FakeMotion({list.x + 20 * k, rowY(0)});
    wheel(-3);
    EXPECT_TRUE(PumpLive([&] { return selection() == 3; })) << "three notches down: " << selection();
    wheel(1);
    EXPECT_TRUE(PumpLive([&] { return selection() == 2; })) << "one notch up: " << selection();
    EXPECT_TRUE(StandIn::IsComboListOpen(combo));
    // Down to the last item, beyond the rows shown: the list scrolls, its last row marked.
    wheel(-kItems);
    EXPECT_TRUE(PumpLive([&] { return selection() == kItems - 1; })) << selection();
    const int right = list.x + list.width - 20 * k; // right of every text, left of the bar
    std::vector<uint32_t> screen;
    const auto shownAt = [&](int x, int y) { return screen[size_t(y) * 640 + size_t(x)]; };
    EXPECT_TRUE(PumpLive([&] {
        screen = m_user->Pixels(m_root, 640, 480);
        return screen.size() == size_t(640 * 480) && shownAt(right, rowY(rows - 1)) == markRgb &&
               shownAt(right, rowY(0)) != markRgb;
    })) << "the list scrolled to show the marked last item";
    WriteScreen(OutputPath("wheeled-list-" + std::to_string(dpi) + ".png"));

    // The mouse marks the second row shown: Return takes it.
    const int top = kItems - rows;
    FakeMotion({list.x + 20 * k, rowY(1)});
    EXPECT_TRUE(PumpLive([&] {
        screen = m_user->Pixels(m_root, 640, 480);
        return screen.size() == size_t(640 * 480) && shownAt(right, rowY(1)) == markRgb;
    })) << "the row under the mouse is marked";
    Press(0xFF0D); // Return
    ASSERT_TRUE(PumpLive(closedUp));
    EXPECT_EQ(selection(), top + 1) << "the row the mouse marked";

    // The mouse marks the third row, then a key moves the mark on from it:
    // Return takes the keys' row.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    ASSERT_EQ(openList().size(), 1u);
    FakeMotion({list.x + 20 * k, rowY(2)});
    EXPECT_TRUE(PumpLive([&] {
        screen = m_user->Pixels(m_root, 640, 480);
        return screen.size() == size_t(640 * 480) && shownAt(right, rowY(2)) == markRgb;
    })) << "the row under the mouse is marked";
    EXPECT_EQ(selection(), 0) << "marking is not choosing";
    Press(0xFF54); // Down
    EXPECT_TRUE(PumpLive([&] { return selection() == 3; })) << selection();
    Press(0xFF0D);
    ASSERT_TRUE(PumpLive(closedUp));
    EXPECT_EQ(selection(), 3);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AtXftDpi, X11DropDownListTest, ::testing::Values(96, 192));

TEST_F(X11PresenterTest, MessageBoxesAreModalDialogsAnsweredWithTheMouse)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {60, 50, 460, 350}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    std::atomic<bool> modal{false};
    std::thread user([&] {
        const auto until = Clock::now() + std::chrono::seconds(kLiveWait);
        while (Clock::now() < until) {
            const xcb_window_t found = m_user->Find("Frage");
            if (!found || !m_user->IsReady(found)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            modal = Property32(found, "_NET_WM_STATE") == std::vector<uint32_t>{m_user->Atom("_NET_WM_STATE_MODAL")};
            WriteScreen(OutputPath("box.png"));
            auto* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, found), nullptr);
            auto* at = xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, found, m_root, 0, 0), nullptr);
            // "No", the last button at the bottom right.
            FakeMotion({at->dst_x + g->width - 12 - 37, at->dst_y + g->height - 12 - 11});
            std::free(g);
            std::free(at);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            FakeInput(XCB_BUTTON_PRESS, 1);
            FakeInput(XCB_BUTTON_RELEASE, 1);
            return;
        }
    });
    PostMessageW(w, WM_APP + 1, 0, 0);
    const bool answered = PumpLive([&] {
        return std::any_of(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_APP + 1; });
    });
    user.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(modal);
    const auto answer = std::find_if(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.message == WM_APP + 1; });
    EXPECT_EQ(int(answer->wParam), IDNO);
    EXPECT_TRUE(IsWindowEnabled(w));

    // A test's responder still answers first.
    StandIn::SetMessageBoxResponder([](const std::u16string&, const std::u16string&, UINT) { return IDYES; });
    m_log.clear();
    SendMessageW(w, WM_APP + 1, 0, 0);
    StandIn::SetMessageBoxResponder(nullptr);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(int(m_log[0].wParam), IDYES);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

TEST_F(X11PresenterTest, FileFolderAndColourDialogsAreModalDialogsAnsweredWithKeysAndMouse)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {40, 40, 560, 400}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    const std::string folder = std::filesystem::path(OutputPath("x")).parent_path().string();
    const std::u16string wideFolder(folder.begin(), folder.end());
    std::filesystem::remove(folder + "/saved.fxp");
    { std::ofstream(folder + "/chosen.fxp") << "x"; }

    // Open: a name typed over the proposal, Return; an existing file is asked for.
    CDialogCall open{CDialogCall::EKind::Open, wideFolder, OFN_FILEMUSTEXIST};
    std::atomic<bool> modal{false};
    ASSERT_TRUE(RunDialogWith(w, open, [&] {
        const xcb_window_t d = WaitTitled("Open Preset");
        if (!d)
            return;
        modal = Property32(d, "_NET_WM_STATE") == std::vector<uint32_t>{m_user->Atom("_NET_WM_STATE_MODAL")};
        WriteScreen(OutputPath("open.png"));
        Type("chosen.fxp");
        Press(0xFF0D);
    }));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(open.ok);
    EXPECT_EQ(open.path, wideFolder + u"/chosen.fxp");
    EXPECT_TRUE(IsWindowEnabled(w));

    // Save: the default extension is added; OK clicked with the mouse.
    CDialogCall save{CDialogCall::EKind::Save, wideFolder, OFN_OVERWRITEPROMPT};
    ASSERT_TRUE(RunDialogWith(w, save, [&] {
        const xcb_window_t d = WaitTitled("Save Preset");
        if (!d)
            return;
        Type("saved");
        auto* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, d), nullptr);
        // OK: the first of the two buttons at the bottom right.
        ClickAt(d, g->width - 12 - 75 - 8 - 37, g->height - 12 - 11);
        std::free(g);
    }));
    EXPECT_TRUE(save.ok);
    EXPECT_EQ(save.path, wideFolder + u"/saved.fxp");

    // Folder: Escape cancels.
    CDialogCall cancelled{CDialogCall::EKind::Folder};
    ASSERT_TRUE(RunDialogWith(w, cancelled, [&] {
        if (WaitTitled("Choose a Folder"))
            Press(0xFF1B);
    }));
    EXPECT_FALSE(cancelled.ok);
    // A folder typed in full is chosen.
    CDialogCall chosenFolder{CDialogCall::EKind::Folder};
    ASSERT_TRUE(RunDialogWith(w, chosenFolder, [&] {
        if (WaitTitled("Choose a Folder")) {
            Type("/tmp/");
            Press(0xFF0D);
        }
    }));
    EXPECT_TRUE(chosenFolder.ok);
    EXPECT_EQ(chosenFolder.path, u"/tmp");

    // The colour dialog's preview (right of its swatches) shows red: the
    // swatch's pick was handled and drawn (bounded; false: never).
    const auto WaitPreviewRed = [&](xcb_window_t d) {
        const int x = 420 - 12 - 24, y = 12 + 16 + 4 + 22 + 8 + 12;
        const auto until = Clock::now() + std::chrono::seconds(kLiveWait);
        while (Clock::now() < until) {
            const std::vector<uint32_t> pixels = m_user->Pixels(d, x + 1, y + 1);
            if (!pixels.empty() && pixels.back() == 0xFF0000u)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the preview never showed the picked swatch's red";
        return false;
    };

    // Colour: a swatch clicked (red, the third), then a value typed over it.
    CDialogCall colour{CDialogCall::EKind::Colour};
    ASSERT_TRUE(RunDialogWith(w, colour, [&] {
        const xcb_window_t d = WaitTitled("Color");
        if (!d)
            return;
        ClickAt(d, 12 + 2 * 30 + 12, 12 + 16 + 4 + 22 + 8 + 12);
        if (!WaitPreviewRed(d))
            return;
        WriteScreen(OutputPath("colour.png"));
        Type("00a0ff");
        Press(0xFF0D);
    }));
    EXPECT_TRUE(colour.ok);
    EXPECT_EQ(colour.colour, RGB(0x00, 0xA0, 0xFF));
    // Picked and cancelled: the colour stays.
    CDialogCall kept{CDialogCall::EKind::Colour};
    ASSERT_TRUE(RunDialogWith(w, kept, [&] {
        if (const xcb_window_t d = WaitTitled("Color")) {
            ClickAt(d, 12 + 2 * 30 + 12, 12 + 16 + 4 + 22 + 8 + 12);
            if (WaitPreviewRed(d))
                Press(0xFF1B);
        }
    }));
    EXPECT_FALSE(kept.ok);
    EXPECT_EQ(kept.colour, RGB(0x12, 0x34, 0x56));

    // A test's responder still answers first.
    StandIn::SetFileDialogResponder([](const StandIn::FileDialogRequest&) {
        return StandIn::FileDialogAnswer{StandIn::FileDialogAnswer::EKind::Choose, u"/answered.fxp", 0};
    });
    CDialogCall answered{CDialogCall::EKind::Open, wideFolder};
    g_dialog = &answered;
    SendMessageW(w, WM_APP + 2, 0, 0);
    g_dialog = nullptr;
    StandIn::SetFileDialogResponder(nullptr);
    EXPECT_TRUE(answered.ok);
    EXPECT_EQ(answered.path, u"/answered.fxp");
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// After the box that says the file does not exist, the keys go back to the
// file name (not to OK): Backspace and letters reach it, and Return takes the
// name typed instead of showing the box again. The long proposal typed over
// shows what is typed from its first character (typed.png).
TEST_F(X11PresenterTest, AfterTheFileDoesNotExistBoxTheFileNameTakesTheKeysAgain)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {40, 40, 560, 400}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    // A folder whose path is longer than the field.
    const std::string folder = std::filesystem::path(OutputPath("x")).parent_path().string() + "/" +
                               std::string(90, 'f') + "/presets";
    std::filesystem::create_directories(folder);
    { std::ofstream(folder + "/chosen.fxp") << "x"; }
    const std::u16string wideFolder(folder.begin(), folder.end());
    CDialogCall open{CDialogCall::EKind::Open, wideFolder, OFN_FILEMUSTEXIST};
    std::atomic<int> boxes{0};
    ASSERT_TRUE(RunDialogWith(w, open, [&] {
        const xcb_window_t d = WaitTitled("Open Preset");
        if (!d)
            return;
        const auto settled = [&] {
            // The dialog drawn the same twice in a row, 50 ms apart.
            std::vector<uint32_t> last;
            for (int i = 0; i < 100; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::vector<uint32_t> now = m_user->Pixels(d, 420, 100);
                if (!now.empty() && now == last)
                    return;
                last = now;
            }
        };
        Type("nosuch");
        settled();
        WriteScreen(OutputPath("typed.png"));
        // Return: the box says the file does not exist; Return closes it.
        const auto waitBox = [&](bool shown) {
            const auto until = Clock::now() + std::chrono::seconds(kLiveWait);
            while (Clock::now() < until) {
                const xcb_window_t top = m_user->Find("Open Preset");
                if (shown ? top && top != d && m_user->IsReady(top) : top == d)
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return false;
        };
        Press(0xFF0D);
        if (!waitBox(true))
            return;
        ++boxes;
        WriteScreen(OutputPath("box.png"));
        Press(0xFF0D);
        if (!waitBox(false))
            return;
        settled();
        WriteScreen(OutputPath("after-box.png"));
        Press(0xFF08);
        Type("chosen.fxp");
        settled();
        WriteScreen(OutputPath("retyped.png"));
        Press(0xFF0D);
    }));
    EXPECT_EQ(boxes.load(), 1);
    EXPECT_TRUE(open.ok) << "the keys after the box never reached the file name";
    EXPECT_EQ(open.path, wideFolder + u"/chosen.fxp");
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_EQ(X11::ErrorCount(), 0);
}

TEST_F(X11PresenterTest, ForeignHostsGetRealXChildWindowsThatFollowThem)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {60, 50, 460, 350}, RGB(0, 0, 0));
    HWND host = CreateWindowExW(0, u"Velk::Test::X11Pattern", u"", WS_CHILD | WS_VISIBLE, 20, 30, 200, 100, w, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(WaitExposed(w));
    EXPECT_EQ(X11::ForeignHostWindow(nullptr), 0u);
    EXPECT_EQ(X11::ForeignHostWindow(w), 0u); // top-level windows are no hosts
    const uint32_t xhost = X11::ForeignHostWindow(host);
    ASSERT_NE(xhost, 0u);
    EXPECT_EQ(X11::ForeignHostWindow(host), xhost);
    const auto geometry = [&](uint32_t window) {
        auto* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr);
        const RECT r = g ? RECT{g->x, g->y, g->x + g->width, g->y + g->height} : RECT{};
        std::free(g);
        return r;
    };
    const auto viewable = [&](uint32_t window) {
        auto* a = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, window), nullptr);
        const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return v;
    };
    const auto childrenOf = [&](uint32_t window) {
        std::vector<uint32_t> out;
        if (auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, window), nullptr)) {
            out.assign(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return out;
    };
    EXPECT_EQ(childrenOf(X11::WindowOf(w)), std::vector<uint32_t>{xhost});
    RECT r = geometry(xhost);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 100);
    EXPECT_TRUE(viewable(xhost));

    // A foreign editor on its own connection: a child of the host window,
    // a blue rectangle drawn into it.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(s_xvfb->Display().c_str(), nullptr), xcb_disconnect);
    xcb_connection_t* editor = connection.get();
    ASSERT_FALSE(xcb_connection_has_error(editor));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(editor)).data;
    const xcb_window_t view = xcb_generate_id(editor);
    const uint32_t back[] = {0x202020};
    xcb_create_window(editor, XCB_COPY_FROM_PARENT, view, xhost, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, back);
    xcb_map_window(editor, view);
    const xcb_gcontext_t gc = xcb_generate_id(editor);
    const uint32_t blue[] = {0x3366CC};
    xcb_create_gc(editor, gc, view, XCB_GC_FOREGROUND, blue);
    const xcb_rectangle_t box{10, 10, 50, 40};
    xcb_poly_fill_rectangle(editor, view, gc, 1, &box);
    std::free(xcb_get_input_focus_reply(editor, xcb_get_input_focus(editor), nullptr));
    X11::Sync();
    // The parent's pixels show the editor's where the host stands.
    RECT client;
    GetClientRect(w, &client);
    const std::vector<uint32_t> pixels = m_user->Pixels(X11::WindowOf(w), client.right, client.bottom);
    ASSERT_EQ(pixels.size(), size_t(client.right * client.bottom));
    const auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(client.right) + size_t(x)]; };
    EXPECT_EQ(at(20 + 20, 30 + 20), 0x3366CCu);
    EXPECT_EQ(at(20 + 150, 30 + 80), 0x202020u);
    EXPECT_NE(at(5, 5), 0x202020u); // the window's own pixels around it
    WriteScreen(OutputPath("foreign.png"));
    // A picture of the window, or of the host, shows what the editor drew.
    EXPECT_EQ(StandIn::GetWindowPixel(w, 20 + 20, 30 + 20), 0xFF3366CCu);
    EXPECT_EQ(StandIn::GetWindowPixel(w, 20 + 150, 30 + 80), 0xFF202020u);
    EXPECT_EQ(StandIn::GetWindowPixel(w, 5, 5) & 0xFFFFFF, at(5, 5));
    EXPECT_EQ(StandIn::GetWindowPixel(host, 20, 20), 0xFF3366CCu);
    EXPECT_TRUE(StandIn::CaptureWindow(w, OutputPath("captured.png").c_str()));

    // Moves, sizes and visibility follow.
    SetWindowPos(host, nullptr, 40, 50, 150, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    X11::Sync();
    r = geometry(xhost);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 80);
    ShowWindow(host, SW_HIDE);
    X11::Sync();
    EXPECT_FALSE(viewable(xhost));
    ShowWindow(host, SW_SHOW);
    X11::Sync();
    EXPECT_TRUE(viewable(xhost));
    // A hidden parent hides it too.
    ShowWindow(w, SW_HIDE);
    X11::Sync();
    EXPECT_FALSE(viewable(xhost));
    ShowWindow(w, SW_SHOW);
    StandIn::PumpMessages(); // shown once painted
    X11::Sync();
    EXPECT_TRUE(viewable(xhost));

    // The editor closes first; destroying the host removes the X child.
    xcb_destroy_window(editor, view);
    connection.reset();
    DestroyWindow(host);
    X11::Sync();
    EXPECT_TRUE(childrenOf(X11::WindowOf(w)).empty());

    // Rounds of open and close leave no X windows behind.
    for (int round = 0; round < 20; ++round) {
        HWND h = CreateWindowExW(0, u"Velk::Test::X11Pattern", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, w, nullptr,
                                 nullptr, nullptr);
        const uint32_t x = X11::ForeignHostWindow(h);
        EXPECT_NE(x, 0u);
        if (round % 2)
            X11::ReleaseForeignHost(h);
        DestroyWindow(h);
    }
    X11::Sync();
    EXPECT_TRUE(childrenOf(X11::WindowOf(w)).empty());
    EXPECT_EQ(X11::ErrorCount(), 0);
}

struct CVelkTestX11Record
{
    uint32_t editorParent;
    uint32_t editorWindow;
    int32_t opens;
    int32_t closes;
};

int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

TEST_F(X11PresenterTest, ForeignVST2EditorsOpenIntoAnXChildOfTheirHostWindow)
{
    ASSERT_TRUE(ConnectPresenter());
    // The plug-in finds the display as any X client does.
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous ? previous : "";
    setenv("DISPLAY", s_xvfb->Display().c_str(), 1);
    struct CRestore
    {
        bool had;
        std::string value;
        ~CRestore() { had ? setenv("DISPLAY", value.c_str(), 1) : unsetenv("DISPLAY"); }
    } restore{previous != nullptr, saved};

    HWND w = Make(u"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {60, 50, 560, 450}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    std::unique_ptr<Velk::Audio::VSTHost::CVSTPluginAdapter> plugin(
        Velk::Audio::VSTHost::LoadVSTPlugin(VELK_TEST_X11_VST, 0));
    ASSERT_TRUE(plugin);
    void* module = dlopen(VELK_TEST_X11_VST, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto* record = reinterpret_cast<CVelkTestX11Record* (*)()>(dlsym(module, "VelkTestX11Record"))();
    auto requestSize = reinterpret_cast<int32_t (*)()>(dlsym(module, "VelkTestX11RequestSize"));
    ASSERT_TRUE(record && requestSize);
    Velk::Audio::Plugin::IPluginEditor* editor = plugin->GetEditor();
    ASSERT_NE(editor, nullptr);

    const auto childrenOf = [&](uint32_t window) {
        std::vector<uint32_t> out;
        if (auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, window), nullptr)) {
            out.assign(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return out;
    };
    const auto sizeOf = [&](uint32_t window) {
        auto* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr);
        const POINT size = g ? POINT{g->width, g->height} : POINT{0, 0};
        std::free(g);
        return size;
    };

    ASSERT_TRUE(editor->Open(w));
    X11::Sync();
    // The editor got a real X child of the window, never a stand-in handle.
    EXPECT_EQ(childrenOf(X11::WindowOf(w)), std::vector<uint32_t>{record->editorParent});
    EXPECT_EQ(childrenOf(record->editorParent), std::vector<uint32_t>{record->editorWindow});
    EXPECT_EQ(sizeOf(record->editorParent).x, 300);
    EXPECT_EQ(sizeOf(record->editorParent).y, 200);
    RECT client;
    GetClientRect(w, &client);
    const std::vector<uint32_t> pixels = m_user->Pixels(X11::WindowOf(w), client.right, client.bottom);
    ASSERT_EQ(pixels.size(), size_t(client.right * client.bottom));
    EXPECT_EQ(pixels[size_t(40) * size_t(client.right) + 40], 0x3366CCu);
    EXPECT_EQ(pixels[size_t(150) * size_t(client.right) + 250], 0x202020u);
    WriteScreen(OutputPath("vst2.png"));

    // The editor asks to grow: the X child and the editor's size follow.
    EXPECT_EQ(requestSize(), 1);
    X11::Sync();
    EXPECT_EQ(sizeOf(record->editorParent).x, 360);
    EXPECT_EQ(sizeOf(record->editorParent).y, 240);
    Velk::Core::C2DSize size;
    editor->GetSize(size);
    EXPECT_EQ(size.width, 360);
    EXPECT_EQ(size.height, 240);

    // Closing removes it, after the editor closed; rounds leave nothing behind.
    editor->Close();
    X11::Sync();
    EXPECT_EQ(record->closes, 1);
    EXPECT_TRUE(childrenOf(X11::WindowOf(w)).empty());
    const int descriptors = OpenDescriptors();
    for (int round = 0; round < 20; ++round) {
        EXPECT_TRUE(editor->Open(w));
        editor->Close();
    }
    X11::Sync();
    EXPECT_TRUE(childrenOf(X11::WindowOf(w)).empty());
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(record->opens, 21);

    // Without a presenter there is no window to give: the editor stays shut.
    X11::Disconnect();
    EXPECT_FALSE(editor->Open(w));
    EXPECT_EQ(record->opens, 21);
    dlclose(module);
    plugin.reset();
}

// The VST3 test module held open, with DISPLAY pointing at the suite's
// server while it is: the module's X views open their own connection there.
struct CVST3TestModuleOnDisplay
{
    explicit CVST3TestModuleOnDisplay(const std::string& display)
    {
        if (const char* previous = std::getenv("DISPLAY"))
            saved = previous;
        setenv("DISPLAY", display.c_str(), 1);
        module = dlopen(VELK_TEST_VST3_EFFECT_MODULE, RTLD_NOW);
    }
    ~CVST3TestModuleOnDisplay()
    {
        if (use)
            use(0);
        if (module)
            dlclose(module);
        saved ? setenv("DISPLAY", saved->c_str(), 1) : unsetenv("DISPLAY");
    }
    // The module's views on X in the given mode until the test ends.
    CVelkTestVST3X11* UseX11(VelkTestVST3UseX11Proc proc, int mode)
    {
        use = proc;
        return use(mode);
    }
    std::optional<std::string> saved;
    void* module = nullptr;
    VelkTestVST3UseX11Proc use = nullptr;
};

// The test effect of the module, loaded as a VST3 host loads it.
Velk::Audio::Plugin::IAudioPlugin* LoadTestVST3Effect()
{
    Velk::Audio::VST3Host::CVST3ClassId id;
    if (!Velk::Audio::VST3Host::CVST3ClassId::FromString("56454C4B5445535447414E3150524F43", id))
        return nullptr;
    const std::string path = Velk::Audio::VST3Host::ResolveVST3ModulePath(VELK_TEST_VST3_EFFECT_MODULE);
    return Velk::Audio::VST3Host::LoadVST3Plugin(path.c_str(), id);
}

TEST_F(X11PresenterTest, X11VST3ViewsAttachWithTheEmbedWindowAndARunLoopOnTheGUIThread)
{
    ASSERT_TRUE(ConnectPresenter());
    CVST3TestModuleOnDisplay pin(s_xvfb->Display());
    void* module = pin.module;
    ASSERT_NE(module, nullptr);
    auto useX11 = reinterpret_cast<VelkTestVST3UseX11Proc>(dlsym(module, "VelkTestVST3UseX11"));
    auto poke = reinterpret_cast<VelkTestVST3PokeProc>(dlsym(module, "VelkTestVST3Poke"));
    auto resize = reinterpret_cast<VelkTestVST3ResizeProc>(dlsym(module, "VelkTestVST3ResizeView"));
    ASSERT_TRUE(useX11 && poke && resize);
    CVelkTestVST3X11* x11 = pin.UseX11(useX11, 1);

    HWND w = Make(u"View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {60, 50, 560, 450}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    std::unique_ptr<Velk::Audio::Plugin::IAudioPlugin> plugin(LoadTestVST3Effect());
    ASSERT_TRUE(plugin);
    Velk::Audio::Plugin::IPluginEditor* editor = plugin->GetEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Open(w));
    X11::Sync();
    auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, x11->parent), nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->parent, X11::WindowOf(w));
    ASSERT_EQ(xcb_query_tree_children_length(tree), 1);
    EXPECT_EQ(xcb_query_tree_children(tree)[0], x11->window);
    std::free(tree);
    RECT client;
    GetClientRect(w, &client);
    const std::vector<uint32_t> pixels = m_user->Pixels(X11::WindowOf(w), client.right, client.bottom);
    ASSERT_EQ(pixels.size(), size_t(client.right * client.bottom));
    EXPECT_EQ(pixels[size_t(15) * size_t(client.right) + 20], 0xF0C020u);
    EXPECT_EQ(pixels[size_t(200) * size_t(client.right) + 300], 0x209050u);
    WriteScreen(OutputPath("vst3.png"));

    // The run loop: the timer ticks and the descriptor's handler runs, both on
    // this (the GUI) thread, while its loop runs.
    EXPECT_EQ(x11->runLoop, 1);
    poke();
    EXPECT_TRUE(PumpLive([&] { return x11->timerTicks >= 5 && x11->descriptorCalls == 1; }));
    EXPECT_EQ(x11->offThreadCalls, 0);

    // A resize request sizes the X child and the editor.
    EXPECT_EQ(resize(500, 350, 0), 0); // kResultOk
    X11::Sync();
    auto* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, x11->parent), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 500);
    EXPECT_EQ(g->height, 350);
    std::free(g);
    Velk::Core::C2DSize size;
    editor->GetSize(size);
    EXPECT_EQ(size.width, 500);

    // Removed, then its X child and run loop go: no more ticks.
    const uint32_t parent = x11->parent;
    editor->Close();
    X11::Sync();
    auto* gone = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, parent), nullptr);
    EXPECT_EQ(gone, nullptr);
    std::free(gone);
    // A 20 ms timer of the window's own, as the view's was, ticks three
    // times on this loop: the view's would have ticked too.
    const int ticks = x11->timerTicks;
    const int reference = g_timerTicks;
    SetTimer(w, 1, 20, nullptr);
    EXPECT_TRUE(PumpLive([&] { return g_timerTicks >= reference + 3; }));
    KillTimer(w, 1);
    EXPECT_EQ(x11->timerTicks, ticks);
    plugin.reset();
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// An editor that grows its own window while it attaches and then paints only
// on Expose is sent one once the sizes have settled, so it paints whole.
TEST_F(X11PresenterTest, AnX11VST3ViewThatGrowsWhileAttachingIsExposedOnceItsSizeSettled)
{
    ASSERT_TRUE(ConnectPresenter());
    CVST3TestModuleOnDisplay pin(s_xvfb->Display());
    void* module = pin.module;
    ASSERT_NE(module, nullptr);
    auto useX11 = reinterpret_cast<VelkTestVST3UseX11Proc>(dlsym(module, "VelkTestVST3UseX11"));
    auto drain = reinterpret_cast<VelkTestVST3DrainProc>(dlsym(module, "VelkTestVST3DrainX11"));
    ASSERT_TRUE(useX11 && drain);
    CVelkTestVST3X11* x11 = pin.UseX11(useX11, 2);

    HWND w = Make(u"View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {20, 20, 620, 470}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    std::unique_ptr<Velk::Audio::Plugin::IAudioPlugin> plugin(LoadTestVST3Effect());
    ASSERT_TRUE(plugin);
    Velk::Audio::Plugin::IPluginEditor* editor = plugin->GetEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Open(w));
    Velk::Core::C2DSize size;
    editor->GetSize(size);
    EXPECT_EQ(size.width, 800);
    EXPECT_EQ(size.height, 600);
    // What the server sent while the sizes changed is gone: only a later
    // Expose makes it paint.
    X11::Sync();
    drain();
    EXPECT_TRUE(PumpLive([&] { return x11->exposures >= 1; }, 2));
    PumpLive([] { return false; }, 0);
    X11::Sync();
    RECT client;
    GetClientRect(w, &client);
    ASSERT_GT(client.right, 460);
    ASSERT_GT(client.bottom, 340);
    const std::vector<uint32_t> pixels = m_user->Pixels(X11::WindowOf(w), client.right, client.bottom);
    ASSERT_EQ(pixels.size(), size_t(client.right * client.bottom));
    EXPECT_EQ(pixels[size_t(20) * size_t(client.right) + 20], 0x3060D0u);
    EXPECT_EQ(pixels[size_t(330) * size_t(client.right) + 450], 0x3060D0u); // past the first size
    WriteScreen(OutputPath("vst3-grown.png"));
    // One Expose, not a stream of them: the view's timer reads its events
    // three more times after the display has handled all we sent.
    const int ticks = x11->timerTicks;
    EXPECT_TRUE(PumpLive([&] { return x11->timerTicks >= ticks + 3; }));
    EXPECT_EQ(x11->exposures, 1);
    editor->Close();
    plugin.reset();
    EXPECT_EQ(X11::ErrorCount(), 0);
}

TEST_F(X11PresenterTest, TheCloseRequestEndsTheLoopAndTimersTickInRealTime)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"Close me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {10, 10, 200, 150}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));

    // One second of wall time with a 50 ms timer.
    g_timerTicks = 0;
    SetTimer(w, 1, 50, nullptr);
    SetTimer(w, 2, 1000, nullptr);
    const auto start = Clock::now();
    const int64_t waitedBefore = VelkTest::RunQueueWaitMs();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const int64_t starved = waitedBefore < 0 ? -1 : VelkTest::RunQueueWaitMs() - waitedBefore;
    KillTimer(w, 1);
    KillTimer(w, 2);
    // A loop the machine starves for a while loses the ticks due meanwhile
    // (at most one waits at a time) and ends late, but a timer of its own
    // keeps its rate the rest of the time and never ticks ahead of the clock.
    EXPECT_GE(elapsed, 990);
    EXPECT_LE(elapsed, 3000);
    EXPECT_GE(g_timerTicks, VelkTest::FewestTicks(elapsed, starved, 50)) << elapsed << " ms, starved " << starved << " ms";
    EXPECT_LE(g_timerTicks, int(elapsed / 50) + 2);

    // The window manager's close request, as a window manager sends it.
    SetTimer(w, 3, 5000, nullptr);
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = X11::WindowOf(w);
    close.type = m_user->Atom("WM_PROTOCOLS");
    close.data.data32[0] = m_user->Atom("WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_conn, 0, close.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(m_conn);
    int code = -1;
    while (true) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            code = int(msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(code, 0) << "the close request never arrived";
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(X11PresenterTest, ALostDisplayClosesTheWindows)
{
    CXvfb own;
    std::string why;
    ASSERT_TRUE(own.Start(s_program, why)) << why;
    ASSERT_TRUE(X11::Connect(own.Display().c_str(), &why)) << why;
    HWND w = Make(u"Doomed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {10, 10, 200, 150}, RGB(0, 0, 0));
    // On a display of its own, which the test's user does not watch.
    ASSERT_TRUE(PumpLive([&] { return X11::ExposuresOf(w) > 0; }));
    SetTimer(w, 3, 5000, nullptr);
    own.Stop();
    MSG msg;
    int code = -1;
    while (true) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            code = int(msg.wParam);
            break;
        }
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(X11::IsConnected());
    EXPECT_NE(X11::LostReason(), "");
}

TEST_F(X11PresenterTest, MonitorsDpiAndClipboardComeFromTheDisplay)
{
    // Xft.dpi as a desktop sets it.
    const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t144\n";
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_root, m_user->Atom("RESOURCE_MANAGER"), XCB_ATOM_STRING, 8,
                        uint32_t(resources.size()), resources.data());
    xcb_flush(m_conn);
    auto* sync = xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr);
    std::free(sync);
    ASSERT_TRUE(ConnectPresenter());
    EXPECT_EQ(X11::DisplayDpi(), 144u);
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    // An unaware thread sees the monitor scaled to 96 DPI.
    EXPECT_EQ(info.rcMonitor.right - info.rcMonitor.left, (640 * 96 + 72) / 144);
    EXPECT_EQ(info.rcMonitor.bottom - info.rcMonitor.top, (480 * 96 + 72) / 144);
    UINT dpiX = 0, dpiY = 0;
    EXPECT_EQ(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY), S_OK);
    EXPECT_EQ(dpiX, 144u);
    xcb_delete_property(m_conn, m_root, m_user->Atom("RESOURCE_MANAGER"));
    xcb_flush(m_conn);

    // Another program reads what the stand-in's clipboard got.
    const std::u16string copied = u"Pr\u00E9set";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (copied.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(block), copied.c_str(), (copied.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    const xcb_window_t reader = xcb_generate_id(m_conn);
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, reader, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(m_conn, reader, m_user->Atom("CLIPBOARD"), m_user->Atom("UTF8_STRING"), m_user->Atom("PASTED"),
                          XCB_CURRENT_TIME);
    xcb_flush(m_conn);
    bool notified = false;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!notified && Clock::now() < deadline) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
            notified = (e->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
            std::free(e);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_TRUE(notified);
    EXPECT_EQ(m_user->PropertyText(reader, "PASTED"), "Pr\xC3\xA9set");
    std::string back;
    EXPECT_TRUE(X11::GetClipboardText(back));
    EXPECT_EQ(back, "Pr\xC3\xA9set");

    // What another program copies is pasted from the stand-in's clipboard.
    xcb_set_selection_owner(m_conn, reader, m_user->Atom("CLIPBOARD"), XCB_CURRENT_TIME);
    const xcb_atom_t utf8 = m_user->Atom("UTF8_STRING");
    xcb_flush(m_conn);
    std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    std::thread owner([&] {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            xcb_generic_event_t* e = xcb_poll_for_event(m_conn);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if ((e->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                const auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(e);
                const std::string text = "Fremd \xE2\x9C\x93";
                xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, r->requestor, r->property, utf8, 8,
                                    uint32_t(text.size()), text.data());
                xcb_selection_notify_event_t n{};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.requestor = r->requestor;
                n.selection = r->selection;
                n.target = r->target;
                n.property = r->target == utf8 ? r->property : XCB_NONE;
                xcb_send_event(m_conn, 0, r->requestor, 0, reinterpret_cast<const char*>(&n));
                xcb_flush(m_conn);
                std::free(e);
                return;
            }
            std::free(e);
        }
    });
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE pasted = GetClipboardData(CF_UNICODETEXT);
    const std::u16string text = pasted ? std::u16string(static_cast<const char16_t*>(GlobalLock(pasted))) : u"";
    if (pasted)
        GlobalUnlock(pasted);
    CloseClipboard();
    owner.join();
    EXPECT_EQ(text, u"Fremd \u2713");
    xcb_destroy_window(m_conn, reader);
    Velk::Platform::ResetClipboard();
}

TEST_F(X11PresenterTest, ALargeCopiedTextIsPastedElsewhereInPiecesAndTheDisplayStays)
{
    ASSERT_TRUE(ConnectPresenter());
    HWND w = Make(u"Copier", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {60, 50, 260, 200}, RGB(0, 0, 0));
    ASSERT_TRUE(WaitExposed(w));
    // 20 MiB, more than one request may carry, copied as a skin's script would.
    std::u16string copied(20u << 20, u'a');
    for (size_t i = 0; i < copied.size(); i += 4093)
        copied[i] = char16_t(u'A' + (i / 4093) % 26);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (copied.size() + 1) * sizeof(char16_t));
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), copied.c_str(), (copied.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();

    // Another program pastes it as the protocol has it: the INCR property
    // first, then each piece once it deleted the one before, then an empty one.
    const xcb_window_t reader = xcb_generate_id(m_conn);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, reader, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t pastedAtom = m_user->Atom("PASTED"), incr = m_user->Atom("INCR");
    xcb_convert_selection(m_conn, reader, m_user->Atom("CLIPBOARD"), m_user->Atom("UTF8_STRING"), pastedAtom,
                          XCB_CURRENT_TIME);
    xcb_flush(m_conn);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // The next event of that kind (property changes: a new value of PASTED).
    const auto next = [&](uint8_t type) {
        while (Clock::now() < deadline) {
            xcb_generic_event_t* e = xcb_poll_for_event(m_conn);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const bool wanted = (e->response_type & 0x7F) == type &&
                                (type != XCB_PROPERTY_NOTIFY ||
                                 (reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == pastedAtom &&
                                  reinterpret_cast<xcb_property_notify_event_t*>(e)->state == XCB_PROPERTY_NEW_VALUE));
            std::free(e);
            if (wanted)
                return true;
        }
        return false;
    };
    // Reads and deletes PASTED: its type and bytes.
    const auto take = [&](xcb_atom_t& type) {
        std::string bytes;
        auto* r = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 1, reader, pastedAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24), nullptr);
        type = r ? r->type : XCB_NONE;
        if (r)
            bytes.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
        xcb_flush(m_conn);
        return bytes;
    };
    ASSERT_TRUE(next(XCB_SELECTION_NOTIFY));
    xcb_atom_t type = XCB_NONE;
    const std::string announced = take(type);
    ASSERT_EQ(type, incr);
    ASSERT_EQ(announced.size(), 4u);
    uint32_t size = 0;
    std::memcpy(&size, announced.data(), 4);
    EXPECT_EQ(size, copied.size());
    std::string pasted;
    int pieces = 0;
    for (;;) {
        ASSERT_TRUE(next(XCB_PROPERTY_NOTIFY)) << "after " << pasted.size() << " bytes in " << pieces << " pieces";
        const std::string piece = take(type);
        EXPECT_EQ(type, m_user->Atom("UTF8_STRING"));
        if (piece.empty())
            break;
        pasted += piece;
        ++pieces;
    }
    EXPECT_GT(pieces, 1);
    ASSERT_EQ(pasted.size(), copied.size());
    EXPECT_TRUE(std::equal(pasted.begin(), pasted.end(), copied.begin(),
                           [](char a, char16_t b) { return char16_t(static_cast<unsigned char>(a)) == b; }));

    // The display is still there, and a small paste is still one property.
    EXPECT_TRUE(X11::IsConnected());
    EXPECT_TRUE(IsWindow(w));
    ASSERT_TRUE(X11::SetClipboardText("klein"));
    xcb_convert_selection(m_conn, reader, m_user->Atom("CLIPBOARD"), m_user->Atom("UTF8_STRING"), pastedAtom,
                          XCB_CURRENT_TIME);
    xcb_flush(m_conn);
    ASSERT_TRUE(next(XCB_SELECTION_NOTIFY));
    EXPECT_EQ(take(type), "klein");
    X11::Sync();
    EXPECT_EQ(X11::ErrorCount(), 0);
    xcb_destroy_window(m_conn, reader);
    Velk::Platform::ResetClipboard();
}

TEST_F(X11PresenterTest, ControlsShowRunsTheWindowUntilItsCloseRequestAndNeedsADisplay)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    setenv("DISPLAY", ":4999", 1);
    const VelkTest::SChildResult nowhere = VelkTest::RunHost({"controls", "--show"});
    setenv("DISPLAY", s_xvfb->Display().c_str(), 1);
    VelkTest::CChild shown({VelkTest::HostPath(), "controls", "--show"});
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_NE(nowhere.err.find("--show needs a display"), std::string::npos) << nowhere.err;
    // The display has its own DPI.
    const VelkTest::SChildResult twoDpis = VelkTest::RunHost({"controls", "--show", "--dpi", "144"});
    EXPECT_EQ(twoDpis.exitCode, 2) << twoDpis.err;

    // Its window appears and takes input; the window manager's close request ends it.
    const xcb_window_t window = m_user->WaitForReady("Velk controls");
    ASSERT_NE(window, 0u) << "the controls window never showed";
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = m_user->Atom("WM_PROTOCOLS");
    close.data.data32[0] = m_user->Atom("WM_DELETE_WINDOW");
    xcb_send_event(m_conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(m_conn);
    const VelkTest::SChildResult result = shown.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Send Gain = +0.00 dB"), std::string::npos) << result.out;
}

TEST_F(X11PresenterTest, HeadlessStaysHeadlessUnlessAsked)
{
    unsetenv("VELK_PRESENT");
    std::string why;
    EXPECT_FALSE(X11::ConnectIfRequested(&why));
    HWND w = Make(u"Headless", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {10, 10, 200, 150}, RGB(0, 0, 0));
    StandIn::PumpMessages();
    EXPECT_FALSE(X11::IsConnected());
    EXPECT_EQ(X11::WindowOf(w), 0u);
    // Asked for, it connects; a display that is not there is a reason, not a crash.
    EXPECT_FALSE(X11::Connect(":4999", &why));
    EXPECT_NE(why.find("cannot open display"), std::string::npos) << why;
    setenv("VELK_PRESENT", "x11", 1);
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    setenv("DISPLAY", s_xvfb->Display().c_str(), 1);
    EXPECT_TRUE(X11::ConnectIfRequested(&why)) << why;
    unsetenv("VELK_PRESENT");
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_TRUE(X11::IsConnected());
}

} // namespace
