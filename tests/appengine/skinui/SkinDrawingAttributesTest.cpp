// Blend modes, buffering, off-screen types and redraw priority read from
// skin attributes.
#include "appengine/skinui/SkinDrawingAttributes.h"
#include "core/attributes/CNamedAttributes.h"
#include "graphics/surface/IDrawSurface.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "tests/gui/TestWidgets.h"
#include "widgets/composition/C2DEmptyGraphics.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

using namespace Velk::AppEngine;
using Velk::Containers::CNamedAttributes;

namespace {

using CPairs = std::initializer_list<std::pair<const char*, const char*>>;

CNamedAttributes Attributes(CPairs pairs)
{
    CNamedAttributes a;
    for (const auto& p : pairs)
        a.SetValue(p.first, p.second);
    return a;
}

struct CLight : Velk::GUI::LightWidgets::CGraphicsLightWidget
{
    CLight() : CGraphicsLightWidget(new Velk::Graphics::C2DEmptyGraphics(true, true), true) {}
};

} // namespace

TEST(SkinDrawingAttributesTest, BlendModeNamesAreCairoOperators)
{
    const char* names[] = {"clear",     "src",        "src_over",   "src_in",     "src_out",    "src_atop",
                           "dst",       "dst_over",   "dst_in",     "dst_out",    "dst_atop",   "xor",
                           "plus",      nullptr,      "multiply",   "screen",     "overlay",    "darken",
                           "lighten",   "color_dodge", "color_burn", "hard_light", "soft_light", "difference",
                           "exclusion", "hue",        "saturation", "color",      "value"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (names[i]) {
            EXPECT_EQ(ParseBlendMode(names[i]), i) << names[i];
        }
    }
    // The operators are the drawing surface's.
    EXPECT_EQ(ParseBlendMode("multiply"), int(Velk::Graphics::kOperatorMultiply));
    for (const char* other : {"saturate", "", "SRC", "src_over ", "13"})
        EXPECT_EQ(ParseBlendMode(other), 2) << other;
    EXPECT_EQ(ParseBlendMode(nullptr), 2);
}

TEST(SkinDrawingAttributesTest, DrawStyleUnderAPrefix)
{
    EXPECT_EQ(ReadDrawStyle(Attributes({{"surface.draw_style", "points"}}), "surface."), 0);
    EXPECT_EQ(ReadDrawStyle(Attributes({{"draw_style", "wireframe"}}), ""), 1);
    EXPECT_EQ(ReadDrawStyle(Attributes({{"draw_style", "wireframe"}}), "surface."), 2) << "another prefix";
    EXPECT_EQ(ReadDrawStyle(Attributes({{"draw_style", "Points"}}), ""), 2);
    EXPECT_EQ(ReadDrawStyle(Attributes({}), nullptr), 2);
}

TEST(SkinDrawingAttributesTest, LightWidgetBufferingAndBlendMode)
{
    const struct
    {
        CPairs attributes;
        bool buffered;
    } cases[] = {
        {{}, false},
        {{{"buffered", "true"}}, true},
        {{{"buffered", "1"}}, true},
        {{{"anti_flicker", "true"}}, true},
        {{{"buffered", "false"}, {"anti_flicker", "true"}}, false},
        {{{"buffered", ""}, {"anti_flicker", "1"}}, false},
        {{{"buffered", "yes"}}, false},
    };
    for (const auto& c : cases) {
        CLight widget;
        ApplyLightWidgetDrawingAttributes(widget, Attributes(c.attributes));
        EXPECT_EQ(widget.IsBuffered(), c.buffered) << testing::PrintToString(std::vector(c.attributes));
        EXPECT_EQ(widget.GetBlendMode(), 2);
    }
    CLight widget;
    widget.SetBuffered(true);
    ApplyLightWidgetDrawingAttributes(widget, Attributes({{"buffered", "false"}, {"blend_mode", "saturate"}}));
    EXPECT_TRUE(widget.IsBuffered()) << "a false value sets nothing";
    EXPECT_EQ(widget.GetBlendMode(), 2) << "saturate is not in the list";
    ApplyLightWidgetDrawingAttributes(widget, Attributes({{"blend_mode", "difference"}}));
    EXPECT_EQ(widget.GetOperator(), 23);
}

TEST(SkinDrawingAttributesTest, NativeWidgetOffscreenTypeAndRedrawPriority)
{
    const struct
    {
        CPairs attributes;
        int type;
    } cases[] = {
        {{}, 2},
        {{{"offscreen_type", "card"}}, 1},
        {{{"offscreen_type", "none"}}, 0},
        {{{"offscreen_type", "Card"}}, 2},
        {{{"offscreen_type", "card"}, {"anti_flicker", "false"}}, 0},
        {{{"offscreen_type", "card"}, {"anti_flicker", "true"}}, 1},
        {{{"buffered", "0"}}, 0},
        {{{"buffered", "1"}, {"anti_flicker", "yes"}}, 0},
        {{{"buffered", "true"}}, 2},
    };
    for (const auto& c : cases) {
        Velk::Test::CColorWidget widget({0, 0, 0});
        ApplyNativeWidgetDrawingAttributes(widget, Attributes(c.attributes), 0);
        EXPECT_EQ(widget.GetOffscreenType(), c.type) << testing::PrintToString(std::vector(c.attributes));
        EXPECT_EQ(widget.GetBufferMode(), c.type);
    }

    const struct
    {
        CPairs attributes;
        int refreshPriority;
        bool before;
        bool high;
    } priorities[] = {
        {{{"redraw_priority", "high"}}, 0, false, true},
        {{{"redraw_priority", "normal"}}, 2, true, false},
        {{{"redraw_priority", ""}}, 2, true, false},
        {{}, 2, false, true},
        {{}, 1, true, true},
        {{}, 1, false, false},
    };
    for (const auto& p : priorities) {
        Velk::Test::CColorWidget widget({0, 0, 0});
        widget.SetHighRedrawPriority(p.before);
        ApplyNativeWidgetDrawingAttributes(widget, Attributes(p.attributes), p.refreshPriority);
        EXPECT_EQ(widget.HasHighRedrawPriority(), p.high)
            << testing::PrintToString(std::vector(p.attributes)) << " refresh " << p.refreshPriority;
    }
}
