#include "graphics/fonts/CFontDescription.h"

#include "core/utilities/CCharStringHash.h"

#include <cstring>

namespace Velk::Graphics {

namespace {

const char* Text(const char* text)
{
    return text ? text : "";
}

} // namespace

CFontDescription::CFontDescription(const CFontDescription& other)
    : IFontDescription()
    , m_faceName(other.m_faceName)
    , m_size(other.m_size)
    , m_quality(other.m_quality)
    , m_weight(other.m_weight)
    , m_italic(other.m_italic)
    , m_underline(other.m_underline)
    , m_strikeOut(other.m_strikeOut)
    , m_sizeMode(other.m_sizeMode)
{
}

CFontDescription::CFontDescription(const IFontDescription& other)
{
    Assign(other);
}

void CFontDescription::SetFaceName(const char* faceName)
{
    if (std::strcmp(m_faceName.GetString(), Text(faceName)) == 0)
        return;
    m_faceName = Text(faceName);
    m_changed.Notify();
}

void CFontDescription::SetSize(int32_t size, int32_t sizeMode)
{
    if (size == m_size && sizeMode == m_sizeMode)
        return;
    m_size = size;
    m_sizeMode = sizeMode;
    m_changed.Notify();
}

void CFontDescription::SetQuality(int32_t quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    m_changed.Notify();
}

void CFontDescription::SetWeight(int32_t weight)
{
    if (weight == m_weight)
        return;
    m_weight = weight;
    m_changed.Notify();
}

void CFontDescription::SetItalic(bool italic)
{
    if (italic == m_italic)
        return;
    m_italic = italic;
    m_changed.Notify();
}

void CFontDescription::SetUnderline(bool underline)
{
    if (underline == m_underline)
        return;
    m_underline = underline;
    m_changed.Notify();
}

void CFontDescription::SetStrikeOut(bool strikeOut)
{
    if (strikeOut == m_strikeOut)
        return;
    m_strikeOut = strikeOut;
    m_changed.Notify();
}

void CFontDescription::Assign(const CFontDescription& other)
{
    Assign(static_cast<const IFontDescription&>(other));
}

void CFontDescription::Assign(const IFontDescription& other)
{
    if (AreEqual(*this, other))
        return;
    m_faceName = Text(other.GetFaceName());
    m_size = other.GetSize();
    m_sizeMode = other.GetSizeMode();
    m_italic = other.IsItalic();
    m_quality = other.GetQuality();
    m_strikeOut = other.IsStrikeOut();
    m_underline = other.IsUnderline();
    m_weight = other.GetWeight();
    m_changed.Notify();
}

void CFontDescription::ResetToDefaults()
{
    const CFontDescription defaults;
    Assign(defaults);
}

bool CFontDescription::operator==(const CFontDescription& other) const
{
    return AreEqual(*this, other);
}

bool AreEqual(const IFontDescription& a, const IFontDescription& b)
{
    return std::strcmp(Text(a.GetFaceName()), Text(b.GetFaceName())) == 0 && a.GetSize() == b.GetSize() &&
           a.GetSizeMode() == b.GetSizeMode() && a.GetWeight() == b.GetWeight() &&
           a.GetQuality() == b.GetQuality() && a.IsStrikeOut() == b.IsStrikeOut() &&
           a.IsUnderline() == b.IsUnderline() && a.IsItalic() == b.IsItalic();
}

uint32_t HashFontFaceName(const IFontDescription& description)
{
    return Velk::CoreUtilities::ComputeStringHash(description.GetFaceName());
}

} // namespace Velk::Graphics
