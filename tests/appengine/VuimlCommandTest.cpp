// velk-host vuiml on the skin files of tests/data/vuiml, as a skin author runs it.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using VelkTest::CTemporaryFolder;
using VelkTest::ReadWholeFile;
using VelkTest::RunHost;

namespace {

const std::string kData = std::string(VELK_TEST_DATA_DIR) + "/vuiml";

class VuimlCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The documents folder constant is made when missing: keep it here.
        setenv("XDG_DOCUMENTS_DIR", (folder / "Documents").c_str(), 1);
    }
    CTemporaryFolder folder;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(VuimlCommandTest, PrintsTheExpandedSkinThenTheReport)
{
    const std::string report = folder / "report.txt";
    const auto run = RunHost({"vuiml", kData + "/main.xml", "--root", "SKIN", "--set", "note=hi", "--report", report});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("<SKIN author=\"me\">\n<INCLUDED file=\"" + kData + "/sub/inc.xml\">\n<LEAF>\n</LEAF>\n"
                            "</INCLUDED>\n<GROUP name=\"main\">\n<WIDGET ",
                            0),
              0u)
        << run.out;
    for (const char* part : {"id=\"k\"", "label=\"in\"", "<TEXT value=\"$inner$\">\n</TEXT>\n", "id=\"i1\"",
                             "seq=\"2\"", "note=\"hi\"", "</ROW>\n</SKIN>\n"})
        EXPECT_TRUE(Contains(run.out, part)) << part;
    EXPECT_TRUE(Contains(run.out, "</SKIN>\n\nVUIML Info\nInformation logged while loading main.xml:\n"
                                  "- Skin loading successful\n"))
        << run.out;
    EXPECT_EQ(ReadWholeFile(report), "Skin loading successful\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(VuimlCommandTest, ABrokenSkinIsExplainedByFileAndLine)
{
    const auto run = RunHost({"vuiml", kData + "/broken.xml", "--root", "SKIN"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.out, "VUIML Loading Error\nThere were errors while loading broken.xml:\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "- error: mandatory id for VARIABLE attribute empty or missing\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "- error: Fatal error line 3: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, " (sub/broken-inc.xml)\n")) << run.out;
    EXPECT_TRUE(Contains(run.err, kData + "/broken.xml:2: error: mandatory id for VARIABLE")) << run.err;
    EXPECT_TRUE(Contains(run.err, kData + "/sub/broken-inc.xml:3: error: Fatal error line 3: ")) << run.err;

    // The wrong root: the first element is named.
    const auto wrongRoot = RunHost({"vuiml", kData + "/main.xml", "--root", "MODEL"});
    EXPECT_EQ(wrongRoot.exitCode, 1);
    EXPECT_TRUE(Contains(wrongRoot.out, "- error: Invalid file: root element must be 'MODEL'")) << wrongRoot.out;
}

TEST_F(VuimlCommandTest, WrongArgumentsAreUsageErrors)
{
    for (const auto& arguments : {std::vector<std::string> {"vuiml"},
                                  std::vector<std::string> {"vuiml", kData + "/absent.xml"},
                                  std::vector<std::string> {"vuiml", kData + "/main.xml", "--set", "novalue"},
                                  std::vector<std::string> {"vuiml", kData + "/main.xml", "--set", "=v"},
                                  std::vector<std::string> {"vuiml", kData}}) {
        const auto run = RunHost(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.back();
        EXPECT_EQ(run.out, "") << arguments.back();
        EXPECT_TRUE(Contains(run.err, "velk-host vuiml: ")) << run.err;
    }
}
