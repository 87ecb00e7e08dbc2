// SVG files come from users: documents beyond the limits, malformed ones and
// hostile ones fail cleanly or lose only what cannot be read.
#include "tests/graphics/svg/SvgTestSupport.h"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

using namespace SvgTest;

namespace {

std::string Refused(const std::string& text)
{
    std::string reason;
    auto image = Parse(text, "px", 96.0f, 0, &reason);
    EXPECT_FALSE(image);
    EXPECT_FALSE(reason.empty());
    return reason;
}

std::string Nested(int levels)
{
    std::string text = "<svg width=\"10\" height=\"10\">";
    for (int i = 1; i < levels; ++i)
        text += "<g>";
    text += "";
    for (int i = 1; i < levels; ++i)
        text += "</g>";
    return text + "</svg>";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool AllFinite(const CParsedImage& image)
{
    bool ok = std::isfinite(image.width) && std::isfinite(image.height);
    for (const CShape& s : image.shapes) {
        for (float b : s.bounds)
            ok = ok && std::isfinite(b);
        for (const CPath& p : s.paths)
            for (const CPoint& pt : p.points)
                ok = ok && std::isfinite(pt.x) && std::isfinite(pt.y);
        ok = ok && std::isfinite(s.strokeWidth);
    }
    return ok;
}

} // namespace

TEST(SvgHostile, NestingDepthIsBounded)
{
    EXPECT_TRUE(MustParse(Nested(kMaxNestingDepth)));
    EXPECT_NE(Refused(Nested(kMaxNestingDepth + 1)).find("nested"), std::string::npos);
    // Deeper than the XML reader's own limit.
    EXPECT_NE(Refused(Nested(5000)).find("XML"), std::string::npos);
}

TEST(SvgHostile, ElementCountIsBounded)
{
    auto document = [](size_t elements) {
        std::string text = "<svg width=\"10\" height=\"10\">";
        for (size_t i = 1; i < elements; ++i)
            text += "<g/>";
        return text + "</svg>";
    };
    EXPECT_TRUE(MustParse(document(kMaxElements)));
    EXPECT_NE(Refused(document(kMaxElements + 1)).find("elements"), std::string::npos);
}

TEST(SvgHostile, PathDataIsBounded)
{
    std::string d = "M0 0";
    for (size_t i = 0; i < kMaxPathNumbers / 2; ++i)
        d += " 1 1";
    EXPECT_NE(Refused(Doc("<path d=\"" + d + "\"/>")).find("path data"), std::string::npos);
    EXPECT_NE(Refused(Doc("<polyline points=\"" + d.substr(1) + "\"/>")).find("path data"), std::string::npos);

    // The points of the whole image are bounded too: arcs make up to 12 points
    // of 7 numbers.
    std::string arcs = "M0 0";
    for (size_t i = 0; i < kMaxPathNumbers / 7 - 1; ++i)
        arcs += i % 2 ? "A1 1 0 1 1 0 0.1" : "A1 1 0 1 1 0 -0.1";
    std::string body;
    for (size_t i = 0; i * (kMaxPathNumbers / 7) * 12 < kMaxPoints + 1; ++i)
        body += "<path d=\"" + arcs + "\"/>";
    EXPECT_NE(Refused(Doc(body)).find("points"), std::string::npos);
}

TEST(SvgHostile, GradientStopsAreBounded)
{
    // Each shape holds its own stops: many shapes on one long gradient would
    // multiply them.
    std::string body = "<linearGradient id=\"g\">";
    for (int i = 0; i < 2000; ++i)
        body += "<stop offset=\"" + std::to_string(i / 2000.0) + "\"/>";
    body += "</linearGradient>";
    for (size_t i = 0; i * 2000 <= kMaxGradientStops; ++i)
        body += "<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>";
    EXPECT_NE(Refused(Doc(body)).find("stops"), std::string::npos);
}

TEST(SvgHostile, SizesAreBounded)
{
    EXPECT_NE(Refused(std::string(kMaxTextBytes + 1, ' ')).find("larger"), std::string::npos);
    EXPECT_NE(Refused(Doc("", "width=\"2000000\" height=\"10\"")).find("size"), std::string::npos);
    EXPECT_NE(Refused(Doc("", "viewBox=\"0 0 1e300 1e300\"")).find("size"), std::string::npos);
}

TEST(SvgHostile, NotSvgOrNotXml)
{
    const char* documents[] = {
        "",
        "   ",
        "<html><body/></html>",
        "<svg width=\"10\" height=\"10\"><rect width=\"1\" height=\"1\">",
        "<svg width=\"10\"",
        "<svg></g></svg>",
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
        "<?xml version=\"1.0\"?>",
        "<svg a=\"1\" a=\"2\"/>",
    };
    for (const char* d : documents)
        Refused(d);
    std::string reason;
    EXPECT_FALSE(Parse(std::string_view("<svg/>\0<x/>", 11), "px", 96.0f, 0, &reason));
}

TEST(SvgHostile, EntitiesAreNotExpanded)
{
    // Billion laughs: declared entities stay unexpanded text; external
    // entities are never fetched.
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE svg [ <!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            text += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
        text += "\">";
    }
    text += "<!ENTITY xxe SYSTEM \"file:///etc/passwd\"> ]>"
            "<svg width=\"10\" height=\"10\"><rect id=\"&lol9;\" width=\"5\" height=\"5\" fill=\"&xxe;\"/></svg>";
    std::string reason;
    auto image = Parse(text, "px", 96.0f, 0, &reason);
    if (image) {
        ASSERT_EQ(image->shapes.size(), 1u);
        EXPECT_EQ(image->shapes[0].id, "&lol9;");
        EXPECT_EQ(image->shapes[0].fill.color, 0xFF000000u);  // unreadable fill: inherited black
    } else {
        EXPECT_FALSE(reason.empty());
    }
}

TEST(SvgHostile, JunkValuesAreIgnoredPerElement)
{
    auto image = MustParse(Doc(
        "<rect width=\"nan\" height=\"inf\"/>"
        "<rect x=\"--5\" width=\"1e999\" height=\"5\"/>"
        "<rect width=\"5\" height=\"5\" transform=\"scale(1e300) scale(1e300)\"/>"
        "<rect width=\"1e38\" height=\"1e38\" transform=\"scale(1e30)\"/>"
        "<circle r=\"1e-400\"/>"
        "<path d=\"M 1e308 1e308 L -1e308 -1e308 A 1e308 1e-308 45 1 1 5 5\"/>"
        "<path d=\"M0 0 A1e-300 1e-300 0 1 1 1e300 1e300\"/>"
        "<rect width=\"5\" height=\"5\" stroke=\"red\" stroke-width=\"1e308\" transform=\"scale(1e10)\"/>"
        "<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>"
        "<linearGradient id=\"g\" x2=\"1e308\" gradientTransform=\"matrix(1e308 0 0 1e-308 0 0)\">"
        "<stop offset=\"nan\"/><stop offset=\"1\"/></linearGradient>"
        "<rect width=\"5\" height=\"5\" opacity=\"-3\" fill-opacity=\"1e9\" stroke-dasharray=\"1e308 1e308\" "
        "stroke=\"red\" style=\";;:;fill:;:red;stroke-width:;font-size:-4\"/>"
        "<ellipse rx=\"5\" ry=\"5\" style=\"font-size:1e308;stroke-width:1e308em\" stroke=\"#000\"/>"
        "<g transform=\"rotate(nan)\"><rect width=\"5\" height=\"5\"/></g>",
        "width=\"50\" height=\"50\""));
    ASSERT_TRUE(image);
    EXPECT_TRUE(AllFinite(*image));
    auto surface = Render(*image, 50, 50);
    EXPECT_EQ(cairo_surface_status(surface->Get()), CAIRO_STATUS_SUCCESS);

    // Without a size, overflowing shapes do not make the image's bounds.
    auto sized = MustParse(Doc("<rect x=\"2\" y=\"3\" width=\"5\" height=\"6\"/>"
                               "<rect width=\"1e38\" height=\"1e38\" transform=\"scale(1e30)\"/>"
                               "<path d=\"M0 0 L1e308 1e308\"/>",
                               ""));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->width, 5.0f);
    EXPECT_EQ(sized->height, 6.0f);
    EXPECT_EQ(sized->shapes.size(), 1u);
}

TEST(SvgHostile, TruncatedAndMutatedFilesNeverCrash)
{
    // Every prefix of a real file, then seeded random byte changes: each one
    // is refused with a reason or parses into finite data that draws.
    const char* files[] = {"gradients.svg", "paths.svg", "transforms.svg"};
    std::mt19937 random(12345);
    int parsed = 0;
    int refused = 0;
    auto check = [&](const std::string& text) {
        std::string reason;
        auto image = Parse(text, "px", 96.0f, 0, &reason);
        if (!image) {
            EXPECT_FALSE(reason.empty());
            ++refused;
            return;
        }
        ++parsed;
        EXPECT_TRUE(AllFinite(*image));
        if (image->width >= 1.0f && image->height >= 1.0f)
            Render(*image, 32, 32);
    };
    for (const char* name : files) {
        const std::string original = ReadFile(DataPath(name));
        ASSERT_FALSE(original.empty()) << name;
        for (size_t cut = 0; cut < original.size(); cut += 7)
            check(original.substr(0, cut));
        const char junk[] = "<>\"'&;#%-+.eE0123456789 /=()aAzZ,\x80\xff";
        for (int round = 0; round < 300; ++round) {
            std::string text = original;
            const int edits = 1 + int(random() % 8);
            for (int e = 0; e < edits; ++e) {
                const size_t at = random() % text.size();
                switch (random() % 3) {
                case 0:
                    text[at] = junk[random() % (sizeof junk - 1)];
                    break;
                case 1:
                    text.erase(at, 1 + random() % 16);
                    break;
                default:
                    text.insert(at, text.substr(random() % text.size(), 1 + random() % 24));
                    break;
                }
                if (text.empty())
                    text = "<";
            }
            check(text);
        }
    }
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
}
