#pragma once

// Kernel services the windowing code calls: movable memory blocks, atoms and
// the system modules whose exports are looked up by name.
#include "platform/win32/WinTypes.h"

constexpr UINT GMEM_FIXED = 0x0;
constexpr UINT GMEM_MOVEABLE = 0x2;
constexpr UINT GMEM_ZEROINIT = 0x40;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);

HANDLE GetProcessHeap();
void* HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, void* memory);
constexpr DWORD HEAP_ZERO_MEMORY = 0x8;

// Global atoms: names compare without regard to case; 0xC000 and above.
ATOM GlobalAddAtomA(const char* name);
ATOM GlobalAddAtomW(const WCHAR* name);
ATOM GlobalFindAtomA(const char* name);
ATOM GlobalFindAtomW(const WCHAR* name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomNameW(ATOM atom, WCHAR* buffer, int size);

// The stand-in's system modules ("user32.dll", "SHCore.dll", "gdi32.dll",
// "kernel32.dll", "comctl32.dll", "comdlg32.dll"): handles that resolve
// their exports by name. Other names are not found here.
HMODULE GetModuleHandleA(const char* name);
HMODULE GetModuleHandleW(const WCHAR* name);
FARPROC GetProcAddress(HMODULE module, const char* name);

// Casts an export to the type it is called through.
template <class T>
T GetProcAddressAs(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The temporary folder ($TMPDIR or /tmp) with a trailing '/', in UTF-16.
DWORD GetTempPathW(DWORD size, WCHAR* buffer);
// "<path>/<prefix up to 3 units><hex>.TMP"; with unique 0 a free name is
// chosen and the empty file created.
UINT GetTempFileNameW(const WCHAR* path, const WCHAR* prefix, UINT unique, WCHAR* name);
BOOL DeleteFileW(const WCHAR* path);
