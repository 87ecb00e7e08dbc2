#include "core/files/FileSystem.h"

#include "core/files/CDirectoryWalker.h"
#include "core/files/CFilePath.h"
#include "core/utilities/StringFunctions.h"
#include "core/win32/Win32Services.h"
#include "core/win32/Win32UTF8.h"
#include "platform/win32/Shell.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Velk::System {

namespace W = Win32UTF8;

namespace {

char* NewText(const std::string& text)
{
    return CoreUtilities::DuplicateString(text.c_str());
}

std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// XDG variables count only when they hold an absolute path.
std::string XdgOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : fallback;
}

// A folder below the home folder, or the empty text without a home.
std::string HomeFolder(const char* below)
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return std::string();
    CFilePath path(home);
    path.Append(below);
    path.Normalize();
    return path.GetString();
}

// The folder, created when missing; the empty text when it cannot be.
char* KnownFolder(std::string folder, bool create)
{
    if (folder.empty())
        return NewText("");
    CFilePath path(folder.c_str());
    path.Normalize();
    if (create && !CreateFolderRecursive(path.GetString()))
        return NewText("");
    return NewText(path.GetString());
}

bool SearchFolder(const CFilePath& folder, const char* fileName, char*& found, IFileMatcher* matcher, int depth)
{
    // A bound on the depth keeps hostile trees (or loops through bind
    // mounts) from exhausting the stack.
    if (depth > 256)
        return false;
    CDirectoryWalker walker(folder.GetString());
    for (walker.Start(); !walker.IsDone(); walker.Next()) {
        const char* name = walker.GetValue();
        if (walker.IsDirectory()) {
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || walker.IsSymbolicLink())
                continue;
            CFilePath sub(folder);
            sub.Append(name);
            if (SearchFolder(sub, fileName, found, matcher, depth + 1))
                return true;
            continue;
        }
        const bool accepted =
            matcher ? matcher->Matches(folder.GetString(), name) : CoreUtilities::StringEquals(name, fileName);
        if (accepted) {
            CFilePath path(folder);
            path.Append(name);
            found = path.Detach();
            return true;
        }
    }
    return false;
}

} // namespace

bool PathExists(const char* path)
{
    return W::PathFileExistsA(path) == 1;
}

bool IsDirectory(const char* path)
{
    return path && W::PathIsDirectoryA(path) == FILE_ATTRIBUTE_DIRECTORY;
}

bool CreateFolder(const char* path)
{
    return W::CreateDirectoryA(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool CreateFolderRecursive(const char* path)
{
    if (PathExists(path))
        return true;
    CFilePath copy(path);
    copy.Normalize();
    copy.EnsureTrailingBackslash();
    if (copy.IsEmpty())
        return false;
    if (CreateFolder(path))
        return true;
    CFilePath parent(copy);
    parent.GoToParent();
    // The root is its own parent: nothing further up to create.
    CFilePath self(copy);
    self.Normalize();
    if (parent == self)
        return false;
    return CreateFolderRecursive(parent.GetString()) && CreateFolder(path);
}

char* GetProgramFilesFolder()
{
    return KnownFolder(EnvOr("VELK_PROGRAM_FILES_DIR", "/opt"), false);
}

char* GetProgramFiles32Folder()
{
    return GetProgramFilesFolder();
}

char* GetProgramFiles64Folder()
{
    if (!Velk::Win32::IsWow64())
        return nullptr;
    return GetProgramFilesFolder();
}

char* GetAppDataFolder()
{
    return KnownFolder(XdgOr("XDG_DATA_HOME", HomeFolder(".local/share")), true);
}

char* GetDocumentsFolder()
{
    return KnownFolder(XdgOr("XDG_DOCUMENTS_DIR", HomeFolder("Documents")), true);
}

bool ShellOpen(const char* file, const char* application)
{
    std::string program;
    std::string parameters;
    if (!CoreUtilities::IsNullOrEmpty(application)) {
        program = application;
        if (program == "explorer.exe")
            parameters = "/select,";
        // The program gets its parameters as one argument and no shell strips
        // quotes here: the file goes as it is named, and a file quoted the way a
        // command line would want it loses its quotes.
        if (!CoreUtilities::IsNullOrEmpty(file)) {
            const size_t length = std::strlen(file);
            if (length >= 2 && file[0] == '"' && file[length - 1] == '"')
                parameters.append(file + 1, length - 2);
            else
                parameters += file;
        }
        // With an application the request always has parameters (maybe
        // none to pass): it runs that program.
        const HINSTANCE result = ShellExecuteA(nullptr, "open", program.c_str(), parameters.c_str(), nullptr,
                                               SW_SHOWNORMAL);
        return reinterpret_cast<intptr_t>(result) > 32;
    }
    // Without one the file is a document: the launcher opens it with the
    // desktop's opener, never runs it, even when it is an executable or the
    // name of a program on the PATH.
    program = CoreUtilities::NonNull(file);
    const HINSTANCE result = ShellExecuteA(nullptr, "open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(result) > 32;
}

bool FindFileRecursive(const char* folder, const char* fileName, char*& found, IFileMatcher* matcher)
{
    found = nullptr;
    if (!folder)
        return false;
    return SearchFolder(CFilePath(folder), fileName, found, matcher, 0);
}

} // namespace Velk::System
