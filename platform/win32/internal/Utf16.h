#pragma once

// UTF-16 <-> UTF-8 for the stand-in's own use (face names, window texts).
#include "platform/win32/WinTypes.h"

#include <string>

namespace Velk::Platform::Detail {

// Unpaired surrogates become U+FFFD. A negative length reads up to the NUL.
std::string ToUtf8(const WCHAR* text, int length = -1);
// Invalid UTF-8 bytes are taken as Latin-1, byte by byte.
std::u16string ToUtf16(const char* text);
size_t WideLength(const WCHAR* text);

} // namespace Velk::Platform::Detail
