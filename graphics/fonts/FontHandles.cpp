#include "graphics/fonts/FontHandles.h"

#include "core/win32/Win32UTF8Windows.h"
#include "platform/win32/WinGdi.h"

#include <cstring>

namespace Velk::Graphics {

BYTE QualityToGdi(int32_t quality)
{
    switch (quality) {
    case kFontQualityAntialiased: return ANTIALIASED_QUALITY;
    case kFontQualityClearType: return CLEARTYPE_QUALITY;
    case kFontQualityNotAntialiased: return NONANTIALIASED_QUALITY;
    default: return DEFAULT_QUALITY;
    }
}

int32_t QualityFromGdi(BYTE quality)
{
    switch (quality) {
    case ANTIALIASED_QUALITY: return kFontQualityAntialiased;
    case CLEARTYPE_QUALITY: return kFontQualityClearType;
    case NONANTIALIASED_QUALITY: return kFontQualityNotAntialiased;
    default: return kFontQualityDefault;
    }
}

HFONT CreateFontFromDescription(const IFontDescription& description)
{
    LOGFONTA font{};
    font.lfHeight = description.GetSizeMode() == kFontSizeEm ? -description.GetSize() : description.GetSize();
    font.lfWeight = description.GetWeight();
    font.lfItalic = description.IsItalic() ? 1 : 0;
    font.lfUnderline = description.IsUnderline() ? 1 : 0;
    font.lfStrikeOut = description.IsStrikeOut() ? 1 : 0;
    font.lfQuality = QualityToGdi(description.GetQuality());
    const char* face = description.GetFaceName() ? description.GetFaceName() : "";
    size_t n = std::strlen(face);
    if (n > LF_FACESIZE - 1) {
        // Never cut inside a UTF-8 character.
        n = LF_FACESIZE - 1;
        while (n > 0 && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(font.lfFaceName, face, n);
    font.lfFaceName[n] = 0;
    return Velk::System::Win32UTF8::CreateFontIndirectA(&font);
}

bool ReadFontDescription(HFONT font, IFontDescription& description)
{
    LOGFONTW lf{};
    if (!font || GetObjectW(font, sizeof(lf), &lf) != int(sizeof(lf)))
        return false;
    Velk::Core::CCharString face;
    Velk::System::Win32UTF8::LogFontFaceNameToUTF8(lf, face);
    description.SetFaceName(face.GetString());
    description.SetSize(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, lf.lfHeight <= 0 ? kFontSizeEm : kFontSizeCell);
    description.SetQuality(QualityFromGdi(lf.lfQuality));
    description.SetWeight(lf.lfWeight);
    description.SetItalic(lf.lfItalic == 1);
    description.SetUnderline(lf.lfUnderline == 1);
    description.SetStrikeOut(lf.lfStrikeOut == 1);
    return true;
}

double GetFontEmHeight(HFONT font, HDC dc)
{
    if (!font)
        return 0.0;
    LOGFONTW lf{};
    if (GetObjectW(font, sizeof(lf), &lf) != int(sizeof(lf)))
        return 0.0;
    if (lf.lfHeight <= 0)
        return -double(lf.lfHeight);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, font);
    TEXTMETRICW tm{};
    const bool measured = GetTextMetricsW(memory, &tm) != FALSE;
    SelectObject(memory, previous);
    DeleteDC(memory);
    return measured ? double(lf.lfHeight - tm.tmInternalLeading) : double(lf.lfHeight);
}

} // namespace Velk::Graphics
