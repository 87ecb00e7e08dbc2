#pragma once

#include "core/files/ConfinedFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AngelScript {
class asIScriptEngine;
}

// What scripts may reach outside the process, and how refusals reach them.
// Every script binding that names a file goes through here: the text is
// checked, the folder it lies in is decided, and the file is opened below a
// handle of that folder with no symbolic link followed, so the file checked
// is the file used.
namespace Velk::AngelScriptEngine {

// Sets a script exception on the context that runs on this thread; does
// nothing when no script runs.
void RaiseScriptException(const char* text);
// True when a string of size bytes is allowed in the running script's engine;
// else raises "String size limit exceeded".
bool FitsStringLimit(uint64_t size);

// A script thread (the "Thread" binding's) runs on this thread. The skin's
// objects belong to the skin's own thread: a script thread never uses them.
bool IsScriptThread();
// Marks the calling thread as a script thread for a scope.
class CScriptThreadScope
{
public:
    CScriptThreadScope();
    ~CScriptThreadScope();
    CScriptThreadScope(const CScriptThreadScope&) = delete;
    CScriptThreadScope& operator=(const CScriptThreadScope&) = delete;

private:
    bool m_previous;
};
// On a script thread: raises "'<what>' belongs to the skin's thread: a script
// thread cannot use it; send the value to the skin's script instead" and
// answers true (the caller then leaves the object alone).
bool RefuseOnScriptThread(const char* what);
std::string GetScriptThreadRefusal(const std::string& what);

// Work a registered function did in its call (bytes it went over, elements
// it moved), counted on the calling thread. A heavy call counts as many
// lines: the line callback that follows it looks at the clock, the turn and
// the budgets at once, as it would after its usual number of lines.
void CountCallWork(size_t units);
// True once the work counted since the last true passed that bound.
bool TakeHeavyCallWork();
// A call heavy whatever it counted (a compile).
void CountHeavyCall();

// True when the engine's wrapper allows shell commands and file access; else
// raises "<what> is disabled for scripts" and answers false.
bool CheckSystemAccess(AngelScript::asIScriptEngine* engine, const char* what);

// The folders scripts may write in: the product's sub-folders of the user's
// application data folder and of the documents folder. Their parents hold
// other programs' files, so they stay out of reach.
std::vector<std::string> GetWritableFolders();

// The folders scripts may read in while system access is off: the writable
// ones, the product's data folder beside the module and the folders the
// engine took its scripts from (or was given).
std::vector<std::string> GetReadableFolders(AngelScript::asIScriptEngine* engine);

using Velk::System::CConfinedEntry;
using Velk::System::IsAcceptablePathText;
using Velk::System::OpenConfinedEntry;
using Velk::System::OpenedFilePath;
using Velk::System::ReadWholeFile;

// The path made absolute (against base, or the current folder without one)
// and normalised without touching the file system; empty when that fails.
std::string AbsoluteScriptPath(const std::string& path, const std::string& base = std::string());

// True when path lies strictly below one of the writable folders.
bool IsInUserDataFolders(const std::string& path, const std::string& base = std::string());

// Whether the running script may write path: in its content's data folder
// (a relative path lies there) while system access is off and its engine
// runs content, else IsInUserDataFolders. Raises "Writing outside the user's
// data folders is not allowed: <path>" (or "... the skin's data folder ...")
// when it answers false.
bool CheckWritablePath(const std::string& path, const std::string& base = std::string());

// A file for writing below the writable folders (flags of open(2), O_NOFOLLOW
// added), or -1 with the writing exception raised.
int OpenWritableFile(const std::string& path, int flags, const std::string& base = std::string());

// A file for reading: below the readable folders while system access is off,
// anywhere otherwise, or -1 with an exception raised ("Reading outside the
// skin's and the product's folders is not allowed: <path>" when refused).
int OpenReadableFile(AngelScript::asIScriptEngine* engine, const std::string& path,
                     const std::string& base = std::string());

// Replaces a file where CheckWritablePath allows (below the writable
// folders, or in the content's data folder, made as needed) with data:
// written to a new file beside it, then renamed over it, so that a failure
// leaves the old file whole. False, with the writing exception raised when
// refused.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);

} // namespace Velk::AngelScriptEngine
