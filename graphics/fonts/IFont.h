#pragma once

#include "graphics/fonts/IFontDescription.h"
#include "platform/win32/WinTypes.h"

namespace Velk::Graphics {

// A font description and the GDI font made from it on demand; changing the
// description makes the next GetHandle follow.
class IFont
{
public:
    virtual const IFontDescription& GetDescription() const = 0;
    virtual IFontDescription& GetDescription() = 0;
    // Em height in pixels, measured on the DC when the GDI height is a cell height.
    virtual double GetEmHeight(HDC dc) const = 0;
    // A new font of the same class and description (the caller's).
    virtual IFont* Clone() const = 0;
    virtual HFONT GetHandle() const = 0;
    virtual HFONT GetHandle() = 0;
    virtual ~IFont() = default;
};

} // namespace Velk::Graphics
