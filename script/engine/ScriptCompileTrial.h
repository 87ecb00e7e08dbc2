#pragma once

#include <sys/types.h>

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

enum class ETrialEnd
{
    Clean,
    // Ended by a signal, an assertion, a sanitizer's report or out of memory.
    Crashed,
    TooSlow,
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
    // could be made.
    bool Start(const std::function<void()>& work);
    // Waits for the child's end, killing it past the limits or once stop
    // turns true. processorNs: the child's processor time.
    ETrialEnd Wait(const std::function<bool()>& stop, int64_t& processorNs);

private:
    pid_t m_pid = -1;
};

// The builder's "#if WORD ... #endif" pass, done before the text is measured
// and given to the builder, so that what is measured is what the library
// parses: no word is defined, so every such block is blanked (lines kept).
// The engine's own tokenizer finds the directives, as the builder's does.
void BlankHiddenCode(AngelScript::asIScriptEngine* engine, std::string& text);

// Serialises the process's compiles of every engine with the copies trials
// take: no other thread is inside the library's compile when a child is made.
std::mutex& CompileMutex();

} // namespace Velk::AngelScriptEngine
