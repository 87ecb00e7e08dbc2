#include "tests/graphics/svg/SvgTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;

using namespace SvgTest;

namespace {

void ExpectNear(uint32_t pixel, int a, int r, int g, int b, int tolerance, const std::string& what)
{
    EXPECT_NEAR(Alpha(pixel), a, tolerance) << what << std::hex << " pixel " << pixel;
    EXPECT_NEAR(Red(pixel), r, tolerance) << what << std::hex << " pixel " << pixel;
    EXPECT_NEAR(Green(pixel), g, tolerance) << what << std::hex << " pixel " << pixel;
    EXPECT_NEAR(Blue(pixel), b, tolerance) << what << std::hex << " pixel " << pixel;
}

bool AllClear(const CSurface& s)
{
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.Pixel(x, y) != 0)
                return false;
    return true;
}

// A radial gradient from red at the focal point to blue at the circle of
// centre (cx, cy) and radius r, given in pixels.
CParsedImage RadialImage(double cx, double cy, double r, float fx, float fy)
{
    CParsedImage image;
    image.width = image.height = 64;
    CShape shape;
    shape.fill.type = EPaintType::RadialGradient;
    const float xform[6] = {float(1 / r), 0, 0, float(1 / r), float(-cx / r), float(-cy / r)};
    std::copy(xform, xform + 6, shape.fill.gradient.xform);
    shape.fill.gradient.fx = fx;
    shape.fill.gradient.fy = fy;
    shape.fill.gradient.stops = {{0.0f, 0xFF0000FFu}, {1.0f, 0xFFFF0000u}};
    CPath path;
    path.points = {{0, 0}, {64, 0}, {64, 0}, {64, 0}, {64, 64}, {64, 64}, {64, 64}, {0, 64}, {0, 64}, {0, 64}};
    path.closed = true;
    shape.paths.push_back(path);
    image.shapes.push_back(shape);
    return image;
}

} // namespace

TEST(SvgRender, DrawsInTheContextsUserSpace)
{
    auto image = MustParse(Doc("<rect x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>",
                               "width=\"64\" height=\"64\""));
    ASSERT_TRUE(image);
    CSurface surface(64, 64);
    cairo_t* cr = cairo_create(surface.Get());
    cairo_scale(cr, 2.0, 2.0);
    DrawShapes(cr, *image);
    cairo_destroy(cr);
    EXPECT_EQ(surface.Pixel(25, 25), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(58, 58), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(15, 15), 0u);
    EXPECT_EQ(surface.Pixel(62, 62), 0u);
}

TEST(SvgRender, LeavesTheContextAsItFoundIt)
{
    auto image = MustParse(Doc("<rect width=\"20\" height=\"20\" fill=\"url(#g)\" stroke=\"blue\" stroke-width=\"3\" "
                               "fill-rule=\"evenodd\"/><linearGradient id=\"g\"><stop stop-color=\"red\"/>"
                               "<stop offset=\"1\"/></linearGradient>"));
    ASSERT_TRUE(image);
    CSurface surface(32, 32);
    cairo_t* cr = cairo_create(surface.Get());
    cairo_translate(cr, 3.0, 4.0);
    cairo_set_source_rgba(cr, 0.1, 0.2, 0.3, 0.4);
    cairo_set_line_width(cr, 7.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr, 1.0, 1.0);
    cairo_line_to(cr, 5.0, 5.0);
    cairo_matrix_t before;
    cairo_get_matrix(cr, &before);

    DrawShapes(cr, *image);

    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    double rgba[4];
    ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(cr), &rgba[0], &rgba[1], &rgba[2], &rgba[3]),
              CAIRO_STATUS_SUCCESS);
    EXPECT_DOUBLE_EQ(rgba[0], 0.1);
    EXPECT_DOUBLE_EQ(rgba[3], 0.4);
    EXPECT_EQ(cairo_get_line_width(cr), 7.0);
    EXPECT_EQ(cairo_get_line_cap(cr), CAIRO_LINE_CAP_ROUND);
    EXPECT_EQ(cairo_get_fill_rule(cr), CAIRO_FILL_RULE_WINDING);
    cairo_matrix_t after;
    cairo_get_matrix(cr, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    double x = 0.0, y = 0.0;
    cairo_get_current_point(cr, &x, &y);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 5.0);
    cairo_path_t* path = cairo_copy_path(cr);
    EXPECT_EQ(path->num_data, 4);  // move_to and line_to, two entries each
    cairo_path_destroy(path);
    cairo_destroy(cr);
    // It did draw.
    EXPECT_NE(surface.Pixel(10, 10), 0u);
}

TEST(SvgRender, PaintsOnlyWhatIsVisibleAndPainted)
{
    auto image = MustParse(Doc("<rect width=\"32\" height=\"32\" display=\"none\"/>"
                               "<rect width=\"32\" height=\"32\" visibility=\"hidden\"/>"
                               "<rect width=\"32\" height=\"32\" fill=\"none\"/>"
                               "<rect width=\"32\" height=\"32\" fill=\"none\" stroke=\"red\" stroke-width=\"0\"/>"
                               "<rect width=\"32\" height=\"32\" fill=\"url(#none)\"/>"
                               "<rect width=\"32\" height=\"32\" fill=\"red\" opacity=\"0\"/>",
                               "width=\"32\" height=\"32\""));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->shapes.size(), 6u);
    EXPECT_TRUE(AllClear(*Render(*image, 32, 32)));
    EXPECT_TRUE(AllClear(*Render(CParsedImage(), 32, 32)));
}

TEST(SvgRender, PaintsFillsStrokesOpacityAndFillRules)
{
    auto image = MustParse(Doc(
        "<rect x=\"0\" y=\"0\" width=\"30\" height=\"30\" fill=\"#ff0000\" opacity=\"0.5\"/>"
        "<rect x=\"34\" y=\"2\" width=\"26\" height=\"26\" fill=\"none\" stroke=\"#0000ff\" stroke-width=\"4\"/>"
        "<path d=\"M0 34 h30 v30 h-30 z M5 39 h20 v20 h-20 z\" fill=\"#00ff00\" fill-rule=\"evenodd\"/>"
        "<path d=\"M34 34 h30 v30 h-30 z M39 39 h20 v20 h-20 z\" fill=\"#00ff00\"/>",
        "width=\"64\" height=\"64\""));
    ASSERT_TRUE(image);
    auto s = Render(*image, 64, 64);
    ExpectNear(s->Pixel(15, 15), 128, 128, 0, 0, 1, "half opaque red");
    ExpectNear(s->Pixel(35, 15), 255, 0, 0, 255, 0, "stroke");
    EXPECT_EQ(s->Pixel(47, 15), 0u) << "inside the stroke";
    ExpectNear(s->Pixel(2, 36), 255, 0, 255, 0, 0, "even-odd ring");
    EXPECT_EQ(s->Pixel(15, 49), 0u) << "even-odd hole";
    ExpectNear(s->Pixel(49, 49), 255, 0, 255, 0, 0, "nonzero keeps the hole filled");
}

TEST(SvgRender, GradientSpreads)
{
    const struct
    {
        const char* method;
        int grey;  // at x = 45.5, where the gradient parameter is 1.82
    } cases[] = {{"pad", 255}, {"reflect", 46}, {"repeat", 209}};
    for (const auto& c : cases) {
        auto image = MustParse(Doc(std::string("<rect width=\"100\" height=\"10\" fill=\"url(#g)\"/>"
                                               "<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x2=\"25\" "
                                               "spreadMethod=\"") +
                                       c.method + "\"><stop stop-color=\"#000\"/><stop offset=\"1\" "
                                                  "stop-color=\"#fff\"/></linearGradient>",
                                   "width=\"100\" height=\"10\""));
        ASSERT_TRUE(image);
        auto s = Render(*image, 100, 10);
        ExpectNear(s->Pixel(45, 5), 255, c.grey, c.grey, c.grey, 4, c.method);
        ExpectNear(s->Pixel(0, 5), 255, 5, 5, 5, 5, c.method);
    }
}

TEST(SvgRender, SkewedBoundingBoxGradientsKeepTheirGeometry)
{
    // On a box of 200 x 50, a corner-to-corner gradient is half way at the two
    // other corners; the radial one reaches its outer colour at the box's sides.
    auto image = MustParse(Doc(
        "<rect width=\"200\" height=\"50\" fill=\"url(#d)\"/>"
        "<rect y=\"60\" width=\"200\" height=\"50\" fill=\"url(#r)\"/>"
        "<linearGradient id=\"d\" x2=\"1\" y2=\"1\"><stop stop-color=\"#000\"/><stop offset=\"1\" "
        "stop-color=\"#fff\"/></linearGradient>"
        "<radialGradient id=\"r\"><stop stop-color=\"#fff\"/><stop offset=\"1\" stop-color=\"#000\"/></radialGradient>",
        "width=\"200\" height=\"110\""));
    ASSERT_TRUE(image);
    auto s = Render(*image, 200, 110);
    ExpectNear(s->Pixel(199, 0), 255, 128, 128, 128, 6, "top right");
    ExpectNear(s->Pixel(0, 49), 255, 128, 128, 128, 6, "bottom left");
    ExpectNear(s->Pixel(0, 0), 255, 2, 2, 2, 4, "top left");
    ExpectNear(s->Pixel(199, 49), 255, 253, 253, 253, 4, "bottom right");
    ExpectNear(s->Pixel(100, 85), 255, 253, 253, 253, 6, "radial centre");
    ExpectNear(s->Pixel(100, 60), 255, 5, 5, 5, 8, "radial top");
    ExpectNear(s->Pixel(0, 85), 255, 5, 5, 5, 8, "radial left");
    ExpectNear(s->Pixel(50, 85), 255, 128, 128, 128, 6, "radial half way");
}

TEST(SvgRender, FocalPointOutsideTheCircleIsPulledInside)
{
    // A focal point beyond the circle would make cairo draw a cone; pulled just
    // inside, the gradient covers the whole circle and starts at its edge.
    const CParsedImage image = RadialImage(32, 32, 30, 2.0f, 0.0f);
    auto s = Render(image, 64, 64);
    const uint32_t nearFocus = s->Pixel(61, 32);
    const uint32_t across = s->Pixel(3, 32);
    EXPECT_GT(Red(nearFocus), 200);
    EXPECT_GT(Blue(across), 200);
    for (const auto& p : std::vector<std::pair<int, int>>{{32, 4}, {32, 60}, {10, 20}, {50, 45}, {32, 32}})
        EXPECT_EQ(Alpha(s->Pixel(p.first, p.second)), 255) << p.first << "," << p.second;

    // Inside the circle, the focal point stays where it is.
    auto inside = Render(RadialImage(32, 32, 30, 0.5f, 0.0f), 64, 64);
    EXPECT_GT(Red(inside->Pixel(47, 32)), 240);
}

TEST(SvgRender, InfiniteFocalPointIsPulledInsideInItsDirection)
{
    // Drawn like a focal point on the edge, not as if it were centred.
    const float inf = std::numeric_limits<float>::infinity();
    auto edge = Render(RadialImage(32, 32, 30, 0.0f, 1.0f), 64, 64);
    for (const auto& focus : std::vector<std::pair<float, float>>{{0.0f, inf}, {std::nanf(""), inf}}) {
        auto s = Render(RadialImage(32, 32, 30, focus.first, focus.second), 64, 64);
        for (int y = 0; y < 64; y += 7)
            for (int x = 0; x < 64; x += 7)
                EXPECT_EQ(s->Pixel(x, y), edge->Pixel(x, y)) << x << "," << y;
    }
    auto centred = Render(RadialImage(32, 32, 30, std::nanf(""), 0.0f), 64, 64);
    auto centre = Render(RadialImage(32, 32, 30, 0.0f, 0.0f), 64, 64);
    EXPECT_EQ(centred->Pixel(32, 50), centre->Pixel(32, 50));
}

TEST(SvgRender, UnusableGradientTransformDrawsNothingAndHarmsNothing)
{
    CParsedImage image = RadialImage(32, 32, 30, 0.0f, 0.0f);
    std::fill(std::begin(image.shapes[0].fill.gradient.xform), std::end(image.shapes[0].fill.gradient.xform), 0.0f);
    image.shapes.push_back(image.shapes[0]);
    image.shapes[1].fill.type = EPaintType::LinearGradient;
    CShape after = RadialImage(32, 32, 30, 0.0f, 0.0f).shapes[0];
    after.fill = CPaint();
    after.fill.type = EPaintType::Color;
    after.fill.color = 0xFF00FF00u;
    after.paths[0].points = {{0, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 4}, {4, 4}, {4, 4}, {0, 4}, {0, 4}, {0, 4}};
    image.shapes.push_back(after);
    auto s = Render(image, 64, 64);
    EXPECT_EQ(s->Pixel(32, 32), 0u);
    EXPECT_EQ(s->Pixel(1, 1), 0xFF00FF00u);
}

TEST(SvgRender, GradientFarFromItsShapeTakesItsLastColourAndSparesWhatFollows)
{
    // A 6 x 6 square filled by a radial gradient whose centre lies far away,
    // then a blue circle; after the picture the caller draws a red square.
    // cairo cannot build such gradients at some scales, and a failed fill
    // would leave the context (and its surface) unable to draw anything more.
    const struct
    {
        const char* name;
        const char* gradient;
    } cases[] = {
        {"bounding-box centre 1e4", "<radialGradient id=\"r\" cy=\"1e4\">"},
        {"bounding-box centre 1e31", "<radialGradient id=\"r\" cy=\"1e31\">"},
        {"user-space centre 1e5",
         "<radialGradient id=\"r\" gradientUnits=\"userSpaceOnUse\" cx=\"1e5\" cy=\"3\" r=\"3\">"},
        {"translate 1e5", "<radialGradient id=\"r\" gradientTransform=\"translate(1e5)\">"},
    };
    for (const auto& c : cases) {
        const std::string body = std::string(c.gradient) +
                                 "<stop/><stop offset=\"1\" stop-color=\"white\"/></radialGradient>"
                                 "<rect width=\"6\" height=\"6\" fill=\"url(#r)\"/>"
                                 "<circle cx=\"20\" cy=\"20\" r=\"10\" fill=\"blue\"/>";
        auto image = MustParse(Doc(body, "width=\"40\" height=\"40\""));
        ASSERT_TRUE(image) << c.name;
        for (const double zoom : {0.5, 1.0, 2.0}) {
            const std::string what = std::string(c.name) + " at zoom " + std::to_string(zoom);
            const int side = int(48 * zoom);
            CSurface surface(side, side);
            cairo_t* cr = cairo_create(surface.Get());
            cairo_scale(cr, zoom, zoom);
            DrawShapes(cr, *image);
            EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << what;
            cairo_rectangle(cr, 40, 40, 8, 8);
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_fill(cr);
            EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << what;
            EXPECT_EQ(cairo_surface_status(surface.Get()), CAIRO_STATUS_SUCCESS) << what;
            cairo_destroy(cr);
            const auto at = [&](double x, double y) { return surface.Pixel(int(x * zoom), int(y * zoom)); };
            ExpectNear(at(3, 3), 255, 255, 255, 255, 2, what + ": the square, in the last colour");
            EXPECT_EQ(at(20, 20), 0xFF0000FFu) << what << ": the circle";
            EXPECT_EQ(at(44, 44), 0xFFFF0000u) << what << ": what the caller drew after";
        }
    }
}

TEST(SvgRender, GradientCheckFollowsTheTargetsDeviceTransform)
{
    // The caller's surface may be offset and scaled (a group, a HiDPI
    // window): a gradient that fits draws as it is, one that does not (a
    // repeated one, which has no one colour far away) takes its last colour,
    // and the context stays usable either way.
    auto near = MustParse(Doc("<radialGradient id=\"r\"><stop stop-color=\"red\"/><stop offset=\"1\" "
                              "stop-color=\"blue\"/></radialGradient><rect width=\"20\" height=\"20\" "
                              "fill=\"url(#r)\"/>",
                              "width=\"20\" height=\"20\""));
    auto far = MustParse(Doc("<radialGradient id=\"r\" cx=\"-1e6\" spreadMethod=\"repeat\"><stop "
                             "stop-color=\"red\"/><stop "
                             "offset=\"1\" stop-color=\"blue\"/></radialGradient><rect width=\"20\" "
                             "height=\"20\" fill=\"url(#r)\"/>",
                             "width=\"20\" height=\"20\""));
    ASSERT_TRUE(near && far);
    CSurface surface(80, 80);
    cairo_surface_set_device_scale(surface.Get(), 2.0, 2.0);
    cairo_t* cr = cairo_create(surface.Get());
    cairo_push_group(cr);
    EXPECT_EQ(DrawShapes(cr, *near), 0u);
    cairo_translate(cr, 20, 20);
    EXPECT_EQ(DrawShapes(cr, *far), 1u);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    EXPECT_GT(Red(surface.Pixel(20, 20)), 200) << "the near gradient's centre";
    EXPECT_EQ(surface.Pixel(60, 60), 0xFF0000FFu) << "the far one in its last colour";
}

TEST(SvgRender, KeptGradientChecksAnswerAsAFreshTryAtEveryTransform)
{
    // A repeated gradient centred far to the left draws at some scales and
    // places and not at others (shifted far right, it may); a blue square
    // follows it. Drawn through checks kept over draws at changing transforms
    // (ten of them, more than the checks keep, twice over), every draw is
    // the draw made without them.
    auto image = MustParse(Doc("<radialGradient id=\"r\" cx=\"-3e3\" spreadMethod=\"repeat\"><stop "
                               "stop-color=\"red\"/><stop offset=\"1\" stop-color=\"white\"/></radialGradient>"
                               "<rect width=\"20\" height=\"20\" fill=\"url(#r)\"/>"
                               "<rect x=\"20\" width=\"4\" height=\"4\" fill=\"blue\"/>",
                               "width=\"24\" height=\"20\""));
    ASSERT_TRUE(image);
    const auto draw = [&](double zoom, double x, CGradientChecks* checks, std::vector<uint32_t>& pixels) {
        CSurface surface(8, 8);
        cairo_t* cr = cairo_create(surface.Get());
        cairo_translate(cr, x, 0);
        cairo_scale(cr, zoom, zoom);
        const size_t replaced = DrawShapes(cr, *image, checks);
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        pixels.clear();
        for (int y = 0; y < 8; ++y)
            for (int px = 0; px < 8; ++px)
                pixels.push_back(surface.Pixel(px, y));
        return replaced;
    };
    const struct
    {
        double zoom, x;
    } transforms[] = {{2, 0},    {2, 30000}, {1, 0}, {4, 0}, {0.5, 0},   {2, 5000},
                      {4, 30000}, {1, 5000},  {0.25, 0}, {2, 0}, {3, 0}, {2, 30000}};
    CGradientChecks checks;
    std::vector<uint32_t> kept, fresh;
    size_t replacedSeen = 0, drawnSeen = 0;
    for (int round = 0; round < 2; ++round)
        for (const auto& t : transforms) {
            const std::string what = "zoom " + std::to_string(t.zoom) + " at " + std::to_string(t.x);
            const size_t withChecks = draw(t.zoom, t.x, &checks, kept);
            const size_t without = draw(t.zoom, t.x, nullptr, fresh);
            EXPECT_EQ(withChecks, without) << what;
            EXPECT_EQ(kept, fresh) << what;
            (without > 0 ? replacedSeen : drawnSeen) += 1;
        }
    // The table holds both answers.
    EXPECT_GT(replacedSeen, 0u);
    EXPECT_GT(drawnSeen, 0u);
}

// --- Against a real renderer ---------------------------------------------------

namespace {

// Runs rsvg-convert (no shell) with a bounded wait.
bool RunReference(const std::vector<std::string>& arguments, std::string& error)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("rsvg-convert"));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0) {
        error = "rsvg-convert (Debian librsvg2-bin) cannot be started";
        return false;
    }
    int status = 0;
    for (int waited = 0; waited < 30000; waited += 5) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            error = "rsvg-convert failed";
            return false;
        }
        const timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    error = "rsvg-convert did not finish";
    return false;
}

struct CDifference
{
    double meanPerChannel = 0.0;  // of 255
    double shareBeyond = 0.0;     // pixels with a channel off by more than kThreshold
};

constexpr int kThreshold = 32;

CDifference Compare(const CSurface& a, const CSurface& b)
{
    CDifference d;
    double sum = 0.0;
    int beyond = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF));
                sum += diff;
                worst = std::max(worst, diff);
            }
            beyond += worst > kThreshold;
        }
    }
    const double pixels = double(a.Width()) * a.Height();
    d.meanPerChannel = sum / (pixels * 4.0);
    d.shareBeyond = beyond / pixels;
    return d;
}

// Draws the file at width x height (0: the image's own size) as we do and as
// librsvg does, and compares the two, premultiplied ARGB. Both antialias
// with cairo, so the tolerance is tight: a mean difference per channel of at
// most 1 of 255, and at most 0.5% of the pixels with a channel more than 32
// off.
void ExpectMatchesReference(const std::string& file, int width, int height, CTempDir& dir)
{
    std::string reason;
    auto image = ParseFile(file.c_str(), "px", 96.0f, 0, &reason);
    ASSERT_TRUE(image) << file << ": " << reason;
    const int w = width ? width : int(std::lround(image->width));
    const int h = height ? height : int(std::lround(image->height));
    const std::string name = std::filesystem::path(file).filename().string();
    const std::string stem = (dir.Path() / (name + "_" + std::to_string(w) + "x" + std::to_string(h))).string();
    auto ours = Render(*image, w, h);
    cairo_surface_write_to_png(ours->Get(), (stem + "_ours.png").c_str());

    std::string error;
    ASSERT_TRUE(RunReference({"-w", std::to_string(w), "-h", std::to_string(h), "-f", "png", "-o",
                              stem + "_reference.png", file},
                             error))
        << error;
    CSurface reference(cairo_image_surface_create_from_png((stem + "_reference.png").c_str()));
    ASSERT_EQ(cairo_surface_status(reference.Get()), CAIRO_STATUS_SUCCESS) << stem;
    ASSERT_EQ(reference.Width(), w);
    ASSERT_EQ(reference.Height(), h);

    const CDifference d = Compare(*ours, reference);
    EXPECT_LE(d.meanPerChannel, 1.0) << stem;
    EXPECT_LE(d.shareBeyond, 0.005) << stem;
    if (d.meanPerChannel > 1.0 || d.shareBeyond > 0.005)
        dir.Keep();
    std::printf("%s at %dx%d: mean difference %.3f/255 per channel, %.3f%% of pixels beyond %d\n", name.c_str(), w,
                h, d.meanPerChannel, d.shareBeyond * 100.0, kThreshold);
}

} // namespace

TEST(SvgRender, MatchesAReferenceRenderer)
{
    const struct
    {
        const char* file;
        int width, height;  // 0: the image's own size
    } cases[] = {
        {"shapes.svg", 0, 0},     {"paths.svg", 0, 0},      {"paths.svg", 100, 100},
        {"gradients.svg", 0, 0},  {"gradients.svg", 300, 200}, {"skewed_gradients.svg", 0, 0},
        {"transforms.svg", 0, 0}, {"strokes.svg", 0, 0},    {"viewbox.svg", 0, 0},
        {"viewbox.svg", 320, 200},
    };
    CTempDir dir("reference");
    for (const auto& c : cases)
        ExpectMatchesReference(DataPath(c.file), c.width, c.height, dir);
}

TEST(SvgRender, GradientsCutToTheStopsThatCanShowMatchAReferenceRenderer)
{
    // Smooth colours through thousands of stops, with a sudden change, in a
    // linear and a radial gradient; drawn at two sizes.
    const auto stops = [](int count, bool sudden) {
        std::string text;
        char colour[8];
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / (count - 1);
            const double offset = sudden && i == count / 2 ? double(i - 1) / (count - 1) : t;
            std::snprintf(colour, sizeof colour, "#%02X%02X%02X",
                          int(std::lround(127.5 + 127.0 * std::sin(6.0 * M_PI * t))), int(std::lround(255.0 * t)),
                          sudden && i >= count / 2 ? 255 : int(std::lround(127.5 + 127.0 * std::cos(4.0 * M_PI * t))));
            text += "<stop offset=\"" + std::to_string(offset) + "\" stop-color=\"" + colour + "\"/>";
        }
        return text;
    };
    CTempDir dir("cut_gradients");
    const std::string file = (dir.Path() / "stops.svg").string();
    {
        std::ofstream out(file);
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
            << "<linearGradient id=\"a\" gradientUnits=\"userSpaceOnUse\" x2=\"300\">" << stops(3000, true)
            << "</linearGradient><radialGradient id=\"b\" gradientUnits=\"userSpaceOnUse\" cx=\"150\" cy=\"150\" "
            << "r=\"150\">" << stops(2000, false) << "</radialGradient>"
            << "<rect width=\"300\" height=\"100\" fill=\"url(#a)\"/>"
            << "<rect y=\"100\" width=\"300\" height=\"100\" fill=\"url(#b)\"/></svg>";
    }
    auto image = ParseFile(file.c_str());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->cutGradients, 2u);
    EXPECT_EQ(image->mostStopsCut, 3000u);
    ExpectMatchesReference(file, 0, 0, dir);
    ExpectMatchesReference(file, 600, 400, dir);
}
