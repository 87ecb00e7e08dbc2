#pragma once

#include "platform/win32/WinTypes.h"

namespace Velk::System::Win32 {

// "Velk::Win32::CF_UNICODETEXT" is 13, "Velk::Win32::CF_HDROP" 15, a null
// name 0, any other name the format registered under it.
UINT ClipboardFormatFromName(const char* name);
// The name of a format into a buffer of a length (cut to fit, "" when the
// format has no name); the length of the text written.
int ClipboardFormatToName(UINT format, char* buffer, int length);

} // namespace Velk::System::Win32
