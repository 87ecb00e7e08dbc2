#pragma once

// File lists and Unicode text on any clipboard. Blocks that come from
// outside are read within their size: a malformed block counts as absent.
#include "core/clipboard/IClipboard.h"
#include "core/containers/CCharString.h"

namespace Velk::GUI::Win32 {

const char* GetFileDropFormatName();
const char* GetUnicodeTextFormatName();
bool HasFileDrop(Velk::System::IClipboard& clipboard);
bool HasUnicodeText(Velk::System::IClipboard& clipboard);
// The first file of a DROPFILES block.
bool ReadFileDrop(Velk::System::IClipboard& clipboard, Velk::Core::CCharString& path);
// False when absent; an empty block leaves the text as it was.
bool ReadUnicodeText(Velk::System::IClipboard& clipboard, Velk::Core::CCharString& text);
// A DROPFILES block (2n + 24 bytes for a path of n UTF-16 units).
bool WriteFileDrop(Velk::System::IClipboard& clipboard, const char* path);
// The UTF-16 text and its terminator (2n + 2 bytes).
bool WriteUnicodeText(Velk::System::IClipboard& clipboard, const char* text);

} // namespace Velk::GUI::Win32
