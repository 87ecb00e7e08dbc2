#pragma once

#include "core/system/BuildSpeed.h"
#include "script/engine/ScriptTrialProtocol.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace AngelScript {
class asIScriptEngine;
}

// The script library was not written for hostile text: some texts end the
// process in its compile (a message formatted past its buffer, an assertion)
// or take it minutes. Content's text is compiled first by a helper process
// (tools/velk-script-check), started without a copy of this one (spawned,
// once, beside the script library) with limits on processor time, wall time
// and memory; it configures its engine as this process's is (template
// callbacks and value types' sizes included, ScriptTrialEngine.h), builds the
// module's sections, as the compile here will see them, and tells how each
// compile ended through its socket, never through its exit status (a host
// may ignore SIGCHLD or reap every child in its handler). This process
// compiles a text only when the helper finished it without failing a check
// of the library. The compile is deterministic: the same declarations, the
// same text and the same stack give the same end. A helper's start and its
// engines' configuration are its own costs, never a text's; one that served
// long or grew is renewed before the next text, and one that served others
// and then ended says nothing of the text until a fresh one tried it.
namespace Velk::AngelScriptEngine {

// Processor time a trial compile may take (the helper ends itself beyond it).
constexpr int64_t kTrialProcessorNs = int64_t(1000) * 1000 * 1000 * Velk::System::kInstrumentedSlowdown;
// Wall time: a machine with every core busy, or a helper stopped from outside.
constexpr int64_t kTrialWallNs = int64_t(10) * 1000 * 1000 * 1000 * Velk::System::kInstrumentedSlowdown;
// Memory the helper may map beyond what it has once started.
constexpr size_t kTrialMemoryMargin = size_t(1) << 30;
// Tries of one text whose helper did not finish for a reason that is not the
// text's (killed from outside, given too little processor time).
constexpr int kTrialAttempts = 3;
// The compile's own processor time (measured in its trial) above which a
// script thread may not run it: the window's thread waits for it meanwhile.
constexpr int64_t kMaxScriptThreadCompileNs = int64_t(150) * 1000 * 1000 * Velk::System::kInstrumentedSlowdown;
// A helper asleep this long with no processor time gained in a request is
// stopped from outside (a compile never sleeps): no verdict, try again.
constexpr int64_t kTrialAsleepNs = int64_t(300) * 1000 * 1000;
// Helpers at most: trials of other threads run side by side, each in one.
constexpr size_t kMaxTrialHelpers = 4;
// A helper's start, until it says it is ready (its own cost, no text's).
constexpr int64_t kTrialHelperStartNs = int64_t(30) * 1000 * 1000 * 1000 * Velk::System::kInstrumentedSlowdown;
// A helper is renewed before a text once it answered this many requests, or
// grew by this much since it was ready (what its engines keep of texts).
constexpr int kTrialHelperRenewRequests = 512;
constexpr size_t kTrialHelperGrowthBytes = size_t(256) << 20;

enum class ETrialEnd
{
    // The helper compiled it to the end.
    Clean,
    // The text ended the helper: a signal, an assertion, a sanitizer's
    // report, memory beyond its limit.
    Crashed,
    TooSlow,
    // The helper did not finish for a reason that is not the text's (killed
    // from outside, stopped, given too little processor time): no verdict,
    // try again.
    Stuck,
    // The engine is ending: the trial was given up.
    Stopped,
    // No helper could be started, or it could not read the configuration.
    NotRun,
    // A compile failed one of the script library's internal checks.
    FailedCheck,
    // The window's texts ended more helpers this second than they may
    // (kMaxTrialHelperEndsPerSecond): not tried; try again.
    TooManyEnds,
};

// One trial: the compiles a helper runs, with what they see.
struct STrialRequest
{
    // The window whose text it is (its authority; null: none).
    std::shared_ptr<const void> window;
    // The engine's declarations (EngineSeen) and their written form.
    uint64_t engine = 0;
    std::shared_ptr<const std::string> config;
    // The module: the number (InternTrialText) of the builder's record of
    // its sections, 0 for an empty one; build: the trial is of the build.
    uint64_t module = 0;
    bool build = false;
    size_t buildStackLeft = 0;
    std::vector<TrialProtocol::SFunction> functions;
};

// Runs the request in a helper, waiting for its end (any thread), giving up
// once stop turns true. processorNs: the helper's processor time for it;
// userNs: the part of it in the compile's own code. messages: the library's
// errors in the helper (for a log; the compile here tells its own). why: the
// failed check, or the line the helper wrote on the way out of a crash.
ETrialEnd RunTrialRequest(const STrialRequest& request, const std::function<bool()>& stop, int64_t& processorNs,
                          int64_t& userNs, std::string* messages = nullptr, std::string* why = nullptr);

// The engine's configuration as the library's add-on writes it (engine
// properties, types, functions, properties; the namespace left as found),
// kept by number for the process.
std::shared_ptr<const std::string> WrittenConfig(AngelScript::asIScriptEngine* engine, uint64_t number);

// The helper's file: beside the script library, or what tests set below.
std::string TrialHelperPath();
// Another helper program for the helpers started from now on (tests stand in
// a fake one); empty: the one beside the library. Returns the one before. No
// environment variable chooses it: a host's environment must not make the
// library start a program of its choice.
std::string SetTrialHelperPathForTests(std::string path);
// The process ids of the running helpers (tests kill them from outside).
std::vector<pid_t> TrialHelperIds();
// Settings ("NAME=value") that helpers started from now on get besides the
// sanitizers' options: the test hooks of a build with tests. A helper never
// sees the rest of this process's environment. Returns the settings before.
std::vector<std::string> SetTrialHelperTestEnvironment(std::vector<std::string> settings);

// Whether a window (its authority; null: none) may try one more new text
// this second (kMaxScriptTrialsPerSecond); nowNs: a monotonic clock.
bool TakeTrialTurn(const std::shared_ptr<const void>& window, int64_t nowNs);
// A helper that a window's text ended (crashed, ran past its time), counted
// against kMaxTrialHelperEndsPerSecond: false past it. TrialHelperEndsLeft:
// whether the window's texts may be tried this second.
bool TakeTrialHelperEnd(const std::shared_ptr<const void>& window, int64_t nowNs);
bool TrialHelperEndsLeft(const std::shared_ptr<const void>& window, int64_t nowNs);

// The builder's "#if WORD ... #endif" pass, done before the text is measured
// and given to the builder, so that what is measured is what the library
// parses: no word is defined, so every such block is blanked (lines kept).
// The engine's own tokenizer finds the directives, as the builder's does.
void BlankHiddenCode(AngelScript::asIScriptEngine* engine, std::string& text);

// What a trial said of a text: an empty reason when this process may
// compile it; computeNs: what the compile's own code took in the helper.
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
// The text of such a number while it is kept, else false.
bool FindInternedText(uint64_t number, std::string& text);

// Serialises the process's compiles of every engine.
std::mutex& CompileMutex();

} // namespace Velk::AngelScriptEngine
