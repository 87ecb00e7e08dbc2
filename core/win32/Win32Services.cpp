#include "core/win32/Win32Services.h"

namespace Velk::Win32 {

bool IsWow64()
{
    return false;
}

const char* GetUnicodeTextFormatName()
{
    return "Velk::Win32::CF_UNICODETEXT";
}

const char* GetFileDropFormatName()
{
    return "Velk::Win32::CF_HDROP";
}

} // namespace Velk::Win32
