#pragma once

// Work that may crash or end its process runs in a child process tied to
// velk-host: it ends when velk-host does and tells it how it goes in lines
// over a pipe.

#include <sys/types.h>

#include <cstdio>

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
    // In the child: the standard output it was started with. Its own standard
    // output is joined to standard error, so that nothing a plug-in prints
    // reaches the output of velk-host.
    int output = -1;
};

// Forks a child that ends when this process ends, however that ends: the
// kernel sends it deathSignal (at once when this process has already gone).
// Standard output and error are flushed before, so that nothing buffered goes
// out twice.
SChildProcess ForkTiedChild(int deathSignal);

// velk-host's own standard output: the process's, or in a child that writes
// on its parent's behalf the one it was started with (SChildProcess::output).
void SetOwnOutput(int descriptor);
int OwnOutputDescriptor();
FILE* OwnOutput();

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
