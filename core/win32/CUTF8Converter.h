#pragma once

#include "platform/win32/WinTypes.h"

namespace Velk::System {

// Reusable conversion buffers between UTF-8 and UTF-16. Returned texts stay
// valid until the next conversion of the same kind or the converter's end;
// the detach operations hand the buffer to the caller (delete[]).
class CUTF8Converter
{
public:
    CUTF8Converter() = default;
    ~CUTF8Converter();
    CUTF8Converter(const CUTF8Converter&) = delete;
    CUTF8Converter& operator=(const CUTF8Converter&) = delete;

    const WCHAR* ToWide(const char* text);
    const WCHAR* FromMultiByte(UINT codePage, const char* text);
    const char* ToUTF8(const WCHAR* text);
    const char* ToMultiByte(UINT codePage, const WCHAR* text);

    char* DetachUTF8(const WCHAR* text);
    WCHAR* DetachWide(const char* text);

private:
    int m_wideCapacity = 0;
    int m_narrowCapacity = 0;
    WCHAR* m_wide = nullptr;
    char* m_narrow = nullptr;
};

} // namespace Velk::System
