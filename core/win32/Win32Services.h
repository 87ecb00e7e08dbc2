#pragma once

// What the files and clipboard code asks of the GUI toolkit.
namespace Velk::Win32 {

// True when a 32-bit process runs on a 64-bit system; never the case here.
bool IsWow64();
// The names under which the clipboard and drag-and-drop code address the
// system's text and file-drop formats.
const char* GetUnicodeTextFormatName();
const char* GetFileDropFormatName();

} // namespace Velk::Win32
