// The UTF-8 layer: any bytes convert to UTF-16 and back without running past
// a buffer, valid UTF-8 comes back unchanged, and valid UTF-16 too.

#include "core/win32/CUTF8Converter.h"
#include "core/win32/Win32UTF8.h"
#include "fuzz/FuzzSupport.h"

#include <utf8.h>

#include <cstring>
#include <string>
#include <vector>

namespace W = Velk::System::Win32UTF8;

namespace {

bool IsValidUtf16(const std::u16string& units)
{
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = bytes.c_str(); // up to the first NUL

    Velk::System::CUTF8Converter converter;
    const WCHAR* wide = converter.ToWide(text.c_str());
    const std::u16string units = wide ? std::u16string(wide) : std::u16string();
    const char* back = converter.ToUTF8(units.c_str());
    if (utf8::is_valid(text.begin(), text.end()))
        FUZZ_CHECK(back && text == back);
    converter.FromMultiByte(W::CP_ACP, text.c_str());
    converter.ToMultiByte(W::CP_ACP, units.c_str());
    delete[] converter.DetachUTF8(units.c_str());
    delete[] converter.DetachWide(text.c_str());

    // Explicit lengths, with embedded NULs, into buffers of exactly the size asked.
    if (!bytes.empty() && bytes.size() < 0x7FFFFFFF) {
        const int needed = W::MultiByteToWideChar(W::CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
        std::vector<WCHAR> out(size_t(needed > 0 ? needed : 0));
        if (needed > 0)
            FUZZ_CHECK(W::MultiByteToWideChar(W::CP_UTF8, 0, bytes.data(), int(bytes.size()), out.data(), needed) ==
                       needed);
    }

    // The same bytes read as UTF-16 units.
    std::u16string asUnits(size / 2, u'\0');
    std::memcpy(asUnits.data(), data, asUnits.size() * 2);
    asUnits = asUnits.c_str();
    const char* narrow = converter.ToUTF8(asUnits.c_str());
    const std::string narrowCopy = narrow ? narrow : "";
    const WCHAR* wideAgain = converter.ToWide(narrowCopy.c_str());
    if (IsValidUtf16(asUnits))
        FUZZ_CHECK(wideAgain && asUnits == wideAgain);
    if (!asUnits.empty()) {
        const int needed =
            W::WideCharToMultiByte(W::CP_UTF8, 0, asUnits.data(), int(asUnits.size()), nullptr, 0, nullptr, nullptr);
        std::vector<char> out(size_t(needed > 0 ? needed : 0));
        if (needed > 0)
            FUZZ_CHECK(W::WideCharToMultiByte(W::CP_UTF8, 0, asUnits.data(), int(asUnits.size()), out.data(), needed,
                                              nullptr, nullptr) == needed);
    }
    return 0;
}
