// The add-ons' "file" and "filesystem" types, registered here with the same
// declarations as the add-ons' own registrations, but with every entry point
// that reaches the file system behind the engine's system-access setting and
// every write confined to the user's data folders. Files are opened here,
// below the allowed folder, and handed to the add-on already open; changes of
// the file-system type are made here on the same confined entries, with paths
// composed once (absolute, or below the object's current folder).

#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/CASEngine.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/datetime.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scriptfilesystem.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

bool Allowed(const char* what = "File access")
{
    asIScriptContext* context = asGetActiveContext();
    return context && CheckSystemAccess(context->GetEngine(), what);
}

// file

CScriptFile* NewFile()
{
    return new CScriptFile();
}

void FileAddRef(CScriptFile* file)
{
    file->AddRef();
}

void FileRelease(CScriptFile* file)
{
    file->Release();
}

int FileOpen(const std::string& name, const std::string& mode, CScriptFile* file)
{
    asIScriptContext* context = asGetActiveContext();
    if (!Allowed())
        return -1;
    if (mode != "r" && mode != "w" && mode != "a")
        return -1;
    // Anything but plain reading may create or change the file.
    const int opened = mode == "r" ? OpenReadableFile(context->GetEngine(), name)
                                   : OpenWritableFile(name, O_WRONLY | O_CREAT);
    if (opened < 0)
        return -1;
    // The add-on opens the very file this handle holds.
    const int result = file->Open(OpenedFilePath(opened), mode);
    ::close(opened);
    return result;
}

// The add-on reads length bytes into a string made that long first, and a
// line whatever its length: both are read here in pieces, to the string
// limit, so a call makes no more than the file gives and the limit allows.
constexpr unsigned kReadPiece = 64 * 1024;

bool FitsString(uint64_t size)
{
    asIScriptContext* context = asGetActiveContext();
    const CASEngine* wrapper = context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
    if (!wrapper || size <= wrapper->GetMaxObjectBytes())
        return true;
    RaiseScriptException("String size limit exceeded");
    return false;
}

std::string ReadString(asUINT length, CScriptFile* file)
{
    std::string text;
    while (text.size() < length) {
        const unsigned piece = unsigned(std::min<uint64_t>(kReadPiece, length - text.size()));
        const std::string part = file->ReadString(piece);
        if (!FitsString(text.size() + part.size()))
            return std::string();
        text += part;
        if (part.size() < piece)
            break;
    }
    return text;
}

std::string ReadLine(CScriptFile* file)
{
    std::string line;
    for (;;) {
        const int at = file->GetPos();
        const std::string part = file->ReadString(4096);
        if (part.empty())
            break;
        const size_t end = part.find('\n');
        const size_t taken = end == std::string::npos ? part.size() : end + 1;
        if (!FitsString(line.size() + taken))
            return std::string();
        line.append(part, 0, taken);
        if (end != std::string::npos) {
            file->SetPos(at + int(taken));
            break;
        }
    }
    return line;
}

// filesystem

CScriptFileSystem* NewFileSystem()
{
    return new CScriptFileSystem();
}

void FileSystemAddRef(CScriptFileSystem* fs)
{
    fs->AddRef();
}

void FileSystemRelease(CScriptFileSystem* fs)
{
    fs->Release();
}

// The path as the object uses it: absolute, or below its current folder.
std::string Compose(const CScriptFileSystem* fs, const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    return fs->GetCurrentPath() + "/" + path;
}

// The confined entry of a path to change; false with the writing exception
// raised when it lies outside the writable folders or behind a link.
bool OpenForChange(const CScriptFileSystem* fs, const std::string& path, CConfinedEntry& entry)
{
    if (!OpenConfinedEntry(Compose(fs, path), std::string(), GetWritableFolders(), entry)) {
        if (errno != ENOENT)
            RaiseScriptException(("Writing outside the user's data folders is not allowed: " + path).c_str());
        return false;
    }
    return true;
}

bool ChangeCurrentPath(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() && IsAcceptablePathText(path) && fs->ChangeCurrentPath(Compose(fs, path));
}

std::string GetCurrentPath(CScriptFileSystem* fs)
{
    return Allowed() ? fs->GetCurrentPath() : std::string();
}

CScriptArray* GetDirs(CScriptFileSystem* fs)
{
    return Allowed() ? fs->GetDirs() : nullptr;
}

CScriptArray* GetFiles(CScriptFileSystem* fs)
{
    return Allowed() ? fs->GetFiles() : nullptr;
}

bool IsDir(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() && IsAcceptablePathText(path) && fs->IsDir(Compose(fs, path));
}

bool IsLink(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() && IsAcceptablePathText(path) && fs->IsLink(Compose(fs, path));
}

asINT64 GetSize(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() && IsAcceptablePathText(path) ? fs->GetSize(Compose(fs, path)) : -1;
}

int MakeDir(const std::string& path, CScriptFileSystem* fs)
{
    CConfinedEntry entry;
    if (!Allowed() || !OpenForChange(fs, path, entry))
        return -1;
    return ::mkdirat(entry.Folder(), entry.Name().c_str(), 0777) == 0 ? 0 : -1;
}

int RemoveDir(const std::string& path, CScriptFileSystem* fs)
{
    CConfinedEntry entry;
    if (!Allowed() || !OpenForChange(fs, path, entry))
        return -1;
    return ::unlinkat(entry.Folder(), entry.Name().c_str(), AT_REMOVEDIR) == 0 ? 0 : -1;
}

// A link is deleted as itself, never what it points to.
int DeleteFile(const std::string& path, CScriptFileSystem* fs)
{
    CConfinedEntry entry;
    if (!Allowed() || !OpenForChange(fs, path, entry))
        return -1;
    return ::unlinkat(entry.Folder(), entry.Name().c_str(), 0) == 0 ? 0 : -1;
}

int CopyFile(const std::string& source, const std::string& target, CScriptFileSystem* fs)
{
    asIScriptContext* context = asGetActiveContext();
    if (!Allowed() || !IsAcceptablePathText(source))
        return -1;
    CConfinedEntry entry;
    if (!OpenForChange(fs, target, entry))
        return -1;
    // Opened by the same rule, below the folder: a link there is refused.
    const int from = OpenReadableFile(context->GetEngine(), Compose(fs, source));
    if (from < 0)
        return -1;
    const int to = OpenWritableFile(Compose(fs, target), O_WRONLY | O_CREAT | O_TRUNC);
    bool copied = to >= 0;
    char buffer[65536];
    while (copied) {
        const ssize_t count = ::read(from, buffer, sizeof(buffer));
        if (count == 0)
            break;
        if (count < 0) {
            copied = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; copied && done < count;) {
            const ssize_t written = ::write(to, buffer + done, size_t(count - done));
            copied = written > 0 || (written < 0 && errno == EINTR);
            if (written > 0)
                done += written;
        }
    }
    ::close(from);
    if (to >= 0)
        copied = ::close(to) == 0 && copied;
    return copied ? 0 : -1;
}

// Moving takes the source away: both ends must be writable.
int Move(const std::string& source, const std::string& target, CScriptFileSystem* fs)
{
    CConfinedEntry from;
    CConfinedEntry to;
    if (!Allowed() || !OpenForChange(fs, source, from) || !OpenForChange(fs, target, to))
        return -1;
    return ::renameat(from.Folder(), from.Name().c_str(), to.Folder(), to.Name().c_str()) == 0 ? 0 : -1;
}

CDateTime GetCreateDateTime(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() && IsAcceptablePathText(path) ? fs->GetCreateDateTime(Compose(fs, path)) : CDateTime();
}

CDateTime GetModifyDateTime(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() && IsAcceptablePathText(path) ? fs->GetModifyDateTime(Compose(fs, path)) : CDateTime();
}

int OffsetOfByteOrderFlag()
{
    CScriptFile* file = new CScriptFile();
    const auto offset = reinterpret_cast<const char*>(&file->mostSignificantByteFirst)
                        - reinterpret_cast<const char*>(file);
    file->Release();
    return int(offset);
}

bool RegisterFile(asIScriptEngine* e)
{
    const char* t = "file";
    bool ok = e->RegisterObjectType(t, 0, asOBJ_REF) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_FACTORY, "file @f()", Function<&NewFile>()) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_ADDREF, "void f()", ObjLast<&FileAddRef>()) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_RELEASE, "void f()", ObjLast<&FileRelease>()) >= 0;
    ok &= RegisterMethod(e, t, "int open(const string &in, const string &in)", ObjLast<&FileOpen>()) >= 0;
    ok &= RegisterMethod(e, t, "int close()", Method<&CScriptFile::Close>()) >= 0;
    ok &= RegisterMethod(e, t, "int getSize() const", Method<&CScriptFile::GetSize>()) >= 0;
    ok &= RegisterMethod(e, t, "bool isEndOfFile() const", Method<&CScriptFile::IsEOF>()) >= 0;
    ok &= RegisterMethod(e, t, "string readString(uint)", ObjLast<&ReadString>()) >= 0;
    ok &= RegisterMethod(e, t, "string readLine()", ObjLast<&ReadLine>()) >= 0;
    ok &= RegisterMethod(e, t, "int64 readInt(uint)", Method<&CScriptFile::ReadInt>()) >= 0;
    ok &= RegisterMethod(e, t, "uint64 readUInt(uint)", Method<&CScriptFile::ReadUInt>()) >= 0;
    ok &= RegisterMethod(e, t, "float readFloat()", Method<&CScriptFile::ReadFloat>()) >= 0;
    ok &= RegisterMethod(e, t, "double readDouble()", Method<&CScriptFile::ReadDouble>()) >= 0;
    ok &= RegisterMethod(e, t, "int writeString(const string &in)", Method<&CScriptFile::WriteString>()) >= 0;
    ok &= RegisterMethod(e, t, "int writeInt(int64, uint)", Method<&CScriptFile::WriteInt>()) >= 0;
    ok &= RegisterMethod(e, t, "int writeUInt(uint64, uint)", Method<&CScriptFile::WriteUInt>()) >= 0;
    ok &= RegisterMethod(e, t, "int writeFloat(float)", Method<&CScriptFile::WriteFloat>()) >= 0;
    ok &= RegisterMethod(e, t, "int writeDouble(double)", Method<&CScriptFile::WriteDouble>()) >= 0;
    ok &= RegisterMethod(e, t, "int getPos() const", Method<&CScriptFile::GetPos>()) >= 0;
    ok &= RegisterMethod(e, t, "int setPos(int)", Method<&CScriptFile::SetPos>()) >= 0;
    ok &= RegisterMethod(e, t, "int movePos(int)", Method<&CScriptFile::MovePos>()) >= 0;
    ok &= e->RegisterObjectProperty(t, "bool mostSignificantByteFirst", OffsetOfByteOrderFlag()) >= 0;
    return ok;
}

bool RegisterFileSystem(asIScriptEngine* e)
{
    const char* t = "filesystem";
    bool ok = e->RegisterObjectType(t, 0, asOBJ_REF) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_FACTORY, "filesystem @f()", Function<&NewFileSystem>()) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_ADDREF, "void f()", ObjLast<&FileSystemAddRef>()) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_RELEASE, "void f()", ObjLast<&FileSystemRelease>()) >= 0;
    ok &= RegisterMethod(e, t, "bool changeCurrentPath(const string &in)", ObjLast<&ChangeCurrentPath>()) >= 0;
    ok &= RegisterMethod(e, t, "string getCurrentPath() const", ObjLast<&GetCurrentPath>()) >= 0;
    ok &= RegisterMethod(e, t, "array<string> @getDirs() const", ObjLast<&GetDirs>()) >= 0;
    ok &= RegisterMethod(e, t, "array<string> @getFiles() const", ObjLast<&GetFiles>()) >= 0;
    ok &= RegisterMethod(e, t, "bool isDir(const string &in) const", ObjLast<&IsDir>()) >= 0;
    ok &= RegisterMethod(e, t, "bool isLink(const string &in) const", ObjLast<&IsLink>()) >= 0;
    ok &= RegisterMethod(e, t, "int64 getSize(const string &in) const", ObjLast<&GetSize>()) >= 0;
    ok &= RegisterMethod(e, t, "int makeDir(const string &in)", ObjLast<&MakeDir>()) >= 0;
    ok &= RegisterMethod(e, t, "int removeDir(const string &in)", ObjLast<&RemoveDir>()) >= 0;
    ok &= RegisterMethod(e, t, "int deleteFile(const string &in)", ObjLast<&DeleteFile>()) >= 0;
    ok &= RegisterMethod(e, t, "int copyFile(const string &in, const string &in)", ObjLast<&CopyFile>()) >= 0;
    ok &= RegisterMethod(e, t, "int move(const string &in, const string &in)", ObjLast<&Move>()) >= 0;
    ok &= RegisterMethod(e, t, "datetime getCreateDateTime(const string &in) const", ObjLast<&GetCreateDateTime>()) >= 0;
    ok &= RegisterMethod(e, t, "datetime getModifyDateTime(const string &in) const", ObjLast<&GetModifyDateTime>()) >= 0;
    return ok;
}

} // namespace

bool RegisterFileLibraries(asIScriptEngine* engine)
{
    const bool file = RegisterFile(engine);
    const bool fileSystem = RegisterFileSystem(engine);
    return file && fileSystem;
}

} // namespace Velk::AngelScriptEngine
