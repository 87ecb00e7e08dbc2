// What drawing an SVG picture costs: its gradients keep no more stops than
// can show, and the pixels its paints cover count against the draw budget.
#include "tests/graphics/svg/SvgTestSupport.h"

#include <algorithm>
#include <string>

using namespace SvgTest;

namespace {

// A gradient element of id g with stops stops, colours cycling through
// red, green and blue.
std::string Gradient(const std::string& element, const std::string& attributes, size_t stops)
{
    static const char* const colours[] = {"#FF0000", "#00FF00", "#0000FF"};
    std::string text = "<" + element + " id=\"g\" " + attributes + ">";
    for (size_t i = 0; i < stops; ++i)
        text += "<stop offset=\"" + std::to_string(double(i) / double(stops - 1)) + "\" stop-color=\"" +
                colours[i % 3] + "\"/>";
    return text + "</" + element + ">";
}

} // namespace

TEST(SvgDrawCost, GradientsKeepNoMoreStopsThanCanShow)
{
    const struct
    {
        const char* what;
        std::string gradient;
        std::string rect;  // a rect's size
        size_t most;       // stops kept at most; the count it had when not cut
    } cases[] = {
        // 1414 pixels long: the most kept.
        {"diagonal", Gradient("linearGradient", "gradientUnits=\"userSpaceOnUse\" x2=\"1000\" y2=\"1000\"", 65536),
         "width=\"1000\" height=\"1000\"", kMostKeptGradientStops},
        // 10 pixels long: the least kept.
        {"short", Gradient("linearGradient", "", 500), "width=\"10\" height=\"1000\"", kLeastKeptGradientStops},
        // 300 pixels long: two per pixel.
        {"per pixel", Gradient("linearGradient", "", 2000), "width=\"300\" height=\"10\"", 600},
        // A radius of 100 pixels, measured by the matrix's norm: 142.
        {"radial", Gradient("radialGradient", "gradientUnits=\"userSpaceOnUse\" cx=\"100\" cy=\"100\" r=\"100\"", 5000),
         "width=\"200\" height=\"200\"", 284},
        // No more than can show: left as they are.
        {"few", Gradient("linearGradient", "", 600), "width=\"300\" height=\"10\"", 600},
        {"least", Gradient("linearGradient", "", kLeastKeptGradientStops), "width=\"1\" height=\"1\"",
         kLeastKeptGradientStops},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = MustParse(Doc(c.gradient + "<rect " + c.rect + " fill=\"url(#g)\" stroke=\"url(#g)\"/>",
                                   "width=\"1000\" height=\"1000\""));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->shapes.size(), 1u);
        const size_t had = std::count(c.gradient.begin(), c.gradient.end(), '<') - 2;
        for (const CPaint* paint : {&image->shapes[0].fill, &image->shapes[0].stroke}) {
            const auto& stops = paint->gradient.stops;
            EXPECT_LE(stops.size(), c.most);
            EXPECT_GT(stops.size(), c.most / 2);
            // The ends stay, offsets in order.
            EXPECT_EQ(stops.front().offset, 0.0f);
            EXPECT_EQ(stops.front().color, 0xFF0000FFu);
            EXPECT_EQ(stops.back().offset, 1.0f);
            EXPECT_TRUE(std::is_sorted(stops.begin(), stops.end(),
                                       [](const auto& a, const auto& b) { return a.offset < b.offset; }));
        }
        const bool cut = had > c.most;
        EXPECT_EQ(image->cutGradients, cut ? 2u : 0u);
        EXPECT_EQ(image->mostStopsCut, cut ? had : 0u);
    }
}

TEST(SvgDrawCost, ACutKeepsOriginalStopsAtTheEndsOfEveryStretch)
{
    // 1000 stops over 128 pixels, each of its own colour: rising to 0.3,
    // a sudden change to blue there, then fading.
    CPaint paint;
    paint.type = EPaintType::LinearGradient;
    const float xform[6] = {0.0078125f, 0.0f, 0.0f, 0.0078125f, 0.0f, 0.0f};  // 128 pixels
    std::copy(xform, xform + 6, paint.gradient.xform);
    for (int i = 0; i < 1000; ++i) {
        const float offset = i < 500 ? 0.3f * float(i) / 499.0f : 0.3f + 0.7f * float(i - 500) / 499.0f;
        paint.gradient.stops.push_back({offset, (i < 500 ? 0xFF000000u : 0xFFFF0000u) | uint32_t(i)});
    }
    const auto original = paint.gradient.stops;
    EXPECT_EQ(CutGradientStops(paint), 1000u);
    const auto& kept = paint.gradient.stops;
    ASSERT_LE(kept.size(), 256u);
    ASSERT_GE(kept.size(), 128u);
    // Every stop kept is an original one, in order; in every stretch of a
    // pixel its first and last stops are kept.
    size_t next = 0;
    for (const CGradientStop& stop : kept) {
        while (next < original.size() && original[next].color != stop.color)
            ++next;
        ASSERT_LT(next, original.size()) << "not an original stop, or out of order";
        EXPECT_EQ(original[next].offset, stop.offset);
    }
    for (size_t i = 1; i < original.size(); ++i) {
        const auto stretch = [&](size_t at) { return std::min(127, int(double(original[at].offset) * 128.0)); };
        if (stretch(i) == stretch(i - 1))
            continue;
        for (const size_t end : {i - 1, i})
            EXPECT_NE(std::find_if(kept.begin(), kept.end(),
                                   [&](const CGradientStop& s) { return s.color == original[end].color; }),
                      kept.end())
                << "stop " << end;
    }
    // The sudden change becomes a ramp no wider than one stretch.
    const auto lastRed = std::find_if(kept.rbegin(), kept.rend(), [](const CGradientStop& s) {
        return (s.color & 0xFF0000u) == 0;
    });
    ASSERT_NE(lastRed, kept.rend());
    const auto firstBlue = lastRed.base();
    ASSERT_NE(firstBlue, kept.end());
    EXPECT_LE(firstBlue->offset - lastRed->offset, 1.0f / 128.0f);
    // Cut once, nothing more to cut.
    EXPECT_EQ(CutGradientStops(paint), 0u);
}

TEST(SvgDrawCost, PaintsCostTheirPixelsByWhatAPixelOfThemCosts)
{
    // The same 1000 x 1000 square painted in ever dearer ways.
    const std::string gradients = Gradient("linearGradient", "", 2) +
                                  "<radialGradient id=\"r\"><stop offset=\"0\" stop-color=\"red\"/>"
                                  "<stop offset=\"1\" stop-color=\"blue\"/></radialGradient>" +
                                  "<linearGradient id=\"m\">" + [] {
                                      std::string s;
                                      for (int i = 0; i < 500; ++i)
                                          s += "<stop offset=\"" + std::to_string(i / 499.0) + "\"/>";
                                      return s;
                                  }() + "</linearGradient>";
    const char* const paints[] = {
        "fill=\"red\"",        "fill=\"red\" fill-opacity=\"0.5\"",   "fill=\"url(#g)\"",
        "fill=\"url(#r)\"",    "fill=\"url(#r)\" opacity=\"0.5\"",    "fill=\"url(#m)\"",
    };
    double last = 0.0;
    for (const char* paint : paints) {
        SCOPED_TRACE(paint);
        auto image = MustParse(Doc(gradients + "<rect width=\"1000\" height=\"1000\" " + paint + "/>",
                                   "width=\"1000\" height=\"1000\""));
        ASSERT_TRUE(image && image->shapes.size() == 1);
        const CShape& shape = image->shapes[0];
        // The pixels of the picture it covers, edges included.
        EXPECT_GE(shape.pixels, 1.0e6 * kPixelDrawCost);
        EXPECT_GT(shape.pixels, last);
        last = shape.pixels;
    }

    // Only what lies within the picture counts, and a thin stroke only
    // along its length.
    const CShape beyond = OnlyShape("<rect x=\"-5000\" y=\"-5000\" width=\"20000\" height=\"20000\" fill=\"red\"/>");
    EXPECT_LE(beyond.pixels, 100.0 * 100.0 * kPixelDrawCost);
    const CShape outline = OnlyShape("<rect width=\"100\" height=\"100\" fill=\"none\" stroke=\"red\"/>");
    EXPECT_LE(outline.pixels, 400.0 * 3.0 * kPixelDrawCost + 9.0 * kPixelDrawCost * 4);
    EXPECT_GT(outline.pixels, 0.0);
}

TEST(SvgDrawCost, ManyTranslucentGradientSquaresAreDrawnInPartAndWhatIsDrawnIsClippedToThePicture)
{
    // 1,400 half-transparent picture-filling squares of a radial gradient:
    // the budget keeps the first few dozen at scale 1, a quarter as many at
    // scale 2.
    std::string body = "<radialGradient id=\"r\"><stop offset=\"0\" stop-color=\"red\"/>"
                       "<stop offset=\"1\" stop-color=\"blue\"/></radialGradient>";
    for (int i = 0; i < 1400; ++i)
        body += "<rect width=\"1000\" height=\"1000\" fill=\"url(#r)\" fill-opacity=\"0.5\"/>";
    auto image = MustParse(Doc(body, "width=\"1000\" height=\"1000\""));
    ASSERT_TRUE(image);
    const size_t atOne = CountShapesWithinBudget(*image, 1.0), atTwo = CountShapesWithinBudget(*image, 2.0);
    EXPECT_GT(atOne, 10u);
    EXPECT_LT(atOne, 100u);
    EXPECT_NEAR(double(atTwo), atOne / 4.0, 1.0);
    // A draw says how many it drew (a small target: the budget counts the
    // picture's pixels, cairo fills only the target's).
    {
        CSurface small(8, 8);
        cairo_t* cr = cairo_create(small.Get());
        cairo_scale(cr, 2, 2);
        size_t drawn = 0;
        DrawShapes(cr, *image, nullptr, &drawn);
        cairo_destroy(cr);
        EXPECT_EQ(drawn, atTwo);
    }

    // Drawn past its box, a shape is clipped there as SVG's viewport is.
    auto wide = MustParse(Doc("<rect x=\"-10\" y=\"-10\" width=\"40\" height=\"40\" fill=\"red\"/>",
                              "width=\"20\" height=\"20\""));
    ASSERT_TRUE(wide);
    CSurface surface(40, 40);
    cairo_t* cr = cairo_create(surface.Get());
    cairo_translate(cr, 10, 10);
    DrawShapes(cr, *wide);
    cairo_destroy(cr);
    EXPECT_EQ(surface.Pixel(5, 5), 0u);
    EXPECT_EQ(surface.Pixel(35, 35), 0u);
    EXPECT_EQ(surface.Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(29, 29), 0xFFFF0000u);
}
