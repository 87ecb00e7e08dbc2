#pragma once

#include "graphics/fonts/CFont.h"
#include "graphics/fonts/CFontDescription.h"
#include "graphics/fonts/IFont.h"
#include "graphics/fonts/SystemFonts.h"

#include <climits>
#include <cmath>
#include <memory>

namespace Velk::AppEngine {

// How a font owner gives and takes its font. Owners take a font by
// reference (drawers), by pointer (native controls, which copy it) or as a
// description (the ruler); an owner without a font yet reads the system
// message font (null when there is none either).
template <class TOwner>
struct TFontAccess
{
    static const Velk::Graphics::IFont* Get(TOwner& owner)
    {
        const Velk::Graphics::IFont* font = owner.GetFont();
        return font ? font : Velk::Graphics::GetSystemMessageFont();
    }
    static void Set(TOwner& owner, const Velk::Graphics::IFont& font)
    {
        if constexpr (requires { owner.SetFont(font); })
            owner.SetFont(font);
        else if constexpr (requires { owner.SetFont(&font); })
            owner.SetFont(&font);
        else
            owner.SetFont(font.GetDescription());
    }
};

// Rounds half away from zero, within the int32 range.
inline int32_t RoundFontSize(double value)
{
    const double rounded = std::trunc(value >= 0.0 ? value + 0.5 : value - 0.5);
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return int32_t(rounded);
}

// Publishes one owner's font as size, italic, bold and face name. Sizes are
// in skin units: the font's height divided by the pixel scale factor in
// effect when the adapter was made. Every write changes a copy of the
// owner's font and hands it to the owner. The owner is not owned.
template <class TOwner>
class FontWrapper
{
public:
    FontWrapper(TOwner* owner, double scale) : m_owner(owner), m_scale(scale) {}

    double GetFontSize() const
    {
        const int32_t size = Description().GetSize();
        if (m_scale == 0.0)
            return size;
        return RoundFontSize(size / m_scale);
    }
    void SetFontSize(double value)
    {
        if (std::isnan(value))
            return;
        const double scaled = m_scale == 0.0 ? value : value * m_scale;
        Change([scaled](Velk::Graphics::IFontDescription& d) { d.SetSize(RoundFontSize(scaled), d.GetSizeMode()); });
    }
    int IsItalic() const { return Description().IsItalic() ? 1 : 0; }
    void SetItalic(int value)
    {
        Change([value](Velk::Graphics::IFontDescription& d) { d.SetItalic(value != 0); });
    }
    int IsBold() const { return Description().GetWeight() >= 700 ? 1 : 0; }
    void SetBold(int value)
    {
        Change([value](Velk::Graphics::IFontDescription& d) { d.SetWeight(value != 0 ? 700 : 400); });
    }
    const char* GetFontName() const { return Description().GetFaceName(); }
    void SetFontName(const char* name)
    {
        Change([name](Velk::Graphics::IFontDescription& d) { d.SetFaceName(name); });
    }

    TOwner* GetOwner() const { return m_owner; }
    double GetScale() const { return m_scale; }

private:
    // Without any font, the defaults of a description.
    const Velk::Graphics::IFontDescription& Description() const
    {
        static const Velk::Graphics::CFontDescription none;
        const Velk::Graphics::IFont* font = TFontAccess<TOwner>::Get(*m_owner);
        return font ? font->GetDescription() : none;
    }
    template <class TChange>
    void Change(TChange change)
    {
        const Velk::Graphics::IFont* font = TFontAccess<TOwner>::Get(*m_owner);
        std::unique_ptr<Velk::Graphics::IFont> copy(font ? font->Clone()
                                                         : new Velk::Graphics::CFont(Velk::Graphics::CFontDescription()));
        change(copy->GetDescription());
        TFontAccess<TOwner>::Set(*m_owner, *copy);
    }

    TOwner* m_owner;
    double m_scale;
};

} // namespace Velk::AppEngine
