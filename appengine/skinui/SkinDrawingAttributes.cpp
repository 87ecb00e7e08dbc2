#include "appengine/skinui/SkinDrawingAttributes.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "gui/core/IWidget.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <cstring>
#include <string>

namespace Velk::AppEngine {

namespace {

struct CBlendModeName
{
    const char* name;
    int mode;
};

// cairo's operator order; 13 (saturate) has no name here.
constexpr CBlendModeName kBlendModes[] = {
    {"clear", 0},        {"src", 1},         {"src_over", 2},     {"src_in", 3},       {"src_out", 4},
    {"src_atop", 5},     {"dst", 6},         {"dst_over", 7},     {"dst_in", 8},       {"dst_out", 9},
    {"dst_atop", 10},    {"xor", 11},        {"plus", 12},        {"multiply", 14},    {"screen", 15},
    {"overlay", 16},     {"darken", 17},     {"lighten", 18},     {"color_dodge", 19}, {"color_burn", 20},
    {"hard_light", 21},  {"soft_light", 22}, {"difference", 23},  {"exclusion", 24},   {"hue", 25},
    {"saturation", 26},  {"color", 27},      {"value", 28},
};

constexpr int kSourceOver = 2;

bool Has(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    return attributes.GetValue(name) != nullptr;
}

} // namespace

int ParseBlendMode(const char* text)
{
    if (!text)
        return kSourceOver;
    for (const CBlendModeName& entry : kBlendModes)
        if (std::strcmp(entry.name, text) == 0)
            return entry.mode;
    return kSourceOver;
}

int ReadDrawStyle(const Velk::Containers::IConstNamedAttributes& attributes, const char* prefix)
{
    const std::string name = std::string(prefix ? prefix : "") + "draw_style";
    if (AttributeEquals(attributes, name.c_str(), "points"))
        return 0;
    if (AttributeEquals(attributes, name.c_str(), "wireframe"))
        return 1;
    return 2;
}

void ApplyLightWidgetDrawingAttributes(Velk::GUI::ILightWidget& widget,
                                       const Velk::Containers::IConstNamedAttributes& attributes)
{
    const char* buffering = Has(attributes, "buffered") ? "buffered" : "anti_flicker";
    if (IsAttributeTrue(attributes, buffering))
        widget.SetBuffered(true);
    if (const char* mode = attributes.GetValue("blend_mode"))
        widget.SetBlendMode(ParseBlendMode(mode));
}

void ApplyNativeWidgetDrawingAttributes(Velk::GUI::IWidget& widget,
                                        const Velk::Containers::IConstNamedAttributes& attributes,
                                        int refreshPriority)
{
    int type = 2;
    if (AttributeEquals(attributes, "offscreen_type", "card"))
        type = 1;
    else if (AttributeEquals(attributes, "offscreen_type", "none"))
        type = 0;
    if (Has(attributes, "anti_flicker") && !IsAttributeTrue(attributes, "anti_flicker"))
        type = 0;
    if (Has(attributes, "buffered") && !IsAttributeTrue(attributes, "buffered"))
        type = 0;
    widget.SetOffscreenType(type);
    if (Has(attributes, "redraw_priority"))
        widget.SetHighRedrawPriority(AttributeEquals(attributes, "redraw_priority", "high"));
    else if (refreshPriority > 1)
        widget.SetHighRedrawPriority(true);
}

} // namespace Velk::AppEngine
