#include "core/files/CFilePath.h"
#include "core/win32/Win32UTF8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Velk::System::CFilePath;
namespace W = Velk::System::Win32UTF8;

namespace {

std::string Take(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return text ? std::string(text) : std::string("<null>");
}

} // namespace

TEST(PathsTest, NormalizeCases)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:/dir/./sub/../file.txt", "C:/dir/file.txt"},
        {"C:\\dir\\.\\sub\\..\\file.txt", "C:/dir/file.txt"},
        {"C:/dir/", "C:/dir"},
        {"../../a.txt", "../../a.txt"},
        {"a/../../b.txt", "../b.txt"},
        {"//server/share/./x", "//server/share/x"},
        {"C:/", "C:"},
        {"C:/../a.txt", "a.txt"},
        {"/dir/a.txt", "/dir/a.txt"}, // the root stays, also when "." triggers a rebuild
        {"/dir/a", "/dir/a"},
        {"/", "/"},
        {"///", "/"},
        {"/a//b/./c/", "/a/b/c"},
        {"/a/b/../../c", "/c"},
        {"", ""},
        {"./", ""},
    };
    for (const auto& c : cases) {
        CFilePath p(c.in);
        p.Normalize();
        EXPECT_STREQ(p.GetString(), c.out) << "input " << c.in;
    }
    CFilePath root("C:/");
    root.Normalize();
    EXPECT_FALSE(root.IsAbsolute());
    EXPECT_TRUE(CFilePath("/x").IsAbsolute());
    EXPECT_FALSE(CFilePath("C:/x").IsAbsolute());
}

TEST(PathsTest, MakeAbsoluteJoinsThenNormalises)
{
    CFilePath p("sub/a.txt");
    EXPECT_TRUE(p.MakeAbsolute("/base/"));
    EXPECT_STREQ(p.GetString(), "/base/sub/a.txt");

    CFilePath up("../x/./y");
    EXPECT_TRUE(up.MakeAbsolute("/base/dir"));
    EXPECT_STREQ(up.GetString(), "/base/x/y");

    CFilePath absolute("/x/./y/");
    EXPECT_FALSE(absolute.MakeAbsolute("/base"));
    EXPECT_STREQ(absolute.GetString(), "/x/y");

    CFilePath noBase("a/./b");
    EXPECT_TRUE(noBase.MakeAbsolute(""));
    EXPECT_STREQ(noBase.GetString(), "a/b");
}

TEST(PathsTest, MakeRelativeToComparesCaseSensitively)
{
    CFilePath p("/home/u/presets/a.preset");
    EXPECT_TRUE(p.MakeRelativeTo("/home/u/presets"));
    EXPECT_STREQ(p.GetString(), "a.preset");

    // Another folder on Linux, not the same one spelt differently.
    CFilePath other("/home/u/Presets/a.preset");
    EXPECT_FALSE(other.MakeRelativeTo("/home/u/presets"));
    EXPECT_STREQ(other.GetString(), "/home/u/Presets/a.preset");

    CFilePath self("/Data/Presets/a.preset");
    EXPECT_FALSE(self.MakeRelativeTo("/Data/Presets/a.preset"));
    EXPECT_STREQ(self.GetString(), "/Data/Presets/a.preset");

    CFilePath sibling("/database/x");
    EXPECT_FALSE(sibling.MakeRelativeTo("/data"));
    EXPECT_FALSE(sibling.MakeRelativeTo(""));
}

TEST(PathsTest, NormalisingAndCanonicalisingTwiceChangeNothing)
{
    const struct
    {
        const char* in;
        const char* normal;
        const char* canonical;
    } cases[] = {
        {"//a/..", "/", "/"},
        {"//a/../", "/", "/"},
        {"//.", "/", "/"},
        {"//", "/", "/"},
        {"///x", "/x", "/x"},
        {"//a/../b", "//b", "//b"},
        {"//server/share/x/..", "//server/share", "//server/share"},
        {"\\\\a\\..", "/", "/"},
        {"/a/./..//", "/", "/"},
        {"a/..", "", ""},
        {"//..", "//..", "/"},
    };
    for (const auto& c : cases) {
        CFilePath once(c.in);
        once.Normalize();
        EXPECT_STREQ(once.GetString(), c.normal) << "input " << c.in;
        CFilePath twice(once);
        twice.Normalize();
        EXPECT_STREQ(twice.GetString(), once.GetString()) << "input " << c.in;

        char first[W::MAX_PATH], second[W::MAX_PATH];
        ASSERT_TRUE(W::PathCanonicalizeA(first, c.in)) << c.in;
        EXPECT_STREQ(first, c.canonical) << "input " << c.in;
        ASSERT_TRUE(W::PathCanonicalizeA(second, first)) << c.in;
        EXPECT_STREQ(second, first) << "input " << c.in;
    }
}

TEST(PathsTest, GoToParent)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ".."}, {"..", "../.."}, {"dir", "dir/.."}, {"C:/a/b", "C:/a"},
        {"/dir", "/"}, {"/", "/"}, {"a/b/../c/", "a"},
    };
    for (const auto& c : cases) {
        CFilePath p(c.in);
        p.GoToParent();
        EXPECT_STREQ(p.GetString(), c.out) << "input " << c.in;
    }
}

TEST(PathsTest, NameParts)
{
    EXPECT_EQ(Take(CFilePath("C:/my.dir/file").GetExtension()), ".dir/file");
    EXPECT_EQ(Take(CFilePath("C:/dir/file").GetExtension()), "");
    EXPECT_EQ(Take(CFilePath("/dir/file.txt").GetFileName()), "file.txt");
    EXPECT_EQ(Take(CFilePath("/dir/sub/").GetFileName()), "sub");
    EXPECT_EQ(Take(CFilePath("plain.txt").GetFileName()), "plain.txt");
    EXPECT_EQ(Take(CFilePath("/dir/a.b.txt").GetFileNameWithoutExtension()), "a.b");
    EXPECT_EQ(Take(CFilePath("/dir/noext").GetFileNameWithoutExtension()), "noext");
    EXPECT_EQ(Take(CFilePath("/dir/file.txt").GetParentFolder()), "/dir/");
    EXPECT_EQ(Take(CFilePath("file.txt").GetParentFolder()), "");

    // '\\' is read as the separator; the path itself is left as given.
    const CFilePath mixed("\\dir\\sub.d\\file.txt");
    EXPECT_TRUE(mixed.IsAbsolute());
    EXPECT_EQ(Take(mixed.GetFileName()), "file.txt");
    EXPECT_EQ(Take(mixed.GetFileNameWithoutExtension()), "file");
    EXPECT_EQ(Take(mixed.GetExtension()), ".txt");
    EXPECT_EQ(Take(mixed.GetParentFolder()), "/dir/sub.d/");
    EXPECT_EQ(Take(CFilePath("a\\b.d\\c").GetExtension()), ".d/c");
    EXPECT_EQ(Take(CFilePath("dir\\sub\\").GetFileName()), "sub");
    EXPECT_FALSE(CFilePath("dir\\x").IsAbsolute());
    EXPECT_STREQ(mixed.GetString(), "\\dir\\sub.d\\file.txt");

    CFilePath p("/dir/file.txt");
    p.InsertBeforeExtension("_2");
    EXPECT_STREQ(p.GetString(), "/dir/file_2.txt");
    CFilePath q("a\\b\\c");
    q.ToForwardSlashes();
    EXPECT_STREQ(q.GetString(), "a/b/c");
    CFilePath r("");
    r.Append("x");
    r.Append("y");
    r.EnsureTrailingBackslash();
    EXPECT_STREQ(r.GetString(), "x/y/");
    r.RemoveTrailingBackslashes();
    EXPECT_STREQ(r.GetString(), "x/y");
    char* detached = r.Detach();
    EXPECT_STREQ(detached, "x/y");
    EXPECT_TRUE(r.IsEmpty());
    delete[] detached;
}

TEST(PathsTest, ShellPathFunctions)
{
    EXPECT_STREQ(W::PathFindFileNameA("/dir/file.txt"), "file.txt");
    EXPECT_STREQ(W::PathFindFileNameA("/dir/"), "dir/");
    EXPECT_STREQ(W::PathFindFileNameA("file.txt"), "file.txt");
    EXPECT_EQ(W::PathFindFileNameA(static_cast<const char*>(nullptr)), nullptr);

    char path[W::MAX_PATH] = "/dir/file.txt";
    EXPECT_TRUE(W::PathRemoveFileSpecA(path));
    EXPECT_STREQ(path, "/dir");
    char bare[W::MAX_PATH] = "file.txt";
    EXPECT_FALSE(W::PathRemoveFileSpecA(bare));
    char rooted[W::MAX_PATH] = "/file.txt";
    EXPECT_FALSE(W::PathRemoveFileSpecA(rooted));

    char combined[W::MAX_PATH];
    EXPECT_EQ(W::PathCombineA(combined, "/a/b", "../c/./d"), combined);
    EXPECT_STREQ(combined, "/a/c/d");
    EXPECT_EQ(W::PathCombineA(combined, "/a/b", "/x/../y"), combined);
    EXPECT_STREQ(combined, "/y");
    char appended[W::MAX_PATH] = "/a";
    EXPECT_TRUE(W::PathAppendA(appended, "b"));
    EXPECT_STREQ(appended, "/a/b");
    const std::string longName(300, 'x');
    EXPECT_EQ(W::PathCombineA(combined, "/a", longName.c_str()), nullptr);

    // A trailing separator and a leading "//" survive canonicalisation.
    struct
    {
        const char* in;
        const char* out;
    } const cases[] = {
        {"/a/b/", "/a/b/"},   {"/a/./b/../c/", "/a/c/"}, {"a/b//", "a/b/"}, {"//server/share/x/..", "//server/share"},
        {"//server/dir/", "//server/dir/"}, {"/", "/"},   {"///x", "/x"},   {"/a/..", "/"},
        {"\\a\\b\\", "/a/b/"},
    };
    for (const auto& c : cases) {
        char out[W::MAX_PATH];
        EXPECT_TRUE(W::PathCanonicalizeA(out, c.in)) << c.in;
        EXPECT_STREQ(out, c.out) << "input " << c.in;
    }
    EXPECT_EQ(W::PathCombineA(combined, "//server/share", "dir/"), combined);
    EXPECT_STREQ(combined, "//server/share/dir/");

    EXPECT_TRUE(W::PathMatchSpecA("song.wav", "*.txt;*.wav"));
    EXPECT_FALSE(W::PathMatchSpecA("song.mp3", "*.txt;*.wav"));
    EXPECT_TRUE(W::PathIsRelativeA("C:/x"));
    EXPECT_FALSE(W::PathIsRelativeA("/x"));
}
