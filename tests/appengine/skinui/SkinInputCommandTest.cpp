// velk-host skin plays a user's input on the sample controls skin: the
// parameters change, the values are printed after the last step, and the
// picture shows the new frames.
#include "tests/support/HostProcess.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

const std::string kSkin = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/Controls.xml";

// 0xAARRGGBB of a pixel of a PNG file, or 0 when there is none.
uint32_t PngPixel(const std::string& file, int x, int y)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    uint32_t pixel = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(image) &&
        y < cairo_image_surface_get_height(image)) {
        const auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        pixel = reinterpret_cast<const uint32_t*>(row)[x];
    }
    cairo_surface_destroy(image);
    return pixel;
}

TEST(SkinInputCommandTest, ClicksDragsWheelsAndKeysDriveTheBoundParameters)
{
    VelkTest::CTemporaryFolder folder;
    const std::string before = folder / "before.png";
    const std::string after = folder / "after.png";
    const auto untouched = VelkTest::RunHost({"skin", kSkin, before, "--get", "on"});
    ASSERT_EQ(untouched.exitCode, 0) << untouched.out << untouched.err;
    // The knob is at (31,75), the slider's track at x 73..82, the button at (124,75).
    const auto played = VelkTest::RunHost({"skin", kSkin, after, "--input", "drag 31,75 0,-50", "--input",
                                           "click 124,75", "--input", "click 77,40", "--input", "wheel 77,40 -2",
                                           "--input", "key down", "--get", "gain", "--get", "level", "--get", "on",
                                           "--get", "button.pushed"});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("gain = 0.533"), std::string::npos) << "50 px of 100: frame 8 of 16\n" << played.out;
    EXPECT_NE(played.out.find("on = 1 (1.0)"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("button.pushed = 0 (up)"), std::string::npos) << played.out;
    const size_t level = played.out.find("level = ");
    ASSERT_NE(level, std::string::npos) << played.out;
    const double value = std::stod(played.out.substr(level + 8));
    EXPECT_GT(value, 60) << "the press on the track jumps, the wheel and the key step back a little";
    EXPECT_LT(value, 79);

    // The skin's background fills the margins around the controls.
    EXPECT_EQ(PngPixel(before, 3, 3) & 0xFFFFFF, 0x202028u);
    // The button's second frame is green, the first grey.
    EXPECT_EQ(PngPixel(before, 124, 75) & 0xFFFFFF, 0x464646u);
    EXPECT_EQ(PngPixel(after, 124, 75) & 0xFFFFFF, 0x28C850u);
    // The slider's selected part reaches up to the thumb.
    EXPECT_EQ(PngPixel(after, 77, 90) & 0xFFFFFF, 0xF0781Eu);
    EXPECT_NE(PngPixel(before, 77, 90) & 0xFFFFFF, 0xF0781Eu);

    const auto wrong = VelkTest::RunHost({"skin", kSkin, folder / "x.png", "--input", "pinch 1,2"});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE((wrong.out + wrong.err).find("'pinch 1,2' is not click X,Y"), std::string::npos)
        << wrong.out << wrong.err;
}

// Mostly orange: the graph's line, anti-aliased.
bool IsLine(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 160;
}

TEST(SkinInputCommandTest, APadAndAValueTextChangeWhatTheGraphDraws)
{
    const std::string skin = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/PadsAndGraphs.xml";
    VelkTest::CTemporaryFolder folder;
    const std::string before = folder / "before.png";
    const std::string after = folder / "after.png";
    const auto untouched = VelkTest::RunHost({"skin", skin, before, "--get", "text.value"});
    ASSERT_EQ(untouched.exitCode, 0) << untouched.out << untouched.err;
    EXPECT_NE(untouched.out.find("text.value = 0.25"), std::string::npos) << untouched.out;
    // The pad spans x 10..109 and y 10..109; the text sits around (160,60).
    const auto played = VelkTest::RunHost({"skin", skin, after, "--input", "click 60,30", "--input",
                                           "drag 160,60 0,-20", "--get", "freq", "--get", "depth"});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("freq = 4 (4 Hz)"), std::string::npos)
        << "the pad's middle gives 3, a quarter of the text's 80 pixels one more\n"
        << played.out;
    EXPECT_NE(played.out.find("depth = 0.79"), std::string::npos) << played.out;

    // A sixteenth into the graph (x 222) the wave is at 0.5 + 0.25 sin(pi / 4)
    // before and at 0.9 after.
    EXPECT_TRUE(IsLine(PngPixel(before, 222, 42)));
    EXPECT_FALSE(IsLine(PngPixel(before, 222, 20)));
    EXPECT_TRUE(IsLine(PngPixel(after, 222, 20)));
    EXPECT_FALSE(IsLine(PngPixel(after, 222, 42)));
}

// The clicks land in the window's client area as the picture shows it: a
// point near the lower right corner of a skin reaches the button drawn there.
TEST(SkinInputCommandTest, ClicksReachButtonsAtTheFarCornerOfTheSkin)
{
    VelkTest::CTemporaryFolder folder;
    const std::string skin = folder / "buttons.xml";
    std::ofstream(skin) << R"(<SKIN>
  <PARAM id="on" min="0" max="1" default="0" type="integer"/>
  <PARAM id="done" min="0" max="1" default="0" type="integer" exposed="true"/>
  <ACTION type="Script" id="finish" script="done=1;"/>
  <ROW h_margin="10" v_margin="10" spacing="10">
    <INVISIBLE_PARAM_BUTTON param_id="on" width="40" height="40"/>
    <INVISIBLE_ACTION_BUTTON action_id="finish" width="40" height="40"/>
  </ROW>
</SKIN>)";
    // The window is 110x60; the buttons span x 10..49 and 60..99, y 10..49.
    const auto run = VelkTest::RunHost({"skin", skin, folder / "out.png", "--input", "click 48,48", "--input",
                                        "click 98,48", "--get", "on", "--get", "done"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("on = 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("done = 1"), std::string::npos) << run.out;
}

// Typed text goes to the box the click focused, after its caret: "key" steps
// edit the text, "enter" sets the parameter.
TEST(SkinInputCommandTest, TypedTextEditsTheFocusedValueBox)
{
    VelkTest::CTemporaryFolder folder;
    const std::string skin = folder / "box.xml";
    std::ofstream(skin) << R"(<SKIN><PARAM id="level" min="0" max="100" default="20"/>
  <ROW margin="10"><PARAM_TEXT_EDIT_BOX param_id="level" width="80" height="24"/></ROW></SKIN>)";
    const auto run = VelkTest::RunHost({"skin", skin, folder / "out.png", "--input", "click 50,22", "--input",
                                        "key backspace", "--input", "type 5", "--input", "key enter", "--get",
                                        "level"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("level = 20.5 "), std::string::npos) << "\"20.0\" became \"20.5\"\n" << run.out;
}

} // namespace
