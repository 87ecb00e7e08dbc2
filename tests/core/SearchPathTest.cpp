#include "core/files/CSearchPathList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using Velk::Core::CCharString;
using Velk::System::CSearchPathList;

namespace {

class SearchPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "velk-search-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        for (const char* folder : {"one", "two", "three"})
            fs::create_directories(root / folder);
        list.AddPaths(((root / "one").string() + ";" + (root / "two").string() + ";" + (root / "three").string()).c_str(),
                      ';');
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Touch(const fs::path& p)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }

    fs::path root;
    CSearchPathList list;
};

} // namespace

TEST_F(SearchPathTest, AddPathsDropsEmptyPiecesAndNormalises)
{
    CSearchPathList paths;
    EXPECT_TRUE(paths.IsEmpty());
    EXPECT_EQ(paths.GetPath(0), nullptr);
    paths.AddPaths("/a;;\\b\\c\\", ';');
    ASSERT_EQ(paths.GetCount(), 2);
    EXPECT_STREQ(paths.GetPath(0), "/a");
    EXPECT_STREQ(paths.GetPath(1), "/b/c");
    EXPECT_STREQ(paths.GetPath(7), "/a");
    EXPECT_STREQ(paths.GetPath(-1), "/a");
}

TEST_F(SearchPathTest, ResolvePath)
{
    CCharString absolute("/elsewhere/x.txt");
    EXPECT_EQ(CSearchPathList().ResolvePath(absolute, false), -1);
    EXPECT_EQ(list.ResolvePath(absolute, false), -1);
    EXPECT_STREQ(absolute.GetString(), "/elsewhere/x.txt");

    CCharString relative("sub/./x.txt");
    EXPECT_EQ(list.ResolvePath(relative, false), 0);
    EXPECT_EQ(relative, (root / "one" / "sub" / "x.txt").string().c_str());
    CCharString preferred("x.txt");
    EXPECT_EQ(list.ResolvePath(preferred, false, 1), 1);

    Touch(root / "three" / "data" / "file.bin");
    CCharString existing("data/file.bin");
    EXPECT_EQ(list.ResolvePath(existing, true, 0), 2);
    EXPECT_EQ(existing, (root / "three" / "data" / "file.bin").string().c_str());
    CCharString missing("data/none.bin");
    EXPECT_EQ(list.ResolvePath(missing, true), -1);
    EXPECT_STREQ(missing.GetString(), "data/none.bin");
}

TEST_F(SearchPathTest, FindFileAlongTheList)
{
    Touch(root / "two" / "skins" / "deep" / "skin.xml");
    Touch(root / "three" / "skin.xml");
    CCharString path("/old/place/skin.xml");
    EXPECT_EQ(list.FindFile(path), 1);
    EXPECT_EQ(path, (root / "two" / "skins" / "deep" / "skin.xml").string().c_str());

    CCharString preferThird("skin.xml");
    EXPECT_EQ(list.FindFile(preferThird, 2), 2);
    EXPECT_EQ(preferThird, (root / "three" / "skin.xml").string().c_str());

    CCharString absent("/x/absent.xml");
    EXPECT_EQ(list.FindFile(absent), -1);
    EXPECT_STREQ(absent.GetString(), "/x/absent.xml");
    CCharString noName("");
    EXPECT_EQ(list.FindFile(noName), -1);

    // '\\' separators in the input name the same file.
    CCharString backslashed("old\\place\\skin.xml");
    EXPECT_EQ(list.FindFile(backslashed), 1);
    EXPECT_EQ(backslashed, (root / "two" / "skins" / "deep" / "skin.xml").string().c_str());
}

TEST_F(SearchPathTest, FindContainingFolder)
{
    CCharString path((root / "two" / "presets" / "a.preset").string().c_str());
    EXPECT_EQ(list.FindContainingFolder(path), 1);
    EXPECT_STREQ(path.GetString(), "presets/a.preset");

    CCharString outside("/other/./b.preset");
    EXPECT_EQ(list.FindContainingFolder(outside), -1);
    EXPECT_STREQ(outside.GetString(), "/other/b.preset");
}
