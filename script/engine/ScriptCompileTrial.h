#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace AngelScript {
class asIScriptEngine;
}

// The script library was not written for hostile text: some texts end the
// process in its compile (a message formatted past its buffer, an assertion)
// or take it minutes. Content's text is compiled first in a short-lived child
// process, a copy of this one taken under the engine's locks, with limits on
// processor time, wall time and memory; this process compiles it only when
// the child ended cleanly. The compile is deterministic: the same engine
// state, the same text and the same stack give the same end.
namespace Velk::AngelScriptEngine {

// Processor time a trial compile may take (the child is killed beyond it).
constexpr int64_t kTrialProcessorNs = int64_t(1000) * 1000 * 1000;
// Wall time: a child that waits (a lock another thread held at the copy) or a
// machine with every core busy.
constexpr int64_t kTrialWallNs = int64_t(10) * 1000 * 1000 * 1000;
// Memory the child may map beyond what the process had.
constexpr size_t kTrialMemoryMargin = size_t(1) << 30;
// Tries of one text whose child did not finish for a reason of this process.
constexpr int kTrialAttempts = 3;
// The compile's own processor time (measured in its trial) above which a
// script thread may not run it: the window's thread waits for it meanwhile.
constexpr int64_t kMaxScriptThreadCompileNs = int64_t(150) * 1000 * 1000;
// A child asleep this long with no processor time gained waits for a lock
// that a thread of this process held at the copy (the copy has no such
// thread to let it go): it will not finish.
constexpr int64_t kTrialAsleepNs = int64_t(300) * 1000 * 1000;

enum class ETrialEnd
{
    Clean,
    // Ended by a signal, an assertion, a sanitizer's report or out of memory.
    Crashed,
    TooSlow,
    // The child did not finish its work for a reason of this process, not
    // of the text (asleep on a lock held at the copy, or given too little
    // processor time in the wall bound): no verdict, try again.
    Stuck,
    // The engine is ending: the child was killed.
    Stopped,
    // No child could be started.
    NotRun,
};

// One child process running one compile. Start from the thread whose stack
// the compile needs (the child has only a copy of that thread); wait from
// any thread.
class CCompileTrial
{
public:
    CCompileTrial() = default;
    CCompileTrial(const CCompileTrial&) = delete;
    CCompileTrial& operator=(const CCompileTrial&) = delete;
    // Kills and reaps a child still running.
    ~CCompileTrial();

    // Forks. The child silences its output, sets its limits, runs work and
    // leaves with _exit: it starts no thread, takes no lock another thread may
    // hold, and writes to no descriptor it inherited. False when no child
    // could be made. stackLeft (0: all there is): the child runs work with at
    // most that much of this thread's stack left.
    bool Start(const std::function<void()>& work, size_t stackLeft = 0);
    // Waits for the child's end, killing it past the limits or once stop
    // turns true. processorNs: the child's processor time; userNs: the part
    // of it spent in the compile's own code (no page copies, no kernel).
    ETrialEnd Wait(const std::function<bool()>& stop, int64_t& processorNs, int64_t* userNs = nullptr);

private:
    pid_t m_pid = -1;
};

// Runs work below a pad that leaves at most stackLeft bytes of the calling
// thread's stack, whose lowest address is bottom (StackBottom(), found
// before a copy: in the child it may not be asked). 0 for either: no pad.
void RunWithStackLeft(uintptr_t bottom, size_t stackLeft, const std::function<void()>& work);
// In a trial's child: the lowest address of the stack it runs on.
uintptr_t TrialStackBottom();

// The builder's "#if WORD ... #endif" pass, done before the text is measured
// and given to the builder, so that what is measured is what the library
// parses: no word is defined, so every such block is blanked (lines kept).
// The engine's own tokenizer finds the directives, as the builder's does.
void BlankHiddenCode(AngelScript::asIScriptEngine* engine, std::string& text);

// What a trial said of a text: an empty reason when this process may
// compile it; computeNs: what the compile's own code took in the child.
struct STrialVerdict
{
    std::string reason;
    int64_t computeNs = 0;
};
// Verdicts kept for the whole process (engines set up alike, with the same
// module, share them), by a key that holds everything the compile sees:
// the engine's declarations, the module's, the text. Any thread.
bool FindTrialVerdict(const std::string& key, STrialVerdict& verdict);
void KeepTrialVerdict(std::string key, const STrialVerdict& verdict);
// A number that stands for a text in such keys: the same text, the same
// number, as long as it is kept (a number is never given to another text).
uint64_t InternTrialText(const std::string& text);

// Serialises the process's compiles of every engine with the copies trials
// take: no other thread is inside the library's compile when a child is made.
std::mutex& CompileMutex();

} // namespace Velk::AngelScriptEngine
