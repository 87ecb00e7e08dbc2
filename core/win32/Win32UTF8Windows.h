#pragma once

// The UTF-8 layer over the windowing and GDI functions: narrow entry points
// that take UTF-8 text, convert it to UTF-16 (text that is not UTF-8 is
// taken in the fallback code page) and call the wide function.
#include "core/containers/CCharString.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"

namespace Velk::System::Win32UTF8 {

// The class name may be an atom (a value up to 0xFFFF).
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
BOOL SetWindowTextA(HWND window, const char* text);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// The name may be an integer resource.
HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);
// A LOGFONTA whose face name is UTF-8, passed on to CreateFontIndirectExW;
// null for a null argument.
HFONT CreateFontIndirectA(const LOGFONTA* font);
// The face name of a LOGFONTW as UTF-8.
void LogFontFaceNameToUTF8(const LOGFONTW& font, Velk::Core::CCharString& faceName);

} // namespace Velk::System::Win32UTF8
