// velk-host skin answers the menus that open during --input with "menu N":
// a popup menu's item runs its action, a file menu's item selects its file.
#include "tests/support/HostProcess.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string kSkin = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/Menus.xml";

// How many pixels of a rectangle differ between two PNG files (-1: unreadable).
int Differences(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1)
{
    cairo_surface_t* first = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* second = cairo_image_surface_create_from_png(b.c_str());
    int count = -1;
    if (cairo_surface_status(first) == CAIRO_STATUS_SUCCESS && cairo_surface_status(second) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(first) >= x1 && cairo_image_surface_get_height(first) >= y1 &&
        cairo_image_surface_get_width(second) >= x1 && cairo_image_surface_get_height(second) >= y1) {
        count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto* p = cairo_image_surface_get_data(first) + y * cairo_image_surface_get_stride(first);
                const auto* q = cairo_image_surface_get_data(second) + y * cairo_image_surface_get_stride(second);
                count += reinterpret_cast<const uint32_t*>(p)[x] != reinterpret_cast<const uint32_t*>(q)[x];
            }
    }
    cairo_surface_destroy(first);
    cairo_surface_destroy(second);
    return count;
}

TEST(SkinMenuInputCommandTest, MenuStepsChooseItemsOfTheMenusThatOpen)
{
    VelkTest::CTemporaryFolder folder;
    const std::string before = folder / "before.png";
    const std::string after = folder / "after.png";
    const auto untouched = VelkTest::RunHost({"skin", kSkin, before, "--get", "mode"});
    ASSERT_EQ(untouched.exitCode, 0) << untouched.out << untouched.err;
    EXPECT_NE(untouched.out.find("mode = 0"), std::string::npos) << untouched.out;
    // The mode button is at (24,20), the file button at (180,20); item 2 of
    // the mode menu is its separator, item 1 of the file menu the "skin"
    // folder and item 2 the sound next to it.
    const auto played = VelkTest::RunHost({"skin", kSkin, after, "--input", "menu 3", "--input", "click 24,20",
                                           "--input", "menu 2", "--input", "click 24,20", "--input", "menu 2",
                                           "--input", "click 180,20", "--get", "mode", "--get", "sample", "--get",
                                           "hard_on", "--get", "files.selected_file_index"});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("mode = 2"), std::string::npos) << "a separator chooses nothing\n" << played.out;
    EXPECT_NE(played.out.find("hard_on = 1"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("sample = \"tone-440-stereo\""), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("files.selected_file_index = 0"), std::string::npos) << played.out;
    // The value and the file name are drawn anew.
    EXPECT_GT(Differences(before, after, 94, 10, 154, 38), 0);
    EXPECT_GT(Differences(before, after, 250, 10, 390, 38), 0);
    EXPECT_EQ(Differences(before, after, 10, 10, 82, 34), 0) << "the button is up again";

    const auto wrong = VelkTest::RunHost({"skin", kSkin, folder / "x.png", "--input", "menu two"});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE((wrong.out + wrong.err).find("'menu two' is not"), std::string::npos) << wrong.out << wrong.err;
}

TEST(SkinMenuInputCommandTest, AFileMenuListsATemporaryTreeAndASubMenuPathReachesItsFiles)
{
    VelkTest::CTemporaryFolder folder;
    std::filesystem::create_directories(folder / "tree/drums");
    for (const char* file : {"tree/drums/kick.wav", "tree/drums/snare.wav", "tree/pad.wav", "tree/notes.txt"})
        std::ofstream(folder / file) << "x";
    // A skin reads pictures only in its own folder (and the product's).
    std::filesystem::copy_file(std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/controls/button.png",
                               folder / "button.png");
    const std::string skin = folder / "files.xml";
    std::ofstream(skin) << "<SKIN><STRING id=\"path\"/><ROW h_margin=\"10\" v_margin=\"10\">"
                           "<IMAGE_ACTION_BUTTON action_id=\"files.Popup\" image=\"button.png\"/></ROW>"
                        << "<FILE_SELECT_MENU id=\"files\" directories=\"" << folder / "tree"
                        << "\" root_path=\"" << folder / "tree" << "\" file_types=\"*.wav\" file_path_string_id=\"path\"/>"
                        << "</SKIN>";
    const auto played = VelkTest::RunHost({"skin", skin, folder / "out.png", "--input", "menu 1,2", "--input",
                                           "click 24,20", "--get", "path", "--get", "files.selected_file_index"});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("path = \"drums/snare.wav\""), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("files.selected_file_index = 1"), std::string::npos) << played.out;
}

} // namespace
