#include "core/clipboard/ClipboardFormats.h"

#include "core/clipboard/CClipboard.h"

#include <algorithm>
#include <cstring>

namespace Velk::System::Win32 {

UINT ClipboardFormatFromName(const char* name)
{
    return CClipboard::GetFormatId(name);
}

int ClipboardFormatToName(UINT format, char* buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    char name[256];
    CClipboard::GetFormatName(format, name);
    int n = std::min(int(std::strlen(name)), length - 1);
    while (n > 0 && n < int(std::strlen(name)) && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, name, size_t(n));
    buffer[n] = 0;
    return n;
}

} // namespace Velk::System::Win32
