#pragma once

namespace Velk::System {

// Decides whether a file met by FindFileRecursive is the one sought.
class IFileMatcher
{
public:
    virtual bool Matches(const char* folder, const char* fileName) = 0;
    virtual ~IFileMatcher() = default;
};

bool PathExists(const char* path);
bool IsDirectory(const char* path);
// True when created or already there.
bool CreateFolder(const char* path);
bool CreateFolderRecursive(const char* path);

// Known folders, as new texts (delete[]); the empty text when a folder cannot
// be had. Every root can be moved by an environment variable:
//   program files    VELK_PROGRAM_FILES_DIR (default /opt)
//   application data XDG_DATA_HOME (default $HOME/.local/share), created
//   documents        XDG_DOCUMENTS_DIR (default $HOME/Documents), created
char* GetProgramFilesFolder();
char* GetProgramFiles32Folder();
// Null: only a 32-bit process on a 64-bit system has a separate one.
char* GetProgramFiles64Folder();
char* GetAppDataFolder();
char* GetDocumentsFolder();

// Opens file with the shell, or with application, which receives the file
// name as its one argument ("explorer.exe" gets "/select," before it). A file
// wrapped in double quotes is passed without them.
bool ShellOpen(const char* file, const char* application);

// Depth-first search below folder, in the order the folders list their
// entries; symbolic links to folders are not entered. found gets a new text
// (delete[]) "folder/name" or null.
bool FindFileRecursive(const char* folder, const char* fileName, char*& found, IFileMatcher* matcher = nullptr);

} // namespace Velk::System
