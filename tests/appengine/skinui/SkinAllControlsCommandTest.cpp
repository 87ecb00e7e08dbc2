// velk-host skin plays a user's input on the sample panel that holds every
// kind of control: each control changes its parameter, the menus list what
// the skin and a temporary folder tree give them, and the picture shows the
// new frames.
#include "tests/support/HostProcess.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kSamples = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin";

class CPng
{
public:
    explicit CPng(const std::string& file) : m_image(cairo_image_surface_create_from_png(file.c_str())) {}
    ~CPng() { cairo_surface_destroy(m_image); }
    CPng(const CPng&) = delete;
    CPng& operator=(const CPng&) = delete;

    bool IsRead() const { return cairo_surface_status(m_image) == CAIRO_STATUS_SUCCESS; }
    // 0xRRGGBB, or 0 outside.
    uint32_t Pixel(int x, int y) const
    {
        if (!IsRead() || x < 0 || y < 0 || x >= cairo_image_surface_get_width(m_image) ||
            y >= cairo_image_surface_get_height(m_image))
            return 0;
        const auto* row = cairo_image_surface_get_data(m_image) + y * cairo_image_surface_get_stride(m_image);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
    // How many pixels of the rectangle [x0,x1) x [y0,y1) differ from another picture.
    int Differences(const CPng& other, int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += Pixel(x, y) != other.Pixel(x, y);
        return count;
    }

private:
    cairo_surface_t* m_image;
};

double Value(const std::string& out, const std::string& id)
{
    const size_t at = out.find(id + " = ");
    return at == std::string::npos ? -1e9 : std::stod(out.substr(at + id.size() + 3));
}

TEST(SkinAllControlsCommandTest, InputOnEveryKindOfControlChangesItsParameterAndItsPicture)
{
    // The skin's file menu lists the folder above the skin's own: here a
    // temporary tree.
    VelkTest::CTemporaryFolder folder;
    namespace fs = std::filesystem;
    fs::create_directories(folder / "skin");
    fs::copy_file(kSamples + "/AllControls.xml", folder / "skin/AllControls.xml");
    for (const char* pictures : {"controls", "allcontrols"})
        fs::copy(kSamples + "/" + pictures, folder / ("skin/" + std::string(pictures)), fs::copy_options::recursive);
    fs::create_directories(folder / "drums");
    for (const char* file : {"drums/kick.wav", "drums/snare.wav", "pad.wav"})
        std::ofstream(folder / file) << "x";
    const std::string skin = folder / "skin/AllControls.xml";
    std::vector<std::string> gets;
    for (const char* id : {"gain", "level", "on", "cycles", "x", "y", "mode", "sample", "files.selected_file_index"}) {
        gets.push_back("--get");
        gets.push_back(id);
    }

    std::vector<std::string> arguments = {"skin", skin, folder / "before.png"};
    arguments.insert(arguments.end(), gets.begin(), gets.end());
    const auto untouched = VelkTest::RunHost(arguments);
    ASSERT_EQ(untouched.exitCode, 0) << untouched.out << untouched.err;
    for (const char* line : {"gain = 0.5", "level = 20", "on = 0", "cycles = 1 (2)", "x = 0", "y = 0",
                             "mode = 0 (Off)", "sample = \"(no file)\"", "files.selected_file_index = -1"})
        EXPECT_NE(untouched.out.find(line), std::string::npos) << line << "\n" << untouched.out;

    // The knob is at (36,57), the slider's track at x 83..92, the button at
    // (140,45), the value text at (140,92), the pad spans (180,17)-(299,136),
    // the menu buttons are at (105,165) and (262,165). The file menu lists
    // the folders first ("drums", "skin"), then "pad.wav": 1,2 is the snare.
    arguments = {"skin", skin, folder / "after.png"};
    for (const char* step : {"drag 36,57 0,-40", "click 88,40", "click 140,45", "drag 140,92 0,-30", "click 270,47",
                             "menu 3", "click 105,165", "menu 1,2", "click 262,165"}) {
        arguments.push_back("--input");
        arguments.push_back(step);
    }
    arguments.insert(arguments.end(), gets.begin(), gets.end());
    const auto played = VelkTest::RunHost(arguments);
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    for (const char* line : {"gain = 0.933", "on = 1", "cycles = 3 (4)", "mode = 2 (Hard)", "sample = \"snare\"",
                             "files.selected_file_index = 1"})
        EXPECT_NE(played.out.find(line), std::string::npos) << line << "\n" << played.out;
    EXPECT_GT(Value(played.out, "level"), 70) << "the press on the track jumps near its top\n" << played.out;
    EXPECT_LT(Value(played.out, "level"), 95) << played.out;
    // Three quarters across and up the pad: y grows upwards.
    EXPECT_NEAR(Value(played.out, "x"), 0.5, 0.05) << played.out;
    EXPECT_NEAR(Value(played.out, "y"), 0.5, 0.05) << played.out;

    const CPng before(folder / "before.png"), after(folder / "after.png");
    ASSERT_TRUE(before.IsRead());
    ASSERT_TRUE(after.IsRead());
    const struct
    {
        const char* what;
        int x, y;
        uint32_t before, after;
    } kPixels[] = {
        {"the button lights", 140, 45, 0x464646, 0x28C850},
        {"the slider fills up to its thumb", 88, 60, 0x50505A, 0xF0781E},
        {"the pad's dot leaves the centre", 240, 77, 0xF0781E, 0x5A6478},
        {"the dot is where the click was", 270, 47, 0x3A4150, 0xF0781E},
    };
    for (const auto& p : kPixels) {
        EXPECT_EQ(before.Pixel(p.x, p.y), p.before) << p.what;
        EXPECT_EQ(after.Pixel(p.x, p.y), p.after) << p.what;
    }
    const struct
    {
        const char* what;
        int x0, y0, x1, y1;
        bool changes;
    } kAreas[] = {
        {"the knob turns", 17, 38, 56, 77, true},
        {"the gain text", 12, 84, 60, 100, true},
        {"the cycles text", 116, 82, 164, 102, true},
        {"the curve", 316, 17, 476, 137, true},
        {"the mode text", 72, 155, 140, 175, true},
        {"the file name", 300, 153, 476, 177, true},
        {"the file button is up again", 226, 153, 298, 177, false},
    };
    for (const auto& a : kAreas) {
        const int count = after.Differences(before, a.x0, a.y0, a.x1, a.y1);
        if (a.changes)
            EXPECT_GT(count, 0) << a.what;
        else
            EXPECT_EQ(count, 0) << a.what;
    }
}

} // namespace
