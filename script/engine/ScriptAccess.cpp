#include "script/engine/ScriptAccess.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/access/ContentFolders.h"
#include "appengine/actions/ContentAccess.h"
#include "script/engine/CASEngine.h"

#include <angelscript.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>

namespace Velk::AngelScriptEngine {

namespace {

void RaiseWriteRefusal(const std::string& path)
{
    RaiseScriptException(
        ("Writing outside the user's data folders is not allowed: " + Velk::System::PrintablePath(path)).c_str());
}

// Where the running script writes: the data folder of the content its
// engine runs while system access is off, else the product's writable
// folders (an engine of no content, or one the host let do more).
struct SWriteRule
{
    bool content = false;
    std::string dataFolder;
};

SWriteRule ActiveWriteRule()
{
    SWriteRule rule;
    AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext();
    const CASEngine* wrapper = context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
    if (wrapper && !wrapper->HasSystemAccess())
        rule.content = wrapper->GetContentDataFolder(rule.dataFolder);
    return rule;
}

// A path of content's: a relative one lies in its data folder. "" when it
// lies anywhere else (or there is no data folder).
std::string ContentTarget(const SWriteRule& rule, const std::string& path, const std::string& base)
{
    if (rule.dataFolder.empty())
        return std::string();
    const std::string target = AbsoluteScriptPath(path, base.empty() ? rule.dataFolder : base);
    return Velk::System::IsBelowFolders(target, std::string(), {rule.dataFolder}) ? target : std::string();
}

void RaiseContentWriteRefusal(const SWriteRule& rule, const std::string& path)
{
    RaiseScriptException(
        ("Writing outside the skin's data folder" +
         (rule.dataFolder.empty() ? std::string() : " '" + Velk::System::PrintablePath(rule.dataFolder) + "'") +
         " is not allowed: " + Velk::System::PrintablePath(path))
            .c_str());
}

void RaiseReadRefusal(const std::string& path)
{
    RaiseScriptException(("Reading outside the skin's and the product's folders is not allowed: " +
                          Velk::System::PrintablePath(path))
                             .c_str());
}

} // namespace

void RaiseScriptException(const char* text)
{
    if (AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext())
        context->SetException(text);
}

namespace {

thread_local bool t_scriptThread = false;
thread_local size_t t_callWork = 0;

// About a millisecond of scanning.
constexpr size_t kHeavyCallWork = size_t(1) << 20;

} // namespace

bool FitsStringLimit(uint64_t size)
{
    AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext();
    const CASEngine* wrapper = context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
    if (!wrapper || size <= wrapper->GetMaxObjectBytes())
        return true;
    RaiseScriptException("String size limit exceeded");
    return false;
}

void CountCallWork(size_t units)
{
    t_callWork += units;
}

void CountHeavyCall()
{
    t_callWork = std::max(t_callWork, kHeavyCallWork);
}

bool TakeHeavyCallWork()
{
    if (t_callWork < kHeavyCallWork)
        return false;
    t_callWork = 0;
    return true;
}

bool IsScriptThread()
{
    return t_scriptThread;
}

CScriptThreadScope::CScriptThreadScope()
    : m_previous(t_scriptThread)
{
    t_scriptThread = true;
}

CScriptThreadScope::~CScriptThreadScope()
{
    t_scriptThread = m_previous;
}

std::string GetScriptThreadRefusal(const std::string& what)
{
    return "'" + what +
           "' belongs to the skin's thread: a script thread cannot use it; send the value to the skin's script "
           "instead";
}

bool RefuseOnScriptThread(const char* what)
{
    if (!t_scriptThread)
        return false;
    RaiseScriptException(GetScriptThreadRefusal(what ? what : "").c_str());
    return true;
}

bool CheckSystemAccess(AngelScript::asIScriptEngine* engine, const char* what)
{
    const CASEngine* wrapper = CASEngine::FromEngine(engine);
    if (wrapper && wrapper->HasSystemAccess())
        return true;
    RaiseScriptException((std::string(what) + " is disabled for scripts").c_str());
    return false;
}

std::vector<std::string> GetWritableFolders()
{
    return Velk::AppEngine::GetContentWritableFolders();
}

std::vector<std::string> GetReadableFolders(AngelScript::asIScriptEngine* engine)
{
    std::vector<std::string> extra;
    const CASEngine* wrapper = CASEngine::FromEngine(engine);
    if (wrapper) {
        extra = wrapper->GetReadableFolders();
        // The content's own folder, where a relative name is read.
        if (const std::string folder = wrapper->GetContentFolder(); !folder.empty())
            extra.push_back(folder);
    }
    // What the user chose in a dialog of the engine's skin window.
    if (const Velk::AppEngine::CSkinAuthority* authority = wrapper ? wrapper->GetAuthority() : nullptr)
        for (const std::string& chosen : authority->GetChosenPaths())
            extra.push_back(chosen);
    return Velk::AppEngine::GetContentReadableFolders(extra);
}

std::string AbsoluteScriptPath(const std::string& path, const std::string& base)
{
    return Velk::System::AbsoluteContentPath(path, base);
}

bool IsInUserDataFolders(const std::string& path, const std::string& base)
{
    return Velk::System::IsBelowFolders(path, base, GetWritableFolders());
}

bool CheckWritablePath(const std::string& path, const std::string& base)
{
    if (const SWriteRule rule = ActiveWriteRule(); rule.content) {
        if (!ContentTarget(rule, path, base).empty())
            return true;
        RaiseContentWriteRefusal(rule, path);
        return false;
    }
    if (IsInUserDataFolders(path, base))
        return true;
    RaiseWriteRefusal(path);
    return false;
}

int OpenWritableFile(const std::string& path, int flags, const std::string& base)
{
    if (!IsInUserDataFolders(path, base)) {
        RaiseWriteRefusal(path);
        return -1;
    }
    const int file = Velk::System::OpenConfinedFile(path, base, GetWritableFolders(), flags);
    if (file < 0 && Velk::System::IsConfinementRefusal(errno))
        RaiseWriteRefusal(path);
    return file;
}

int OpenReadableFile(AngelScript::asIScriptEngine* engine, const std::string& path, const std::string& base)
{
    const CASEngine* wrapper = CASEngine::FromEngine(engine);
    if (wrapper && wrapper->HasSystemAccess()) {
        const std::string absolute = AbsoluteScriptPath(path, base);
        if (absolute.empty()) {
            RaiseReadRefusal(path);
            return -1;
        }
        return Velk::System::OpenRegularFile(absolute, O_RDONLY);
    }
    std::string from = base;
    if (from.empty() && wrapper && !path.empty() && path[0] != '/') {
        // A relative name is first the content's own data file, where its
        // writes of that name land; then its folder's file.
        std::string dataFolder;
        if (wrapper->GetContentDataFolder(dataFolder) && !dataFolder.empty() &&
            Velk::System::IsBelowFolders(path, dataFolder, {dataFolder})) {
            const int file = Velk::System::OpenConfinedFile(path, dataFolder, {dataFolder}, O_RDONLY);
            if (file >= 0 || errno != ENOENT) {
                if (file < 0 && Velk::System::IsConfinementRefusal(errno))
                    RaiseReadRefusal(path);
                return file;
            }
        }
        from = wrapper->GetContentFolder();
    }
    const int file = Velk::System::OpenConfinedFile(path, from, GetReadableFolders(engine), O_RDONLY);
    if (file < 0 && Velk::System::IsConfinementRefusal(errno))
        RaiseReadRefusal(path);
    return file;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size)
{
    if (const SWriteRule rule = ActiveWriteRule(); rule.content) {
        const std::string target = ContentTarget(rule, path, std::string());
        if (target.empty()) {
            RaiseContentWriteRefusal(rule, path);
            return false;
        }
        // Down from the product's folder, made as needed, through no link.
        if (Velk::AppEngine::GUIActions::WriteDataFolderFile(
                target, data, size, Velk::AppEngine::CDataFolderAccount::Of(rule.dataFolder)))
            return true;
        if (errno == EDQUOT) {
            RaiseScriptException(("Not written, the skin's data folder would hold more than it may (" +
                                  std::to_string(Velk::AppEngine::ContentBudgets::kMaxDataFolderBytes >> 20) +
                                  " MiB in all): " + Velk::System::PrintablePath(path))
                                     .c_str());
            return false;
        }
        if (Velk::System::IsConfinementRefusal(errno))
            RaiseContentWriteRefusal(rule, path);
        return false;
    }
    if (!IsInUserDataFolders(path)) {
        RaiseWriteRefusal(path);
        return false;
    }
    if (Velk::System::WriteConfinedFile(path, GetWritableFolders(), data, size))
        return true;
    if (Velk::System::IsConfinementRefusal(errno))
        RaiseWriteRefusal(path);
    return false;
}

} // namespace Velk::AngelScriptEngine
