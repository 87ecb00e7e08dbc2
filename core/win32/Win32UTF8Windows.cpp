#include "core/win32/Win32UTF8Windows.h"

#include "core/win32/CUTF8Converter.h"
#include "core/win32/Win32UTF8.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace Velk::System::Win32UTF8 {

namespace {

// UTF-16 copy of a text; integer resources and null pass through.
class CWideArgument
{
public:
    explicit CWideArgument(const char* text)
    {
        if (!text || IS_INTRESOURCE(text)) {
            m_pointer = reinterpret_cast<const WCHAR*>(text);
            return;
        }
        CUTF8Converter converter;
        if (const WCHAR* wide = converter.ToWide(text))
            m_text = wide;
        m_pointer = m_text.c_str();
    }

    const WCHAR* Get() const { return m_pointer; }

private:
    std::u16string m_text;
    const WCHAR* m_pointer = nullptr;
};

} // namespace

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    const CWideArgument cls(className), name(windowName);
    return ::CreateWindowExW(exStyle, cls.Get(), name.Get(), style, x, y, width, height, parent, menu, instance,
                             param);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const CWideArgument cls(wc->lpszClassName), menu(wc->lpszMenuName);
    const WNDCLASSEXW wide{sizeof(WNDCLASSEXW), wc->style,   wc->lpfnWndProc, wc->cbClsExtra,
                           wc->cbWndExtra,      wc->hInstance, wc->hIcon,     wc->hCursor,
                           wc->hbrBackground,   menu.Get(),  cls.Get(),       wc->hIconSm};
    return ::RegisterClassExW(&wide);
}

BOOL UnregisterClassA(const char* className, HINSTANCE instance)
{
    const CWideArgument cls(className);
    return ::UnregisterClassW(cls.Get(), instance);
}

BOOL SetWindowTextA(HWND window, const char* text)
{
    const CWideArgument wide(text);
    return ::SetWindowTextW(window, wide.Get());
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    const CWideArgument wideText(text), wideCaption(caption);
    return ::MessageBoxW(owner, wideText.Get(), wideCaption.Get(), type);
}

HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags)
{
    const CWideArgument wide(name);
    return ::LoadImageW(instance, wide.Get(), type, cx, cy, flags);
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font)
        return nullptr;
    ENUMLOGFONTEXDVW wide{};
    LOGFONTW& lf = wide.elfEnumLogfontEx.elfLogFont;
    std::memcpy(&lf, font, offsetof(LOGFONTA, lfFaceName));
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font->lfFaceName, LF_FACESIZE);
    const CWideArgument name(face);
    if (const WCHAR* w = name.Get()) {
        size_t n = 0;
        while (n < LF_FACESIZE - 1 && w[n])
            ++n;
        std::memcpy(lf.lfFaceName, w, n * sizeof(WCHAR));
    }
    return ::CreateFontIndirectExW(&wide);
}

void LogFontFaceNameToUTF8(const LOGFONTW& font, Velk::Core::CCharString& faceName)
{
    WCHAR face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, sizeof(font.lfFaceName));
    CUTF8Converter converter;
    const char* utf8 = converter.ToUTF8(face);
    faceName = utf8 ? utf8 : "";
}

} // namespace Velk::System::Win32UTF8
