// Files a skin names (includes, pictures, SVG documents, bitmaps, cursors,
// fonts, scripts and what they include) are read only when they are regular
// files below the folders a skin may read, reached through no link, and the
// pictures of one load decode within one budget of pixels.
#include "appengine/factory/ModelLookups.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "gui/windows/Win32Windows.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>
#include <cairo.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace StandIn = Velk::Platform::Test;

namespace {

const std::string kFixtures = std::string(VELK_TEST_DATA_DIR) + "/attacks/vuiml/content-files";

// A load that waits on a named pipe would hang the suite: after a generous
// wait the watchdog fails the test and gives the pipe a writer that leaves
// at once (the reader's open returns and its read ends), again and again
// until the load is over.
class CPipeWatchdog
{
public:
    explicit CPipeWatchdog(const std::string& pipe)
        : m_watchdog("a load to stop waiting on " + pipe, std::chrono::seconds(30), [this, pipe] {
            while (!m_over) {
                const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        })
    {
    }
    ~CPipeWatchdog() { m_over = true; }

    bool Fired() const { return m_watchdog.Fired(); }

private:
    std::atomic<bool> m_over {false};
    VelkTest::CWatchdog m_watchdog; // last: its thread reads m_over
};

class SkinContentFilesTest : public ::SkinWidgetTest::CSkinWidgetFrameTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        frame.SetSize(Velk::Core::C2DSize(200, 100));
        Open();
        fs::copy(kFixtures, skin, fs::copy_options::recursive);
    }
    bool Load(const std::string& name)
    {
        if (widget->GetSkinData().IsActive())
            widget->UnloadSkin();
        const bool loaded = widget->LoadSkin((skin + "/" + name).c_str(), 1.0);
        StandIn::PumpMessages();
        return loaded;
    }
    bool Said(const std::string& text) const { return Messages().find(text) != std::string::npos; }
    static void WriteRedPicture(const std::string& path, int side = 10, bool blue = false)
    {
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* cr = cairo_create(picture);
        cairo_set_source_rgb(cr, blue ? 0 : 1, 0, blue ? 1 : 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(picture, path.c_str());
        cairo_surface_destroy(picture);
    }
    uint32_t Pixel(int x, int y) { return StandIn::GetWindowPixel(widget->GetHandle(), x, y) & 0xFFFFFF; }

    VelkTest::CTemporaryFolder folder;
    TestSupport::CScopedEnv documents {"XDG_DOCUMENTS_DIR", folder / "Documents"};
    TestSupport::CScopedEnv data {"XDG_DATA_HOME", folder / "Data"};
    const std::string skin = folder / "skin";
};

} // namespace

TEST_F(SkinContentFilesTest, NamedPipesInPlaceOfFilesNeverHoldALoad)
{
    // A pipe (as an archive restores it) where the skin names a file would
    // wait for a writer for ever, on the thread that shows the host's editor.
    const struct
    {
        const char* skin;
        const char* pipe;
        const char* said; // what the load says, when it says something
    } cases[] = {
        {"fifo-include.xml", "parts.xml", "parts.xml: not a regular file"},
        {"fifo-png.xml", "pic.png", ""},
        {"fifo-svg.xml", "pic.svg", ""},
        {"fifo-bmp.xml", "pic.bmp", ""},
        {"fifo-cursor.xml", "pic.cur", "pic.cur': not a file."},
        {"fifo-font.xml", "font.ttf", "Could not load font"},
        {"fifo-script.xml", "script.as", "SCRIPT: script.as: the script file cannot be read, it is not a regular file."},
        {"fifo-text.xml", "script.as", "Failed to open file"},
        {"fifo-script-include.xml", "script.as", "Cannot include \"script.as\""},
    };
    for (const auto& c : cases) {
        const std::string pipe = skin + "/" + c.pipe;
        fs::remove(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
        {
            CPipeWatchdog watchdog(pipe);
            Load(c.skin);
            EXPECT_FALSE(watchdog.Fired()) << c.skin << " waited on " << c.pipe;
        }
        if (*c.said) {
            EXPECT_TRUE(Said(c.said)) << c.skin << "\n" << Messages();
        }
        fs::remove(pipe);
    }
}

TEST_F(SkinContentFilesTest, PicturesAndFontsAreReadOnlyInsideTheSkinsFoldersAndThroughNoLink)
{
    // Beside the skin folder: a picture and a font the skin reaches by "..",
    // by absolute path and through links it ships.
    const std::string outside = folder / "outside";
    fs::create_directories(outside);
    WriteRedPicture(outside + "/red.png");
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(fs::exists(font));
    fs::copy_file(font, outside + "/font.ttf");
    fs::create_symlink("../outside/red.png", skin + "/linked.png");
    fs::create_directory_symlink("../outside", skin + "/linked");
    fs::create_symlink("../outside/font.ttf", skin + "/linked-font.ttf");
    // The same files inside the folder are read.
    WriteRedPicture(skin + "/red.png");
    fs::copy_file(font, skin + "/font.ttf");
    std::string text;
    {
        std::ifstream in(skin + "/escape-pictures.xml");
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    text.replace(text.find("$OUTSIDE$"), 9, outside);
    std::ofstream(skin + "/escape-pictures.xml") << text;

    EXPECT_TRUE(Load("escape-pictures.xml")) << Messages();
    const char* const names[] = {"../outside/red.png", "absolute path", "linked.png", "linked/red.png"};
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(Pixel(i * 10 + 5, 5), 0xFF0000u) << names[i] << " was read";
    EXPECT_EQ(Pixel(45, 5), 0xFF0000u) << "the picture inside the skin folder";

    Load("escape-fonts.xml");
    EXPECT_FALSE(Said("font " + skin + "/font.ttf\n")) << Messages();
    EXPECT_TRUE(Said("Could not load font " + outside + "/font.ttf")) << Messages();
    EXPECT_TRUE(Said("Could not load font " + skin + "/linked-font.ttf")) << Messages();
}

TEST_F(SkinContentFilesTest, ScriptFilesAreReadOnlyInsideTheSkinsFoldersAndThroughNoLink)
{
    // A script beside the skin folder, reached through links the skin
    // ships: never compiled, whichever way the skin loads it. The script
    // engine would also take a linked folder as one its scripts may read.
    const std::string outside = folder / "outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/outside.as") << "void secretFunction() {}\n";
    fs::create_directory_symlink("../outside", skin + "/linked");
    fs::create_symlink("../outside/outside.as", skin + "/linked-script.as");
    const struct
    {
        const char* skin;
        std::string said;
    } cases[] = {
        {"script-linked-folder.xml",
         "SCRIPT: linked/outside.as: the script file cannot be read, a folder on its way is not a folder, or is "
         "reached through a link."},
        {"script-linked-file.xml", "SCRIPT: linked-script.as: the script file cannot be read, it is reached through a "
                                   "link, which a skin's files may not be."},
        {"script-linked-preprocessed.xml", "Failed to open file '" + skin + "/linked/outside.as'"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Load(c.skin)) << c.skin;
        EXPECT_TRUE(Said(c.said)) << c.skin << "\n" << Messages();
        EXPECT_FALSE(Said("secretFunction")) << c.skin << "\n" << Messages();
    }
    // The same script inside the skin's folder is read.
    fs::remove(skin + "/linked");
    fs::create_directories(skin + "/linked");
    fs::copy_file(outside + "/outside.as", skin + "/linked/outside.as");
    EXPECT_TRUE(Load("script-linked-folder.xml")) << Messages();
}

TEST_F(SkinContentFilesTest, PicturesOfOneLoadDecodeWithinOneBudgetOfPixels)
{
    // Headers claiming 16384 x 16384 pixels (a gigabyte each once decoded):
    // each is left out before anything is decoded, said in the load log, and
    // the load goes on.
    EXPECT_TRUE(Load("pixels-huge.xml")) << Messages();
    for (const char* name : {"huge.png", "huge.bmp"})
        EXPECT_TRUE(Said("1 '" + skin + "/" + name + "': a picture of 16384 x 16384 pixels is left out")) << Messages();
    EXPECT_FALSE(Said("huge.svg")) << "vectors draw at any size, rasters only where needed\n" << Messages();

    // The skin's picture and its sub-skin's share the budget: the second
    // 6000 x 6000 one is too many.
    EXPECT_TRUE(Load("pixels-shared.xml")) << Messages();
    EXPECT_FALSE(Said("large1.png")) << Messages();
    EXPECT_TRUE(Said("1 '" + skin + "/large2.png': a picture of 6000 x 6000 pixels is left out")) << Messages();
}

TEST_F(SkinContentFilesTest, SvgPicturesAreRasterisedOnlyAtTheSizeTheyShow)
{
    // A 40 x 20 button from a picture declared 16384 x 16384: nothing is
    // left out, and a click reacts only where the picture shows (its left
    // half; the right half is transparent).
    const struct
    {
        const char* point;
        const char* value;
    } clicks[] = {{"10,20", "on = 1"}, {"30,20", "on = 0"}};
    for (const auto& click : clicks) {
        const auto run = VelkTest::RunHost({"skin", skin + "/svg-drawn-size.xml", folder / "shot.png", "--input",
                                            std::string("click ") + click.point, "--get", "on"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.find("left out"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(click.value), std::string::npos) << click.point << "\n" << run.out;
    }
}

TEST_F(SkinContentFilesTest, AnSvgFileGivingAGradientItsLastColourIsSaidOnceInTheLoadLog)
{
    // Cairo draws the gradient at zoom 1, not at zoom 2: there the load log
    // says so once for the two pictures of the file.
    for (const auto& [zoom, lines] : {std::pair{"1", size_t(0)}, std::pair{"2", size_t(1)}}) {
        const auto run = VelkTest::RunHost(
            {"skin", skin + "/svg-gradient.xml", folder / "shot.png", "--zoom", zoom});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string line = "warning: '" + skin + "/far-gradient.svg': a gradient too far from its shape";
        size_t said = 0;
        for (size_t at = run.out.find(line); at != std::string::npos; at = run.out.find(line, at + 1))
            ++said;
        EXPECT_EQ(said, lines) << "zoom " << zoom << "\n" << run.out;
    }
}

TEST_F(SkinContentFilesTest, AnSvgFileThatCannotBeDrawnIsNamedWithWhyInTheLoadLog)
{
    // Deeper than pictures may go, though the XML reader would go on.
    std::string deep = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">";
    for (int i = 0; i < 70; ++i)
        deep += "<g>";
    deep += "<rect width=\"5\" height=\"5\"/>";
    for (int i = 0; i < 70; ++i)
        deep += "</g>";
    std::ofstream(skin + "/deep.svg") << deep << "</svg>";
    std::ofstream(skin + "/cut.svg") << "<svg width=\"10\" height=\"10\"><rect";
    std::ofstream(skin + "/unreadable.xml")
        << R"(<SKIN width="40" height="40"><IMAGE image="deep.svg"/><IMAGE image="cut.svg"/>)"
        << R"(<IMAGE image="missing.svg"/></SKIN>)";
    EXPECT_TRUE(Load("unreadable.xml")) << Messages();
    EXPECT_TRUE(Said("1 '" + skin + "/deep.svg': the picture is left out: elements nested deeper than 64 levels."))
        << Messages();
    EXPECT_TRUE(Said("1 '" + skin + "/cut.svg': the picture is left out: not well-formed XML at line 1")) << Messages();
    EXPECT_FALSE(Said("missing.svg")) << Messages();
}

TEST_F(SkinContentFilesTest, DenserPicturesDrawnAfterTheLoadAreReadAsTheLoadWould)
{
    // At zoom 2 the "@2x" picture beside a picture is read when the picture
    // is first drawn, after the load. Its folder, replaced by a link to a
    // folder outside in between, is not followed: the picture is scaled up.
    const std::string outside = folder / "outside";
    fs::create_directories(skin + "/pics");
    fs::create_directories(outside + "/pics");
    WriteRedPicture(skin + "/pics/dense.png");
    WriteRedPicture(outside + "/pics/dense.png");
    WriteRedPicture(outside + "/pics/dense@2x.png", 20, true);
    std::ofstream(skin + "/dense.xml") << R"(<SKIN width="10" height="10"><IMAGE image="pics/dense.png"/></SKIN>)";
    ASSERT_TRUE(widget->LoadSkin((skin + "/dense.xml").c_str(), 2.0)) << Messages();
    fs::remove_all(skin + "/pics");
    fs::create_directory_symlink(outside + "/pics", skin + "/pics");
    StandIn::PumpMessages();
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u) << std::hex << Pixel(10, 10);

    // Without the link the denser picture shows (another folder: the
    // process's cache remembers the refusal).
    widget->UnloadSkin();
    fs::rename(outside + "/pics", skin + "/pics2");
    std::ofstream(skin + "/dense2.xml") << R"(<SKIN width="10" height="10"><IMAGE image="pics2/dense.png"/></SKIN>)";
    ASSERT_TRUE(widget->LoadSkin((skin + "/dense2.xml").c_str(), 2.0)) << Messages();
    StandIn::PumpMessages();
    EXPECT_EQ(Pixel(10, 10), 0x0000FFu) << std::hex << Pixel(10, 10);
}

// Sub-skins given one by one at run time (16 widgets, each a sub-skin of its
// own 16384 x 4096 picture) share the window's pixels: one decodes, the
// others are left out, said once in the skin's log; a sub-skin that goes
// gives its share back.
TEST_F(SkinContentFilesTest, SubSkinsLoadedAtRunTimeShareTheWindowsPixels)
{
    constexpr int kWidgets = 16;
    // Each sub-skin its own picture, as pictures already read are not read again.
    for (int i = 0; i <= kWidgets; ++i) {
        const std::string name = "wide-" + std::to_string(i);
        fs::copy_file(skin + "/wide-header.png", skin + "/" + name + ".png");
        std::ofstream(skin + "/" + name + ".xml") << "<SKIN width=\"4\" height=\"4\"><IMAGE image=\"" << name
                                                  << ".png\"/></SKIN>";
    }
    const std::string path = skin + "/pixels-reload.xml";
    ASSERT_TRUE(widget->PreParseSkin(path.c_str())) << Messages();
    for (int i = 0; i < kWidgets; ++i)
        widget->GetSkinData().GetModel().GetRequiredIdSet().AddIdentifier(("w" + std::to_string(i) + ".src").c_str());
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    StandIn::PumpMessages();
    const auto source = [this](int i) {
        return Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IString>(
            widget->GetSkinData().GetModel().GetObjectsDictionary(), ("w" + std::to_string(i) + ".src").c_str(),
            false);
    };
    const auto used = [this] { return widget->GetPixelAccount()->GetUsed(); };
    const uint64_t picture = 16384 * 4096;
    for (int i = 0; i < kWidgets; ++i) {
        ASSERT_NE(source(i), nullptr) << i;
        source(i)->SetValue(("wide-" + std::to_string(i) + ".xml").c_str());
        StandIn::PumpMessages();
    }
    EXPECT_EQ(used(), picture) << "one picture's worth, a 16th of what was asked";
    size_t said = 0;
    for (const auto& [type, text] : widget->TakeRunMessages())
        said += type == 1 && text.find("png': a picture of 16384 x 4096 pixels is left out") != std::string::npos;
    EXPECT_EQ(said, 1u);

    for (int i = 0; i < kWidgets; ++i)
        source(i)->SetValue("");
    StandIn::PumpMessages();
    EXPECT_EQ(used(), 0u) << "the sub-skins gave their pixels back";
    source(0)->SetValue(("wide-" + std::to_string(kWidgets) + ".xml").c_str());
    StandIn::PumpMessages();
    EXPECT_EQ(used(), picture) << "room again for one";
}

// A script that keeps each picture it loads (four of 16384 x 4096, a quarter
// gigabyte each once decoded) gets the first only; the others are null, said
// once.
TEST_F(SkinContentFilesTest, PicturesAScriptKeepsShareTheWindowsPixels)
{
    const auto run =
        VelkTest::RunHost({"skin", skin + "/pixels-script.xml", folder / "shot.png", "--exec", "keep", "--get", "count"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string refused = "wide.png': a picture of 16384 x 4096 pixels is left out";
    const size_t first = run.out.find(refused);
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(refused, first + 1), std::string::npos) << "said once\n" << run.out;
    EXPECT_NE(run.out.find("count = 1 "), std::string::npos) << run.out;
}

// Enlarged copies count as decoded pictures do: three 10 x 10 IMAGEs of one
// 100 x 100 picture at image_scaling 120, 121 and 122 (12,000 pixels a side
// and more, under what a window can be) stay under the window's pixels, said
// once; the pictures still show, drawn from the picture loaded.
TEST_F(SkinContentFilesTest, EnlargedCopiesOfAPictureCountInTheWindowsPixels)
{
    const auto run = VelkTest::RunHost({"skin", skin + "/pixels-scaled.xml", folder / "shot.png"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string refused = "red100.png': a picture of 12000 x 12000 pixels is left out, more than";
    const size_t first = run.out.find(refused);
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("is left out", run.out.find('\n', first)), std::string::npos) << "said once\n"
                                                                                           << run.out;
}

// Sizes a window cannot take (past 32767 pixels a side, where WM_SIZE would
// wrap them) are never wrapped: a picture that large is left out, said in the
// log, and a skin or a widget that large gets a window limited to that, said
// too.
TEST_F(SkinContentFilesTest, SizesPastWhatAWindowCanBeAreNeverWrapped)
{
    const struct
    {
        const char* skin;
        const char* said;
    } pictures[] = {
        {"size-wraps.xml", "red100.png': a picture shown 65636 x 65636 pixels large is left out"},
        {"size-negative.xml", "red100.png': a picture shown 40000 x 40000 pixels large is left out"},
        {"size-svg.xml", "huge-declared.svg': a picture shown 40000 x 100 pixels large is left out"},
    };
    for (const auto& c : pictures) {
        Load(c.skin);
        EXPECT_TRUE(Said(c.said)) << c.skin << "\n" << Messages();
        Velk::Core::C2DSize size;
        widget->GetSize(size);
        EXPECT_EQ(size.width, 0) << c.skin;
    }
    const struct
    {
        const char* skin;
        const char* said;
    } limited[] = {
        {"size-skin.xml", "1 The skin is 40000 x 10 pixels, more than a window can be (32767 pixels a side"},
        {"size-widget.xml", "1 WIDGET width=40000: more than 32767 pixels; it is limited to that."},
    };
    for (const auto& c : limited) {
        EXPECT_TRUE(Load(c.skin)) << Messages();
        EXPECT_TRUE(Said(c.said)) << c.skin << "\n" << Messages();
        const Velk::Core::C2DSize window = Velk::GUI::Win32::GetSizeOfWindow(widget->GetHandle(), false);
        EXPECT_EQ(window.width, 32767) << c.skin;
        EXPECT_EQ(window.height, 10) << c.skin;
    }
    // The command says the size too, and why it writes no picture.
    const auto run = VelkTest::RunHost({"skin", skin + "/size-skin.xml", folder / "shot.png"});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("warning: The skin is 40000 x 10 pixels, more than a window can be"), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("the window is 32767 x 10 pixels, larger than a picture may be (16384 pixels a side"),
              std::string::npos)
        << run.err;
}
