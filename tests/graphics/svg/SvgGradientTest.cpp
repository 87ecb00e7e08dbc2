#include "tests/graphics/svg/SvgTestSupport.h"

#include <string>

using namespace SvgTest;

namespace {

constexpr double kTol = 1e-4;

const char* const kStops = "<stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>";

// The fill of one shape painted with the gradient element given.
CPaint Fill(const std::string& shape, const std::string& gradient,
            const std::string& root = "width=\"100\" height=\"100\"")
{
    return OnlyShape(shape + "<defs>" + gradient + "</defs>", root).fill;
}

struct CProbe
{
    double x, y, v;
};

void ExpectV(const CPaint& paint, std::initializer_list<CProbe> probes, const std::string& what)
{
    ASSERT_TRUE(paint.type == EPaintType::LinearGradient || paint.type == EPaintType::RadialGradient) << what;
    for (const CProbe& p : probes)
        EXPECT_NEAR(GradientV(paint.gradient, p.x, p.y), p.v, kTol) << what << " at " << p.x << "," << p.y;
}

} // namespace

TEST(SvgGradient, LinearGeometry)
{
    const std::string rect = "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" fill=\"url(#g)\"/>";
    const struct
    {
        const char* gradient;
        std::initializer_list<CProbe> probes;
    } cases[] = {
        // Bounding-box units by default: left to right across the shape,
        // whatever the shape's height.
        {"<linearGradient id=\"g\">", {{10, 20, 0}, {110, 20, 1}, {60, 45, 0.5}, {60, 0, 0.5}}},
        {"<linearGradient id=\"g\" x1=\"25%\" x2=\"75%\">", {{35, 0, 0}, {85, 0, 1}}},
        // Top to bottom after a quarter turn about the box's origin.
        {"<linearGradient id=\"g\" gradientTransform=\"rotate(90)\">", {{10, 20, 0}, {10, 70, 1}, {99, 45, 0.5}}},
        // Corner to corner of a box that is not square: the isoline through the
        // centre joins the two other corners.
        {"<linearGradient id=\"g\" x2=\"1\" y2=\"1\">", {{10, 20, 0}, {110, 70, 1}, {110, 20, 0.5}, {10, 70, 0.5}}},
        {"<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x1=\"10\" x2=\"110\">", {{60, 0, 0.5}, {110, 99, 1}}},
        {"<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x2=\"50%\">", {{0, 0, 0}, {50, 30, 1}}},
        {"<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"10\" "
         "gradientTransform=\"scale(2)\">",
         {{0, 20, 1}, {55, 10, 0.5}}},
    };
    for (const auto& c : cases) {
        const std::string gradient = std::string(c.gradient) + kStops + "</linearGradient>";
        const CPaint paint = Fill(rect, gradient);
        EXPECT_EQ(paint.type, EPaintType::LinearGradient) << c.gradient;
        ExpectV(paint, c.probes, c.gradient);
    }
}

TEST(SvgGradient, FollowsShapeTransformAndViewBox)
{
    const std::string gradient = std::string("<linearGradient id=\"g\">") + kStops + "</linearGradient>";
    ExpectV(Fill("<rect width=\"100\" height=\"10\" transform=\"translate(100,0)\" fill=\"url(#g)\"/>", gradient,
                 "width=\"300\" height=\"100\""),
            {{100, 0, 0}, {200, 5, 1}}, "transform");
    ExpectV(Fill("<rect width=\"100\" height=\"10\" fill=\"url(#g)\"/>", gradient,
                 "width=\"200\" height=\"200\" viewBox=\"0 0 100 100\""),
            {{0, 0, 0}, {100, 0, 0.5}, {200, 0, 1}}, "viewBox");
    // Strokes take the box of the geometry, not of the stroke.
    const CShape stroked = OnlyShape("<rect width=\"100\" height=\"10\" fill=\"none\" stroke=\"url(#g)\" "
                                     "stroke-width=\"20\"/><defs>" + gradient + "</defs>");
    ExpectV(stroked.stroke, {{0, 0, 0}, {100, 0, 1}}, "stroke");
}

TEST(SvgGradient, RadialGeometryAndFocalPoint)
{
    const CPaint user = Fill("<rect width=\"100\" height=\"100\" fill=\"url(#r)\"/>",
                             std::string("<radialGradient id=\"r\" gradientUnits=\"userSpaceOnUse\" cx=\"50\" "
                                         "cy=\"40\" r=\"20\" fx=\"60\" fy=\"30\">") +
                                 kStops + "</radialGradient>");
    ASSERT_EQ(user.type, EPaintType::RadialGradient);
    EXPECT_NEAR(GradientU(user.gradient, 50, 40), 0.0, kTol);
    EXPECT_NEAR(GradientV(user.gradient, 50, 40), 0.0, kTol);
    EXPECT_NEAR(GradientU(user.gradient, 70, 40), 1.0, kTol);
    EXPECT_NEAR(GradientV(user.gradient, 50, 60), 1.0, kTol);
    EXPECT_NEAR(user.gradient.fx, 0.5, kTol);
    EXPECT_NEAR(user.gradient.fy, -0.5, kTol);

    // In bounding-box units the circle becomes the box's ellipse; the focal
    // point defaults to the centre.
    const CPaint box = Fill("<rect width=\"100\" height=\"50\" fill=\"url(#r)\"/>",
                            std::string("<radialGradient id=\"r\">") + kStops + "</radialGradient>");
    ASSERT_EQ(box.type, EPaintType::RadialGradient);
    EXPECT_NEAR(GradientU(box.gradient, 50, 25), 0.0, kTol);
    EXPECT_NEAR(GradientU(box.gradient, 100, 25), 1.0, kTol);
    EXPECT_NEAR(GradientV(box.gradient, 50, 50), 1.0, kTol);
    EXPECT_EQ(box.gradient.fx, 0.0f);
    EXPECT_EQ(box.gradient.fy, 0.0f);
}

TEST(SvgGradient, FocalPointBeyondTheCircleLiesOnIt)
{
    // However far out, even beyond the float or double range, the focal point
    // moves onto the circle in its own direction.
    const struct
    {
        const char* focus;
        float fx, fy;
    } cases[] = {
        {"fy=\"1e30\"", 0.0f, 1.0f},
        {"fy=\"1e39\"", 0.0f, 1.0f},
        {"fy=\"-1e300\"", 0.0f, -1.0f},
        {"fx=\"1e308\" fy=\"1e308\"", 0.70710678f, 0.70710678f},
        {"fx=\"-1e308\" cx=\"1e308\"", -1.0f, 0.0f},
        {"fx=\"1.5\"", 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const CPaint paint = Fill("<rect width=\"100\" height=\"100\" fill=\"url(#r)\"/>",
                                  std::string("<radialGradient id=\"r\" ") + c.focus + ">" + kStops +
                                      "</radialGradient>");
        if (paint.type != EPaintType::RadialGradient)
            continue; // a centre beyond range makes the transform unusable: nothing is painted
        EXPECT_NEAR(paint.gradient.fx, c.fx, kTol) << c.focus;
        EXPECT_NEAR(paint.gradient.fy, c.fy, kTol) << c.focus;
    }
}

TEST(SvgGradient, StopsAndSpread)
{
    const CPaint paint = Fill(
        "<rect width=\"10\" height=\"10\" fill=\"url(#g)\" fill-opacity=\"0.5\"/>",
        "<linearGradient id=\"g\" spreadMethod=\"reflect\">"
        "<stop offset=\"0.5\" stop-color=\"#ff0000\"/>"
        "<stop offset=\"20%\" stop-color=\"lime\" style=\"stop-color:#0000ff; stop-opacity:0.5\"/>"
        "<foo/>"
        "<stop offset=\"2\" stop-color=\"currentColor\" color=\"#00ff00\"/>"
        "<stop stop-color=\"currentColor\"/>"
        "</linearGradient>");
    ASSERT_EQ(paint.type, EPaintType::LinearGradient);
    EXPECT_EQ(paint.gradient.spread, ESpread::Reflect);
    ASSERT_EQ(paint.gradient.stops.size(), 4u);
    // Offsets are clamped and never go back; alpha is stop-opacity x fill-opacity.
    const float offsets[] = {0.5f, 0.5f, 1.0f, 1.0f};
    const uint32_t colors[] = {0x800000FFu, 0x40FF0000u, 0x8000FF00u, 0x80000000u};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(paint.gradient.stops[i].offset, offsets[i]) << i;
        EXPECT_EQ(paint.gradient.stops[i].color, colors[i]) << i << " " << std::hex << paint.gradient.stops[i].color;
    }

    const struct
    {
        const char* method;
        ESpread spread;
    } spreads[] = {{"pad", ESpread::Pad}, {"reflect", ESpread::Reflect}, {"repeat", ESpread::Repeat},
                   {"sideways", ESpread::Pad}};
    for (const auto& s : spreads) {
        const CPaint p = Fill("<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>",
                              std::string("<linearGradient id=\"g\" spreadMethod=\"") + s.method + "\">" + kStops +
                                  "</linearGradient>");
        EXPECT_EQ(p.gradient.spread, s.spread) << s.method;
    }
}

TEST(SvgGradient, ReferencesInheritAttributesAndStops)
{
    const std::string rect = "<rect width=\"100\" height=\"100\" fill=\"url(#child)\"/>";
    // Coordinates from the referenced gradient, own ones first; stops from
    // the first gradient of the chain that has some.
    const CPaint inherited = Fill(
        rect, std::string("<linearGradient id=\"base\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"0.5\" spreadMethod=\"repeat\">") +
                  kStops +
                  "</linearGradient>"
                  "<linearGradient id=\"middle\" xlink:href=\"#base\" y2=\"1\"/>"
                  "<linearGradient id=\"child\" href=\"#middle\"/>");
    ASSERT_EQ(inherited.type, EPaintType::LinearGradient);
    EXPECT_EQ(inherited.gradient.spread, ESpread::Repeat);
    EXPECT_EQ(inherited.gradient.stops.size(), 2u);
    ExpectV(inherited, {{0, 100, 1}, {70, 50, 0.5}}, "chain");

    const CPaint ownStops = Fill(rect, std::string("<linearGradient id=\"base\">") + kStops +
                                           "</linearGradient><linearGradient id=\"child\" href=\"#base\">"
                                           "<stop offset=\"0\" stop-color=\"#000\"/><stop offset=\"0.3\"/>"
                                           "<stop offset=\"1\" stop-color=\"#fff\"/></linearGradient>");
    EXPECT_EQ(ownStops.gradient.stops.size(), 3u);

    // A radial gradient may take its stops from a linear one.
    const CPaint mixed = Fill(rect, std::string("<linearGradient id=\"base\">") + kStops +
                                        "</linearGradient><radialGradient id=\"child\" href=\"#base\"/>");
    EXPECT_EQ(mixed.type, EPaintType::RadialGradient);
    EXPECT_EQ(mixed.gradient.stops.size(), 2u);

    // A cycle ends; without stops nothing is painted.
    const CPaint cycle = Fill(rect, "<linearGradient id=\"child\" href=\"#other\"/>"
                                    "<linearGradient id=\"other\" href=\"#child\"/>");
    EXPECT_EQ(cycle.type, EPaintType::None);
}

TEST(SvgGradient, DegenerateGradients)
{
    const struct
    {
        const char* shape;
        const char* gradient;
        EPaintType type;
        uint32_t color;
    } cases[] = {
        {"<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>", "<linearGradient id=\"g\"/>", EPaintType::None, 0},
        {"<rect width=\"10\" height=\"10\" fill=\"url(#g)\" fill-opacity=\"0.5\"/>",
         "<linearGradient id=\"g\"><stop offset=\"0.3\" stop-color=\"#00f\"/></linearGradient>", EPaintType::Color,
         0x80FF0000u},
        // Start on end, or a radius of zero: the last stop's colour.
        {"<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>",
         "<linearGradient id=\"g\" x2=\"0\"><stop stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
         "</linearGradient>",
         EPaintType::Color, 0xFFFF0000u},
        {"<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>",
         "<radialGradient id=\"g\" r=\"0\"><stop stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
         "</radialGradient>",
         EPaintType::Color, 0xFFFF0000u},
        // A box without area cannot carry a bounding-box gradient.
        {"<line x2=\"10\" stroke=\"url(#g)\" fill=\"url(#g)\"/>",
         "<linearGradient id=\"g\"><stop stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
         "</linearGradient>",
         EPaintType::None, 0},
        // A transform without inverse paints nothing.
        {"<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>",
         "<linearGradient id=\"g\" gradientTransform=\"scale(0)\"><stop stop-color=\"red\"/>"
         "<stop offset=\"1\" stop-color=\"blue\"/></linearGradient>",
         EPaintType::None, 0},
    };
    for (const auto& c : cases) {
        const CPaint paint = Fill(c.shape, c.gradient);
        EXPECT_EQ(paint.type, c.type) << c.gradient;
        if (c.type == EPaintType::Color) {
            EXPECT_EQ(paint.color, c.color) << c.gradient << std::hex << " " << paint.color;
        }
    }
}
