#pragma once

#include "core/system/BuildSpeed.h"
#include "core/system/HeldLocks.h"
#include "script/engine/CMersenneTwister.h"
#include "script/engine/CScriptExecutionLock.h"
#include "script/engine/IASScript.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace AngelScript {
class asIScriptEngine;
class asIScriptContext;
class asIScriptModule;
class asIScriptFunction;
class CScriptBuilder;
class CScriptAny;
struct asSMessageInfo;
} // namespace AngelScript

namespace Velk::System {
class CContentPixelAccount;
class IPerformanceClock;
} // namespace Velk::System

namespace Velk::AppEngine {
class CContentCursors;
class CSkinAuthority;
}

namespace Velk::Core {
class IMessageLog;
template <class T, class THolderPolicy>
class RefCountItem;
template <class X>
class OwnedPtr;
} // namespace Velk::Core

namespace Velk::AngelScriptEngine {

enum class ETrialEnd;
struct STrialRequest;
namespace TrialProtocol {
struct SFunction;
}

// One AngelScript engine with its context, its single module and the
// environment every script gets: the standard add-ons, the framework's
// bindings and the global functions "print", "rand", "system", "exec",
// "compile", "eval" and "compileEval". Serves the thread that set it up.
class CASEngine
{
public:
    class CASScript;
    // The script type "bytecode": a counted holder of one compiled script.
    using ByteCode = Velk::Core::RefCountItem<IASScript&, Velk::Core::OwnedPtr<IASScript>>;

    // log: the current message log while no operation gives another one.
    explicit CASEngine(Velk::Core::IMessageLog* log = nullptr);
    CASEngine(const CASEngine&) = delete;
    CASEngine& operator=(const CASEngine&) = delete;
    virtual ~CASEngine();

    virtual void GarbageCollectStep();
    virtual void GarbageCollectFull();

    // Builds a fresh engine (everything of the previous one goes). True when
    // the engine, its global functions and its context exist.
    bool Init(Velk::Core::IMessageLog* log, bool autoGarbageCollect, bool jitEnabled);
    void Reset();
    // Ends the engine's script threads (Reset does it first), waiting a
    // short time only: a thread still in a call then (one that does not look
    // at its stop) is left to end by itself, with the engine, which this
    // wrapper lets go. Called before what their scripts see goes.
    void EndScriptThreads();
    // "OpenGL", "Vk::Graphics" or "Vk::GUI", registered once per engine.
    bool RequireLibrary(const char* name);

    // Module: sections gathered by the script builder, then built.
    bool AddScriptFile(const char* path, Velk::Core::IMessageLog* log);
    bool AddScriptCode(const char* sectionName, const char* text, Velk::Core::IMessageLog* log, int lineOffset);
    // scripts: those about to be compiled one by one (see TryScripts), tried
    // in the same child as the module's build.
    struct SScriptText
    {
        std::string text;
        std::string section;
        int line;
    };
    bool BuildScripts(Velk::Core::IMessageLog* log, const std::vector<SScriptText>& scripts = {});
    // "#include" of a script: read by the rule of every script read, and
    // bounded in depth and number of files. The builder's include callback.
    int IncludeScript(const char* include, const char* from, AngelScript::CScriptBuilder* builder);
    // A section's text (firstRow: its first line's number), measured before
    // the builder takes it: false, with one line naming the section and its
    // line, when it nests deeper than the library's compile may go.
    bool AcceptScriptSection(std::string_view text, const char* section, int firstRow);
    // Scripts about to be compiled one by one (CompileScript, no result):
    // tried together in one child process first, so that a load of many
    // pays one trial while they are honest.
    void TryScripts(const std::vector<SScriptText>& scripts);
    // New scripts owned by the caller, or null.
    IASScript* CompileScript(const char* text, Velk::Core::IMessageLog* log, const char* sectionName, int lineNumber);
    IASScript* CompileExpression(const char* text, int resultTypeId, Velk::Core::IMessageLog* log);
    bool ExecuteScript(const char* text, Velk::Core::IMessageLog* log);
    bool EvaluateScript(const char* text, void* result, int resultTypeId, Velk::Core::IMessageLog* log);
    // On success result is a new text (delete[]); null otherwise.
    bool EvaluateToString(const char* text, char*& result, Velk::Core::IMessageLog* log);

    AngelScript::asIScriptEngine* GetEngine() const { return m_engine; }
    AngelScript::asIScriptContext* GetContext() const { return m_context; }
    AngelScript::asIScriptModule* GetModule() const { return m_module; }
    Velk::Core::IMessageLog* GetMessageLog() const { return m_messageLog; }
    // The log used while no operation gives another (not during one).
    void SetMessageLog(Velk::Core::IMessageLog* log)
    {
        std::lock_guard lock(m_logLock);
        m_messageLog = log;
    }
    int GetAnyTypeId() const { return m_anyTypeId; }
    int GetStringTypeId() const { return m_stringTypeId; }
    CMersenneTwister& GetRandomGenerator() { return m_random; }

    // Whether scripts may run shell commands ("system") and use the file and
    // file-system types. Skins and their scripts come from anywhere, so this
    // is off unless the application turns it on; the setting applies to
    // calls made from then on.
    void SetSystemAccess(bool allowed) { m_systemAccess = allowed; }
    bool HasSystemAccess() const { return m_systemAccess; }
    // The setting new wrappers start with (off).
    static void SetDefaultSystemAccess(bool allowed);
    static bool GetDefaultSystemAccess();

    // Folders the engine's scripts may read while system access is off, besides
    // the product's own: those of the script files it loaded and those given.
    void AddReadableFolder(const std::string& folder);
    std::vector<std::string> GetReadableFolders() const;

    // The engine runs content's scripts (a skin's, a model file's): while
    // system access is off they write only in that content's data folder,
    // where a relative name lands ("" refuses every write). An engine never
    // told so writes below the product's writable folders.
    void SetContentDataFolder(const std::string& folder);
    // False for an engine that runs no content; else true with its folder.
    bool GetContentDataFolder(std::string& folder) const;
    // The folder of the content (the skin's), where a relative name is read
    // when its data folder does not hold it ("" when not known).
    void SetContentFolder(const std::string& folder);
    std::string GetContentFolder() const;

    // Unsafe references let a reference outlive what it refers to: they are
    // off, and a host may turn them on only for an engine it marks trusted
    // (never for skin or model scripts). Both apply from the next Init.
    void SetTrusted(bool trusted) { m_trusted = trusted; }
    bool IsTrusted() const { return m_trusted; }
    void SetAllowUnsafeReferences(bool allowed) { m_unsafeReferences = allowed; }
    bool AllowsUnsafeReferences() const { return m_trusted && m_unsafeReferences; }

    // Wall time one execution started by the host may take, in milliseconds
    // (0: no limit); past it the script is aborted and "Script execution
    // timed out" logged. Measured on the performance clock.
    void SetTimeBudget(double milliseconds) { m_timeBudget = milliseconds; }
    double GetTimeBudget() const { return m_timeBudget; }
    // Wall time of one run of the host, in an optimised build's time.
    static constexpr double kDefaultTimeBudget = 5000.0 * Velk::System::kInstrumentedSlowdown;

    // The clock the scripts' stop watches measure on (null: the default one).
    void SetPerformanceClock(Velk::System::IPerformanceClock* clock) { m_clock = clock; }
    Velk::System::IPerformanceClock* GetPerformanceClock() const { return m_clock; }

    // The wrapper of an engine set up by a CASEngine, or null.
    static CASEngine* FromEngine(AngelScript::asIScriptEngine* engine);

    // Expression wrapping of "eval" and "compileEval": the text, or
    // "return any(" + text without one final ";" + ");" when it holds no "return".
    static std::string WrapExpression(const char* text);

    // Formats and logs a compiler message to the current message log.
    void OnMessage(const AngelScript::asSMessageInfo* message);
    // Formats and logs the exception of a context to the current message log.
    void OnException(AngelScript::asIScriptContext* context);
    // Aborts the host's execution once its time budget ran out, or once the
    // run budget of the window whose timer or trigger started it is spent.
    void OnLine(AngelScript::asIScriptContext* context);
    // True when the host's budget of the execution running on context ran
    // out, or the run budget of its window (a blocking call of a binding then
    // gives up).
    bool IsOutOfTime(const AngelScript::asIScriptContext* context);

    // At most this many script threads run at once (16 unless set).
    void SetMaxScriptThreads(int count) { m_maxThreads = count; }
    int GetMaxScriptThreads() const { return m_maxThreads; }
    // Strings and arrays larger than this many bytes raise a script exception
    // instead of being allocated (64 MiB unless set).
    void SetMaxObjectBytes(size_t bytes) { m_maxObjectBytes = bytes; }
    size_t GetMaxObjectBytes() const { return m_maxObjectBytes; }
    // True past the object limit.
    bool IsOverObjectLimit() const;
    // At most this many garbage-collected objects live at once; a script
    // that makes more is stopped with an exception.
    void SetMaxObjectCount(size_t count) { m_maxObjectCount = count; }
    size_t GetMaxObjectCount() const { return m_maxObjectCount; }

    // Where the pixels of the bitmaps scripts load and make are counted: the
    // account of the skin window whose load made the engine, else, while
    // system access is off, one of the engine's own; null for an engine the
    // application trusts with the system.
    std::shared_ptr<Velk::System::CContentPixelAccount> GetPixelAccount();
    // The authority of the skin window whose load made the engine (null
    // outside one): the files its dialogs returned are read as its own.
    const Velk::AppEngine::CSkinAuthority* GetAuthority() const { return m_authority.get(); }
    // The cursor files the engine's scripts loaded: its window's (kept until
    // the window goes), or the engine's own outside one.
    Velk::AppEngine::CContentCursors& GetScriptCursors() const;
    // Logs a line to the current message log (0 error, 1 warning, 2 information).
    void LogMessage(int type, const char* text) { LogLine(type, text); }

    // Script code of the engine runs on one thread at a time (the skin's
    // thread or one of its script threads): every run, build and compile
    // holds this lock, and so does whoever changes what scripts see.
    CScriptExecutionLock& GetExecutionLock() const { return *m_execution; }
    // For script threads, which may end after the wrapper.
    const std::shared_ptr<CScriptExecutionLock>& ShareExecutionLock() const { return m_execution; }
    // Lines that script threads logged, told to the current log now. The
    // log belongs to the skin's thread: script threads leave their lines
    // here, and the skin's thread tells them at its next run and at the end.
    void FlushThreadLines();

private:
    friend class CASScript;

    // Makes a given log current for one operation (a null one keeps the
    // current log) and restores the previous one on every exit.
    class CScopedMessageLog
    {
    public:
        // A null log changes nothing (and restores nothing: a script
        // thread's exec must not put back a log that an operation of the
        // skin's thread has ended meanwhile).
        CScopedMessageLog(CASEngine& engine, Velk::Core::IMessageLog* log)
            : m_engine(engine)
            , m_active(log != nullptr)
        {
            if (!m_active)
                return;
            std::lock_guard lock(engine.m_logLock);
            m_previous = engine.m_messageLog;
            engine.m_messageLog = log;
        }
        CScopedMessageLog(const CScopedMessageLog&) = delete;
        CScopedMessageLog& operator=(const CScopedMessageLog&) = delete;
        ~CScopedMessageLog()
        {
            if (!m_active)
                return;
            // What script threads said during the operation is its own.
            m_engine.FlushThreadLines();
            std::lock_guard lock(m_engine.m_logLock);
            m_engine.m_messageLog = m_previous;
        }

    private:
        CASEngine& m_engine;
        const bool m_active;
        Velk::Core::IMessageLog* m_previous = nullptr;
    };

    // Writes a line to the current log, if any; script threads write while
    // the owner's operations change the log.
    bool LogLine(int type, const char* text);

    bool EnsureModule();
    // Measures a text before the library compiles it: false, with one line,
    // when it passes a bound; else stackNeed is what its compile may take.
    bool MeasureScriptText(std::string_view text, const char* section, int firstRow, size_t& stackNeed);
    // Runs a compile of the library here, on a thread whose stack holds any
    // text that passes the bounds (the trial helper compiled it on such a
    // thread too), its messages told and its processor time counted here. False
    // when it could not run, or when it failed one of the library's internal
    // checks (then told in one line at section, row: what it made is not used).
    bool CompileHere(const std::function<void()>& compile, size_t stackNeed, const char* section, int row);
    // The same compile first in the trial helper (ScriptCompileTrial.h): true
    // when this process may run it, else false with one line. The verdict is
    // kept by key (everything the compile sees; "" keeps none). A script
    // thread waits for the helper without the engine's lock.
    bool TrialCompile(const std::string& key, const STrialRequest& request, const char* section, int firstRow);
    // The trial itself, tried again (a bounded number of times) while the
    // helper could not finish for a reason that is not the text's;
    // computeNs: what the compile's own code took there.
    ETrialEnd RunTrial(const STrialRequest& request, int64_t& computeNs, std::string* why = nullptr);
    // A trial of what this engine and its module declare now.
    STrialRequest NewTrialRequest();
    // The engine's declarations and properties as text (a key of verdicts):
    // its number from InternTrialText, found anew when its counts change.
    uint64_t EngineSeen();
    std::string DeclarationCounts(bool withModule) const;
    // A section given to the builder, its text kept for the build's key.
    int AddSection(AngelScript::CScriptBuilder* builder, const std::string& name, const std::string& text,
                   int lineOffset);
    // The functions TryScripts compiles, and the verdicts a clean trial of
    // them gives (keyed as CompileFunction looks them up).
    struct STrialFunction
    {
        std::string code;
        std::string section;
        int line;
    };
    std::vector<STrialFunction> TrialFunctions(const std::vector<SScriptText>& scripts) const;
    static std::vector<TrialProtocol::SFunction> TrialRequestFunctions(const std::vector<STrialFunction>& functions);
    void KeepCleanVerdicts(const std::vector<STrialFunction>& functions, int64_t computeNs);
    // The key of a function's verdict: what its compile sees, and its text.
    std::string FunctionKey(const std::string& section, const std::string& code, int line) const;
    std::string CompileGeneration() const;
    // "<type> _LocalScript_() {text}": the function CompileFunction compiles.
    std::string FunctionCode(const char* text, int resultTypeId) const;
    void ChargeCompileTime(int64_t time);
    // A function "<type> _LocalScript_() {...}" compiled into the module, or null.
    AngelScript::asIScriptFunction* CompileFunction(const char* text, int resultTypeId, const char* sectionName,
                                                    int lineNumber);
    // 0 when execution finished, else the context's state or -1.
    int Execute(const char* text, void* result, int resultTypeId);
    // The context code runs on from this thread: on a script thread its own
    // (the wrapper's may be in the middle of the skin's run), else the
    // wrapper's.
    AngelScript::asIScriptContext* ContextOfThisThread() const;
    // Runs function on the context, nested in what already runs there; the
    // outermost run carries the time budget. Returns the execution state (0
    // when it finished), the failed preparation's code, or -1.
    int Run(AngelScript::asIScriptContext* context, AngelScript::asIScriptFunction* function, void* result,
            int typeId, const AngelScript::asIScriptFunction* checkReturnOf);
    // A context for the host thread's runs, with the wrapper's callbacks (its
    // lines count in the run's budget); null when none could be made.
    AngelScript::asIScriptContext* MakeHostContext();
    bool IsHostContext(AngelScript::asIScriptContext* context) const;

    // Compiled scripts live in their owners' hands; the wrapper detaches them
    // when its engine goes so that none touches a released engine.
    void AttachScript(CASScript* script);
    void DetachScript(CASScript* script);
    void DetachAllScripts();

    bool RegisterGlobalFunctions();

    // Global script functions
    void ScriptPrint(const std::string& text);
    double ScriptRand(double min, double max);
    int ScriptSystem(const std::string& command);
    int ScriptSystemWithOutput(const std::string& command, std::string& output);
    bool ScriptExec(const std::string& text);
    bool ScriptExecByteCode(const ByteCode& code);
    ByteCode* ScriptCompile(const std::string& text);
    AngelScript::CScriptAny* ScriptEval(const std::string& text);
    AngelScript::CScriptAny* ScriptEvalByteCode(const ByteCode& code);
    ByteCode* ScriptCompileEval(const std::string& text);
    bool CheckSystemAccess(const char* what);

    AngelScript::asIScriptEngine* m_engine = nullptr;
    AngelScript::asIScriptContext* m_context = nullptr;
    AngelScript::asIScriptModule* m_module = nullptr;
    AngelScript::CScriptBuilder* m_builder = nullptr;
    // The stack the sections added since the last build may need to compile.
    size_t m_buildStackNeed = 0;
    // Includes open inside one another, files included since the last
    // build, and whether their bound was told.
    size_t m_includeDepth = 0;
    size_t m_includedFiles = 0;
    bool m_includeRefused = false;
    // The first section added since the last build (named by its refusal).
    std::string m_buildSection;
    bool m_sectionsPending = false;
    // Init's count (a new engine sees other declarations).
    uint64_t m_generation = 0;
    // This engine among the process's (keys no other engine shares).
    static uint64_t NewSerial();
    const uint64_t m_serial = NewSerial();
    // The engine's declarations seen: their number and their counts then.
    uint64_t m_engineSeen = 0;
    std::string m_engineSeenCounts;
    // The sections given to the builder since the last build, as text; what
    // the last build saw (engine and sections) and the counts after it.
    std::string m_buildText;
    std::string m_builtSeen;
    std::string m_builtCounts;
    // Set while the script threads are being ended: their trials give up.
    std::shared_ptr<std::atomic<bool>> m_trialStop = std::make_shared<std::atomic<bool>>(false);
    Velk::Core::IMessageLog* m_messageLog = nullptr;
    Velk::System::TRecursiveMutex<Velk::System::ELockKind::MessageLog> m_logLock;
    bool m_openGLRegistered = false;
    bool m_graphicsRegistered = false;
    bool m_guiRegistered = false;
    int m_anyTypeId = 0;
    int m_stringTypeId = 0;
    CMersenneTwister m_random;

    bool m_systemAccess;
    bool m_trusted = false;
    bool m_unsafeReferences = false;
    double m_timeBudget = kDefaultTimeBudget;
    // The running budget: end in clock ticks (0: none), and whether it ran out.
    int64_t m_deadline = 0;
    bool m_timedOut = false;
    bool m_objectLimitHit = false;
    // The run's window budget was spent (it is being stopped).
    bool m_budgetCut = false;
    bool m_running = false;
    unsigned m_lineCount = 0;
    // When the skin's thread's run last took the engine.
    std::chrono::steady_clock::time_point m_turnStart;
    std::atomic<int> m_maxThreads {16};
    std::atomic<size_t> m_maxObjectBytes {size_t(64) << 20};
    std::atomic<size_t> m_maxObjectCount {200000};
    Velk::System::TMutex<Velk::System::ELockKind::Script> m_pixelsLock;
    std::shared_ptr<Velk::System::CContentPixelAccount> m_pixels;
    const std::shared_ptr<Velk::AppEngine::CSkinAuthority> m_authority;
    const std::unique_ptr<Velk::AppEngine::CContentCursors> m_cursors;
    mutable Velk::System::TMutex<Velk::System::ELockKind::Script> m_foldersLock;
    std::vector<std::string> m_readableFolders;
    bool m_content = false;
    std::string m_contentDataFolder;
    std::string m_contentFolder;
    Velk::System::IPerformanceClock* m_clock = nullptr;
    Velk::System::TMutex<Velk::System::ELockKind::Script> m_scriptsLock;
    std::vector<CASScript*> m_scripts;
    // Replaced when the engine is left to a script thread that still holds it.
    std::shared_ptr<CScriptExecutionLock> m_execution = std::make_shared<CScriptExecutionLock>();
    // Lines of script threads not told yet (under m_logLock), and how many
    // were dropped beyond the bound.
    std::vector<std::pair<int, std::string>> m_threadLines;
    size_t m_threadLinesDropped = 0;
};

// A compiled function of a wrapper's module.
class CASEngine::CASScript : public virtual IASScript
{
public:
    CASScript(AngelScript::asIScriptFunction* function, CASEngine* engine);
    CASScript(const CASScript&) = delete;
    CASScript& operator=(const CASScript&) = delete;
    ~CASScript() override;

    bool Run(Velk::Core::IMessageLog* log) override;
        Velk::Core::IMessageLog* GetMessageLog() const override { return m_engine ? m_engine->GetMessageLog() : nullptr; }
    bool Eval(void* result, int typeId, Velk::Core::IMessageLog* log) override;

private:
    friend class CASEngine;
    bool Execute(void* result, int typeId, bool checkType, Velk::Core::IMessageLog* log);
    void Detach();

    AngelScript::asIScriptFunction* m_function;
    CASEngine* m_engine;
};

} // namespace Velk::AngelScriptEngine
