#pragma once

// Work that may crash or end its process runs in a child process tied to
// velk-host: it ends when velk-host does, tells it how it goes in lines over a
// pipe, and hands what it has for standard output to velk-host, which writes
// it, so that nothing of the child reaches standard output once velk-host has
// gone.

#include <sys/types.h>

#include <cstdint>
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
    // With a relay: the child writes standard output's records to it, the
    // parent reads them from it.
    int relay = -1;
    // In the parent: what the child writes to its standard output and error,
    // which the parent writes to its own standard error.
    int errors = -1;
    // In the parent, with standard input kept: the child's standard input,
    // which the parent fills from its own (FollowChild).
    int input = -1;
    // In the child: the process that made it.
    pid_t parent = 0;
};

// Forks a child that ends when this process ends, however that ends: the
// kernel sends it deathSignal (at once when this process has already gone).
// The child leads a process group of its own, so that what it starts can be
// ended with it (EndChild). Its standard output and error are a pipe the
// parent reads and writes to its own standard error (FollowChild): nothing a
// plug-in prints reaches the output of velk-host, and nothing the child
// starts holds velk-host's standard streams. The child keeps no other
// descriptor of velk-host's: with `keepInput` a standard input of its own
// that velk-host fills from its own (a socket; a regular file opened anew, a
// terminal as it is), else /dev/null; and the pipes made for it. The child
// is the subreaper of what it starts, so a helper that leaves by a double
// fork stays its descendant while it runs (an adopted helper that ends stays
// a zombie until the child does). A warden process beside it ends what
// descends from the child (its group and the helpers that left it) when
// velk-host ends however that ends (SIGKILL too: a helper forked without exec
// keeps no parent-death signal), and when the child has ended; it stops them
// while velk-host is stopped (SIGSTOP, Ctrl-Z) and continues them with
// velk-host. It touches no other process: not velk-host's other children, nor
// what velk-host adopted (EndAdoptedNow is velk-host's own). With `relay`, what the child writes through
// OwnOutput() and RelayWrite goes to velk-host's standard output through the
// parent (FollowChild). Standard output and error are flushed before, so that
// nothing buffered goes out twice.
SChildProcess ForkTiedChild(int deathSignal, bool relay = false, bool keepInput = false);

// Whether velk-host's standard error is a terminal (in a child too, whose
// standard error is a pipe to velk-host).
bool StandardErrorIsTerminal();

// velk-host's own standard output: the process's, or in a child with a relay
// the parent's, reached through it.
FILE* OwnOutput();
// Where a run's summary goes when its audio goes to standard output: standard
// error, or in a child with a relay the parent, which prints it once the
// output has reached standard output whole.
FILE* SummaryBesideAudio();
// In a child with a relay: whether the parent's standard output is a regular
// file written from its start, which can take writes at any place.
bool RelayActive();
bool RelayedOutputIsFile();
// In a child with a relay: `bytes` for standard output at `offset` (kAppend:
// after what went before). False with errno when the parent is gone.
constexpr uint64_t kAppend = ~uint64_t(0);
// Appended bytes are gathered and sent in larger pieces: RelayFlush sends what
// is gathered (any other record sends it first). Kinds: 'A' audio, 'T' text,
// 'E' the summary for standard error, 'C' complete the file, 'F' the run is
// over (what follows is its summary).
bool RelayWrite(char kind, uint64_t offset, const void* data, size_t bytes);
bool RelayFlush();

// In the child: one line to the parent.
void WriteLine(int channel, const std::string& line);

// In the parent: hands each line the child writes to onLine and each piece of
// a record it relays to onRecord (kind, offset of the piece, bytes) as they
// come, and writes what the child prints to standard error, until the child
// has ended; not until the pipes are closed, which a process the child
// started may hold open. What comes on standard input goes on to the child's
// (SChildProcess::input) until either end is closed. With a limit (seconds, 0: none) false when the child
// has not ended by then. A record that is not one the child sends (an unknown
// kind, a size or place out of bounds: bytes a plug-in wrote into the relay)
// stops the reading at once: `malformed` then says what was wrong. Closes the
// channel, relay and error pipe.
using FRecord = std::function<void(char kind, uint64_t offset, const char* data, size_t bytes)>;
bool FollowChild(SChildProcess& child, int limitSeconds, const std::function<void(const std::string&)>& onLine,
                 const FRecord& onRecord = FRecord(), std::string* malformed = nullptr);

// Ends the child's process group (what it started and left running) and the
// child with it, then reaps the child: its wait status.
int EndChild(pid_t child);

// Makes this process the one that orphans of its children's processes are
// given to (a subreaper), so that EndAdoptedNow reaches helpers that left the
// child's process group.
void AdoptOrphans();
// Ends and reaps every child of this process, adopted ones and theirs
// (async-signal-safe): to be called once the tied child is reaped and before
// another is made, so that all it finds came from that child (the child's
// warden and what it left).
void EndAdoptedNow();

// The process group a signal ending velk-host takes down with it (0: none).
void SetChildGroupToEnd(pid_t group);
void EndChildGroupNow();
// Continues that group (velk-host was continued after a stop).
void ContinueChildGroupNow();

// "signal 11 (Segmentation fault)".
std::string SignalText(int signalNumber);

// Writes all of data to descriptor (through interruptions); false on an
// error or a closed end.
bool WriteAll(int descriptor, const char* data, size_t size);

} // namespace VelkHost
