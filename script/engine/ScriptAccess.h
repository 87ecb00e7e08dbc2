#pragma once

#include <string>

namespace AngelScript {
class asIScriptEngine;
}

// What scripts may reach outside the process, and how refusals reach them.
namespace Velk::AngelScriptEngine {

// Sets a script exception on the context that runs on this thread; does
// nothing when no script runs.
void RaiseScriptException(const char* text);

// True when the engine's wrapper allows shell commands and file access; else
// raises "<what> is disabled for scripts" and answers false.
bool CheckSystemAccess(AngelScript::asIScriptEngine* engine, const char* what);

// True when path (absolute, or relative to base, or to the current folder
// without one) lies below one of the user's data folders: the application
// data folder or the documents folder. Symbolic links are followed as far as
// the path exists; ".." cannot climb out.
bool IsInUserDataFolders(const std::string& path, const std::string& base = std::string());

// IsInUserDataFolders, raising "Writing outside the user's data folders is not
// allowed: <path>" when it answers false.
bool CheckWritablePath(const std::string& path, const std::string& base = std::string());

} // namespace Velk::AngelScriptEngine
