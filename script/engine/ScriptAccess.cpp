#include "script/engine/ScriptAccess.h"

#include "core/files/FileSystem.h"
#include "script/engine/CASEngine.h"

#include <angelscript.h>

#include <filesystem>
#include <memory>

namespace Velk::AngelScriptEngine {

namespace fs = std::filesystem;

namespace {

// The path with symbolic links resolved as far as it exists, the rest
// normalised; empty when it cannot be had.
fs::path Resolve(const fs::path& path)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        return fs::path();
    return resolved;
}

fs::path KnownFolder(char* (*get)())
{
    std::unique_ptr<char[]> folder(get());
    if (!folder || !*folder.get())
        return fs::path();
    return Resolve(fs::path(folder.get()));
}

// True when path lies strictly below root (both resolved).
bool IsBelow(const fs::path& path, const fs::path& root)
{
    if (root.empty() || path.empty())
        return false;
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue; // a trailing separator of the root
        if (p == path.end() || *p != *r)
            return false;
    }
    for (; p != path.end(); ++p) {
        if (!p->empty())
            return true;
    }
    return false;
}

} // namespace

void RaiseScriptException(const char* text)
{
    if (AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext())
        context->SetException(text);
}

bool CheckSystemAccess(AngelScript::asIScriptEngine* engine, const char* what)
{
    const CASEngine* wrapper = CASEngine::FromEngine(engine);
    if (wrapper && wrapper->HasSystemAccess())
        return true;
    RaiseScriptException((std::string(what) + " is disabled for scripts").c_str());
    return false;
}

bool IsInUserDataFolders(const std::string& path, const std::string& base)
{
    if (path.empty())
        return false;
    fs::path target(path);
    if (target.is_relative()) {
        std::error_code error;
        const fs::path from = base.empty() ? fs::current_path(error) : fs::path(base);
        if (error)
            return false;
        target = from / target;
    }
    const fs::path resolved = Resolve(target);
    return IsBelow(resolved, KnownFolder(&Velk::System::GetAppDataFolder))
           || IsBelow(resolved, KnownFolder(&Velk::System::GetDocumentsFolder));
}

bool CheckWritablePath(const std::string& path, const std::string& base)
{
    if (IsInUserDataFolders(path, base))
        return true;
    RaiseScriptException(("Writing outside the user's data folders is not allowed: " + path).c_str());
    return false;
}

} // namespace Velk::AngelScriptEngine
