// velk-host skin on the windows and sub-skins sample: a skin window shown and
// written, and the skin's state (the sub-skin's content with it) written and
// read back.
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/ImageFiles.h"
#include "platform/win32/WinGdi.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using VelkTest::CTemporaryFolder;
using VelkTest::RunHost;

namespace {

const std::string kSample = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/Windows.xml";

// How many pixels of a PNG are within a few steps of the colour (0xRRGGBB).
int CountColour(const std::string& path, uint32_t colour)
{
    HBITMAP bitmap = Velk::Graphics::LoadPNGFile(path.c_str());
    if (!bitmap)
        return -1;
    const Velk::Core::C2DSize size = Velk::Graphics::GetBitmapSize(bitmap);
    const auto* words = static_cast<const uint32_t*>(Velk::Graphics::GetBitmapPixels(bitmap));
    int count = 0;
    for (size_t i = 0; i < size_t(size.width) * size_t(size.height); ++i) {
        bool near = true;
        for (int shift = 0; shift < 24; shift += 8)
            near = near && std::abs(int((words[i] >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 8;
        count += near ? 1 : 0;
    }
    DeleteObject(bitmap);
    return count;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(SkinWindowCommandTest, WindowPictureAndStateRoundTrip)
{
    CTemporaryFolder folder;
    const std::string main = folder / "main.png", tools = folder / "tools.png", state = folder / "skin.state";
    auto run = RunHost({"skin", kSample, main, "--window", "tools", tools, "--state-out", state, "--set",
                        "part.src=windows/Other.xml", "--get", "tools.h_position"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "window tools: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "tools.h_position = 40 (40)")) << run.out;
    for (uint32_t swatch : {0xE04848u, 0x48B048u, 0x4878E0u})
        EXPECT_NEAR(CountColour(tools, swatch), 40 * 24, 40) << std::hex << swatch;
    EXPECT_GT(CountColour(main, 0x3C6E9C), 3000) << "the inline sub-skin";
    EXPECT_GT(CountColour(main, 0x9C3C6E), 3000) << "the file written to part.src";

    std::stringstream saved;
    saved << std::ifstream(state).rdbuf();
    EXPECT_TRUE(Contains(saved.str(), "srcType=\"file\" src=\"windows/Other.xml\"")) << saved.str();

    run = RunHost({"skin", kSample, main, "--state-in", state, "--get", "part.src"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "part.src = \"windows/Other.xml\"")) << run.out;
    EXPECT_GT(CountColour(main, 0x9C3C6E), 3000);

    run = RunHost({"skin", kSample, main, "--window", "nowhere", tools});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.out, "error: nowhere: no such skin window.")) << run.out;
}

// A sub-skin that fails prints its errors with the enclosing skin's log.
TEST(SkinWindowCommandTest, FailingSubSkinErrorsArePrinted)
{
    CTemporaryFolder folder;
    std::ofstream(folder / "part.xml") << "<SKIN width=\"40\" height=\"20\">"
                                          "<PARAM_TEXT param_id=\"nowhere\" width=\"40\" height=\"20\"/></SKIN>";
    std::ofstream(folder / "skin.xml") << "<SKIN width=\"100\" height=\"50\">"
                                          "<VUIML_WIDGET id=\"sub\" src=\"part.xml\" width=\"40\" height=\"20\"/></SKIN>";
    const auto run = RunHost({"skin", folder / "skin.xml", folder / "out.png"});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // Each line names the sub-skin's file.
    EXPECT_TRUE(Contains(run.out, "error: " + folder / "part.xml: ")) << run.out;
}

// Refusals say what and why: a state that cannot be read whole fails the
// command and changes nothing; a sub-skin's warnings are printed, led by its
// file; a key reaches the skin's key events once.
TEST(SkinWindowCommandTest, RefusedStatesSubSkinWarningsAndKeysAreTold)
{
    CTemporaryFolder folder;
    const std::string main = folder / "main.png", state = folder / "skin.state";
    auto run = RunHost({"skin", kSample, main, "--state-out", state, "--set", "level=0.3"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::stringstream saved;
    saved << std::ifstream(state).rdbuf();
    std::string text = saved.str();
    const size_t src = text.find(" src=\"");
    ASSERT_NE(src, std::string::npos) << text;
    text.erase(src, text.find('"', src + 6) + 1 - src);
    std::ofstream(folder / "damaged.state") << text;
    run = RunHost({"skin", kSample, main, "--state-in", folder / "damaged.state", "--get", "level"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.out, "error: " + folder / "damaged.state" +
                                      ": cannot read the skin state, the section \"properties\": its entry \"p0\" "
                                      "(part.persistent_data) cannot be read."))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "level = 0.6")) << run.out;

    std::ofstream(folder / "part.xml") << "<SKIN width=\"40\" height=\"20\"><PARAM id=\"level\" min=\"0\" max=\"0\"/>"
                                          "<PARAM_TEXT param_id=\"level\" width=\"40\" height=\"20\"/></SKIN>";
    std::ofstream(folder / "skin.xml")
        << "<SKIN id=\"s\" width=\"100\" height=\"50\" handled_keys=\"all\"><PARAM id=\"n\" max=\"100\"/>"
           "<VUIML_WIDGET id=\"sub\" src=\"part.xml\" width=\"40\" height=\"20\"/>"
           "<ACTION_TRIGGER event_id=\"s.key_pressed\" script=\"n = n + 1;\" requires=\"n\"/></SKIN>";
    run = RunHost({"skin", folder / "skin.xml", folder / "out.png", "--input", "key a", "--input", "key enter",
                   "--input", "type xy", "--get", "n"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "warning: " + folder / "part.xml: PARAM 'level' (part.xml line 1) has an empty range"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "n = 4 (4.0)")) << run.out;
}

// A sub-skin file that a state, a script or the command line names after the
// load, and that is refused or missing, is named in what the skin logs.
TEST(SkinWindowCommandTest, SubSkinsRefusedOrMissingAfterTheLoadAreNamed)
{
    CTemporaryFolder folder;
    for (const char* name : {"part.xml", "other.xml"})
        std::ofstream(folder / name) << "<SKIN width=\"40\" height=\"20\"><TEXT value=\"x\" width=\"40\" "
                                        "height=\"20\"/></SKIN>";
    std::ofstream(folder / "skin.xml") << "<SKIN width=\"100\" height=\"50\"><VUIML_WIDGET id=\"sub\" "
                                          "src=\"part.xml\" persistent=\"true\" width=\"40\" height=\"20\"/></SKIN>";
    const std::string skin = folder / "skin.xml", out = folder / "out.png";
    const std::string missing = "missing.xml: the sub-skin's file does not exist; its default '" + folder /
                                "part.xml' is loaded instead.";
    const std::string refused = "src '../../../../etc/passwd' refused: a sub-skin loads only files under its "
                                "skin's folders.";
    auto run = RunHost({"skin", skin, out, "--set", "sub.src=missing.xml"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "warning: " + folder / missing)) << run.out;
    run = RunHost({"skin", skin, out, "--set", "sub.src=../../../../etc/passwd"});
    EXPECT_TRUE(Contains(run.out, "warning: ../../../../etc/passwd: " + refused)) << run.out;

    // The same names in a saved state.
    const std::string state = folder / "skin.state";
    run = RunHost({"skin", skin, out, "--set", "sub.src=other.xml", "--state-out", state});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::stringstream saved;
    saved << std::ifstream(state).rdbuf();
    const std::string text = saved.str();
    const size_t at = text.find("src=\"other.xml\"");
    ASSERT_NE(at, std::string::npos) << text;
    for (const char* name : {"missing.xml", "../../../../etc/passwd"}) {
        std::string changed = text;
        changed.replace(at, 15, std::string("src=\"") + name + "\"");
        std::ofstream(folder / "changed.state") << changed;
        run = RunHost({"skin", skin, out, "--state-in", folder / "changed.state"});
        EXPECT_TRUE(Contains(run.out, name[0] == 'm' ? "warning: " + folder / missing
                                                     : "warning: ../../../../etc/passwd: " + refused))
            << name << "\n"
            << run.out;
    }
}

} // namespace
