// velk-host skin drags a parameter of the sample skin onto another widget
// and drops files on it from outside; the values and the picture follow.
#include "tests/support/HostProcess.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const std::string kSamples = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/";
const std::string kSkin = kSamples + "DragDrop.xml";
const std::string kPreset = kSamples + "dragdrop/Warm.preset";

// Pixels that differ between two PNG files of one size inside a rectangle.
int DifferingPixels(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1)
{
    cairo_surface_t* first = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* second = cairo_image_surface_create_from_png(b.c_str());
    int count = -1;
    if (cairo_surface_status(first) == CAIRO_STATUS_SUCCESS && cairo_surface_status(second) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(first) >= x1 && cairo_image_surface_get_height(first) >= y1 &&
        cairo_image_surface_get_width(second) >= x1 && cairo_image_surface_get_height(second) >= y1) {
        count = 0;
        for (int y = y0; y < y1; ++y) {
            const auto* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(first) +
                                                              y * cairo_image_surface_get_stride(first));
            const auto* q = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(second) +
                                                              y * cairo_image_surface_get_stride(second));
            for (int x = x0; x < x1; ++x)
                count += p[x] != q[x] ? 1 : 0;
        }
    }
    cairo_surface_destroy(first);
    cairo_surface_destroy(second);
    return count;
}

TEST(SkinDragDropCommandTest, AParameterMovesOntoAWidgetAndAPresetFileIsTaken)
{
    VelkTest::CTemporaryFolder folder;
    const std::string before = folder / "before.png", after = folder / "after.png";
    const auto plain = VelkTest::RunHost({"skin", kSkin, before, "--set", "gain=0.8"});
    ASSERT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    // The red box is at x 10..130, the blue one at 150..270, the green one below at y 60..100.
    const auto played = VelkTest::RunHost({"skin", kSkin, after, "--set", "gain=0.8", "--drag", "70,30", "210,30",
                                           "--drop", kPreset, "140,80", "--get", "gain", "--get", "slot", "--get",
                                           "preset_name"});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("drag 70,30 to 210,30: dropped"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find(": copy\n"), std::string::npos) << "a file is a copy\n" << played.out;
    EXPECT_NE(played.out.find("slot = 0.8"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("gain = 0.25"), std::string::npos) << "a move resets the source\n" << played.out;
    EXPECT_NE(played.out.find("preset_name = \"Warm\""), std::string::npos) << played.out;
    EXPECT_GT(DifferingPixels(before, after, 150, 10, 270, 50), 20) << "the blue box shows the new value";
    EXPECT_GT(DifferingPixels(before, after, 10, 60, 270, 100), 20) << "the green box shows the file's name";

    // With Ctrl a copy; a file of another type is refused.
    const std::string other = folder / "notes.txt";
    std::ofstream(other) << "x";
    const auto copied = VelkTest::RunHost({"skin", kSkin, after, "--set", "gain=0.8", "--ctrl", "--drag", "70,30",
                                           "210,30", "--drop", other, "140,80", "--get", "gain", "--get", "slot",
                                           "--get", "preset_name"});
    ASSERT_EQ(copied.exitCode, 0) << copied.out << copied.err;
    EXPECT_NE(copied.out.find("gain = 0.8"), std::string::npos) << copied.out;
    EXPECT_NE(copied.out.find("slot = 0.8"), std::string::npos) << copied.out;
    EXPECT_NE(copied.out.find(": none\n"), std::string::npos) << copied.out;
    EXPECT_NE(copied.out.find("preset_name = \"drop a .preset file here\""), std::string::npos) << copied.out;

    const auto wrong = VelkTest::RunHost({"skin", kSkin, after, "--drag", "70,30", "210"});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE((wrong.out + wrong.err).find("'210' is not X,Y"), std::string::npos) << wrong.out << wrong.err;
}

} // namespace
