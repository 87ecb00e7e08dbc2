#pragma once

// openbox, the window manager of Debian's `openbox` package, managing a
// test's own display: started on it, ready once it announces itself on the
// root window, stopped by its process id (a test killed half-way takes it
// along).
#include "tests/support/Xvfb.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace VelkTest {

class COpenbox
{
public:
    // False, with why, when it would not start or never managed the display
    // within the bound.
    bool Start(const std::string& program, const std::string& display, std::string& why)
    {
        CXUser user(display);
        if (!user.IsConnected()) {
            why = "the display " + display + " cannot be reached";
            return false;
        }
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            setenv("DISPLAY", display.c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execl(program.c_str(), "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (m_pid < 0) {
            why = "fork failed";
            return false;
        }
        // Managing: the root names its check window (EWMH), and that window
        // names it back.
        const xcb_atom_t check = user.Atom("_NET_SUPPORTING_WM_CHECK");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                why = "openbox ended at once";
                return false;
            }
            auto* r = xcb_get_property_reply(user.Connection(),
                                             xcb_get_property(user.Connection(), 0, user.Root(), check, XCB_ATOM_WINDOW, 0, 1),
                                             nullptr);
            const bool announced = r && xcb_get_property_value_length(r) == 4;
            std::free(r);
            if (announced)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // It announces itself before it takes new windows: a window of the
        // test's own, mapped, is framed once it does.
        xcb_connection_t* conn = user.Connection();
        const xcb_window_t probe = xcb_generate_id(conn);
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, probe, user.Root(), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(conn, probe);
        user.Sync();
        while (std::chrono::steady_clock::now() < until) {
            if (user.FrameOf(probe) != probe) {
                xcb_destroy_window(conn, probe);
                user.Sync();
                return true;
            }
            // Mapped again until it is taken: a map before openbox redirected
            // them would stay unframed.
            xcb_unmap_window(conn, probe);
            xcb_map_window(conn, probe);
            user.Sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why = "openbox never managed the display";
        Stop();
        return false;
    }

    void Stop() { EndChild(m_pid); }

    // Holds it still (it takes no window, answers no request) and lets it go
    // on, as a machine too busy to run it for a while does.
    void Pause() { kill(m_pid, SIGSTOP); }
    void Resume() { kill(m_pid, SIGCONT); }

    ~COpenbox() { Stop(); }

private:
    pid_t m_pid = -1;
};

} // namespace VelkTest
