#include "appengine/skinui/SkinFontAttributes.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "core/serialization/IMessageLog.h"
#include "graphics/drawers/I2DGraphics.h"
#include "graphics/fonts/IFontDescription.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace Velk::AppEngine {

namespace {

constexpr int kWarning = 1;

bool IsEmpty(const char* text)
{
    return !text || !*text;
}

// The base-10 integer at the start of the text (strtol's reading); false
// when no digit was read.
bool ParseLeadingInt(const char* text, long& value)
{
    if (IsEmpty(text))
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    if (errno == ERANGE)
        value = value < 0 ? -kMaxSkinPixels : kMaxSkinPixels;
    value = std::clamp<long>(value, -kMaxSkinPixels, kMaxSkinPixels);
    return true;
}

int32_t ClampFont(int64_t size)
{
    return int32_t(std::clamp<int64_t>(size, 0, kMaxFontPixels));
}

} // namespace

int32_t SkinUnitsToPixels(double value, double scale)
{
    if (!std::isfinite(scale))
        scale = 1.0;
    double pixels = value * scale;
    if (std::isnan(pixels))
        return 0;
    pixels = std::clamp(pixels, double(-kMaxSkinPixels), double(kMaxSkinPixels));
    return int32_t(pixels < 0 ? pixels - 0.5 : pixels + 0.5);
}

void ApplyWidgetSize(Velk::Graphics::I2DSize& size, const Velk::Containers::IConstNamedAttributes& attributes,
                     double scale, const char* elementName, Velk::Core::IMessageLog* log)
{
    double width = GetDoubleAttributeStrict(attributes, "width", -1.0);
    double height = GetDoubleAttributeStrict(attributes, "height", -1.0);
    if (log) {
        const double factor = std::isfinite(scale) ? scale : 1.0;
        for (const auto& [name, value] : {std::pair<const char*, double>{"width", width}, {"height", height}}) {
            const double pixels = std::trunc(value) * factor;
            if (std::isnan(pixels) || std::fabs(pixels) <= double(kMaxSkinPixels))
                continue;
            const std::string text = std::string(IsEmpty(elementName) ? "element" : elementName) + " " + name + "=" +
                                     std::string(attributes.GetValue(name) ? attributes.GetValue(name) : "") +
                                     ": more than " + std::to_string(kMaxSkinPixels) +
                                     " pixels; it is limited to that.";
            log->Log(kWarning, text.c_str(), 0);
        }
    }
    Velk::Core::C2DSize result;
    size.GetSize(result);
    // Values are cut to whole units first (12.7 counts as 12); NaN is ignored.
    const auto whole = [](double v) {
        return std::isfinite(v) ? std::trunc(std::clamp(v, -double(kMaxSkinPixels), double(kMaxSkinPixels))) : -1.0;
    };
    width = whole(width);
    height = whole(height);
    if (width != -1)
        result.width = SkinUnitsToPixels(width, scale);
    if (height != -1)
        result.height = SkinUnitsToPixels(height, scale);
    size.SetSize(result);
}

void ApplyFontAttributes(Velk::Graphics::IFontDescription& font, int32_t& sizeMode,
                         const Velk::Containers::IConstNamedAttributes& attributes, double scale,
                         const char* elementName, Velk::Core::IMessageLog* log)
{
    const char* face = attributes.GetValue("font_face");
    if (!IsEmpty(face))
        font.SetFaceName(face);

    int32_t mode = sizeMode;
    if (AttributeEquals(attributes, "font_size_mode", "character"))
        mode = Velk::Graphics::kFontSizeEm;
    else if (AttributeEquals(attributes, "font_size_mode", "cell"))
        mode = Velk::Graphics::kFontSizeCell;

    long number = 0;
    const char* sizeText = attributes.GetValue("font_size");
    if (!ParseLeadingInt(sizeText, number))
        sizeText = attributes.GetValue("font_height");
    if (ParseLeadingInt(sizeText, number)) {
        const int64_t current = font.GetSize();
        int64_t size = SkinUnitsToPixels(double(number), scale);
        const bool percent = std::strchr(sizeText, '%') != nullptr;
        const bool relative = std::strchr(sizeText, '+') != nullptr || std::strchr(sizeText, '-') != nullptr;
        if (percent)
            size = current * number / 100;
        if (relative) {
            size = current + SkinUnitsToPixels(double(number), scale);
            if (size <= 0)
                size = 0;
        }
        if ((percent || relative) && mode != sizeMode && log) {
            const std::string text = std::string(elementName ? elementName : "") + " font_size=" + sizeText +
                                     ": mixing font size modes may result in unexpected font size";
            log->Log(kWarning, text.c_str(), 0);
        }
        font.SetSize(ClampFont(size), mode);
    }
    sizeMode = mode;

    if (AttributeEquals(attributes, "font_weight", "bold"))
        font.SetWeight(700);
    else if (AttributeEquals(attributes, "font_weight", "normal"))
        font.SetWeight(400);
    if (AttributeEquals(attributes, "text_decoration", "underline"))
        font.SetUnderline(true);
    else if (AttributeEquals(attributes, "text_decoration", "none"))
        font.SetUnderline(false);
    if (AttributeEquals(attributes, "font_style", "italic"))
        font.SetItalic(true);
    else if (AttributeEquals(attributes, "font_style", "normal"))
        font.SetItalic(false);
    static const struct
    {
        const char* name;
        int32_t quality;
    } kQualities[] = {{"cleartype", Velk::Graphics::kFontQualityClearType},
                      {"anti_alias", Velk::Graphics::kFontQualityAntialiased},
                      {"no_anti_alias", Velk::Graphics::kFontQualityNotAntialiased},
                      {"default", Velk::Graphics::kFontQualityDefault}};
    for (const auto& q : kQualities)
        if (AttributeEquals(attributes, "font_quality", q.name))
            font.SetQuality(q.quality);
}

} // namespace Velk::AppEngine
