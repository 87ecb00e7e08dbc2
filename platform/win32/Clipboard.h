#pragma once

// The platform stand-in's clipboard: one in-memory clipboard per process with
// the system's standard formats, registered formats, ownership by the thread
// that opened it and a "busy" state while another program holds it.
#include "platform/win32/WinBase.h"
#include "platform/win32/WinTypes.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes ownership of memory (from GlobalAlloc) on success.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The clipboard keeps the memory; it is valid while the clipboard is open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
UINT RegisterClipboardFormatW(const WCHAR* name);
int GetClipboardFormatNameW(UINT format, WCHAR* name, int maxCount);
DWORD GetClipboardSequenceNumber();

namespace Velk::Platform {

// Simulates another program that keeps the clipboard open: every
// OpenClipboard fails while held.
void SetClipboardHeldByOtherProgram(bool held);
// Empties the clipboard, forgets registered formats and any holder (tests).
void ResetClipboard();

} // namespace Velk::Platform
