#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace VelkTest {

// A process's state letter from /proc ('T' stopped, 'Z' a zombie), 0 when it is gone.
inline char StateOf(pid_t pid)
{
    char buffer[1024];
    const int stat = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = stat >= 0 ? ::read(stat, buffer, sizeof buffer - 1) : -1;
    if (stat >= 0)
        ::close(stat);
    if (got <= 0)
        return 0;
    const std::string text(buffer, size_t(got));
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

} // namespace VelkTest
