#include "script/engine/CASEngine.h"

#include "appengine/access/CContentCursors.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "core/containers/CCharString.h"
#include "core/files/ContentReads.h"
#include "core/ownership/OwnedPtr.h"
#include "core/ownership/RefCountItem.h"
#include "core/serialization/IMessageLog.h"
#include "core/shell/RunShellCommand.h"
#include "core/system/CThread.h"
#include "script/bindings/ScriptLibraries.h"
#include "script/bindings/ScriptMemory.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/datetime.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scripthelper.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// Engine user data under which an engine finds its wrapper.
constexpr asPWORD kWrapperUserData = 0x564B4153; // "VKAS"
constexpr asPWORD kHostContextUserData = 0x564B4148; // "VKAH"

// Endless recursion in a script ends in a script exception instead of
// eating the process's memory (the library's call stack also grows in time
// with the square of its depth, so the bound keeps the end quick).
constexpr asPWORD kMaxCallDepth = 2000;

std::atomic<bool> g_defaultSystemAccess {false};
std::atomic<bool> g_forceGenericCalls {false};

// Drops every handle held by the engine's garbage-collected objects, so that
// the collector frees them all in one pass when the engine goes. Left to
// itself, it frees a chain of n objects one link a pass: n passes over n
// objects.
void ReleaseHandlesOfCollectedObjects(asIScriptEngine* engine)
{
    // Each object is held by us until the walk is over: a handle released
    // runs destructors, and what they run (a collector's step among it) may
    // free objects of this list, the one being walked too.
    std::vector<std::pair<void*, asITypeInfo*>> objects;
    void* found = nullptr;
    asITypeInfo* foundType = nullptr;
    for (asUINT i = 0; engine->GetObjectInGC(i, nullptr, &found, &foundType) >= 0; ++i) {
        if (!found || !foundType)
            continue;
        engine->AddRefScriptObject(found, foundType);
        objects.emplace_back(found, foundType);
    }
    for (const auto& [object, type] : objects) {
        if (type->GetFlags() & asOBJ_SCRIPT_OBJECT) {
            auto* scriptObject = static_cast<asIScriptObject*>(object);
            for (asUINT p = 0; p < scriptObject->GetPropertyCount(); ++p) {
                const int typeId = scriptObject->GetPropertyTypeId(p);
                if (!(typeId & asTYPEID_OBJHANDLE))
                    continue;
                // The library packs members at 4-byte boundaries: the
                // handle is read and cleared as bytes.
                void* slot = scriptObject->GetAddressOfProperty(p);
                void* held = nullptr;
                std::memcpy(&held, slot, sizeof held);
                if (held) {
                    std::memset(slot, 0, sizeof held);
                    engine->ReleaseScriptObject(held, engine->GetTypeInfoById(typeId));
                }
            }
        } else if (std::strcmp(type->GetName(), "array") == 0) {
            static_cast<CScriptArray*>(object)->ReleaseAllHandles(engine);
        } else if (std::strcmp(type->GetName(), "dictionary") == 0) {
            static_cast<CScriptDictionary*>(object)->ReleaseAllReferences(engine);
        } else if (std::strcmp(type->GetName(), "any") == 0) {
            static_cast<CScriptAny*>(object)->ReleaseAllHandles(engine);
        }
    }
    for (const auto& [object, type] : objects)
        engine->ReleaseScriptObject(object, type);
}

void PrepareMultithread()
{
    // The engine library serves several threads (scripts have threads of
    // their own); it is prepared once for the process and kept to its end: a
    // thread still ending at exit cleans its data up through the library's
    // thread manager, which a release at exit would free under it.
    static const bool prepared = (asPrepareMultithread(nullptr), true);
    (void)prepared;
    static const bool arrays = (CScriptArray::SetMemoryFunctions(&AllocateScriptArrayMemory, &FreeScriptArrayMemory), true);
    (void)arrays;
}

void MessageCallback(const asSMessageInfo* message, void* wrapper)
{
    static_cast<CASEngine*>(wrapper)->OnMessage(message);
}

void ExceptionCallback(asIScriptContext* context, void* wrapper)
{
    static_cast<CASEngine*>(wrapper)->OnException(context);
}

// "#include" in a script reads a file: by the same rule as every other read
// of scripts (their folders only, while system access is off).
int IncludeCallback(const char* include, const char* from, CScriptBuilder* builder, void* wrapper)
{
    return static_cast<CASEngine*>(wrapper)->IncludeScript(include, from, builder);
}

void LineCallback(asIScriptContext* context, void* wrapper)
{
    static_cast<CASEngine*>(wrapper)->OnLine(context);
}

// " in section(row:column)"
std::string Position(const char* section, int row, int column)
{
    std::string text = " in ";
    text += section;
    text += '(';
    text += std::to_string(row);
    text += ':';
    text += std::to_string(column);
    text += ')';
    return text;
}

void ByteCodeAddRef(CASEngine::ByteCode* code)
{
    code->AddRef();
}

void ByteCodeRelease(CASEngine::ByteCode* code)
{
    code->Release();
}

} // namespace

bool UseGenericCalls()
{
    if (g_forceGenericCalls.load())
        return true;
    const char* options = asGetLibraryOptions();
    return options && std::strstr(options, "AS_MAX_PORTABILITY") != nullptr;
}

void ForceGenericCalls(bool force)
{
    g_forceGenericCalls.store(force);
}

namespace {

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':';
}

// One parameter "const T&name..." with a bare reference to a value type
// gets "&in".
std::string SafeParameter(asIScriptEngine* engine, const std::string& parameter)
{
    size_t amp = std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < parameter.size(); ++i) {
        if (parameter[i] == '<')
            ++depth;
        else if (parameter[i] == '>')
            --depth;
        else if (parameter[i] == '&' && depth == 0) {
            amp = i;
            break;
        }
    }
    if (amp == std::string::npos)
        return parameter;
    size_t next = amp + 1;
    while (next < parameter.size() && parameter[next] == ' ')
        ++next;
    size_t end = next;
    while (end < parameter.size() && IsWordCharacter(parameter[end]))
        ++end;
    const std::string word = parameter.substr(next, end - next);
    if (word == "in" || word == "out" || word == "inout")
        return parameter;
    std::string type = parameter.substr(0, amp);
    const size_t constAt = type.find("const ");
    if (constAt == std::string::npos)
        return parameter;
    type.erase(constAt, 6);
    while (!type.empty() && type.front() == ' ')
        type.erase(type.begin());
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    const asITypeInfo* info = engine->GetTypeInfoByDecl(type.c_str());
    // Reference types that have handles may keep "&inout".
    if (info && (info->GetFlags() & asOBJ_REF) && !(info->GetFlags() & asOBJ_NOHANDLE))
        return parameter;
    return parameter.substr(0, amp + 1) + "in " + parameter.substr(amp + 1);
}

} // namespace

std::string SafeDeclaration(asIScriptEngine* engine, const char* declaration)
{
    const std::string text = declaration ? declaration : "";
    if (!engine || engine->GetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES))
        return text;
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return text;
    std::string result = text.substr(0, open + 1);
    size_t start = open + 1;
    int depth = 0;
    for (size_t i = open + 1; i <= close; ++i) {
        const char c = text[i];
        if (c == '<' || c == '(')
            ++depth;
        else if ((c == '>' || c == ')') && i != close)
            --depth;
        if ((c == ',' && depth == 0) || i == close) {
            result += SafeParameter(engine, text.substr(start, i - start));
            result += c;
            start = i + 1;
        }
    }
    return result + text.substr(close + 1);
}

CASEngine::CASEngine(Velk::Core::IMessageLog* log)
    : m_messageLog(log)
    , m_systemAccess(g_defaultSystemAccess.load())
    // A skin's engine is made by its load.
    , m_pixels(Velk::System::GetContentPixelAccount())
    , m_authority(Velk::AppEngine::CSkinAuthority::GetCurrent())
    , m_cursors(m_authority ? nullptr : std::make_unique<Velk::AppEngine::CContentCursors>())
{
}

Velk::AppEngine::CContentCursors& CASEngine::GetScriptCursors() const
{
    return m_authority ? m_authority->GetScriptCursors() : *m_cursors;
}

std::shared_ptr<Velk::System::CContentPixelAccount> CASEngine::GetPixelAccount()
{
    const std::lock_guard lock(m_pixelsLock);
    if (!m_pixels && !m_systemAccess)
        m_pixels = std::make_shared<Velk::System::CContentPixelAccount>(
            Velk::AppEngine::ContentBudgets::kMaxDecodedPixels,
            Velk::AppEngine::ContentBudgets::kMaxWindowPictureDrawSeconds);
    return m_pixels;
}

CASEngine::~CASEngine()
{
    Reset();
}

void CASEngine::SetDefaultSystemAccess(bool allowed)
{
    g_defaultSystemAccess.store(allowed);
}

bool CASEngine::GetDefaultSystemAccess()
{
    return g_defaultSystemAccess.load();
}

CASEngine* CASEngine::FromEngine(asIScriptEngine* engine)
{
    return engine ? static_cast<CASEngine*>(engine->GetUserData(kWrapperUserData)) : nullptr;
}

void CASEngine::GarbageCollectStep()
{
    const CScriptExecutionLock::CHold hold(m_execution.get());
    if (m_engine)
        m_engine->GarbageCollect(asGC_ONE_STEP, 1);
}

void CASEngine::GarbageCollectFull()
{
    const CScriptExecutionLock::CHold hold(m_execution.get());
    if (m_engine)
        m_engine->GarbageCollect(asGC_FULL_CYCLE, 1);
}

bool CASEngine::Init(Velk::Core::IMessageLog* log, bool autoGarbageCollect, bool jitEnabled)
{
    CScopedMessageLog scope(*this, log);
    Reset();
    PrepareMultithread();
    // A thread of ours that ran a script (a worker model's loop) gives the
    // library's data for it back before its end is published, so that an
    // owner waiting for it may let the process exit with nothing left.
    static const bool cleanupAdded = Velk::System::AddThreadEndCleanup([] { asThreadCleanup(); });
    (void)cleanupAdded;

    ++m_generation;
    m_engineSeen = 0;
    m_engineSeenCounts.clear();
    m_buildText.clear();
    m_builtSeen.clear();
    m_builtCounts.clear();
    m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!m_engine)
        return false;
    m_engine->SetUserData(this, kWrapperUserData);
    if (m_engine->SetMessageCallback(asFUNCTION(MessageCallback), this, asCALL_CDECL) < 0)
        return false;

    m_engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, autoGarbageCollect);
    m_engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, AllowsUnsafeReferences());
    m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, true);
    m_engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, true);
    m_engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, true);
    const int accessorMode = m_engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
    m_engine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxCallDepth);
    // The library as packaged comes without its JIT compiler: scripts always
    // run on the byte-code interpreter.
    (void)jitEnabled;
    if (accessorMode < 0)
        return false;

    RegisterLimitedString(m_engine);
    RegisterLimitedArray(m_engine);
    RegisterLimitedStringUtils(m_engine);
    RegisterScriptMath(m_engine);
    RegisterScriptDateTime(m_engine);
    RegisterFileLibraries(m_engine);
    RegisterGuardedHolders(m_engine);
    RegisterExceptionRoutines(m_engine);
    RegisterXmlBinding(m_engine);
    RegisterUtf8Binding(m_engine);
    RegisterStopWatchBinding(m_engine);
    RegisterThreadBinding(m_engine);

    m_anyTypeId = m_engine->GetTypeIdByDecl("any@");
    m_stringTypeId = m_engine->GetTypeIdByDecl("string");

    if (!RegisterGlobalFunctions())
        return false;

    m_context = MakeHostContext();
    if (!m_context)
        return false;

    m_builder = new CScriptBuilder();
    m_builder->SetIncludeCallback(&IncludeCallback, this);
    return true;
}

asIScriptContext* CASEngine::MakeHostContext()
{
    asIScriptContext* context = m_engine->CreateContext();
    if (!context)
        return nullptr;
    context->SetExceptionCallback(asFUNCTION(ExceptionCallback), this, asCALL_CDECL);
    context->SetLineCallback(asFUNCTION(LineCallback), this, asCALL_CDECL);
    context->SetUserData(this, kHostContextUserData);
    return context;
}

bool CASEngine::IsHostContext(asIScriptContext* context) const
{
    return context && context->GetUserData(kHostContextUserData) == this;
}

bool CASEngine::RegisterGlobalFunctions()
{
    asIScriptEngine* e = m_engine;
    RegisterGlobal(e, "void print(const string &in)", MethodAsGlobal<&CASEngine::ScriptPrint>(), this);
    RegisterGlobal(e, "double rand(double min=0,double max=1)", MethodAsGlobal<&CASEngine::ScriptRand>(), this);
    RegisterGlobal(e, "int system(const string &in)", MethodAsGlobal<&CASEngine::ScriptSystem>(), this);
    RegisterGlobal(e, "int system(const string &in,string& out)",
                   MethodAsGlobal<&CASEngine::ScriptSystemWithOutput>(), this);
    e->RegisterObjectType("bytecode", 0, asOBJ_REF);
    RegisterBehaviour(e, "bytecode", asBEHAVE_ADDREF, "void f()", ObjLast<&ByteCodeAddRef>());
    RegisterBehaviour(e, "bytecode", asBEHAVE_RELEASE, "void f()", ObjLast<&ByteCodeRelease>());
    RegisterGlobal(e, "bool exec(const string &in)", MethodAsGlobal<&CASEngine::ScriptExec>(), this);
    RegisterGlobal(e, "bool exec(const bytecode &in)", MethodAsGlobal<&CASEngine::ScriptExecByteCode>(), this);
    RegisterGlobal(e, "bytecode@ compile(const string &in)", MethodAsGlobal<&CASEngine::ScriptCompile>(), this);
    RegisterGlobal(e, "any@ eval(const string &in)", MethodAsGlobal<&CASEngine::ScriptEval>(), this);
    RegisterGlobal(e, "any@ eval(const bytecode &in)", MethodAsGlobal<&CASEngine::ScriptEvalByteCode>(), this);
    // Only the last registration decides: it fails when anything it needs is missing.
    return RegisterGlobal(e, "bytecode@ compileEval(const string &in)",
                          MethodAsGlobal<&CASEngine::ScriptCompileEval>(), this)
           >= 0;
}

void CASEngine::EndScriptThreads()
{
    // Runs from the destructor too: nothing may leave it. A script thread
    // waiting for a trial compile gives up now.
    m_trialStop->store(true);
    bool ended = true;
    try {
        if (m_engine)
            ended = StopScriptThreads(m_engine);
        FlushThreadLines();
    } catch (...) {
    }
    if (ended || !m_engine) {
        m_trialStop = std::make_shared<std::atomic<bool>>(false);
        return;
    }
    // A script thread is still in a call (a window that closes does not wait
    // for it): the engine stays its own until it ends, nothing leads from
    // the engine to this wrapper any more, and what still runs here from now
    // on takes a lock of its own.
    DetachAllScripts();
    if (m_context) {
        m_context->Release();
        m_context = nullptr;
    }
    m_engine->ClearMessageCallback();
    m_engine->SetUserData(nullptr, kWrapperUserData);
    LeaveEngineToScriptThreads(m_engine);
    m_engine = nullptr;
    m_module = nullptr;
    m_execution = std::make_shared<CScriptExecutionLock>();
    m_trialStop = std::make_shared<std::atomic<bool>>(false);
}

void CASEngine::Reset()
{
    EndScriptThreads();
    DetachAllScripts();
    if (m_context) {
        m_context->Release();
        m_context = nullptr;
    }
    if (m_engine) {
        ReleaseHandlesOfCollectedObjects(m_engine);
        m_engine->ShutDownAndRelease();
        m_engine = nullptr;
    }
    delete m_builder;
    m_builder = nullptr;
    m_module = nullptr;
    m_includeDepth = 0;
    m_includedFiles = 0;
    m_includeRefused = false;
    m_buildSection.clear();
    m_sectionsPending = false;
    m_buildText.clear();
    m_builtSeen.clear();
    m_openGLRegistered = false;
    m_graphicsRegistered = false;
    m_guiRegistered = false;
    asThreadCleanup();
}

void CASEngine::AddReadableFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    std::lock_guard lock(m_foldersLock);
    if (std::find(m_readableFolders.begin(), m_readableFolders.end(), folder) == m_readableFolders.end())
        m_readableFolders.push_back(folder);
}

std::vector<std::string> CASEngine::GetReadableFolders() const
{
    std::lock_guard lock(m_foldersLock);
    return m_readableFolders;
}

void CASEngine::SetContentDataFolder(const std::string& folder)
{
    std::lock_guard lock(m_foldersLock);
    m_content = true;
    m_contentDataFolder = folder;
}

bool CASEngine::GetContentDataFolder(std::string& folder) const
{
    std::lock_guard lock(m_foldersLock);
    folder = m_contentDataFolder;
    return m_content;
}

void CASEngine::SetContentFolder(const std::string& folder)
{
    std::lock_guard lock(m_foldersLock);
    m_contentFolder = folder;
}

std::string CASEngine::GetContentFolder() const
{
    std::lock_guard lock(m_foldersLock);
    return m_contentFolder;
}

bool CASEngine::RequireLibrary(const char* name)
{
    if (!name)
        return false;
    const CScriptExecutionLock::CHold hold(m_execution.get());
    struct CLibrary
    {
        const char* name;
        bool CASEngine::*flag;
        bool (*registration)(asIScriptEngine*);
    };
    static const CLibrary kLibraries[] = {
        {"OpenGL", &CASEngine::m_openGLRegistered, &RegisterOpenGLBinding},
        {"Vk::Graphics", &CASEngine::m_graphicsRegistered, &RegisterGraphicsBinding},
        {"Vk::GUI", &CASEngine::m_guiRegistered, &RegisterGuiBinding},
    };
    for (const CLibrary& library : kLibraries) {
        if (std::strcmp(name, library.name) != 0)
            continue;
        if (!(this->*library.flag) && m_engine) {
            this->*library.flag = true;
            library.registration(m_engine);
        }
        return true;
    }
    return false;
}

namespace {

// Lines of script threads kept until the skin's thread tells them.
constexpr size_t kMaxThreadLines = 100;

} // namespace

bool CASEngine::LogLine(int type, const char* text)
{
    std::lock_guard lock(m_logLock);
    if (!m_messageLog)
        return false;
    if (IsScriptThread()) {
        if (m_threadLines.size() < kMaxThreadLines)
            m_threadLines.emplace_back(type, text ? text : "");
        else
            ++m_threadLinesDropped;
        return true;
    }
    m_messageLog->Log(type, text, 0);
    return true;
}

void CASEngine::FlushThreadLines()
{
    if (IsScriptThread())
        return;
    std::lock_guard lock(m_logLock);
    std::vector<std::pair<int, std::string>> lines;
    lines.swap(m_threadLines);
    const size_t dropped = std::exchange(m_threadLinesDropped, 0);
    if (!m_messageLog)
        return;
    for (const auto& [type, text] : lines)
        m_messageLog->Log(type, text.c_str(), 0);
    if (dropped > 0) {
        const std::string text = "Script threads: " + std::to_string(dropped) + " more lines were not kept.";
        m_messageLog->Log(1, text.c_str(), 0);
    }
}

void CASEngine::OnMessage(const asSMessageInfo* message)
{
    if (!message) {
        LogLine(2, "Unknown Error");
        return;
    }
    std::string line;
    if (message->type == asMSGTYPE_ERROR)
        line = "Error: ";
    else if (message->type == asMSGTYPE_WARNING)
        line = "Warning: ";
    line += message->message ? message->message : "";
    if (message->section)
        line += Position(message->section, message->row, message->col);
    LogLine(int(message->type), line.c_str());
}

void CASEngine::OnException(asIScriptContext* context)
{
    if (!context)
        return;
    std::string line = "Exception: ";
    const char* text = context->GetExceptionString();
    line += text ? text : "";
    const char* section = nullptr;
    int column = 0;
    const int row = context->GetExceptionLineNumber(&column, &section);
    if (section)
        line += Position(section, row, column);
    LogLine(0, line.c_str());
}

// Global script functions

void CASEngine::ScriptPrint(const std::string& text)
{
    if (LogLine(2, text.c_str()))
        return;
    if (!text.empty()) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
}

double CASEngine::ScriptRand(double min, double max)
{
    return m_random.Uniform(min, max);
}

bool CASEngine::CheckSystemAccess(const char* what)
{
    return Velk::AngelScriptEngine::CheckSystemAccess(m_engine, what);
}

int CASEngine::ScriptSystem(const std::string& command)
{
    if (!CheckSystemAccess("Running shell commands"))
        return -1;
    // The engine's other threads run while the command does; this wrapper
    // may go meanwhile (a script thread's command is not waited for).
    const std::shared_ptr<CScriptExecutionLock> lock = m_execution;
    const CScriptExecutionLock::CRelease waiting(lock.get());
    return int(Velk::System::RunShellCommand(command.c_str(), nullptr));
}

int CASEngine::ScriptSystemWithOutput(const std::string& command, std::string& output)
{
    output.clear();
    if (!CheckSystemAccess("Running shell commands"))
        return -1;
    Velk::Core::CCharString captured;
    int result = 0;
    {
        const std::shared_ptr<CScriptExecutionLock> lock = m_execution;
        const CScriptExecutionLock::CRelease waiting(lock.get());
        result = int(Velk::System::RunShellCommand(command.c_str(), &captured));
    }
    output.assign(captured.GetString(), size_t(captured.GetLength()));
    return result;
}

bool CASEngine::ScriptExec(const std::string& text)
{
    return ExecuteScript(text.c_str(), nullptr);
}

bool CASEngine::ScriptExecByteCode(const ByteCode& code)
{
    return code.GetItem().Run(nullptr);
}

CASEngine::ByteCode* CASEngine::ScriptCompile(const std::string& text)
{
    IASScript* script = CompileScript(text.c_str(), nullptr, nullptr, 0);
    return script ? new ByteCode(script) : nullptr;
}

CScriptAny* CASEngine::ScriptEval(const std::string& text)
{
    CScriptAny* result = nullptr;
    if (!EvaluateScript(WrapExpression(text.c_str()).c_str(), &result, m_anyTypeId, nullptr))
        return nullptr;
    return result;
}

CScriptAny* CASEngine::ScriptEvalByteCode(const ByteCode& code)
{
    CScriptAny* result = nullptr;
    if (!code.GetItem().Eval(&result, m_anyTypeId, nullptr))
        return nullptr;
    return result;
}

CASEngine::ByteCode* CASEngine::ScriptCompileEval(const std::string& text)
{
    IASScript* script = CompileExpression(WrapExpression(text.c_str()).c_str(), m_anyTypeId, nullptr);
    return script ? new ByteCode(script) : nullptr;
}

std::string CASEngine::WrapExpression(const char* text)
{
    std::string expression = text ? text : "";
    if (expression.find("return") != std::string::npos)
        return expression;
    if (!expression.empty() && expression.back() == ';')
        expression.pop_back();
    return "return any(" + expression + ");";
}

} // namespace Velk::AngelScriptEngine
