// The add-ons' "file" and "filesystem" types, registered here with the same
// declarations as the add-ons' own registrations, but with every entry point
// that reaches the file system behind the engine's system-access setting and
// every write confined to the user's data folders.

#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/datetime.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scriptfilesystem.h>

#include <string>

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
    if (!Allowed())
        return -1;
    // Anything but plain reading may create or change the file.
    if (mode != "r" && !CheckWritablePath(name))
        return -1;
    return file->Open(name, mode);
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

bool Writable(const CScriptFileSystem* fs, const std::string& path)
{
    return CheckWritablePath(path, fs->GetCurrentPath());
}

bool ChangeCurrentPath(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() && fs->ChangeCurrentPath(path);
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
    return Allowed() && fs->IsDir(path);
}

bool IsLink(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() && fs->IsLink(path);
}

asINT64 GetSize(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() ? fs->GetSize(path) : -1;
}

// A change at one path: allowed, and writable there.
template <int (CScriptFileSystem::*Change)(const std::string&)>
int ChangeAt(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() && Writable(fs, path) ? (fs->*Change)(path) : -1;
}

int CopyFile(const std::string& source, const std::string& target, CScriptFileSystem* fs)
{
    return Allowed() && Writable(fs, target) ? fs->CopyFile(source, target) : -1;
}

// Moving takes the source away: both ends must be writable.
int Move(const std::string& source, const std::string& target, CScriptFileSystem* fs)
{
    return Allowed() && Writable(fs, source) && Writable(fs, target) ? fs->Move(source, target) : -1;
}

CDateTime GetCreateDateTime(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() ? fs->GetCreateDateTime(path) : CDateTime();
}

CDateTime GetModifyDateTime(const std::string& path, CScriptFileSystem* fs)
{
    return Allowed() ? fs->GetModifyDateTime(path) : CDateTime();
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
    ok &= RegisterMethod(e, t, "string readString(uint)", Method<&CScriptFile::ReadString>()) >= 0;
    ok &= RegisterMethod(e, t, "string readLine()", Method<&CScriptFile::ReadLine>()) >= 0;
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
    ok &= RegisterMethod(e, t, "int makeDir(const string &in)", ObjLast<&ChangeAt<&CScriptFileSystem::MakeDir>>()) >= 0;
    ok &= RegisterMethod(e, t, "int removeDir(const string &in)", ObjLast<&ChangeAt<&CScriptFileSystem::RemoveDir>>()) >= 0;
    ok &= RegisterMethod(e, t, "int deleteFile(const string &in)", ObjLast<&ChangeAt<&CScriptFileSystem::DeleteFile>>()) >= 0;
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
