#include "appengine/skinui/SkinTextAttributes.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinui/SkinFontAttributes.h"
#include "core/attributes/INamedAttributes.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/drawers/TextMeasuring.h"
#include "gui/controls/CTextEditBoxBase.h"

#include <cmath>

namespace Velk::AppEngine {

namespace {

constexpr uint32_t kSingleLine = 1;
constexpr uint32_t kWordBreak = 2;

bool IsEmpty(const char* text)
{
    return !text || !*text;
}

// A whole-number size in skin units, -1 when absent or unreadable.
int ReadStrictSize(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    const double v = GetDoubleAttributeStrict(attributes, name, -1.0);
    if (!std::isfinite(v))
        return -1;
    return int(std::trunc(std::fmax(std::fmin(v, double(kMaxSkinPixels)), -double(kMaxSkinPixels))));
}

} // namespace

bool ApplyTextDrawerAttributes(Velk::Graphics::CTextDrawer& drawer,
                               const Velk::Containers::IConstNamedAttributes& attributes, const CTextStyle& style)
{
    using Velk::Graphics::CTextDrawer;
    drawer.SetFitText(false, false);
    drawer.SetOpacity(style.opacity);
    if (style.font)
        drawer.SetFont(*style.font);
    drawer.SetTextColor(style.textColor);

    const bool background = !IsEmpty(attributes.GetValue("background_color"));
    if (background) {
        Velk::Graphics::CColor3 color;
        ReadColorAttribute(color, attributes, "background_color", Velk::Graphics::CColor3());
        drawer.SetBackgroundColor(color);
    }
    drawer.SetTransparent(!background);

    if (AttributeEquals(attributes, "text_transform", "lowercase"))
        drawer.SetCaseTransform(CTextDrawer::kCaseLower);
    else if (AttributeEquals(attributes, "text_transform", "uppercase"))
        drawer.SetCaseTransform(CTextDrawer::kCaseUpper);
    if (AttributeEquals(attributes, "fit_text", "truncate"))
        drawer.SetTruncation(CTextDrawer::kTruncateCut);
    else if (AttributeEquals(attributes, "fit_text", "ellipsis"))
        drawer.SetTruncation(CTextDrawer::kTruncateEllipsis);
    else if (AttributeEquals(attributes, "fit_text", "abbreviate"))
        drawer.SetTruncation(CTextDrawer::kTruncateAbbreviate);

    Velk::Graphics::TextFormat format = drawer.GetTextFormat();
    format.flags = IsAttributeTrue(attributes, "multiline") ? 0 : kSingleLine;
    if (IsAttributeTrue(attributes, "word_break"))
        format.flags |= kWordBreak;
    format.horizontalAlignment = AttributeEquals(attributes, "text_h_align", "left")    ? 0
                                 : AttributeEquals(attributes, "text_h_align", "right") ? 2
                                                                                        : 1;
    format.verticalAlignment = AttributeEquals(attributes, "text_v_align", "top")      ? 0
                               : AttributeEquals(attributes, "text_v_align", "bottom") ? 2
                                                                                       : 1;
    format.angle = std::isfinite(style.escapement) ? style.escapement : 0.0;
    drawer.SetTextFormat(format);
    return background;
}

void ApplyTextSize(Velk::Graphics::CTextDrawer& drawer, const Velk::Containers::IConstNamedAttributes& attributes,
                   double scale, bool& widthGiven, bool& heightGiven)
{
    const int width = ReadStrictSize(attributes, "width");
    const int height = ReadStrictSize(attributes, "height");
    widthGiven = !IsEmpty(attributes.GetValue("width"));
    heightGiven = !IsEmpty(attributes.GetValue("height"));
    if (!widthGiven) {
        Velk::Graphics::TextFormat format = drawer.GetTextFormat();
        if (format.flags & kWordBreak) {
            format.flags &= ~kWordBreak;
            drawer.SetTextFormat(format);
        }
    }
    // Fitting sizes the axes without a given size to the text, its padding
    // growing with the skin's fonts.
    drawer.SetFitPadding(Velk::Graphics::kTextFitPadding * scale);
    drawer.SetFitText(!widthGiven, !heightGiven);
    Velk::Core::C2DSize size;
    drawer.GetSize(size);
    if (widthGiven)
        size.width = width == -1 ? 0 : SkinUnitsToPixels(width, scale);
    if (heightGiven)
        size.height = height == -1 ? 0 : SkinUnitsToPixels(height, scale);
    drawer.SetSize(size);
}

void ApplyTextEditBoxAttributes(Velk::GUI::Widgets::CTextEditBoxBase& box,
                                const Velk::Containers::IConstNamedAttributes& attributes, const CTextStyle& style)
{
    box.SetTextColor(style.textColor);
    Velk::Graphics::CColor3 color;
    ReadColorAttribute(color, attributes, "background_color", box.GetBackgroundColor());
    box.SetBackgroundColor(color);
    ReadColorAttribute(color, attributes, "background_color", box.GetEditBackgroundColor());
    ReadColorAttribute(color, attributes, "background_edit_color", color);
    box.SetEditBackgroundColor(color);
    box.SetShowEdges(!IsAttributeFalse(attributes, "show_edges"));
    if (style.font)
        box.SetFont(style.font);
    box.SetChangeOnType(IsAttributeTrue(attributes, "change_on_type"));
}

} // namespace Velk::AppEngine
