// The compile-trial helper: a process of its own, started by the script
// binding (script/engine/ScriptCompileTrial.cpp) without a copy of the host,
// that compiles content's script texts before the host does. It configures
// engines as the process's are (script/engine/ScriptTrialEngine.h), replays a
// module's sections and compiles each text sent, and says how each request
// ended through its socket, never through its exit: a crash, a sanitizer's
// report, a runaway compile, memory running out or a failed check of the
// library are told by a reply, with what the helper wrote about it on its
// standard error. It reads requests until the socket closes.

#include "script/engine/ScriptCompileTrial.h"
#include "script/engine/ScriptTextShape.h"
#include "script/engine/ScriptTrialEngine.h"
#include "script/engine/ScriptTrialProtocol.h"

#include <angelscript.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scripthelper.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <unordered_map>

using namespace AngelScript;
namespace Protocol = Velk::AngelScriptEngine::TrialProtocol;
using Velk::AngelScriptEngine::kCompileThreadStack;
using Velk::AngelScriptEngine::kTrialMemoryMargin;
using Velk::AngelScriptEngine::kTrialProcessorNs;
using Velk::AngelScriptEngine::kTrialWallNs;

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));
// Our patch of the script library: every failed check stops this program (it
// only tries compiles: going on past one has no use, and may misuse memory).
// Not in the library's header, so that the binding cannot turn it on.
namespace AngelScript {
extern "C" void asSetStopAtEveryFailedCheck(bool stop);
}

namespace {

constexpr int kSocket = Protocol::kHelperSocket;

int64_t ProcessorNs()
{
    timespec used {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return int64_t(used.tv_sec) * 1000000000 + used.tv_nsec;
}

int64_t UserNs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_utime.tv_sec) * 1000000000 + int64_t(usage.ru_utime.tv_usec) * 1000;
}

// Requests of texts this helper finished.
int g_served = 0;

// Where the request under way began, read by the handlers.
volatile int64_t g_requestProcessor = 0;
volatile sig_atomic_t g_inRequest = 0;

bool WriteAll(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(kSocket, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// The helper's standard error: a file in memory, emptied at each request,
// whose start is told with the request's end (the library's failed checks,
// a sanitizer's report, an abort's message).
constexpr size_t kToldErrorBytes = 2048;

size_t ReadStandardError(char* into, size_t size)
{
    const ssize_t got = pread(2, into, size, 0);
    return got > 0 ? size_t(got) : 0;
}

void EmptyStandardError()
{
    if (ftruncate(2, 0) == 0)
        lseek(2, 0, SEEK_SET);
}

// The reply of a request that ends the helper, written with what a signal
// handler may call.
void TellEndAndExit(Protocol::EReply end, int signal)
{
    if (g_inRequest) {
        g_inRequest = 0;
        const int64_t processor = ProcessorNs() - g_requestProcessor;
        static char frame[4 + 1 + 6 * 8 + kToldErrorBytes];
        frame[4] = char(end);
        const uint64_t told = ReadStandardError(frame + 4 + 1 + 6 * 8, kToldErrorBytes);
        // signal, processor time, its part in user code, no messages, the
        // standard error's start
        const uint64_t fields[6] = {uint64_t(uint32_t(signal)), uint64_t(processor), uint64_t(processor), 0, 0, told};
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < 8; ++i)
                frame[5 + 8 * f + i] = char(fields[f] >> (8 * i));
        const uint32_t size = uint32_t(1 + 6 * 8 + told);
        for (int i = 0; i < 4; ++i)
            frame[i] = char(size >> (8 * i));
        WriteAll(frame, 4 + size);
    }
    _exit(end == Protocol::EReply::TooSlow ? 3 : 2);
}

void OnFault(int signal)
{
    // The library stops at a failed check with its line on the standard error.
    if (signal == SIGABRT) {
        static char told[kToldErrorBytes];
        const size_t size = ReadStandardError(told, sizeof(told));
        if (memmem(told, size, "internal check failed: ", 23))
            TellEndAndExit(Protocol::EReply::FailedCheck, signal);
    }
    TellEndAndExit(signal == SIGXCPU ? Protocol::EReply::TooSlow : Protocol::EReply::Crashed, signal);
}

void OnSanitizerDeath()
{
    TellEndAndExit(Protocol::EReply::Crashed, 0);
}

void OnNoMemory()
{
    TellEndAndExit(Protocol::EReply::OutOfMemory, 0);
}

size_t MappedBytes()
{
    FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file)
        return 0;
    unsigned long long pages = 0;
    const int read = std::fscanf(file, "%llu", &pages);
    std::fclose(file);
    return read == 1 ? size_t(pages) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

void SetLimits()
{
    const rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (const size_t mapped = MappedBytes()) {
        const rlimit memory {rlim_t(mapped + kTrialMemoryMargin), rlim_t(mapped + kTrialMemoryMargin)};
        setrlimit(RLIMIT_AS, &memory);
    }
    static char alternate[1 << 16];
    stack_t stack {};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof(alternate);
    sigaltstack(&stack, nullptr);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ}) {
        struct sigaction action {};
        action.sa_handler = &OnFault;
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigaction(fault, &action, nullptr);
    }
    signal(SIGPIPE, SIG_IGN);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(&OnSanitizerDeath);
    std::set_new_handler(&OnNoMemory);
}

bool ReadAll(char* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = read(kSocket, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

bool ReadFrame(std::string& payload)
{
    unsigned char head[4];
    if (!ReadAll(reinterpret_cast<char*>(head), 4))
        return false;
    const uint32_t size = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    if (size > Protocol::kMaxFrameBytes)
        return false;
    payload.resize(size);
    return ReadAll(payload.data(), size);
}

// String constants as the compile asks for them: never used, kept while the
// engine holds them (a text's constants go with its compiled code).
class CStringConstants : public asIStringFactory
{
public:
    const void* GetStringConstant(const char* data, asUINT length) override
    {
        const auto kept = m_strings.try_emplace(std::string(data, length), 0).first;
        ++kept->second;
        return &kept->first;
    }
    int ReleaseStringConstant(const void* text) override
    {
        const auto kept = m_strings.find(*static_cast<const std::string*>(text));
        if (kept == m_strings.end())
            return asERROR;
        if (--kept->second == 0)
            m_strings.erase(kept);
        return 0;
    }
    int GetRawStringData(const void* text, char* data, asUINT* length) const override
    {
        const auto* string = static_cast<const std::string*>(text);
        if (length)
            *length = asUINT(string->size());
        if (data)
            std::memcpy(data, string->data(), string->size());
        return 0;
    }

private:
    std::unordered_map<std::string, size_t> m_strings;
};

void CollectMessage(const asSMessageInfo* message, void* messages)
{
    auto& all = *static_cast<std::string*>(messages);
    if (all.size() >= Protocol::kMaxReplyMessages || message->type == asMSGTYPE_INFORMATION)
        return;
    all += std::string(message->section ? message->section : "") + " (" + std::to_string(message->row) + ", " +
           std::to_string(message->col) + ") : " + (message->message ? message->message : "") + '\n';
}

struct SEngine
{
    asIScriptEngine* engine = nullptr;
    CStringConstants strings;
    // The module built last, by number.
    uint64_t module = 0;
    ~SEngine()
    {
        if (engine)
            engine->ShutDownAndRelease();
    }
};

// Engines by configuration; a few at most (the process's windows share them).
constexpr size_t kMaxEngines = 8;
std::list<std::pair<uint64_t, std::unique_ptr<SEngine>>> g_engines;
std::string g_messages;

SEngine* FindEngine(uint64_t number)
{
    for (auto it = g_engines.begin(); it != g_engines.end(); ++it) {
        if (it->first == number) {
            g_engines.splice(g_engines.begin(), g_engines, it);
            return g_engines.front().second.get();
        }
    }
    return nullptr;
}

SEngine* MakeEngine(uint64_t number, const std::string& config)
{
    auto made = std::make_unique<SEngine>();
    made->engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!made->engine)
        return nullptr;
    made->engine->SetMessageCallback(asFUNCTION(CollectMessage), &g_messages, asCALL_CDECL);
    if (Velk::AngelScriptEngine::TrialEngine::ConfigureTrialEngine(made->engine, config, &made->strings) < 0)
        return nullptr;
    // The globals' initialisers are script code: never run here.
    made->engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
    made->engine->SetDefaultNamespace("");
    g_engines.emplace_front(number, std::move(made));
    if (g_engines.size() > kMaxEngines)
        g_engines.pop_back();
    return g_engines.front().second.get();
}

// Runs work below a pad that leaves it at most stackLeft of this thread's
// stack, whose lowest address is bottom.
[[gnu::noinline]] void RunWork(const std::function<void()>& work)
{
    work();
}

[[gnu::noinline]] void RunWithStackLeft(uintptr_t bottom, size_t stackLeft, const std::function<void()>& work)
{
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (bottom == 0 || stackLeft == 0 || here <= bottom || here - bottom <= stackLeft) {
        RunWork(work);
        return;
    }
    void* pad = __builtin_alloca(here - bottom - stackLeft);
    asm volatile("" : : "r"(pad) : "memory");
    RunWork(work);
    asm volatile("" : : "r"(pad) : "memory");
}

uintptr_t StackBottom()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* low = nullptr;
    size_t size = 0;
    const int got = pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    return got == 0 ? reinterpret_cast<uintptr_t>(low) : 0;
}

// The builder's includes, answered from the record in the order it asked.
struct SReplay
{
    std::vector<std::pair<const Protocol::SSection*, size_t>> stack;
};

int ReplayInclude(const char*, const char*, CScriptBuilder* builder, void* data)
{
    auto& replay = *static_cast<SReplay*>(data);
    if (replay.stack.empty())
        return -1;
    auto& [section, next] = replay.stack.back();
    if (next >= section->included.size())
        return -1;
    const Protocol::SSection& included = section->included[next++];
    replay.stack.emplace_back(&included, 0);
    const int added = builder->AddSectionFromMemory(included.name.c_str(), included.text.c_str(),
                                                    unsigned(included.text.size()), included.lineOffset);
    replay.stack.pop_back();
    return added;
}

// Builds the module from its record; the module is the engine's "trial".
bool BuildModule(SEngine& engine, const std::string& record, uint64_t number, size_t stackLeft, uintptr_t bottom)
{
    engine.module = 0;
    std::vector<Protocol::SSection> sections;
    if (!Protocol::ReadSections(record, sections))
        return false;
    RunWithStackLeft(bottom, stackLeft, [&] {
        CScriptBuilder builder;
        SReplay replay;
        builder.SetIncludeCallback(&ReplayInclude, &replay);
        if (builder.StartNewModule(engine.engine, "trial") < 0)
            return;
        for (const Protocol::SSection& section : sections) {
            replay.stack.assign(1, {&section, 0});
            builder.AddSectionFromMemory(section.name.c_str(), section.text.c_str(), unsigned(section.text.size()),
                                         section.lineOffset);
        }
        builder.BuildModule();
    });
    engine.module = number;
    return true;
}

struct SWork
{
    Protocol::SRequest request;
    Protocol::SReply reply;
    // The bound of the request's processor time, armed once its engine is
    // configured: the configuration is this helper's cost, not the text's.
    timer_t timer {};
    bool timed = false;
    int64_t userAtStart = 0;
};

void ArmProcessorBound(SWork& work)
{
    work.userAtStart = UserNs();
    if (!work.timed)
        return;
    itimerspec bound {};
    bound.it_value.tv_sec = time_t(kTrialProcessorNs / 1000000000);
    bound.it_value.tv_nsec = long(kTrialProcessorNs % 1000000000);
    timer_settime(work.timer, 0, &bound, nullptr);
}

#ifdef VELK_SCRIPT_CHECK_TEST_HOOKS
void TestHooks(const Protocol::SRequest& request);
#endif

void Serve(SWork& work)
{
    Protocol::SRequest& request = work.request;
    Protocol::SReply& reply = work.reply;
    reply.end = Protocol::EReply::Unusable;
    SEngine* engine = FindEngine(request.engine);
    if (!engine && (request.config.empty() || !(engine = MakeEngine(request.engine, request.config))))
        return;
    ArmProcessorBound(work);
#ifdef VELK_SCRIPT_CHECK_TEST_HOOKS
    TestHooks(request);
#endif
    const uintptr_t bottom = StackBottom();
    const asUINT checksBefore = asGetThreadFailedChecks();
    // The module the compiles see: built here, unless it is the one built last.
    if (request.build || engine->module != request.module) {
        if (request.module == 0) {
            engine->engine->DiscardModule("trial");
            engine->module = 0;
        } else if (!request.moduleSent) {
            return;
        } else if (!BuildModule(*engine, request.moduleText, request.module, size_t(request.buildStackLeft), bottom)) {
            return;
        }
    }
    // A build that failed a check of the library is not one to compile on.
    if (asGetThreadFailedChecks() != checksBefore) {
        reply.end = Protocol::EReply::FailedCheck;
        reply.check = asGetThreadLastFailedCheck();
        engine->engine->DiscardModule("trial");
        engine->module = 0;
        return;
    }
    asIScriptModule* module = engine->engine->GetModule("trial", asGM_CREATE_IF_NOT_EXISTS);
    for (const Protocol::SFunction& function : request.functions) {
        RunWithStackLeft(bottom, size_t(function.stackLeft), [&] {
            asIScriptFunction* compiled = nullptr;
            module->CompileFunction(function.section.c_str(), function.code.c_str(), function.line - 1, 0, &compiled);
            if (compiled)
                compiled->Release();
        });
    }
    if (asGetThreadFailedChecks() != checksBefore) {
        reply.end = Protocol::EReply::FailedCheck;
        reply.check = asGetThreadLastFailedCheck();
        return;
    }
    reply.end = Protocol::EReply::Finished;
}

void* ServeOnThread(void* work)
{
    try {
        Serve(*static_cast<SWork*>(work));
    } catch (const std::bad_alloc&) {
        static_cast<SWork*>(work)->reply.end = Protocol::EReply::OutOfMemory;
    } catch (...) {
        static_cast<SWork*>(work)->reply.end = Protocol::EReply::Crashed;
    }
    asThreadCleanup();
    return nullptr;
}

#ifdef VELK_SCRIPT_CHECK_TEST_HOOKS
// Test hooks, in the helper of a build with tests only, named by the
// environment the tests give the spawn (content cannot set it, and a host's
// own environment does not reach the helper): a text holding the word and
// "Fault", "Abort", "Memory" or "Spin" ends as a fault, an assertion, memory
// running out or a runaway compile would; the file, when it exists, is taken
// away and the request waits.
void TestHooks(const Protocol::SRequest& request)
{
    if (const char* word = std::getenv("VELK_SCRIPT_CHECK_TEST"); word && *word) {
        const auto has = [&](const char* what) {
            const std::string marker = std::string(word) + what;
            for (const Protocol::SFunction& function : request.functions)
                if (function.code.find(marker) != std::string::npos)
                    return true;
            return false;
        };
        if (has("Fault"))
            raise(SIGSEGV);
        // Ends a helper that served before: one that grew, or was left in a
        // bad state by another text.
        if (has("UsedFault") && g_served > 0)
            raise(SIGSEGV);
        if (has("Abort"))
            abort();
        if (has("Memory")) {
            char* taken = new char[kTrialMemoryMargin * 2];
            asm volatile("" : : "r"(taken) : "memory");
        }
        if (has("Spin"))
            for (;;)
                asm volatile("");
    }
    if (const char* file = std::getenv("VELK_SCRIPT_CHECK_TEST_WAIT"); file && *file && unlink(file) == 0)
        sleep(30);
}
#endif

} // namespace

int main()
{
    // The standard error in memory (see ReadStandardError).
    const int error = memfd_create("velk-script-check-stderr", MFD_CLOEXEC);
    if (error >= 0 && error != 2) {
        dup2(error, 2);
        close(error);
    }
    SetLimits();
    asSetStopAtEveryFailedCheck(true);
#ifdef VELK_SCRIPT_CHECK_TEST_HOOKS
    // A helper slow to start: processor time of its own before it is ready.
    if (const char* slow = std::getenv("VELK_SCRIPT_CHECK_TEST_SLOW_START"); slow && *slow) {
        const int64_t until = ProcessorNs() + int64_t(std::atof(slow) * 1e9);
        while (ProcessorNs() < until)
            asm volatile("");
    }
#endif
    const char ready[5] = {1, 0, 0, 0, Protocol::kReady};
    if (!WriteAll(ready, sizeof(ready)))
        return 0;
    std::string payload;
    while (ReadFrame(payload)) {
        SWork work;
        if (!Protocol::DecodeRequest(payload, work.request)) {
            WriteAll(Protocol::EncodeReply(work.reply).data(), Protocol::EncodeReply(work.reply).size());
            continue;
        }
        payload.clear();
        payload.shrink_to_fit();
        g_messages.clear();
        EmptyStandardError();
        g_requestProcessor = ProcessorNs();
        work.userAtStart = UserNs();
        g_inRequest = 1;
        // The request's processor time is bounded by a timer on the process's
        // clock (armed by the compile); its wall time by an alarm should the
        // host not watch it.
        sigevent event {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGXCPU;
        work.timed = timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &work.timer) == 0;
        alarm(unsigned(kTrialWallNs / 1000000000) + 2);
        // The compile runs on a thread whose stack holds any text that passes
        // the bounds, padded to what the host's compile will have.
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kCompileThreadStack);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, &ServeOnThread, &work) == 0)
            pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        alarm(0);
        if (work.timed)
            timer_delete(work.timer);
        g_inRequest = 0;
        work.reply.processorNs = ProcessorNs() - g_requestProcessor;
        work.reply.userNs = UserNs() - work.userAtStart;
        work.reply.messages = g_messages;
        work.reply.diagnostics.resize(kToldErrorBytes);
        work.reply.diagnostics.resize(ReadStandardError(work.reply.diagnostics.data(), kToldErrorBytes));
        const std::string frame = Protocol::EncodeReply(work.reply);
        if (!WriteAll(frame.data(), frame.size()))
            return 0;
        // A configuration alone is no text.
        if (work.request.build || !work.request.functions.empty())
            ++g_served;
        // Memory ran out, or a check failed: what the engines hold may be
        // half made.
        if (work.reply.end == Protocol::EReply::OutOfMemory || work.reply.end == Protocol::EReply::Crashed
            || work.reply.end == Protocol::EReply::FailedCheck)
            return 0;
    }
    return 0;
}
