#include "appengine/access/CRunBudget.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "core/utilities/StringFunctions.h"
#include "core/serialization/IMessageLog.h"
#include "core/system/IPerformanceClock.h"
#include "script/engine/CASEngine.h"
#include "script/engine/ScriptAccess.h"
#include "script/engine/ScriptCompileTrial.h"
#include "script/engine/ScriptTextShape.h"

#include <angelscript.h>
#include <angelscript/scriptbuilder.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

const char* const kLocalScript = "_LocalScript_";

// Copies the return value of a finished execution to result: a handle with
// one reference added for the caller, an object by assignment, a primitive
// by its size. False when the context has no return value.
bool StoreReturnValue(asIScriptEngine* engine, asIScriptContext* context, void* result, int typeId)
{
    void* address = context->GetAddressOfReturnValue();
    if (!address)
        return false;
    if (typeId & asTYPEID_OBJHANDLE) {
        void* object = *static_cast<void**>(address);
        *static_cast<void**>(result) = object;
        if (object)
            engine->AddRefScriptObject(object, engine->GetTypeInfoById(typeId));
    } else if (typeId & asTYPEID_MASK_OBJECT) {
        if (engine->AssignScriptObject(result, address, engine->GetTypeInfoById(typeId)) < 0)
            return false;
    } else {
        std::memcpy(result, address, size_t(engine->GetSizeOfPrimitiveType(typeId)));
    }
    return true;
}

// Runs function on context, nested in the code that already runs there on
// this thread. Returns the execution state (0 when it finished), the failed
// preparation's code, or -1.
int RunNested(asIScriptContext* context, asIScriptFunction* function, void* result, int typeId,
              const asIScriptFunction* checkReturnOf)
{
    const bool nested = asGetActiveContext() == context;
    if (nested && context->PushState() < 0)
        return -1;
    int state = context->Prepare(function);
    if (state >= 0) {
        state = context->Execute();
        if (state == asEXECUTION_FINISHED && checkReturnOf && checkReturnOf->GetReturnTypeId() != typeId)
            state = -1;
        else if (state == asEXECUTION_FINISHED && result && typeId != 0
                 && !StoreReturnValue(context->GetEngine(), context, result, typeId))
            state = -1;
    }
    if (nested)
        context->PopState();
    return state;
}

// The line callback looks at the clock and the object count only every so
// many calls.
constexpr unsigned kLinesPerCheck = 64;
// How long a run of the skin's thread holds the engine before it lets the
// script threads that wait have a turn.
constexpr auto kOwnTurn = std::chrono::milliseconds(2);
// A compile that takes this long counts as a heavy call.
constexpr auto kHeavyCompile = std::chrono::milliseconds(1);

// The library keeps data for every thread that runs a script; a thread that
// is not the engine's own (a worker model's loop) gives it back as it ends.
struct SThreadCleanup
{
    ~SThreadCleanup() { asThreadCleanup(); }
};

// A compiler message said on a compile thread, told on the caller's.
struct SHeldMessage
{
    std::string section;
    int row;
    int column;
    asEMsgType type;
    std::string text;
};

void HoldMessage(const asSMessageInfo* message, void* held)
{
    static_cast<std::vector<SHeldMessage>*>(held)->push_back(
        {message->section ? message->section : "", message->row, message->col, message->type,
         message->message ? message->message : ""});
}

// One line: why a text is not compiled, where. Asked by a running script
// (exec, eval, compile): where it asked, and the line of the text it gave.
void TellRefusal(asIScriptEngine* engine, std::string reason, const char* section, int firstRow, int line)
{
    const char* at = section;
    int row = firstRow + std::max(line, 1) - 1;
    int column = 0;
    asIScriptContext* caller = asGetActiveContext();
    if (caller && caller->GetEngine() == engine) {
        const char* callerSection = nullptr;
        row = caller->GetLineNumber(0, &column, &callerSection);
        at = callerSection ? callerSection : kLocalScript;
        if (line > 0)
            reason += " at line " + std::to_string(line) + " of the text";
    }
    reason += ": not compiled";
    engine->WriteMessage(at ? at : "", row, column, asMSGTYPE_ERROR, reason.c_str());
}

void TellMessage(const asSMessageInfo* message, void* wrapper)
{
    static_cast<CASEngine*>(wrapper)->OnMessage(message);
}

// The module a compile sees in a trial: the builder's record of the last
// good build ("built <engine> <record>", see BuildScripts), or none.
uint64_t BuiltModule(const std::string& builtSeen)
{
    const size_t last = builtSeen.rfind(' ');
    if (builtSeen.rfind("built ", 0) != 0 || last == std::string::npos)
        return 0;
    return std::strtoull(builtSeen.c_str() + last + 1, nullptr, 10);
}

} // namespace

bool CASEngine::MeasureScriptText(std::string_view text, const char* section, int firstRow, size_t& stackNeed)
{
    namespace Budgets = Velk::AppEngine::ContentBudgets;
    const SScriptTextShape shape = Velk::AngelScriptEngine::MeasureScriptText(
        text, {Budgets::kMaxScriptNesting, Budgets::kMaxScriptExpressionOperators, Budgets::kMaxScriptNameBytes,
               Budgets::kMaxScriptLambdaNesting, Budgets::kMaxScriptStatementConditions, kMaxTextStack,
               kMaxScriptTemplateNesting, kMaxScriptCallItems, kMaxScriptScopeParts,
               kMaxScriptStatementDeclarations, kMaxScriptFunctionStatements});
    std::string reason;
    int line = 0;
    if (shape.nestingLine != 0) {
        reason = "Script text nested deeper than " + std::to_string(Budgets::kMaxScriptNesting) +
                 " levels (brackets and statements inside one another)";
        line = shape.nestingLine;
    } else if (shape.operatorsLine != 0) {
        reason = "Script expression of more than " + std::to_string(Budgets::kMaxScriptExpressionOperators) +
                 " operators";
        line = shape.operatorsLine;
    } else if (shape.wordLine != 0) {
        reason = "Script name or number longer than " + std::to_string(Budgets::kMaxScriptNameBytes) + " bytes";
        line = shape.wordLine;
    } else if (shape.lambdasLine != 0) {
        reason = "Script lambdas nested more than " + std::to_string(Budgets::kMaxScriptLambdaNesting) + " deep";
        line = shape.lambdasLine;
    } else if (shape.conditionsLine != 0) {
        reason = "Script statement of more than " + std::to_string(Budgets::kMaxScriptStatementConditions) +
                 " conditions (?:)";
        line = shape.conditionsLine;
    } else if (shape.templatesLine != 0) {
        reason = "Script template types nested more than " + std::to_string(kMaxScriptTemplateNesting) + " deep";
        line = shape.templatesLine;
    } else if (shape.itemsLine != 0) {
        reason = "Script call or declaration of more than " + std::to_string(kMaxScriptCallItems) +
                 " arguments or parameters";
        line = shape.itemsLine;
    } else if (shape.scopePartsLine != 0) {
        reason = "Script name of more than " + std::to_string(kMaxScriptScopeParts) + " scoped parts (a::b)";
        line = shape.scopePartsLine;
    } else if (shape.declarationsLine != 0) {
        reason = "Script statement declaring more than " + std::to_string(kMaxScriptStatementDeclarations) + " names";
        line = shape.declarationsLine;
    } else if (shape.statementsLine != 0) {
        reason = "Script function of more than " + std::to_string(kMaxScriptFunctionStatements) + " statements and declarations";
        line = shape.statementsLine;
    } else if (shape.stackLine != 0) {
        reason = "Script text nested too deep to compile (brackets and operator chains inside one another)";
        line = shape.stackLine;
    } else {
        stackNeed = GetCompileStackNeed(shape);
        return true;
    }
    TellRefusal(m_engine, reason, section, firstRow, line);
    return false;
}

bool CASEngine::AcceptScriptSection(std::string_view text, const char* section, int firstRow)
{
    size_t need = 0;
    if (!MeasureScriptText(text, section, firstRow, need))
        return false;
    m_buildStackNeed = std::max(m_buildStackNeed, need);
    return true;
}

void CASEngine::ChargeCompileTime(int64_t time)
{
    // Time spent for the caller's run elsewhere (a compile thread, a trial)
    // is its run's.
    std::shared_ptr<Velk::AppEngine::CRunBudget> budget;
    if (Velk::AppEngine::CRunBudget* current = Velk::AppEngine::CRunBudget::GetCurrent())
        current->ChargeThreadTime(time);
    else if (IsScriptThread() && m_authority && (budget = m_authority->GetRunBudget()))
        budget->ChargeThreadTime(time);
}

bool CASEngine::CompileHere(const std::function<void()>& compile, size_t stackNeed, const char* section, int row)
{
    // Messages are told once the process's compiles are free again.
    std::vector<SHeldMessage> held;
    m_engine->SetMessageCallback(asFUNCTION(HoldMessage), &held, asCALL_CDECL);
    int64_t time = 0;
    bool ran = true;
    // The library's failed checks are counted on the thread that compiles: a
    // compile that failed one went on past a state its code does not expect.
    std::string failedCheck;
    const auto counted = [&compile, &failedCheck] {
        const asUINT before = asGetThreadFailedChecks();
        compile();
        if (asGetThreadFailedChecks() != before)
            failedCheck = asGetThreadLastFailedCheck();
    };
    if (HasStackLeft(stackNeed + kCompileStackMargin)) {
        // A thread of its own for each compile would cost more than most
        // compiles.
        const std::lock_guard serial(CompileMutex());
        counted();
    } else {
        const std::lock_guard serial(CompileMutex());
        ran = RunOnCompileThread(
                [&counted] {
                    counted();
                    asThreadCleanup();
                },
                &time);
    }
    m_engine->SetMessageCallback(asFUNCTION(TellMessage), this, asCALL_CDECL);
    for (const SHeldMessage& message : held) {
        asSMessageInfo info;
        info.section = message.section.c_str();
        info.row = message.row;
        info.col = message.column;
        info.type = message.type;
        info.message = message.text.c_str();
        OnMessage(&info);
    }
    if (!ran)
        LogLine(0, "Error: no thread to compile the script on: not compiled");
    ChargeCompileTime(time);
    if (ran && !failedCheck.empty()) {
        TellRefusal(m_engine, "Script text refused: its compile failed the script library's internal check " + failedCheck,
                    section, row, 0);
        return false;
    }
    return ran;
}

uint64_t CASEngine::NewSerial()
{
    static std::atomic<uint64_t> next {1};
    return next++;
}

std::string CASEngine::DeclarationCounts(bool withModule) const
{
    std::string counts;
    for (const asUINT count : {m_engine->GetObjectTypeCount(), m_engine->GetGlobalFunctionCount(),
                               m_engine->GetGlobalPropertyCount(), m_engine->GetFuncdefCount(),
                               m_engine->GetEnumCount(), m_engine->GetTypedefCount()})
        counts += std::to_string(count) + ',';
    if (m_module && withModule) {
        for (const asUINT count : {m_module->GetFunctionCount(), m_module->GetGlobalVarCount(),
                                   m_module->GetObjectTypeCount(), m_module->GetEnumCount(),
                                   m_module->GetTypedefCount(), m_module->GetImportedFunctionCount()})
            counts += std::to_string(count) + ',';
    }
    return counts;
}

namespace {

void AddFunctionText(std::string& text, const asIScriptFunction* function)
{
    if (!function)
        return;
    text += function->GetDeclaration(true, true, true);
    text += ' ' + std::to_string(function->GetAccessMask()) + ';';
}

void AddTypeText(std::string& text, asITypeInfo* type)
{
    if (!type)
        return;
    text += std::string("\n") + (type->GetNamespace() ? type->GetNamespace() : "") + "::" + type->GetName() + ' ' +
            std::to_string(type->GetFlags()) + ' ' + std::to_string(type->GetSize()) + ' ' +
            std::to_string(type->GetAccessMask()) + ' ' + std::to_string(type->GetSubTypeCount()) + ' ' +
            std::to_string(type->GetTypedefTypeId()) + '{';
    for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
        asEBehaviours behaviour {};
        AddFunctionText(text, type->GetBehaviourByIndex(i, &behaviour));
        text += std::to_string(int(behaviour)) + ';';
    }
    for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
        AddFunctionText(text, type->GetFactoryByIndex(i));
    for (asUINT i = 0; i < type->GetMethodCount(); ++i)
        AddFunctionText(text, type->GetMethodByIndex(i, false));
    for (asUINT i = 0; i < type->GetPropertyCount(); ++i)
        text += std::string(type->GetPropertyDeclaration(i, true)) + ';';
    for (asUINT i = 0; i < type->GetChildFuncdefCount(); ++i)
        AddTypeText(text, type->GetChildFuncdef(i));
    for (asUINT i = 0; i < type->GetEnumValueCount(); ++i) {
        int value = 0;
        text += std::string(type->GetEnumValueByIndex(i, &value)) + '=' + std::to_string(value) + ';';
    }
    AddFunctionText(text, type->GetFuncdefSignature());
    text += '}';
}

} // namespace

uint64_t CASEngine::EngineSeen()
{
    // Registration happens before the first build: found once as a rule.
    const std::string counts = DeclarationCounts(false);
    if (m_engineSeen != 0 && counts == m_engineSeenCounts)
        return m_engineSeen;
    std::string text;
    for (int property = 0; property < int(asEP_LAST_PROPERTY); ++property)
        text += std::to_string(m_engine->GetEngineProperty(asEEngineProp(property))) + ',';
    text += m_engine->GetDefaultNamespace();
    asDWORD flags = 0;
    text += ' ' + std::to_string(m_engine->GetStringFactoryReturnTypeId(&flags)) + ' ' + std::to_string(flags);
    for (asUINT i = 0; i < m_engine->GetObjectTypeCount(); ++i)
        AddTypeText(text, m_engine->GetObjectTypeByIndex(i));
    for (asUINT i = 0; i < m_engine->GetFuncdefCount(); ++i)
        AddTypeText(text, m_engine->GetFuncdefByIndex(i));
    for (asUINT i = 0; i < m_engine->GetEnumCount(); ++i)
        AddTypeText(text, m_engine->GetEnumByIndex(i));
    for (asUINT i = 0; i < m_engine->GetTypedefCount(); ++i)
        AddTypeText(text, m_engine->GetTypedefByIndex(i));
    text += '\n';
    for (asUINT i = 0; i < m_engine->GetGlobalFunctionCount(); ++i)
        AddFunctionText(text, m_engine->GetGlobalFunctionByIndex(i));
    text += '\n';
    for (asUINT i = 0; i < m_engine->GetGlobalPropertyCount(); ++i) {
        const char* name = nullptr;
        const char* space = nullptr;
        int typeId = 0;
        bool isConst = false;
        asDWORD mask = 0;
        m_engine->GetGlobalPropertyByIndex(i, &name, &space, &typeId, &isConst, nullptr, nullptr, &mask);
        const char* type = m_engine->GetTypeDeclaration(typeId, true);
        text += std::string(isConst ? "const " : "") + (type ? type : "?") + ' ' + (space ? space : "") + "::" +
                (name ? name : "") + ' ' + std::to_string(mask) + ';';
    }
    m_engineSeen = InternTrialText(text);
    m_engineSeenCounts = counts;
    return m_engineSeen;
}

std::string CASEngine::CompileGeneration() const
{
    // What a compile sees: the engine's declarations and the module's. Right
    // after a build they are those of the build's key (shared with engines
    // that built alike); once anything was declared since, this engine's own.
    const std::string counts = DeclarationCounts(true);
    if (!m_builtSeen.empty() && counts == m_builtCounts)
        return m_builtSeen;
    return "engine " + std::to_string(m_serial) + ' ' + std::to_string(m_generation) + ' ' + counts;
}

ETrialEnd CASEngine::RunTrial(const STrialRequest& request, int64_t& computeNs, std::string* why)
{
    computeNs = 0;
    const bool scriptThread = IsScriptThread();
    const std::shared_ptr<std::atomic<bool>> stop = m_trialStop;
    const auto stopped = [&stop] { return stop->load(); };
    // The window's own run waits for the trial: that wait is not the
    // script's work, so its run's time limit moves on by it.
    Velk::System::IPerformanceClock& clock = m_clock ? *m_clock : Velk::System::GetDefaultPerformanceClock();
    const int64_t began = clock.GetCount();
    ETrialEnd end = ETrialEnd::NotRun;
    for (int attempt = 0; attempt < kTrialAttempts; ++attempt) {
        const std::string generation = scriptThread ? CompileGeneration() : std::string();
        int64_t used = 0;
        if (scriptThread) {
            // A script thread's trial holds nothing the window's thread
            // needs meanwhile.
            const std::shared_ptr<CScriptExecutionLock> lock = m_execution;
            const CScriptExecutionLock::CRelease waiting(lock.get());
            end = RunTrialRequest(request, stopped, used, computeNs, nullptr, why);
        } else {
            end = RunTrialRequest(request, stopped, used, computeNs, nullptr, why);
        }
        // The engine ends (its wrapper may be leaving it): nothing more here.
        if (end == ETrialEnd::Stopped || stopped())
            return ETrialEnd::Stopped;
        // A running script's exec, eval or compile pays for its trial (the
        // helper's processor time, as it told it): a loop of new texts is
        // bounded by its run's budget. The host's own compile of a run's
        // text, before the run, is not the run's work.
        if (asGetActiveContext())
            ChargeCompileTime(used);
        // What the window's thread declared meanwhile was not tried.
        if (end == ETrialEnd::Clean && scriptThread && CompileGeneration() != generation)
            end = ETrialEnd::Stuck;
        if (end != ETrialEnd::Stuck)
            break;
    }
    if (!scriptThread && m_deadline != 0)
        m_deadline += clock.GetCount() - began;
    return end;
}

STrialRequest CASEngine::NewTrialRequest()
{
    STrialRequest request;
    request.window = m_authority;
    request.engine = EngineSeen();
    request.config = WrittenConfig(m_engine, request.engine);
    request.module = BuiltModule(m_builtSeen);
    return request;
}

bool CASEngine::TrialCompile(const std::string& key, const STrialRequest& request, const char* section, int firstRow)
{
    STrialVerdict verdict;
    if (key.empty() || !FindTrialVerdict(key, verdict)) {
        // A window tries a bounded number of new texts a second.
        if (!TakeTrialTurn(m_authority, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count())) {
            TellRefusal(m_engine,
                        "Script text not compiled: more than " +
                            std::to_string(Velk::AppEngine::ContentBudgets::kMaxScriptTrialsPerSecond) +
                            " new texts tried in one second in this window; try again",
                        section, firstRow, 0);
            return false;
        }
        STrialVerdict& tried = verdict;
        // A script thread's trial may have been tried again on what the
        // window's thread declared meanwhile: its verdict is not the key's.
        const std::string seen = IsScriptThread() ? CompileGeneration() : std::string();
        std::string why;
        const ETrialEnd end = RunTrial(request, tried.computeNs, &why);
        switch (end) {
        case ETrialEnd::Clean:
            break;
        case ETrialEnd::Crashed:
            tried.reason = "Script text the script library cannot compile (its trial compile ended abnormally" +
                           (why.empty() ? std::string() : ": " + why) + ")";
            break;
        case ETrialEnd::FailedCheck:
            tried.reason = "Script text refused: its trial compile failed the script library's internal check " + why;
            break;
        case ETrialEnd::TooSlow:
            tried.reason = "Script text whose compile takes more than " +
                           std::to_string(kTrialProcessorNs / 1000000) + " ms";
            break;
        case ETrialEnd::Stopped:
            return false;
        case ETrialEnd::Stuck:
            tried.reason = "Script text not compiled: its trial compile could not finish (" +
                           std::to_string(kTrialAttempts) + " tries); try again";
            break;
        case ETrialEnd::NotRun:
            tried.reason = "Script text with no process for its trial compile";
            break;
        case ETrialEnd::TooManyEnds:
            tried.reason = "Script text not compiled: this window's texts ended more than " +
                           std::to_string(Velk::AppEngine::ContentBudgets::kMaxTrialHelperEndsPerSecond) +
                           " trial compiles abnormally in one second; try again";
            break;
        }
        // Only what the text decides is kept.
        if (!key.empty()
            && (end == ETrialEnd::Clean || end == ETrialEnd::Crashed || end == ETrialEnd::TooSlow
                || end == ETrialEnd::FailedCheck)
            && (!IsScriptThread() || CompileGeneration() == seen))
            KeepTrialVerdict(key, tried);
    }
    std::string reason = verdict.reason;
    // The window's thread waits for a script thread's compile here: only a
    // short one runs there.
    if (reason.empty() && IsScriptThread() && verdict.computeNs > kMaxScriptThreadCompileNs)
        reason = "Script text whose compile takes more than " + std::to_string(kMaxScriptThreadCompileNs / 1000000) +
                 " ms, too long for a script thread (the window waits for its compiles)";
    if (reason.empty())
        return true;
    TellRefusal(m_engine, reason, section, firstRow, 0);
    return false;
}

bool CASEngine::EnsureModule()
{
    if (m_module)
        return true;
    if (!m_builder || !m_engine)
        return false;
    if (m_builder->StartNewModule(m_engine, "") < 0)
        return false;
    m_module = m_builder->GetModule();
    return m_module != nullptr;
}

int CASEngine::Run(asIScriptContext* context, asIScriptFunction* function, void* result, int typeId,
                   const asIScriptFunction* checkReturnOf)
{
    thread_local SThreadCleanup cleanup;
    (void)cleanup;
    // One thread at a time runs the engine's scripts: the skin's thread waits
    // here at most a few lines of a script thread.
    const CScriptExecutionLock::CHold hold(m_execution.get());
    // The wrapper's context is prepared again only once its run is over, or
    // nested in it while it runs here. As the run ends it still holds that
    // run's state (its returned object, its function) while the garbage
    // collected at its end runs destructors, and one may run text: that text
    // runs on a context of its own, in the same budget.
    asIScriptContext* own = nullptr;
    if (context == m_context && m_running && asGetActiveContext() != context) {
        own = MakeHostContext();
        if (!own)
            return -1;
        context = own;
    }
    // Only the host's outermost run on the wrapper's own context sets the
    // budget; nested runs share it.
    const bool outermost = context == m_context && asGetActiveContext() != context && !m_running;
    if (outermost) {
        FlushThreadLines();
        m_turnStart = std::chrono::steady_clock::now();
        m_running = true;
        m_timedOut = false;
        m_objectLimitHit = false;
        m_budgetCut = false;
        m_lineCount = 0;
        m_deadline = 0;
        if (m_timeBudget > 0) {
            Velk::System::IPerformanceClock& clock = m_clock ? *m_clock : Velk::System::GetDefaultPerformanceClock();
            const int64_t ticks = std::max<int64_t>(1, int64_t(m_timeBudget * double(clock.GetFrequency()) / 1000.0));
            m_deadline = clock.GetCount() + ticks;
        }
    }
    const int state = RunNested(context, function, result, typeId, checkReturnOf);
    if (own)
        own->Release();
    if (outermost) {
        if (m_timedOut)
            LogLine(0, "Script execution timed out");
        if (m_objectLimitHit)
            LogLine(0, "Exception: Too many script objects");
        m_deadline = 0;
        m_timedOut = false;
        m_objectLimitHit = false;
        m_budgetCut = false;
        m_running = false;
    }
    return state;
}

void CASEngine::OnLine(asIScriptContext* context)
{
    if (context != m_context && !IsHostContext(context))
        return;
    if (++m_lineCount % kLinesPerCheck != 0 && !m_timedOut && !m_objectLimitHit && !m_budgetCut &&
        !TakeHeavyCallWork())
        return;
    // A script of the skin's thread that runs long, or waits for a script
    // thread by looking (isRunning() in a loop), lets the waiting threads
    // have a turn now and then.
    if (m_execution->HasWaiters()) {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_turnStart >= kOwnTurn) {
            m_execution->Yield();
            m_turnStart = std::chrono::steady_clock::now();
        }
    }
    if (IsOutOfTime(context)) {
        context->Abort();
    } else if (m_budgetCut || Velk::AppEngine::CRunBudget::IsCurrentRunSpent()) {
        // Run by a timer or trigger whose window's turn is spent: stopped
        // here, not at the engine's own limit, and told once per series.
        if (!m_budgetCut) {
            m_budgetCut = true;
            const char* section = nullptr;
            int column = 0;
            const int row = context->GetLineNumber(0, &column, &section);
            std::string where = "the script was stopped";
            if (section)
                where += std::string(" in ") + section + "(" + std::to_string(row) + ":" + std::to_string(column) +
                         ")";
            const std::string report = Velk::AppEngine::CRunBudget::TakeCurrentCutReport(where);
            if (!report.empty())
                LogLine(0, report.c_str());
        }
        context->Abort();
    } else if (m_objectLimitHit || IsOverObjectLimit()) {
        // A line callback cannot raise a script exception: the run is
        // aborted and the limit reported when it returns.
        m_objectLimitHit = true;
        context->Abort();
    }
}

bool CASEngine::IsOverObjectLimit() const
{
    asUINT current = 0;
    m_engine->GetGCStatistics(&current);
    return current > m_maxObjectCount;
}

bool CASEngine::IsOutOfTime(const asIScriptContext* context)
{
    if (context == m_context && m_budgetCut)
        return true;
    if (context != m_context || m_deadline == 0)
        return false;
    if (!m_timedOut) {
        Velk::System::IPerformanceClock& clock = m_clock ? *m_clock : Velk::System::GetDefaultPerformanceClock();
        m_timedOut = clock.GetCount() >= m_deadline;
    }
    return m_timedOut;
}

bool CASEngine::AddScriptFile(const char* path, Velk::Core::IMessageLog* log)
{
    CScopedMessageLog scope(*this, log);
    const CScriptExecutionLock::CHold hold(m_execution.get());
    if (!path || !EnsureModule())
        return false;
    // A skin's scripts may read the folder they come from.
    const std::string absolute = AbsoluteScriptPath(path);
    if (!absolute.empty())
        AddReadableFolder(std::filesystem::path(absolute).parent_path().string());
    // Read as every other script file is (a regular file, by the engine's
    // rule of folders), never by the add-on's own open, which waits on a
    // named pipe for ever.
    std::string text;
    if (absolute.empty() || !ReadWholeFile(OpenReadableFile(m_engine, absolute), text, GetMaxObjectBytes())) {
        m_engine->WriteMessage(path, 0, 0, asMSGTYPE_ERROR, "Cannot read the script file");
        return false;
    }
    BlankHiddenCode(m_engine, text);
    if (m_buildSection.empty())
        m_buildSection = absolute;
    m_sectionsPending = true;
    return AcceptScriptSection(text, absolute.c_str(), 1)
           && AddSection(m_builder, absolute, text, 0) >= 0;
}

bool CASEngine::AddScriptCode(const char* sectionName, const char* text, Velk::Core::IMessageLog* log,
                              int lineOffset)
{
    CScopedMessageLog scope(*this, log);
    const CScriptExecutionLock::CHold hold(m_execution.get());
    if (!text || !EnsureModule())
        return false;
    const char* section = sectionName ? sectionName : "";
    // Measured as the library will parse it: without the blocks the
    // builder leaves out.
    std::string code(text);
    BlankHiddenCode(m_engine, code);
    if (m_buildSection.empty())
        m_buildSection = section;
    m_sectionsPending = true;
    return AcceptScriptSection(code, section, lineOffset + 1)
           && AddSection(m_builder, section, code, lineOffset) >= 0;
}

int CASEngine::AddSection(CScriptBuilder* builder, const std::string& name, const std::string& text, int lineOffset)
{
    // What the builder was given and answered, in order (includes nested
    // inside), sizes first: the module the next build makes follows from it.
    const auto add = [this](const std::string& part) { m_buildText += std::to_string(part.size()) + ':' + part; };
    m_buildText += '<';
    add(name);
    add(std::to_string(lineOffset));
    add(text);
    const int added = builder->AddSectionFromMemory(name.c_str(), text.c_str(), unsigned(text.size()), lineOffset);
    m_buildText += '>' + std::to_string(added) + ';';
    return added;
}

int CASEngine::IncludeScript(const char* include, const char* from, CScriptBuilder* builder)
{
    const std::string name = include ? include : "";
    const std::string including = from ? from : "";
    // The builder includes a file inside the including one's processing: a
    // chain of files is bounded before the stack is.
    if (m_includeDepth >= kMaxScriptIncludeDepth || m_includedFiles >= kMaxScriptIncludedFiles) {
        if (!m_includeRefused) {
            m_includeRefused = true;
            TellRefusal(m_engine,
                        m_includeDepth >= kMaxScriptIncludeDepth
                            ? "Script files included inside one another more than " +
                                  std::to_string(kMaxScriptIncludeDepth) + " deep (\"" + name + "\")"
                            : "Script of more than " + std::to_string(kMaxScriptIncludedFiles) +
                                  " included files (\"" + name + "\")",
                        including.c_str(), 1, 0);
        }
        return -1;
    }
    std::string base;
    if (const size_t slash = including.rfind('/'); slash != std::string::npos)
        base = AbsoluteScriptPath(including.substr(0, slash));
    const std::string path = AbsoluteScriptPath(name, base);
    std::string text;
    if (path.empty() || !ReadWholeFile(OpenReadableFile(m_engine, path), text, GetMaxObjectBytes())) {
        m_engine->WriteMessage(including.c_str(), 0, 0, asMSGTYPE_ERROR, ("Cannot include \"" + name + "\"").c_str());
        return -1;
    }
    ++m_includedFiles;
    BlankHiddenCode(m_engine, text);
    if (!AcceptScriptSection(text, path.c_str(), 1))
        return -1;
    ++m_includeDepth;
    const int added = AddSection(builder, path, text, 0);
    --m_includeDepth;
    return added;
}

bool CASEngine::BuildScripts(Velk::Core::IMessageLog* log, const std::vector<SScriptText>& scripts)
{
    CScopedMessageLog scope(*this, log);
    const CScriptExecutionLock::CHold hold(m_execution.get());
    if (!EnsureModule())
        return false;
    const size_t need = std::max(std::exchange(m_buildStackNeed, 0), GetCompileStackNeed(SScriptTextShape()));
    m_includedFiles = 0;
    m_includeRefused = false;
    const std::string section = std::exchange(m_buildSection, std::string());
    // The globals' initialisers are script code: they run here, on the
    // engine's thread, once the module is built (never in a trial).
    m_engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
    const auto build = [this] { return m_builder->BuildModule(); };
    // A build replaces the module by what its sections declare: the engine's
    // declarations and the sections are all it sees. Engines that build
    // alike (the sub-skins of one file) share the verdicts.
    const uint64_t record = InternTrialText(m_buildText);
    const std::string builtSeen = "built " + std::to_string(EngineSeen()) + ' ' + std::to_string(record);
    m_buildText.clear();
    // The build's trial: the helper builds the module from the same record.
    STrialRequest buildRequest = NewTrialRequest();
    buildRequest.module = record;
    buildRequest.build = true;
    buildRequest.buildStackLeft = need + kCompileStackMargin / 2;
    // A module with no new section has nothing to try. The scripts the load
    // compiles next are tried in the same request, after the build: one trial
    // for a load while it is honest. Any other end of that request tells
    // nothing of the module alone, which is then tried on its own.
    const bool pending = std::exchange(m_sectionsPending, false);
    std::vector<STrialFunction> functions;
    int64_t computeNs = 0;
    bool tried = false;
    if (pending && !scripts.empty() && m_context) {
        functions = TrialFunctions(scripts);
        std::string key = builtSeen + " with";
        for (const STrialFunction& function : functions)
            key += '\n' + function.section + '\n' + std::to_string(function.line) + '\n' + function.code;
        STrialVerdict known;
        if (FindTrialVerdict(key, known)) {
            tried = known.reason.empty();
            computeNs = known.computeNs;
        } else {
            STrialRequest request = buildRequest;
            request.functions = TrialRequestFunctions(functions);
            const ETrialEnd end = RunTrial(request, computeNs);
            tried = end == ETrialEnd::Clean;
            if (end == ETrialEnd::Clean || end == ETrialEnd::Crashed || end == ETrialEnd::TooSlow
                || end == ETrialEnd::FailedCheck)
                KeepTrialVerdict(key, {tried ? std::string() : std::string("not clean"), computeNs});
        }
    }
    int built = -1;
    bool ran = !pending || tried || TrialCompile(builtSeen, buildRequest, section.c_str(), 1);
    if (ran) {
        ran = CompileHere([&build, &built] { built = build(); }, need, section.c_str(), 1);
        // A build that failed a check of the library leaves nothing of it behind.
        if (!ran && m_builder->StartNewModule(m_engine, "") >= 0)
            m_module = m_builder->GetModule();
    }
    // A new module: what a compile sees changed.
    ++m_generation;
    m_builtSeen.clear();
    if (ran && built >= 0) {
        m_builtSeen = builtSeen;
        m_builtCounts = DeclarationCounts(true);
    }
    if (tried && ran && built >= 0)
        KeepCleanVerdicts(functions, computeNs);
    m_engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, true);
    const bool ok = ran && built >= 0 && m_module->ResetGlobalVars(nullptr) >= 0;
    if (ok && !tried)
        TryScripts(scripts);
    return ok;
}

std::string CASEngine::FunctionCode(const char* text, int resultTypeId) const
{
    std::string code = resultTypeId == 0 ? std::string("void") : std::string(m_engine->GetTypeDeclaration(resultTypeId, true));
    code += " _LocalScript_() {\n";
    code += text ? text : "";
    // The extra ";" lets a body end without one.
    code += "\n;}";
    return code;
}

std::vector<CASEngine::STrialFunction> CASEngine::TrialFunctions(const std::vector<SScriptText>& scripts) const
{
    std::vector<STrialFunction> functions;
    functions.reserve(scripts.size());
    for (const SScriptText& script : scripts)
        functions.push_back({FunctionCode(script.text.c_str(), 0),
                             script.section.empty() ? std::string(kLocalScript) : script.section, script.line});
    return functions;
}

std::vector<TrialProtocol::SFunction> CASEngine::TrialRequestFunctions(const std::vector<STrialFunction>& functions)
{
    // Compiles that add nothing to the module: each sees what it will see
    // alone, with no more stack than the least any compile of one has here.
    std::vector<TrialProtocol::SFunction> sent;
    sent.reserve(functions.size());
    for (const STrialFunction& function : functions)
        sent.push_back({function.section, function.code, function.line,
                        GetCompileStackNeed(SScriptTextShape()) + kCompileStackMargin / 2});
    return sent;
}

std::string CASEngine::FunctionKey(const std::string& section, const std::string& code, int line) const
{
    return CompileGeneration() + '\n' + section + '\n' + code + '\n' + std::to_string(line);
}

void CASEngine::KeepCleanVerdicts(const std::vector<STrialFunction>& functions, int64_t computeNs)
{
    // The helper's time was theirs together: each is given all of it.
    for (const STrialFunction& function : functions)
        KeepTrialVerdict(FunctionKey(function.section, function.code, function.line), {std::string(), computeNs});
}

void CASEngine::TryScripts(const std::vector<SScriptText>& scripts)
{
    const CScriptExecutionLock::CHold hold(m_execution.get());
    if (scripts.size() < 2 || !m_context || !EnsureModule())
        return;
    // One request for them all: a clean end is each one's verdict. Any other
    // end tells nothing: each is then tried on its own.
    const std::vector<STrialFunction> functions = TrialFunctions(scripts);
    int64_t computeNs = 0;
    STrialRequest request = NewTrialRequest();
    request.functions = TrialRequestFunctions(functions);
    if (RunTrial(request, computeNs) == ETrialEnd::Clean)
        KeepCleanVerdicts(functions, computeNs);
}

asIScriptFunction* CASEngine::CompileFunction(const char* text, int resultTypeId, const char* sectionName,
                                              int lineNumber)
{
    const std::string code = FunctionCode(text, resultTypeId);
    const char* section = Velk::CoreUtilities::IsNullOrEmpty(sectionName) ? kLocalScript : sectionName;
    const std::string_view body(text ? text : "");
    // A script thread's compile that took long (a trial, a long text) is a
    // heavy call: the line after it looks at the turn and the budgets, so
    // that a loop of compiles lets the window's thread in between.
    struct SHeavy
    {
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        ~SHeavy()
        {
            if (IsScriptThread() && std::chrono::steady_clock::now() - start >= kHeavyCompile)
                CountHeavyCall();
        }
    } heavy;
    // A running script's exec, eval or compile: each call compiles anew, and
    // a compile cannot be stopped half-way.
    asIScriptContext* caller = asGetActiveContext();
    if (caller && caller->GetEngine() == m_engine) {
        if (body.size() > Velk::AppEngine::ContentBudgets::kMaxScriptEvalBytes) {
            TellRefusal(m_engine,
                        "Script text of " + std::to_string(body.size()) +
                            " bytes given to exec, eval or compile, more than " +
                            std::to_string(Velk::AppEngine::ContentBudgets::kMaxScriptEvalBytes),
                        section, lineNumber, 0);
            return nullptr;
        }
        // A run whose budget is spent stops here as it would at its next line.
        if (caller == m_context && (IsOutOfTime(caller) || Velk::AppEngine::CRunBudget::IsCurrentRunSpent())) {
            m_lineCount = kLinesPerCheck - 1;
            OnLine(caller);
            return nullptr;
        }
    }
    size_t need = 0;
    if (!MeasureScriptText(body, section, lineNumber, need))
        return nullptr;
    asIScriptFunction* function = nullptr;
    int compiled = -1;
    const auto compile = [&] { compiled = m_module->CompileFunction(section, code.c_str(), lineNumber - 1, 0, &function); };
    STrialRequest request = NewTrialRequest();
    request.functions.push_back({section, code, lineNumber, need + kCompileStackMargin / 2});
    if (!TrialCompile(FunctionKey(section, code, lineNumber), request, section, lineNumber))
        return nullptr;
    if (!CompileHere(compile, need, section, lineNumber)) {
        if (function)
            function->Release();
        return nullptr;
    }
    return compiled < 0 ? nullptr : function;
}

IASScript* CASEngine::CompileScript(const char* text, Velk::Core::IMessageLog* log, const char* sectionName,
                                    int lineNumber)
{
    CScopedMessageLog scope(*this, log);
    const CScriptExecutionLock::CHold hold(m_execution.get());
    if (!m_context || !EnsureModule())
        return nullptr;
    asIScriptFunction* function = CompileFunction(text, 0, sectionName, lineNumber);
    return function ? new CASScript(function, this) : nullptr;
}

IASScript* CASEngine::CompileExpression(const char* text, int resultTypeId, Velk::Core::IMessageLog* log)
{
    CScopedMessageLog scope(*this, log);
    const CScriptExecutionLock::CHold hold(m_execution.get());
    if (!m_context || !EnsureModule())
        return nullptr;
    asIScriptFunction* function = CompileFunction(text, resultTypeId, kLocalScript, 0);
    return function ? new CASScript(function, this) : nullptr;
}

asIScriptContext* CASEngine::ContextOfThisThread() const
{
    if (IsScriptThread()) {
        asIScriptContext* active = asGetActiveContext();
        return active && active->GetEngine() == m_engine ? active : nullptr;
    }
    return m_context;
}

int CASEngine::Execute(const char* text, void* result, int resultTypeId)
{
    const CScriptExecutionLock::CHold hold(m_execution.get());
    if (!EnsureModule())
        return -1;
    asIScriptFunction* function = CompileFunction(text, resultTypeId, nullptr, 0);
    if (!function)
        return -1;
    asIScriptContext* own = ContextOfThisThread();
    asIScriptContext* context = own ? own : m_engine->CreateContext();
    int state = -1;
    if (context)
        state = Run(context, function, result, resultTypeId, nullptr);
    function->Release();
    if (context && context != own)
        context->Release();
    return state;
}

bool CASEngine::ExecuteScript(const char* text, Velk::Core::IMessageLog* log)
{
    CScopedMessageLog scope(*this, log);
    return Execute(text, nullptr, 0) == 0;
}

bool CASEngine::EvaluateScript(const char* text, void* result, int resultTypeId, Velk::Core::IMessageLog* log)
{
    CScopedMessageLog scope(*this, log);
    return Execute(text, result, resultTypeId) == 0;
}

bool CASEngine::EvaluateToString(const char* text, char*& result, Velk::Core::IMessageLog* log)
{
    CScopedMessageLog scope(*this, log);
    result = nullptr;
    std::string value;
    if (Execute(text, &value, m_stringTypeId) != 0)
        return false;
    result = Velk::CoreUtilities::DuplicateString(value.c_str());
    return true;
}

void CASEngine::AttachScript(CASScript* script)
{
    std::lock_guard lock(m_scriptsLock);
    m_scripts.push_back(script);
}

void CASEngine::DetachScript(CASScript* script)
{
    std::lock_guard lock(m_scriptsLock);
    m_scripts.erase(std::remove(m_scripts.begin(), m_scripts.end(), script), m_scripts.end());
}

void CASEngine::DetachAllScripts()
{
    std::vector<CASScript*> scripts;
    {
        std::lock_guard lock(m_scriptsLock);
        scripts.swap(m_scripts);
    }
    for (CASScript* script : scripts)
        script->Detach();
}

// CASScript

CASEngine::CASScript::CASScript(asIScriptFunction* function, CASEngine* engine)
    : m_function(function)
    , m_engine(engine)
{
    m_engine->AttachScript(this);
}

CASEngine::CASScript::~CASScript()
{
    if (!m_engine)
        return;
    // The function goes from the engine while no script thread runs.
    const CScriptExecutionLock::CHold hold(m_engine->m_execution.get());
    m_engine->DetachScript(this);
    if (m_function)
        m_function->Release();
}

// The wrapper's engine goes: the function is released while the engine still
// exists, and the script stays inert from then on.
void CASEngine::CASScript::Detach()
{
    if (m_function)
        m_function->Release();
    m_function = nullptr;
    m_engine = nullptr;
}

bool CASEngine::CASScript::Execute(void* result, int typeId, bool checkType, Velk::Core::IMessageLog* log)
{
    if (!m_engine)
        return false;
    CScopedMessageLog scope(*m_engine, log);
    asIScriptContext* context = m_engine->ContextOfThisThread();
    if (!m_function || !context)
        return false;
    return m_engine->Run(context, m_function, result, typeId, checkType ? m_function : nullptr) == 0;
}

bool CASEngine::CASScript::Run(Velk::Core::IMessageLog* log)
{
    return Execute(nullptr, 0, false, log);
}

bool CASEngine::CASScript::Eval(void* result, int typeId, Velk::Core::IMessageLog* log)
{
    return Execute(result, typeId, true, log);
}

} // namespace Velk::AngelScriptEngine
