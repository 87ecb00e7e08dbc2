#pragma once

// Work that may crash or end its process runs in a child process tied to
// velk-host: it ends when velk-host does and tells it how it goes in lines
// over a pipe.

#include <sys/types.h>

#include <functional>
#include <string>

namespace VelkHost {

struct SChildProcess
{
    // 0 in the child; -1 when no child could be made (errno says why).
    pid_t pid = -1;
    // The child writes its lines to it, the parent reads them from it.
    int channel = -1;
    // In the child: the process that made it.
    pid_t parent = 0;
};

// Forks a child that ends when this process ends, however that ends: the
// kernel sends it deathSignal (at once when this process has already gone).
// `prepare` runs in the child first, to handle that signal. Standard output
// and error are flushed before, so that nothing buffered goes out twice.
SChildProcess ForkTiedChild(int deathSignal, const std::function<void()>& prepare = nullptr);

// In the child: one line to the parent.
void WriteLine(int channel, const std::string& line);

// In the parent: hands each line the child writes to onLine as it comes,
// until the child closes its end, then closes the channel. With a limit
// (seconds, 0: none) false when the child has not closed its end by then.
bool ReadLines(int channel, int limitSeconds, const std::function<void(const std::string&)>& onLine);

// Waits for the child to end: its wait status.
int WaitForChild(pid_t child);

// "signal 11 (Segmentation fault)".
std::string SignalText(int signalNumber);

} // namespace VelkHost
