// The HSV colour gradient: conversions both ways, interpolation on straight
// scales, and outputs that are always set whatever the input.
#include "widgets/plots/HSVColorGradient.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Velk::DataModel::GUIWidgets;
using Velk::Graphics::CColor3;

namespace {

std::string Text(const CColor3& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

TEST(HSVColorGradientTest, InterpolatesHueSaturationAndValueSeparately)
{
    struct Case
    {
        CColor3 low, high;
        double x;
        CColor3 expected;
    } cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 0.0, {0, 0, 0}},
        {{0, 0, 0}, {255, 255, 255}, 0.5, {127, 127, 127}},
        {{0, 0, 0}, {255, 255, 255}, 1.0, {255, 255, 255}},
        {{255, 0, 0}, {0, 0, 255}, 0.5, {0, 255, 0}},       // hue 0 to 4 passes green
        {{255, 255, 255}, {255, 0, 0}, 0.5, {255, 127, 127}}, // a grey end has hue 0
        {{255, 0, 0}, {0, 0, 255}, 0.25, {255, 255, 0}},
        {{0, 0, 255}, {255, 0, 0}, 0.5, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        HSVColorGradient gradient;
        if (c.low != CColor3{0, 0, 0} || c.high != CColor3{255, 255, 255}) {
            gradient.SetLowFromRGB(c.low);
            gradient.SetHighFromRGB(c.high);
        }
        CColor3 color{1, 2, 3};
        gradient.GetColor(c.x, color);
        EXPECT_EQ(Text(color), Text(c.expected)) << Text(c.low) << " to " << Text(c.high) << " at " << c.x;
    }
}

TEST(HSVColorGradientTest, ConvertsToHSVAndBack)
{
    struct Case
    {
        CColor3 rgb;
        double hue, saturation, value;
    } cases[] = {
        {{0, 0, 0}, 0, 0, 0},           {{255, 0, 0}, 0, 1, 255},    {{0, 255, 0}, 2, 1, 255},
        {{0, 0, 255}, 4, 1, 255},       {{128, 128, 128}, 0, 0, 128}, {{255, 0, 128}, 6 - 128.0 / 255, 1, 255},
        {{255, 255, 0}, 1, 1, 255},     {{0, 200, 200}, 3, 1, 200},  {{100, 50, 0}, 0.5, 1, 100},
    };
    for (const Case& c : cases) {
        double h = -9, s = -9, v = -9;
        RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.hue, 1e-12) << Text(c.rgb);
        EXPECT_NEAR(s, c.saturation, 1e-12) << Text(c.rgb);
        EXPECT_NEAR(v, c.value, 1e-12) << Text(c.rgb);
        CColor3 back;
        HSVToRGB(h, s, v, back);
        EXPECT_EQ(Text(back), Text(c.rgb));
    }
    double r, g, b;
    HSVToRGBDoubles(2, 1, 0.5, r, g, b);
    EXPECT_DOUBLE_EQ(r, 0);
    EXPECT_DOUBLE_EQ(g, 0.5);
    EXPECT_DOUBLE_EQ(b, 0);
    double rgb[3];
    HSVColorGradient().GetColorAsDoubles(0.5, rgb);
    EXPECT_DOUBLE_EQ(rgb[0], 0.5) << "grey half way, without truncation";
}

// Extrapolated gradients (zoomed or offset scales) reach hues beyond the
// circle and values beyond a byte: the hue wraps, components saturate, and
// the output is always written.
TEST(HSVColorGradientTest, AnyInputGivesAColour)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double h, s, v;
        CColor3 expected;
    } cases[] = {
        {6, 1, 255, {255, 0, 0}},     {8, 1, 255, {0, 255, 0}},     {-2, 1, 255, {0, 0, 255}},
        {-0.5, 1, 255, {255, 0, 127}}, {1e300, 1, 255, {255, 0, 0}}, {nan, 1, 255, {255, 0, 0}},
        {inf, 1, 255, {255, 0, 0}},    {0, 0, 300, {255, 255, 255}}, {0, 0, -5, {0, 0, 0}},
        {2, 2, 255, {0, 255, 0}},      {0, 1, nan, {0, 0, 0}},        {0, 0, nan, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CColor3 color{9, 9, 9};
        HSVToRGB(c.h, c.s, c.v, color);
        EXPECT_EQ(Text(color), Text(c.expected)) << c.h << " " << c.s << " " << c.v;
    }
    HSVColorGradient gradient;
    gradient.SetLowFromRGB({255, 0, 0});
    gradient.SetHighFromRGB({0, 0, 255});
    CColor3 beyond{9, 9, 9};
    gradient.GetColor(2.0, beyond);
    EXPECT_EQ(Text(beyond), "0,255,0") << "hue 8 wraps to 2";
}

} // namespace
