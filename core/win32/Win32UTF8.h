#pragma once

// The UTF-8 layer: entry points under the names of the narrow Win32 functions
// that take and return UTF-8. Linux file names are bytes and our text is
// UTF-8 throughout, so on this platform the wrappers call POSIX directly and
// report failures through the thread's last error (GetLastError).
#include "platform/win32/WinTypes.h"

#include <cstdio>

namespace Velk::System::Win32UTF8 {

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MAX_PATH = 260;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

// Conversion primitives. Input that is not valid UTF-8 is taken as a whole in
// the fallback code page (ISO 8859-1 here: every byte is the code point of the
// same value). A count of -1 includes the terminator; an output size of 0
// measures. The result is the number of units/bytes written (or needed).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int byteCount, WCHAR* out, int outSize);
// Always UTF-8; unpaired surrogates become U+FFFD.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int unitCount, char* out, int outSize,
                        const char* defaultChar, BOOL* usedDefault);

// Runtime library
FILE* fopen(const char* fileName, const char* mode);
int fopen_s(FILE** file, const char* fileName, const char* mode);

// Kernel: files and folders
BOOL CreateDirectoryA(const char* path, void* securityAttributes);
BOOL RemoveDirectoryA(const char* path);
BOOL DeleteFileA(const char* path);
BOOL CopyFileA(const char* existing, const char* newName, BOOL failIfExists);
BOOL MoveFileA(const char* existing, const char* newName);
BOOL MoveFileExA(const char* existing, const char* newName, DWORD flags);
DWORD GetFileAttributesA(const char* path);
BOOL SetCurrentDirectoryA(const char* path);
// Text results: with a buffer, the length without terminator when it fits,
// else the size needed (buffer untouched); without one, the size needed.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
DWORD GetTempPathA(DWORD size, char* buffer);
// Joins a relative path to the current folder and resolves "." and "..";
// filePart (when given) points after the last separator in buffer.
// "<path>/<up to 3 prefix bytes><hex number>.TMP" into name (MAX_PATH
// bytes). With unique 0 a free number is chosen and the empty file created.
// Returns the number, 0 on failure or when the name does not fit.
UINT GetTempFileNameA(const char* path, const char* prefix, UINT unique, char* name);
DWORD GetFullPathNameA(const char* path, DWORD size, char* buffer, char** filePart);

// Kernel: process
// The UTF-8 length of the value without terminator; 0 when absent or when it
// does not fit. A null buffer measures.
DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableA(const char* name, const char* value);
// The file of the module (null: the executable). With a buffer, the length
// without terminator, 0 when it does not fit; without one (or size 0), the
// length of the whole name, however long.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
// The handle (base address) of a loaded module found by file name or base
// name; null gives the executable's.
HMODULE GetModuleHandleA(const char* moduleName);
// Modules. A module handle is the module's base address, as on the platform
// the code was designed for, whatever way the module came to be loaded; the
// layer keeps its own load counts on top of the loader's.
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;
HMODULE LoadLibraryA(const char* fileName);
BOOL FreeLibrary(HMODULE module);
void* GetProcAddress(HMODULE module, const char* name);
// With FLAG_FROM_ADDRESS, moduleName is an address inside the module. Unless
// FLAG_UNCHANGED_REFCOUNT (or FLAG_PIN) is given, a found module gains one
// reference that FreeLibrary gives back.
BOOL GetModuleHandleEx(DWORD flags, const char* moduleName, HMODULE* module);
// The process's command line, arguments quoted where they hold blanks.
const char* GetCommandLineA();
// The fallback code page is single-byte: there are no lead bytes.
BOOL IsDBCSLeadByte(BYTE byte);

// Shell path functions, over UTF-8 with '/' as separator ('\' accepted).
BOOL PathFileExistsA(const char* path);
// FILE_ATTRIBUTE_DIRECTORY for a folder, else 0.
UINT PathIsDirectoryA(const char* path);
BOOL PathIsRelativeA(const char* path);
const char* PathFindFileNameA(const char* path);
char* PathFindFileNameA(char* path);
BOOL PathRemoveFileSpecA(char* path);
char* PathAddBackslashA(char* path);
// destination holds MAX_PATH bytes.
BOOL PathCanonicalizeA(char* destination, const char* path);
char* PathCombineA(char* destination, const char* folder, const char* file);
BOOL PathAppendA(char* path, const char* more);
// Matches a name against one or more ';'-separated wildcard specs.
BOOL PathMatchSpecA(const char* file, const char* spec);

// User: character stepping over UTF-8.
char* CharNextA(const char* text);

// The module's attach/detach handler: nothing is late-bound or cached per
// module here; always succeeds.
BOOL OnModuleAttachDetach(HMODULE module, DWORD reason, void* reserved);

} // namespace Velk::System::Win32UTF8
