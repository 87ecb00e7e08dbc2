#include "tests/graphics/svg/SvgTestSupport.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <string>
#include <vector>

using namespace SvgTest;

namespace {

constexpr float kTol = 1e-3f;

void ExpectBounds(const float (&b)[4], float x0, float y0, float x1, float y1, const std::string& what)
{
    EXPECT_NEAR(b[0], x0, kTol) << what;
    EXPECT_NEAR(b[1], y0, kTol) << what;
    EXPECT_NEAR(b[2], x1, kTol) << what;
    EXPECT_NEAR(b[3], y1, kTol) << what;
}

std::string Number(float v)
{
    char text[32];
    const double rounded = std::round(double(v) * 1000.0) / 1000.0;
    std::snprintf(text, sizeof text, "%g", rounded == 0.0 ? 0.0 : rounded);
    return text;
}

// Segment end points of every path: "x,y x,y ... Z | x,y ...".
std::string Describe(const std::vector<CShape>& shapes)
{
    std::string out;
    for (const CShape& shape : shapes) {
        for (const CPath& path : shape.paths) {
            if (!out.empty())
                out += " | ";
            for (size_t i = 0; i < path.points.size(); i += 3)
                out += (i ? " " : "") + Number(path.points[i].x) + "," + Number(path.points[i].y);
            if (path.closed)
                out += " Z";
        }
    }
    return out;
}

std::string AllPoints(const CPath& path)
{
    std::string out;
    for (const CPoint& p : path.points)
        out += (out.empty() ? "" : " ") + Number(p.x) + "," + Number(p.y);
    return out;
}

} // namespace

TEST(SvgParse, ImageSizeFromWidthHeightViewBoxAndUnits)
{
    const struct
    {
        const char* root;
        const char* body;
        float width, height;
    } cases[] = {
        {"width=\"100\" height=\"50\"", "", 100, 50},
        {"width=\"1in\" height=\"72pt\"", "", 96, 96},
        {"width=\"2.54cm\" height=\"25.4mm\"", "", 96, 96},
        {"width=\"1pc\" height=\"2em\"", "", 16, 32},
        {"width=\"10.4px\" height=\" 20.5 \"", "", 10.4f, 20.5f},
        {"viewBox=\"0 0 40 20\"", "", 40, 20},
        {"width=\"80\" viewBox=\"0,0,40,20\"", "", 80, 40},
        {"height=\"10\" viewBox=\"0 0 40 20\"", "", 20, 10},
        {"width=\"100%\" height=\"100%\" viewBox=\"0 0 30 10\"", "", 30, 10},
        // Without size or view box the drawing's bounds make the image.
        {"", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>", 30, 40},
        {"", "", 0, 0},
        // A negative size is left out; a view box without area too.
        {"width=\"-5\" height=\"7\" viewBox=\"0 0 10 10\"", "", 7, 7},
        {"width=\"5\" height=\"6\" viewBox=\"0 0 0 10\"", "", 5, 6},
        {"width=\"5\" height=\"6\" viewBox=\"0 0 10\"", "", 5, 6},
    };
    for (const auto& c : cases) {
        auto image = MustParse(Doc(c.body, c.root));
        ASSERT_TRUE(image) << c.root;
        EXPECT_NEAR(image->width, c.width, kTol) << c.root;
        EXPECT_NEAR(image->height, c.height, kTol) << c.root;
    }
}

TEST(SvgParse, DpiAndOutputUnit)
{
    const std::string text = Doc("<rect x=\"96\" y=\"0\" width=\"96\" height=\"48\"/>", "width=\"1in\" height=\"0.5in\"");
    auto at144 = Parse(text, "px", 144.0f);
    ASSERT_TRUE(at144);
    EXPECT_NEAR(at144->width, 144.0f, kTol);
    EXPECT_NEAR(at144->height, 72.0f, kTol);

    auto inMm = Parse(text, "mm", 96.0f);
    ASSERT_TRUE(inMm);
    EXPECT_NEAR(inMm->width, 25.4f, kTol);
    ASSERT_EQ(inMm->shapes.size(), 1u);
    ExpectBounds(inMm->shapes[0].bounds, 25.4f, 0.0f, 50.8f, 12.7f, "mm");

    // An unknown unit name means pixels.
    auto unknown = Parse(text, "furlong", 96.0f);
    ASSERT_TRUE(unknown);
    EXPECT_NEAR(unknown->width, 96.0f, kTol);
}

TEST(SvgParse, ViewBoxPlacesTheDrawing)
{
    const struct
    {
        const char* root;
        float x0, y0, x1, y1;
    } cases[] = {
        {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\"", 50, 0, 150, 100},
        {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMinYMin\"", 0, 0, 100, 100},
        {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMaxYMax meet\"", 100, 0, 200, 100},
        {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMidYMid slice\"", 0, -50, 200, 150},
        {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMinYMax slice\"", 0, -100, 200, 100},
        {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"none\"", 0, 0, 200, 100},
        {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"bogus\"", 50, 0, 150, 100},
        {"width=\"100\" height=\"100\" viewBox=\"10 20 100 100\"", -10, -20, 90, 80},
    };
    for (const auto& c : cases) {
        const CShape shape = OnlyShape("<rect width=\"100\" height=\"100\"/>", c.root);
        ExpectBounds(shape.bounds, c.x0, c.y0, c.x1, c.y1, c.root);
    }

    // Without a size, the drawing is moved to the origin of its bounds.
    const CShape moved = OnlyShape("<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>", "");
    ExpectBounds(moved.bounds, 0, 0, 30, 40, "bounds");

    // Stroke widths scale with the view box.
    const CShape stroked =
        OnlyShape("<rect width=\"10\" height=\"10\" stroke=\"red\" stroke-width=\"3\"/>",
                  "width=\"200\" height=\"200\" viewBox=\"0 0 100 100\"");
    EXPECT_NEAR(stroked.strokeWidth, 6.0f, kTol);

    // A nested viewport maps its own view box.
    const CShape nested = OnlyShape(
        "<svg x=\"10\" y=\"10\" width=\"20\" height=\"20\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>");
    ExpectBounds(nested.bounds, 10, 10, 30, 30, "nested");
}

TEST(SvgParse, Transforms)
{
    const struct
    {
        const char* transform;
        float x, y;  // where (1, 2) lands
    } cases[] = {
        {"translate(10)", 11, 2},
        {"translate(10,20)", 11, 22},
        {"translate(10 20)", 11, 22},
        {"scale(2)", 2, 4},
        {"scale(2,3)", 2, 6},
        {"rotate(90)", -2, 1},
        {"rotate(90 10 10)", 18, 1},
        {"skewX(45)", 3, 2},
        {"skewY(45)", 1, 3},
        {"matrix(1 2 3 4 5 6)", 12, 16},
        {"translate(10) scale(2)", 12, 4},
        {"scale(2) translate(10)", 22, 4},
        {"translate(10),scale(2)", 12, 4},
        {"  translate ( 10 )  ", 11, 2},
        // A list with any invalid part is ignored whole.
        {"translate(10", 1, 2},
        {"skew(10)", 1, 2},
        {"scale(1,2,3)", 1, 2},
        {"translate(10) scale(x)", 1, 2},
    };
    for (const auto& c : cases) {
        const CShape shape =
            OnlyShape(std::string("<path d=\"M1 2 L3 4\" transform=\"") + c.transform + "\"/>");
        ASSERT_FALSE(shape.paths.empty()) << c.transform;
        EXPECT_NEAR(shape.paths[0].points[0].x, c.x, kTol) << c.transform;
        EXPECT_NEAR(shape.paths[0].points[0].y, c.y, kTol) << c.transform;
    }

    const CShape nested = OnlyShape(
        "<g transform=\"translate(10)\"><g transform=\"scale(2)\"><path d=\"M1 2 L3 4\"/></g></g>");
    EXPECT_NEAR(nested.paths[0].points[0].x, 12.0f, kTol);
    EXPECT_NEAR(nested.paths[0].points[0].y, 4.0f, kTol);

    // Stroke widths follow the transform's mean scale.
    const CShape scaled = OnlyShape("<path d=\"M0 0 L1 1\" stroke=\"red\" stroke-width=\"3\" transform=\"scale(2)\"/>");
    EXPECT_NEAR(scaled.strokeWidth, 6.0f, kTol);
}

TEST(SvgParse, FillColours)
{
    const struct
    {
        const char* fill;
        EPaintType type;
        uint32_t color;
    } cases[] = {
        {"#f00", EPaintType::Color, 0xFF0000FFu},
        {"#00FF00", EPaintType::Color, 0xFF00FF00u},
        {"#11223380", EPaintType::Color, 0x80332211u},
        {"#abcd", EPaintType::Color, 0xDDCCBBAAu},
        {"rgb(0, 0, 255)", EPaintType::Color, 0xFFFF0000u},
        {"rgb(100%,50%,0%)", EPaintType::Color, 0xFF0080FFu},
        {"rgba(255,0,0,0.5)", EPaintType::Color, 0x800000FFu},
        {"rgb(300,-5,10)", EPaintType::Color, 0xFF0A00FFu},
        {"red", EPaintType::Color, 0xFF0000FFu},
        {"CornflowerBlue", EPaintType::Color, 0xFFED9564u},
        {" rebeccapurple ", EPaintType::Color, 0xFF993366u},
        {"transparent", EPaintType::Color, 0x00000000u},
        {"currentColor", EPaintType::Color, 0xFF563412u},
        {"none", EPaintType::None, 0},
        // Values that cannot be read keep the inherited black.
        {"#12", EPaintType::Color, 0xFF000000u},
        {"#12345", EPaintType::Color, 0xFF000000u},
        {"#000000000", EPaintType::Color, 0xFF000000u},
        {"#ffffffffffffffffffffffffffffffffffffffff", EPaintType::Color, 0xFF000000u},
        {"rgb(1,2)", EPaintType::Color, 0xFF000000u},
        {"notacolor", EPaintType::Color, 0xFF000000u},
        {"", EPaintType::Color, 0xFF000000u},
        // References to nothing take their fallback, or none.
        {"url(#missing)", EPaintType::None, 0},
        {"url(#missing) green", EPaintType::Color, 0xFF008000u},
        {"url( '#missing' ) none", EPaintType::None, 0},
    };
    for (const auto& c : cases) {
        auto image = MustParse(Doc(std::string("<rect width=\"1\" height=\"1\" fill=\"") + c.fill + "\"/>"), 0x563412);
        ASSERT_TRUE(image && image->shapes.size() == 1) << c.fill;
        EXPECT_EQ(image->shapes[0].fill.type, c.type) << c.fill;
        if (c.type == EPaintType::Color) {
            EXPECT_EQ(image->shapes[0].fill.color, c.color) << std::hex << c.fill << " " << image->shapes[0].fill.color;
        }
    }
}

TEST(SvgParse, OpacitiesAndInheritance)
{
    auto image = MustParse(Doc(
        "<g fill=\"red\" stroke=\"blue\" stroke-width=\"3\" opacity=\"0.5\">"
        "  <rect id=\"own\" width=\"1\" height=\"1\" fill=\"green\" opacity=\"0.5\"/>"
        "  <rect width=\"1\" height=\"1\" style=\"fill: #00f !important; stroke-opacity:25%\" fill=\"yellow\"/>"
        "  <rect width=\"1\" height=\"1\" fill-opacity=\"0.5\" opacity=\"0.2\" style=\"opacity:1\"/>"
        "</g>"));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->shapes.size(), 3u);
    const CShape& own = image->shapes[0];
    EXPECT_EQ(own.id, "own");
    EXPECT_EQ(own.fill.color, 0xFF008000u);
    EXPECT_EQ(own.stroke.color, 0xFFFF0000u);
    EXPECT_NEAR(own.strokeWidth, 3.0f, kTol);
    EXPECT_NEAR(own.opacity, 0.25f, kTol);  // group opacity handed down

    EXPECT_EQ(image->shapes[1].fill.color, 0xFFFF0000u);   // style over attribute
    EXPECT_EQ(image->shapes[1].stroke.color, 0x40FF0000u);
    EXPECT_TRUE(image->shapes[1].id.empty());

    EXPECT_EQ(image->shapes[2].fill.color, 0x800000FFu);   // inherited red, own fill-opacity
    EXPECT_NEAR(image->shapes[2].opacity, 0.5f, kTol);     // style opacity replaces the attribute
}

TEST(SvgParse, VisibleFlag)
{
    auto image = MustParse(Doc(
        "<g display=\"none\"><rect width=\"1\" height=\"1\"/><rect width=\"1\" height=\"1\" display=\"inline\"/></g>"
        "<g visibility=\"hidden\"><rect width=\"1\" height=\"1\"/><rect width=\"1\" height=\"1\" visibility=\"visible\"/></g>"
        "<rect width=\"1\" height=\"1\" style=\"display:none\"/>"
        "<rect width=\"1\" height=\"1\"/>"));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->shapes.size(), 6u);
    const bool expected[] = {false, false, false, true, false, true};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(image->shapes[i].visible, expected[i]) << i;
}

TEST(SvgParse, CurrentColor)
{
    auto image = MustParse(Doc("<g color=\"#00f\"><rect width=\"1\" height=\"1\" fill=\"currentColor\" "
                               "stroke=\"currentColor\"/></g>"
                               "<rect width=\"1\" height=\"1\" style=\"fill:currentcolor\" color=\"currentColor\"/>"),
                           0x00FF00);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->shapes.size(), 2u);
    EXPECT_EQ(image->shapes[0].fill.color, 0xFFFF0000u);
    EXPECT_EQ(image->shapes[0].stroke.color, 0xFFFF0000u);
    EXPECT_EQ(image->shapes[1].fill.color, 0xFF00FF00u);  // the parser's current colour
}

TEST(SvgParse, StrokeProperties)
{
    const CShape s = OnlyShape("<path d=\"M0 0 L10 10\" stroke=\"#000\" stroke-linecap=\"round\" "
                               "stroke-linejoin=\"bevel\" stroke-miterlimit=\"8\" stroke-dasharray=\"5,3 2\" "
                               "stroke-dashoffset=\"2\" fill-rule=\"evenodd\"/>");
    EXPECT_EQ(s.lineCap, ELineCap::Round);
    EXPECT_EQ(s.lineJoin, ELineJoin::Bevel);
    EXPECT_NEAR(s.miterLimit, 8.0f, kTol);
    EXPECT_EQ(s.strokeDashArray, (std::vector<float>{5, 3, 2, 5, 3, 2}));
    EXPECT_NEAR(s.strokeDashOffset, 2.0f, kTol);
    EXPECT_EQ(s.fillRule, EFillRule::EvenOdd);

    // Defaults, and values that cannot be used.
    const CShape d = OnlyShape("<path d=\"M0 0 L10 10\" stroke=\"#000\" stroke-miterlimit=\"0.5\" "
                               "stroke-dasharray=\"4 -1\" stroke-width=\"-2\" stroke-linecap=\"pointy\"/>");
    EXPECT_EQ(d.lineCap, ELineCap::Butt);
    EXPECT_EQ(d.lineJoin, ELineJoin::Miter);
    EXPECT_NEAR(d.miterLimit, 4.0f, kTol);
    EXPECT_TRUE(d.strokeDashArray.empty());
    EXPECT_NEAR(d.strokeWidth, 1.0f, kTol);
    EXPECT_EQ(d.fillRule, EFillRule::NonZero);
    EXPECT_TRUE(OnlyShape("<path d=\"M0 0 L1 1\" stroke-dasharray=\"0 0\"/>").strokeDashArray.empty());

    // Relative lengths: em on the element's font size, % on the viewport's diagonal.
    EXPECT_NEAR(OnlyShape("<g font-size=\"20\"><path d=\"M0 0 L1 1\" stroke-width=\"0.5em\"/></g>").strokeWidth,
                10.0f, kTol);
    EXPECT_NEAR(OnlyShape("<path d=\"M0 0 L1 1\" style=\"font-size:10px\" stroke-width=\"2em\"/>").strokeWidth, 20.0f,
                kTol);
    EXPECT_NEAR(OnlyShape("<path d=\"M0 0 L1 1\" stroke-width=\"10%\"/>").strokeWidth, 10.0f, kTol);
}

TEST(SvgParse, ElementsThatDrawNothingAreSkipped)
{
    auto image = MustParse(Doc(
        "<defs><rect width=\"5\" height=\"5\"/></defs>"
        "<unknown><rect width=\"5\" height=\"5\"/></unknown>"
        "<clipPath><rect width=\"5\" height=\"5\"/></clipPath>"
        "<text x=\"1\" y=\"1\">hello</text><image width=\"5\" height=\"5\"/>"
        "<svg:rect id=\"prefixed\" width=\"5\" height=\"5\"/>"
        "<a><rect id=\"link\" width=\"5\" height=\"5\"/></a>"
        "<switch><foreignObject/><rect id=\"first\" width=\"5\" height=\"5\"/><rect id=\"second\" width=\"5\" "
        "height=\"5\"/></switch>"
        "<!-- comment --><rect id=\"last\" width=\"5\" height=\"5\"/>"));
    ASSERT_TRUE(image);
    std::vector<std::string> ids;
    for (const CShape& s : image->shapes)
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"prefixed", "link", "first", "last"}));
}

TEST(SvgParse, BasicShapes)
{
    const struct
    {
        const char* element;
        size_t points;
        bool closed;
        float x0, y0, x1, y1;
    } cases[] = {
        {"<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>", 13, true, 10, 20, 40, 60},
        {"<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" rx=\"5\"/>", 25, true, 10, 20, 40, 60},
        {"<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" ry=\"5\"/>", 25, true, 10, 20, 40, 60},
        // Radii are clamped to half the sides; then the straight sides vanish.
        {"<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" rx=\"20\"/>", 13, true, 10, 20, 40, 60},
        {"<circle cx=\"50\" cy=\"50\" r=\"10\"/>", 13, true, 40, 40, 60, 60},
        {"<ellipse cx=\"50\" cy=\"50\" rx=\"20\" ry=\"10\"/>", 13, true, 30, 40, 70, 60},
        {"<line x1=\"1\" y1=\"2\" x2=\"11\" y2=\"22\"/>", 4, false, 1, 2, 11, 22},
        {"<polyline points=\"0,0 10,0 10,10\"/>", 7, false, 0, 0, 10, 10},
        {"<polygon points=\"0,0 10,0 10,10\"/>", 10, true, 0, 0, 10, 10},
        {"<polygon points=\"0,0 10,0 10,10 0\"/>", 10, true, 0, 0, 10, 10},
        {"<rect width=\"50%\" height=\"1in\"/>", 13, true, 0, 0, 50, 96},
    };
    for (const auto& c : cases) {
        const CShape shape = OnlyShape(c.element);
        ASSERT_EQ(shape.paths.size(), 1u) << c.element;
        EXPECT_EQ(shape.paths[0].points.size(), c.points) << c.element;
        EXPECT_EQ(shape.paths[0].closed, c.closed) << c.element;
        ExpectBounds(shape.bounds, c.x0, c.y0, c.x1, c.y1, c.element);
        ExpectBounds(shape.paths[0].bounds, c.x0, c.y0, c.x1, c.y1, c.element);
    }
    // Circles start at their rightmost point.
    const CShape circle = OnlyShape("<circle cx=\"50\" cy=\"50\" r=\"10\"/>");
    EXPECT_NEAR(circle.paths[0].points[0].x, 60.0f, kTol);
    EXPECT_NEAR(circle.paths[0].points[0].y, 50.0f, kTol);

    // Shapes without area or without a segment draw nothing.
    const char* empty[] = {"<rect width=\"0\" height=\"10\"/>", "<rect width=\"10\" height=\"-1\"/>",
                           "<rect width=\"10\"/>", "<circle r=\"0\"/>", "<ellipse rx=\"5\" ry=\"0\"/>",
                           "<polyline points=\"5,5\"/>", "<polygon points=\"\"/>", "<path/>", "<path d=\"\"/>"};
    for (const char* e : empty) {
        auto image = MustParse(Doc(e));
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->shapes.empty()) << e;
    }
}

TEST(SvgParse, PathData)
{
    const struct
    {
        const char* d;
        const char* expected;  // segment end points per path
    } cases[] = {
        {"M10 10 L20 10 L20 20 Z", "10,10 20,10 20,20 10,10 Z"},
        {"m10 10 l10 0 0 10 z", "10,10 20,10 20,20 10,10 Z"},
        {"M10 10 h10 v10 H5 V5", "10,10 20,10 20,20 5,20 5,5"},
        {"M0 0 L10 0 M20 0 L30 0", "0,0 10,0 | 20,0 30,0"},
        {"M0 0 10 0 m10 0 10 0", "0,0 10,0 | 20,0 30,0"},
        {"M0 0 L10 0 L10 10 Z L20 20", "0,0 10,0 10,10 0,0 Z | 0,0 20,20"},
        {"M0 0 L10 0 L10 10 z m5 5 l1 0", "0,0 10,0 10,10 0,0 Z | 5,5 6,5"},
        {"M.5.5L1e1-1e1", "0.5,0.5 10,-10"},
        {"M1,2,3,4", "1,2 3,4"},
        {"M0 0 C 0 10 10 10 10 0 S 20 -10 20 0", "0,0 10,0 20,0"},
        {"M0 0 c 0 10 10 10 10 0 s 10 -10 10 0", "0,0 10,0 20,0"},
        {"M0 0 Q5 10 10 0 T20 0", "0,0 10,0 20,0"},
        {"M0 0 q5 10 10 0 t10 0", "0,0 10,0 20,0"},
        {"M0 0 A10 10 0 0 1 20 0", "0,0 10,-10 20,0"},
        {"M0 0a10 10 0 0120 0", "0,0 10,-10 20,0"},
        {"M0 0 A0 5 0 0 1 10 0", "0,0 10,0"},
        // Errors end the path data; what came before stays.
        {"M0 0 L10 0 10 10 x 5 5", "0,0 10,0 10,10"},
        {"M10 10 L20 20 L30", "10,10 20,20"},
        {"M10 10 L20 20 L30,", "10,10 20,20"},
        {"M0 0 L10 0 Z 5 5", "0,0 10,0 0,0 Z"},
        {"M0 0 L1e999 0 L5 5", ""},
        {"M0 0 A10 10 0 2 1 20 0", ""},
        {"L10 10 L20 20", ""},
        {"M10 10 Z", ""},
        {"M0 0 A10 10 0 0 1 0 0", ""},
    };
    for (const auto& c : cases) {
        auto image = MustParse(Doc(std::string("<path d=\"") + c.d + "\"/>"));
        ASSERT_TRUE(image) << c.d;
        EXPECT_EQ(Describe(image->shapes), c.expected) << c.d;
    }
}

TEST(SvgParse, SmoothCurvesReflectTheirControlPoint)
{
    const struct
    {
        const char* d;
        const char* points;
    } cases[] = {
        {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", "0,0 0,10 10,10 10,0 10,-10 20,-10 20,0"},
        {"M0 0 Q5 10 10 0 T20 0", "0,0 3.333,6.667 6.667,6.667 10,0 13.333,-6.667 16.667,-6.667 20,0"},
        // Without a curve before, the first control point is the current point.
        {"M0 0 S5 5 10 0", "0,0 0,0 5,5 10,0"},
        {"M0 0 L3 0 T9 0", "0,0 1,0 2,0 3,0 3,0 5,0 9,0"},
        {"M0 0 Q5 10 10 0 L20 0 T30 0",
         "0,0 3.333,6.667 6.667,6.667 10,0 13.333,0 16.667,0 20,0 20,0 23.333,0 30,0"},
    };
    for (const auto& c : cases) {
        const CShape shape = OnlyShape(std::string("<path d=\"") + c.d + "\"/>");
        ASSERT_EQ(shape.paths.size(), 1u) << c.d;
        EXPECT_EQ(AllPoints(shape.paths[0]), c.points) << c.d;
    }
}

TEST(SvgParse, ArcsChooseTheirCentreAndSide)
{
    const struct
    {
        const char* d;
        float x0, y0, x1, y1;
        size_t points;
    } cases[] = {
        {"M0 0 A10 10 0 0 1 20 0", 0, -10, 20, 0, 7},
        {"M0 0 A10 10 0 0 0 20 0", 0, 0, 20, 10, 7},
        {"M0 0 A10 10 0 1 1 10 10", 0, -10, 20, 10, 10},
        {"M0 0 A10 10 0 1 0 10 10", -10, 0, 10, 20, 10},
        {"M0 0 A10 10 0 0 0 10 10", 0, 0, 10, 10, 4},
        {"M0 0 A10 10 0 0 1 10 10", 0, 0, 10, 10, 4},
        // Radii too small to reach the end are scaled up.
        {"M0 0 A1 1 0 0 1 20 0", 0, -10, 20, 0, 7},
        {"M0 0 A-10 -10 0 0 1 20 0", 0, -10, 20, 0, 7},
        // The ellipse's x axis turned by 90 degrees.
        {"M0 0 A20 10 90 0 1 0 40", 0, 0, 10, 40, 7},
        {"M0 0 A20 10 90 0 0 0 40", -10, 0, 0, 40, 7},
    };
    for (const auto& c : cases) {
        const CShape shape = OnlyShape(std::string("<path d=\"") + c.d + "\"/>");
        ASSERT_EQ(shape.paths.size(), 1u) << c.d;
        EXPECT_EQ(shape.paths[0].points.size(), c.points) << c.d;
        ExpectBounds(shape.bounds, c.x0, c.y0, c.x1, c.y1, c.d);
        const CPoint end = shape.paths[0].points.back();
        const CPoint start = shape.paths[0].points.front();
        EXPECT_EQ(start.x, 0.0f);
        EXPECT_EQ(start.y, 0.0f);
        EXPECT_TRUE(end.x != 0.0f || end.y != 0.0f);
    }
}

TEST(SvgParse, FileVariant)
{
    std::string reason;
    auto image = ParseFile(DataPath("shapes.svg").c_str(), "px", 96.0f, 0, &reason);
    ASSERT_TRUE(image) << reason;
    EXPECT_EQ(image->width, 160.0f);
    EXPECT_EQ(image->height, 120.0f);
    EXPECT_EQ(image->shapes.size(), 10u);

    EXPECT_FALSE(ParseFile(DataPath("missing.svg").c_str(), "px", 96.0f, 0, &reason));
    EXPECT_NE(reason.find("cannot open"), std::string::npos) << reason;
    EXPECT_FALSE(ParseFile(nullptr, "px", 96.0f, 0, &reason));
    EXPECT_FALSE(ParseFile("", "px", 96.0f, 0, &reason));
}

TEST(SvgParse, NumbersIgnoreTheThreadsLocale)
{
    // A locale that writes decimal commas must not change how "1.5" reads.
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    if (!german)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const locale_t previous = uselocale(german);
    auto image = Parse(Doc("<rect x=\"1.5\" width=\"2.25\" height=\"1e1\" transform=\"scale(1.5)\"/>",
                           "width=\"10.5\" height=\"20\""));
    uselocale(previous);
    freelocale(german);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 10.5f);
    ASSERT_EQ(image->shapes.size(), 1u);
    EXPECT_NEAR(image->shapes[0].bounds[0], 2.25f, kTol);
    EXPECT_NEAR(image->shapes[0].bounds[2], 5.625f, kTol);
    EXPECT_NEAR(image->shapes[0].bounds[3], 15.0f, kTol);
}
