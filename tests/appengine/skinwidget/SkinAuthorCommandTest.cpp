// velk-host skin on what an honest skin author writes: a sub-skin that binds
// an item of its own collection loads as it does on its own; a value too
// long to save is told, naming it; a script reads back the data file it
// wrote by the same relative name. Fixtures in data/vuiml/author.
#include "appengine/actions/ContentAccess.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(VELK_TEST_DATA_DIR) + "/vuiml/author";

// The text printed as "ID = \"text\"", or "(none)".
std::string PrintedText(const std::string& out, const std::string& id)
{
    const std::string start = id + " = \"";
    const size_t at = out.find(start);
    if (at == std::string::npos || (at > 0 && out[at - 1] != '\n'))
        return "(none)";
    const size_t end = out.find("\"\n", at + start.size());
    return out.substr(at + start.size(), end - at - start.size());
}

// The same file loads as the top skin and as a sub-skin: its texts, its link
// and its trigger bound to the second item of its collection (before, the
// sub-skin failed with "files[1].path: Unknown identifier" and the window
// loaded nothing).
TEST(SkinAuthorCommandTest, ASubSkinBindsItemsOfItsOwnCollection)
{
    VelkTest::CTemporaryFolder temp;
    for (const char* skin : {"items-sub.xml", "items-top.xml"}) {
        const auto run = VelkTest::RunHost({"skin", kFixtures + "/" + skin, temp / "out.png"});
        EXPECT_EQ(run.exitCode, 0) << skin << "\n" << run.out << run.err;
        EXPECT_EQ(run.out.find("Unknown identifier"), std::string::npos) << skin << "\n" << run.out;
        EXPECT_EQ(run.out.find("error"), std::string::npos) << skin << "\n" << run.out;
        EXPECT_NE(run.out.find("skin loaded: 120x40"), std::string::npos) << skin << "\n" << run.out;
    }
}

class SkinAuthorFilesTest : public ::testing::Test
{
protected:
    SkinAuthorFilesTest() { fs::create_directories(skin); }
    VelkTest::SChildResult Run(const std::string& file, std::vector<std::string> arguments)
    {
        fs::copy_file(kFixtures + "/" + file, skin / file, fs::copy_options::skip_existing);
        arguments.insert(arguments.begin(), {"skin", skin / file, folder / "out.png"});
        return VelkTest::RunHost(arguments);
    }
    std::string DataFolder() const { return Velk::AppEngine::GUIActions::SkinDataFolderFor(skin); }

    VelkTest::CTemporaryFolder folder;
    const fs::path skin = fs::path(folder.Path()) / "skin";
    TestSupport::CScopedEnv data {"XDG_DATA_HOME", folder / "data"};
};

// A string longer than a saved value may hold is not saved, and the log says
// which and how long (before: "ran save", no file, not a word); the state
// written with it says the same. An export saved before the limit, holding
// a longer value, is refused by LoadObject, naming what it was loading.
TEST_F(SkinAuthorFilesTest, AValueTooLongToSaveIsToldWithItsLength)
{
    const auto save = Run("long-value.xml", {"--exec", "fill", "--exec", "save", "--state-out", folder / "state.xml"});
    const std::string told = "': not written, the value of 'big' is 16777217 bytes long, longer than a saved value "
                             "may be once written (16 MiB).";
    EXPECT_NE(save.out.find("error: '" + DataFolder() + "/big.export" + told), std::string::npos) << save.out;
    EXPECT_NE(save.out.find("\nran fill\nran save, with an error (above)\n"), std::string::npos) << save.out;
    EXPECT_FALSE(fs::exists(DataFolder() + "/big.export"));
    EXPECT_NE(save.out.find("error: " + (folder / "state.xml") +
                            ": cannot write the skin state, the entry 'big' (16777217 bytes long) of section "
                            "\"strings\" could not be written."),
              std::string::npos)
        << save.out;
    EXPECT_FALSE(fs::exists(folder / "state.xml"));

    fs::create_directories(DataFolder());
    {
        std::ofstream old(DataFolder() + "/big.export");
        old << "<?xml version=\"1.0\"?>\n<Export applicative_type=\"\" content=\"" << std::string(17u << 20, 'x')
            << "\"/>\n";
    }
    const auto load = Run("long-value.xml", {"--exec", "load", "--get", "small"});
    EXPECT_NE(load.out.find("error: 'small' not loaded from '" + DataFolder() +
                            "/big.export': it holds a value longer than a saved value may (16 MiB), as files saved "
                            "before that limit may; it is not read ("),
              std::string::npos)
        << load.out;
    EXPECT_EQ(PrintedText(load.out, "small"), "kept") << load.out;
}

// What a script writes by a relative name lands in the skin's data folder;
// read by that name it is read from there first, before a file of that name
// in the skin's folder (before: "Reading outside the skin's and the
// product's folders is not allowed"). A name of the skin's folder is read
// there; one above it, or a link in the data folder, is refused.
TEST_F(SkinAuthorFilesTest, AScriptReadsBackWhatItWroteByTheSameName)
{
    std::ofstream(skin / "shipped.xml") << "<Shipped/>";
    fs::create_directories(skin / "notes");
    std::ofstream(skin / "notes/today.xml") << "<ShippedToday/>";
    std::ofstream(folder / "above.xml") << "<Above/>";
    const auto run = Run("notes.xml", {"--exec", "write", "--exec", "today", "--get", "read"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(fs::is_regular_file(DataFolder() + "/notes/today.xml")) << run.out;
    EXPECT_EQ(PrintedText(run.out, "read"), "Today") << run.out;

    const auto shipped = Run("notes.xml", {"--exec", "shipped", "--get", "read"});
    EXPECT_EQ(PrintedText(shipped.out, "read"), "Shipped") << shipped.out;

    const auto above = Run("notes.xml", {"--exec", "above", "--get", "read"});
    EXPECT_NE(above.out.find("Reading outside the skin's and the product's folders is not allowed"), std::string::npos)
        << above.out;
    EXPECT_NE(PrintedText(above.out, "read"), "Above") << above.out;

    // A link in the data folder is not followed, nor passed over for the
    // skin's file.
    fs::remove(DataFolder() + "/notes/today.xml");
    fs::create_symlink(skin / "shipped.xml", DataFolder() + "/notes/today.xml");
    const auto linked = Run("notes.xml", {"--exec", "today", "--get", "read"});
    EXPECT_NE(linked.out.find("Reading outside the skin's and the product's folders is not allowed"),
              std::string::npos)
        << linked.out;
    EXPECT_EQ(PrintedText(linked.out, "read"), "") << linked.out;
}

} // namespace
