#pragma once

// An Xvfb of the test's own on a free display (found with -displayfd),
// without TCP, stopped by its process id; and a user of that display who acts
// through XTest and looks at windows with plain xcb requests.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace VelkTest {

// A program on the PATH ("": none).
inline std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(':', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string candidate = list.substr(at, end - at) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return {};
}

inline std::string FindXvfb()
{
    return FindProgram("Xvfb");
}

// An Xvfb of the test's own on a free display, without TCP, stopped by its
// process id.
// Ends a child the test started (if any) and reaps it.
inline void EndChild(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

class CXvfb
{
public:
    bool Start(const std::string& program, std::string& why, const char* screen = "640x480x24")
    {
        int fds[2];
        if (pipe(fds) != 0) {
            why = "pipe failed";
            return false;
        }
        m_pid = fork();
        if (m_pid == 0) {
            // A test killed half-way takes its server with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen,
                  "-nocursor", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            why = "Xvfb did not report a display";
            Stop();
            return false;
        }
        m_display = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    void Stop() { EndChild(m_pid); }

    ~CXvfb() { Stop(); }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// A test suite's own server, started once for all its tests: null when Xvfb is
// missing (program empty) or would not start (why says so).
inline CXvfb* StartSuiteXvfb(std::string& program, std::string& why, const char* screen = "640x480x24")
{
    program = FindXvfb();
    if (program.empty())
        return nullptr;
    auto* server = new CXvfb;
    if (!server->Start(program, why, screen)) {
        delete server;
        return nullptr;
    }
    return server;
}

// A person at the display, on a connection of their own.
class CXUser
{
public:
    explicit CXUser(const std::string& display) : m_conn(xcb_connect(display.c_str(), nullptr))
    {
        if (!xcb_connection_has_error(m_conn))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~CXUser() { xcb_disconnect(m_conn); }
    CXUser(const CXUser&) = delete;
    CXUser& operator=(const CXUser&) = delete;

    bool IsConnected() const { return m_root != 0; }
    xcb_window_t Root() const { return m_root; }
    xcb_connection_t* Connection() const { return m_conn; }

    xcb_atom_t Atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : 0;
        std::free(r);
        return atom;
    }

    std::string PropertyText(xcb_window_t window, const char* name)
    {
        auto* r = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::string out;
        if (r)
            out.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
        return out;
    }

    // Where a window stands on the screen and its size (all 0: gone).
    struct SPlace
    {
        int x = 0, y = 0, width = 0, height = 0;
    };
    SPlace Place(xcb_window_t window)
    {
        SPlace place;
        auto* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr);
        auto* at = xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, window, m_root, 0, 0),
                                                   nullptr);
        if (g && at)
            place = {at->dst_x, at->dst_y, g->width, g->height};
        std::free(g);
        std::free(at);
        return place;
    }

    // Pixels of a window, 0x00RRGGBB, row by row (empty when it is gone).
    std::vector<uint32_t> Pixels(xcb_window_t window, int width, int height)
    {
        std::vector<uint32_t> out;
        auto* image = xcb_get_image_reply(m_conn,
                                          xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width),
                                                        uint16_t(height), ~0u),
                                          nullptr);
        if (!image)
            return out;
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        out.assign(data, data + size_t(width) * size_t(height));
        for (uint32_t& p : out)
            p &= 0xFFFFFF;
        std::free(image);
        return out;
    }

    // The viewable top-level window with that title, or the viewable
    // override-redirect one (a menu) when the title is null; 0: none. Under a
    // window manager a titled window stands inside its frame.
    xcb_window_t Find(const char* title) { return FindIn(m_root, title, 0); }

    // The frame a window manager put a top-level window in (the window itself
    // without one).
    xcb_window_t FrameOf(xcb_window_t window)
    {
        xcb_window_t at = window;
        for (int depth = 0; depth < 8; ++depth) {
            auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, at), nullptr);
            const xcb_window_t parent = tree ? tree->parent : 0;
            std::free(tree);
            if (!parent || parent == m_root)
                return at;
            at = parent;
        }
        return at;
    }

    // The key code of a key's unshifted symbol (0: none), and a key pressed
    // or released.
    uint8_t KeyCode(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        auto* map = xcb_get_keyboard_mapping_reply(
            m_conn,
            xcb_get_keyboard_mapping(m_conn, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        uint8_t found = 0;
        const xcb_keysym_t* syms = map ? xcb_get_keyboard_mapping_keysyms(map) : nullptr;
        for (int i = 0; map && !found && i < xcb_get_keyboard_mapping_keysyms_length(map); i += map->keysyms_per_keycode)
            if (syms[i] == keysym)
                found = uint8_t(setup->min_keycode + i / map->keysyms_per_keycode);
        std::free(map);
        return found;
    }
    void Key(uint32_t keysym, bool press)
    {
        xcb_test_fake_input(m_conn, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, KeyCode(keysym), XCB_CURRENT_TIME, XCB_NONE,
                            0, 0, 0);
        xcb_flush(m_conn);
    }
    // Alt+F4 as a person types it: Alt down, F4 down and up, Alt up.
    void AltF4()
    {
        constexpr uint32_t kAltL = 0xffe9, kF4 = 0xffc1;
        Key(kAltL, true);
        Key(kF4, true);
        Key(kF4, false);
        Key(kAltL, false);
        Sync();
    }

    // Waits (bounded) until Find gives a window.
    xcb_window_t WaitFor(const char* title, int seconds = 20)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (const xcb_window_t w = Find(title))
                return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // Whether the program that shows a window takes the user's input in it
    // and has drawn it: the property its presenter sets then (_VELK_READY).
    bool IsReady(xcb_window_t window)
    {
        auto* r = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, window, Atom("_VELK_READY"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool ready = r && r->format == 32 && xcb_get_property_value_length(r) == 4 &&
                           *static_cast<const uint32_t*>(xcb_get_property_value(r)) == 1;
        std::free(r);
        return ready;
    }

    // Waits (bounded) until a window is ready for input; false when it never was.
    bool WaitReady(xcb_window_t window, int seconds = 60)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (window && IsReady(window))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The window with that title (null: a menu) once it is shown and ready
    // for input (bounded; 0: never).
    xcb_window_t WaitForReady(const char* title, int seconds = 60)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (const xcb_window_t w = Find(title); w && IsReady(w))
                return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // The pointer to a point of a window; a button pressed or released there.
    void MoveTo(xcb_window_t window, int x, int y)
    {
        const SPlace at = Place(window);
        xcb_test_fake_input(m_conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(at.x + x), int16_t(at.y + y), 0);
        xcb_flush(m_conn);
    }
    void Button(int button, bool press)
    {
        xcb_test_fake_input(m_conn, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(m_conn);
    }
    void Click(xcb_window_t window, int x, int y, int button = 1)
    {
        MoveTo(window, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Button(button, true);
        Button(button, false);
        Sync();
    }

    // A click (of `button`) at a point of a window that opens a menu, then a
    // click on the menu's row `row` (rows of 22 pixels below a 2-pixel edge,
    // the first is 0), each once its window is ready for input; false when
    // the window or the menu was not ready in time.
    bool ChooseFromMenu(xcb_window_t window, int x, int y, int row, int button = 1, int seconds = 60)
    {
        if (!WaitReady(window, seconds))
            return false;
        Click(window, x, y, button);
        const xcb_window_t menu = WaitForReady(nullptr, seconds);
        if (!menu)
            return false;
        Click(menu, 40, 2 + row * 22 + 11);
        return true;
    }

    // The window manager's close request.
    void RequestClose(xcb_window_t window)
    {
        xcb_client_message_event_t close {};
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.window = window;
        close.type = Atom("WM_PROTOCOLS");
        close.data.data32[0] = Atom("WM_DELETE_WINDOW");
        xcb_send_event(m_conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
        Sync();
    }

    // The children of a window, bottom first (empty when it is gone).
    std::vector<xcb_window_t> Children(xcb_window_t window)
    {
        std::vector<xcb_window_t> out;
        if (auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, window), nullptr)) {
            out.assign(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return out;
    }
    // Every window below the root, at any depth.
    int CountWindows(xcb_window_t window = 0)
    {
        int n = 0;
        for (const xcb_window_t child : Children(window ? window : m_root))
            n += 1 + CountWindows(child);
        return n;
    }
    bool IsViewable(xcb_window_t window)
    {
        auto* a = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }

    // The root window's resources as a desktop sets them (Xft.dpi: the
    // desktop's scale); empty text removes them.
    void SetResources(const std::string& text)
    {
        if (text.empty())
            xcb_delete_property(m_conn, m_root, Atom("RESOURCE_MANAGER"));
        else
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_root, Atom("RESOURCE_MANAGER"), XCB_ATOM_STRING, 8,
                                uint32_t(text.size()), text.data());
        Sync();
    }

    // Waits until the server has handled everything sent.
    void Sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

private:
    xcb_window_t FindIn(xcb_window_t parent, const char* title, int depth)
    {
        auto* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, parent), nullptr);
        xcb_window_t found = 0;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t child = xcb_query_tree_children(tree)[i];
            auto* a = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, child), nullptr);
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) {
                if (title ? !a->override_redirect && PropertyText(child, "_NET_WM_NAME") == title
                          : depth == 0 && a->override_redirect != 0)
                    found = child;
                else if (title && depth < 3 && !a->override_redirect)
                    if (const xcb_window_t inside = FindIn(child, title, depth + 1))
                        found = inside;
            }
            std::free(a);
        }
        std::free(tree);
        return found;
    }

    xcb_connection_t* m_conn;
    xcb_window_t m_root = 0;
};

} // namespace VelkTest
