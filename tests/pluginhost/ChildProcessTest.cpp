// velk-host's tied child processes: the warden beside a child ends what the
// child started, helpers that left its group included, and nothing else.
#include "tools/velk-host/ChildProcess.h"

#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using VelkTest::StateOf;

// Whether `pid` has stopped running (gone, or a zombie) within 3 s.
bool Ends(pid_t pid)
{
    for (const auto from = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - from < std::chrono::seconds(3);) {
        const char state = StateOf(pid);
        if (state == 0 || state == 'Z' || state == 'X')
            return true;
        ::usleep(5000);
    }
    return false;
}

// The next child of velk-host, made while the last one's warden still runs
// (as `plugins` makes one per module), is none of that warden's: it runs on
// when the first child ends. A helper the first child left behind by a double
// fork in a session of its own ends with that child.
TEST(ChildProcess, AWardenEndsItsOwnChildsHelpersAndNoSibling)
{
    const VelkHost::SChildProcess first = VelkHost::ForkTiedChild(SIGKILL);
    ASSERT_GE(first.pid, 0);
    if (first.pid == 0) {
        const pid_t helper = fork();
        if (helper == 0) {
            setsid();
            if (fork() == 0) {
                alarm(20); // bounded, should the warden miss it
                VelkHost::WriteLine(first.channel, std::to_string(getpid()));
                for (;;)
                    pause();
            }
            _exit(0);
        }
        int status = 0;
        waitpid(helper, &status, 0);
        // A few of the warden's rounds, with the sibling made meanwhile.
        usleep(400000);
        _exit(0);
    }
    const pid_t sibling = fork();
    ASSERT_GE(sibling, 0);
    if (sibling == 0) {
        alarm(20);
        usleep(1200000);
        _exit(7);
    }
    pid_t left = 0;
    VelkHost::SChildProcess followed = first;
    EXPECT_TRUE(VelkHost::FollowChild(followed, 20, [&](const std::string& line) { left = pid_t(std::atoi(line.c_str())); }));
    const int status = VelkHost::EndChild(first.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    int siblingStatus = 0;
    ASSERT_EQ(waitpid(sibling, &siblingStatus, 0), sibling);
    EXPECT_TRUE(WIFEXITED(siblingStatus) && WEXITSTATUS(siblingStatus) == 7)
        << "the sibling was ended by " << (WIFSIGNALED(siblingStatus) ? WTERMSIG(siblingStatus) : 0);
    ASSERT_GT(left, 0) << "the helper did not tell its number";
    EXPECT_TRUE(Ends(left)) << "the helper that left the child's session runs on";
    if (!Ends(left))
        kill(left, SIGKILL);
}

} // namespace
