#include "core/files/CDirectoryWalker.h"
#include "core/files/CFilePath.h"
#include "core/files/CSortedDirectoryWalker.h"
#include "core/files/ConfinedFiles.h"
#include "core/files/ContentReads.h"
#include "core/files/FileSystem.h"
#include "core/win32/Win32UTF8.h"
#include "platform/win32/Shell.h"
#include "tests/support/CScopedEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace Velk::System;

namespace {

class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "velk-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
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
};

using TestSupport::CScopedEnv;

std::string Take(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return text ? std::string(text) : std::string("<null>");
}

} // namespace

TEST_F(FilesTest, SortedWalkerOrdersByStemAndFlagsFolders)
{
    for (const char* name : {"b.txt", "A.txt", "a.txt"})
        Touch(root / name);
    fs::create_directory(root / "sub");

    CSortedDirectoryWalker walker(root.c_str(), 1);
    std::vector<std::string> names;
    std::vector<bool> folders;
    for (walker.Start(); !walker.IsDone(); walker.Next()) {
        names.push_back(walker.GetValue());
        folders.push_back(walker.IsDirectory());
    }
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.txt", "a.txt", "b.txt", "sub"}));
    EXPECT_EQ(folders, (std::vector<bool>{true, true, false, false, false, true}));

    // Stop in the middle, then Start again from the first entry.
    walker.Start();
    walker.Next();
    walker.Stop();
    EXPECT_TRUE(walker.IsDone());
    walker.Start();
    EXPECT_STREQ(walker.GetValue(), ".");
}

TEST_F(FilesTest, SortModesDiffer)
{
    EXPECT_TRUE(CSortedDirectoryWalker::ComesBefore("abc.txt", "abc-x.txt", 1));
    EXPECT_FALSE(CSortedDirectoryWalker::ComesBefore("abc-x.txt", "abc.txt", 1));
    EXPECT_TRUE(CSortedDirectoryWalker::ComesBefore("abc-x.txt", "abc.txt", 0));
    // Equal stems are equal entries: the listing order decides.
    EXPECT_FALSE(CSortedDirectoryWalker::ComesBefore("file.a", "file.b", 1));
    EXPECT_FALSE(CSortedDirectoryWalker::ComesBefore("file.b", "file.a", 1));
    EXPECT_TRUE(CSortedDirectoryWalker::ComesBefore("B", "a", 0));
    EXPECT_TRUE(CSortedDirectoryWalker::ComesBefore("z", "\xC3\xA9", 0)); // bytes compare unsigned
}

TEST_F(FilesTest, SortedWalkerKeepsListingOrderForEqualStems)
{
    Touch(root / "file.a");
    Touch(root / "file.b");
    std::vector<std::string> listed, sorted;
    CDirectoryWalker plain(root.c_str());
    for (plain.Start(); !plain.IsDone(); plain.Next())
        if (std::string(plain.GetValue()).rfind("file.", 0) == 0)
            listed.push_back(plain.GetValue());
    CSortedDirectoryWalker walker(root.c_str(), 1);
    for (walker.Start(); !walker.IsDone(); walker.Next())
        if (std::string(walker.GetValue()).rfind("file.", 0) == 0)
            sorted.push_back(walker.GetValue());
    EXPECT_EQ(sorted, listed);
}

TEST_F(FilesTest, WalkersOnMissingFolderAndTrailingSeparator)
{
    const std::string missing = (root / "missing").string();
    CDirectoryWalker plain(missing.c_str());
    plain.Start();
    EXPECT_TRUE(plain.IsDone());
    CSortedDirectoryWalker sorted(missing.c_str(), 1);
    sorted.Start();
    EXPECT_TRUE(sorted.IsDone());

    Touch(root / "only.txt");
    const std::string withSlash = root.string() + "/";
    CDirectoryWalker walker(withSlash.c_str());
    int files = 0;
    for (walker.Start(); !walker.IsDone(); walker.Next())
        files += !walker.IsDirectory();
    EXPECT_EQ(files, 1);
}

TEST_F(FilesTest, WalkerAcceptsBackslashes)
{
    Touch(root / "sub" / "only.txt");
    std::string folder = (root / "sub").string() + "\\";
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    CDirectoryWalker walker(folder.c_str());
    std::vector<std::string> files;
    for (walker.Start(); !walker.IsDone(); walker.Next())
        if (!walker.IsDirectory())
            files.push_back(walker.GetValue());
    EXPECT_EQ(files, std::vector<std::string>{"only.txt"});
}

TEST_F(FilesTest, CopyFileOntoItselfKeepsTheData)
{
    namespace W = Velk::System::Win32UTF8;
    const std::string a = (root / "a.txt").string();
    Touch(a);
    const std::string link = (root / "link.txt").string();
    ASSERT_EQ(::link(a.c_str(), link.c_str()), 0);

    const std::string cwd = fs::current_path().string();
    ASSERT_EQ(::chdir(root.c_str()), 0);
    const struct
    {
        std::string from, to;
    } cases[] = {{a, a}, {"./a.txt", a}, {a, "./a.txt"}, {"a.txt", link}};
    for (const auto& c : cases) {
        for (BOOL failIfExists : {FALSE, TRUE}) {
            SetLastError(0);
            EXPECT_FALSE(W::CopyFileA(c.from.c_str(), c.to.c_str(), failIfExists)) << c.from << " -> " << c.to;
            EXPECT_EQ(GetLastError(), failIfExists ? ERROR_ALREADY_EXISTS : ERROR_SHARING_VIOLATION) << c.from;
            EXPECT_EQ(fs::file_size(a), 1u) << c.from << " -> " << c.to;
        }
    }
    EXPECT_EQ(::chdir(cwd.c_str()), 0);

    // An ordinary copy over a longer file still cuts it to the source's size.
    const std::string big = (root / "big.txt").string();
    std::ofstream(big) << "much longer content";
    EXPECT_TRUE(W::CopyFileA(a.c_str(), big.c_str(), FALSE));
    EXPECT_EQ(fs::file_size(big), 1u);
}

TEST_F(FilesTest, FindFileRecursiveDescendsAndSkipsFolderLinks)
{
    Touch(root / "a" / "b" / "target.txt");
    Touch(root / "a" / "other.txt");
    // A link back up would loop for ever if it were followed.
    fs::create_directory_symlink(root, root / "a" / "loop");

    char* found = nullptr;
    ASSERT_TRUE(FindFileRecursive(root.c_str(), "target.txt", found));
    EXPECT_EQ(Take(found), (root / "a" / "b" / "target.txt").string());

    found = reinterpret_cast<char*>(1);
    EXPECT_FALSE(FindFileRecursive(root.c_str(), "TARGET.txt", found)); // case-sensitive
    EXPECT_EQ(found, nullptr);

    struct CMatcher : IFileMatcher
    {
        bool Matches(const char*, const char* name) override { return std::string(name).find("other") == 0; }
    } matcher;
    ASSERT_TRUE(FindFileRecursive(root.c_str(), "ignored", found, &matcher));
    EXPECT_EQ(Take(found), (root / "a" / "other.txt").string());
}

TEST_F(FilesTest, CreateFolderRecursive)
{
    const std::string deep = (root / "x" / "y" / "z").string();
    EXPECT_TRUE(CreateFolderRecursive(deep.c_str()));
    EXPECT_TRUE(IsDirectory(deep.c_str()));
    EXPECT_TRUE(CreateFolder(deep.c_str())); // already there
    EXPECT_TRUE(CreateFolderRecursive(deep.c_str()));

    // Below a file nothing can be created, and the recursion ends.
    Touch(root / "file");
    const std::string blocked = (root / "file" / "sub" / "dir").string();
    EXPECT_FALSE(CreateFolderRecursive(blocked.c_str()));
    EXPECT_FALSE(IsDirectory(nullptr));
    EXPECT_FALSE(PathExists(nullptr));
    EXPECT_TRUE(PathExists((root / "file").c_str()));
}

TEST_F(FilesTest, KnownFoldersFollowOverrides)
{
    const std::string home = (root / "home").string();
    CScopedEnv homeEnv("HOME", home);
    CScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);
    CScopedEnv docsEnv("XDG_DOCUMENTS_DIR", std::nullopt);
    CScopedEnv programsEnv("VELK_PROGRAM_FILES_DIR", (root / "programs").string());

    EXPECT_EQ(Take(GetAppDataFolder()), home + "/.local/share");
    EXPECT_TRUE(IsDirectory((home + "/.local/share").c_str()));
    EXPECT_EQ(Take(GetDocumentsFolder()), home + "/Documents");
    EXPECT_EQ(Take(GetProgramFilesFolder()), (root / "programs").string());
    EXPECT_EQ(Take(GetProgramFiles32Folder()), (root / "programs").string());
    EXPECT_EQ(GetProgramFiles64Folder(), nullptr);

    CScopedEnv dataOverride("XDG_DATA_HOME", (root / "data/").string());
    EXPECT_EQ(Take(GetAppDataFolder()), (root / "data").string());
    CScopedEnv relative("XDG_DATA_HOME", "relative/data"); // not absolute: ignored
    EXPECT_EQ(Take(GetAppDataFolder()), home + "/.local/share");

    // A folder that cannot be made gives the empty text.
    Touch(root / "blocker");
    CScopedEnv blocked("XDG_DOCUMENTS_DIR", (root / "blocker" / "docs").string());
    EXPECT_EQ(Take(GetDocumentsFolder()), "");
}

TEST_F(FilesTest, ShellOpenBuildsTheRequest)
{
    std::vector<Velk::Platform::CShellRequest> requests;
    auto previous = Velk::Platform::SetShellLauncher([&](const Velk::Platform::CShellRequest& r) -> intptr_t {
        requests.push_back(r);
        return r.file == "fails" ? 2 : 42;
    });

    EXPECT_TRUE(ShellOpen("/x.txt", "explorer.exe"));
    EXPECT_TRUE(ShellOpen("\"/quoted.txt\"", "explorer.exe"));
    EXPECT_TRUE(ShellOpen("/doc.pdf", nullptr));
    EXPECT_TRUE(ShellOpen("/doc.pdf", "viewer"));
    EXPECT_FALSE(ShellOpen("fails", ""));
    Velk::Platform::SetShellLauncher(previous);

    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].operation, "open");
    EXPECT_EQ(requests[0].file, "explorer.exe");
    EXPECT_EQ(requests[0].parameters, "/select,/x.txt");
    EXPECT_EQ(requests[1].parameters, "/select,/quoted.txt");
    EXPECT_EQ(requests[2].file, "/doc.pdf");
    EXPECT_FALSE(requests[2].hasParameters);
    EXPECT_EQ(requests[3].file, "viewer");
    EXPECT_EQ(requests[3].parameters, "/doc.pdf");
    // A file alone is always a document for the opener; an application alone is run.
    EXPECT_EQ(Velk::Platform::DefaultLaunchArguments(requests[2]), (std::vector<std::string>{"xdg-open", "/doc.pdf"}));
    requests.clear();
    previous = Velk::Platform::SetShellLauncher([&](const Velk::Platform::CShellRequest& r) -> intptr_t {
        requests.push_back(r);
        return 42;
    });
    EXPECT_TRUE(ShellOpen("/bin/sh", nullptr));
    EXPECT_TRUE(ShellOpen(nullptr, "viewer"));
    Velk::Platform::SetShellLauncher(previous);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Velk::Platform::DefaultLaunchArguments(requests[0]), (std::vector<std::string>{"xdg-open", "/bin/sh"}));
    EXPECT_EQ(Velk::Platform::DefaultLaunchArguments(requests[1]), (std::vector<std::string>{"viewer"}));
}

TEST_F(FilesTest, DefaultLauncherOpensDocumentsAndUrlsWithTheDesktopHandler)
{
    using Args = std::vector<std::string>;
    struct Case { const char* file; bool hasParameters; Args expected; };
    const Case cases[] = {
        {"mailto:someone@example.org", false, {"xdg-open", "mailto:someone@example.org"}},
        {"https://example.org/a?b=c", false, {"xdg-open", "https://example.org/a?b=c"}},
        {"/tmp/doc.pdf", false, {"xdg-open", "/tmp/doc.pdf"}},
        // Without parameters nothing is run: not an executable file, not a program on the PATH.
        {"/bin/sh", false, {"xdg-open", "/bin/sh"}},
        {"viewer", false, {"xdg-open", "viewer"}},
        {"-rf", false, {"xdg-open", "./-rf"}},   // never an option of the opener
        {"viewer", true, {"viewer", "/doc.pdf"}},
        {"c:", false, {"xdg-open", "c:"}},
    };
    for (const Case& c : cases) {
        Velk::Platform::CShellRequest request;
        request.file = c.file;
        request.hasParameters = c.hasParameters;
        if (c.hasParameters)
            request.parameters = "/doc.pdf";
        EXPECT_EQ(Velk::Platform::DefaultLaunchArguments(request), c.expected) << c.file;
    }
}

TEST_F(FilesTest, ShellOpenGivesTheApplicationThePlainFileName)
{
    // A program that records its arguments, one per line, then renames the
    // record into place so that the test never reads half of it.
    const std::string script = (root / "record.sh").string();
    const std::string record = (root / "args.txt").string();
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record
            << ".tmp'\nmv '" << record << ".tmp' '" << record << "'\n";
    }
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const std::string file = (root / "my file.txt").string();
    for (const std::string& given : {file, "\"" + file + "\""}) {
        std::filesystem::remove(record);
        ASSERT_TRUE(ShellOpen(given.c_str(), script.c_str())) << given;
        std::string content;
        for (int i = 0; i < 1000 && content.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::ifstream in(record);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        EXPECT_EQ(content, file + "\n") << given;
    }
}

TEST_F(FilesTest, FileWrappers)
{
    namespace W = Velk::System::Win32UTF8;
    const std::string a = (root / "a.txt").string(), b = (root / "b.txt").string(), c = (root / "c.txt").string();
    FILE* f = W::fopen(a.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    std::fclose(f);
    EXPECT_EQ(W::fopen(nullptr, "rb"), nullptr);

    EXPECT_TRUE(W::CopyFileA(a.c_str(), b.c_str(), TRUE));
    EXPECT_FALSE(W::CopyFileA(a.c_str(), b.c_str(), TRUE)); // fails if it exists
    EXPECT_TRUE(W::CopyFileA(a.c_str(), b.c_str(), FALSE));
    EXPECT_FALSE(W::MoveFileA(a.c_str(), b.c_str()));        // no replacing without the flag
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(W::MoveFileA(a.c_str(), c.c_str()));
    EXPECT_TRUE(W::MoveFileExA(c.c_str(), b.c_str(), W::MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(W::PathFileExistsA(c.c_str()));
    std::ifstream in(b);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "data");

    EXPECT_EQ(W::GetFileAttributesA(root.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(W::GetFileAttributesA((root / "none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(W::CreateDirectoryA(root.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(W::DeleteFileA(root.c_str())); // a folder is not a file
    EXPECT_TRUE(W::DeleteFileA(b.c_str()));
    EXPECT_FALSE(W::DeleteFileA(b.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    const std::string sub = (root / "sub").string();
    EXPECT_TRUE(W::CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_TRUE(W::RemoveDirectoryA(sub.c_str()));

    char temp[W::MAX_PATH];
    const UINT number = W::GetTempFileNameA(root.c_str(), "velk", 0, temp);
    ASSERT_NE(number, 0u);
    EXPECT_EQ(std::string(temp).rfind((root / "vel").string(), 0), 0u);
    EXPECT_TRUE(W::PathFileExistsA(temp));
    char second[W::MAX_PATH];
    EXPECT_NE(W::GetTempFileNameA(root.c_str(), "velk", 0, second), 0u);
    EXPECT_STRNE(temp, second);
    EXPECT_EQ(W::GetTempFileNameA(root.c_str(), "x", 0xAB, temp), 0xABu);
    EXPECT_EQ(std::string(temp), (root / "xAB.TMP").string());
    EXPECT_EQ(W::GetTempFileNameA(std::string(300, 'd').c_str(), "x", 1, temp), 0u);
}

namespace {

// A content read context of a test: a folder, and a pixel budget it counts.
class CTestReadContext : public IContentReadContext
{
public:
    explicit CTestReadContext(std::vector<std::string> folders) : m_folders(std::move(folders)) {}
    const std::vector<std::string>& GetReadableFolders() const override { return m_folders; }
    bool ChargeDecodedPixels(const std::string&, uint64_t width, uint64_t height, bool) override
    {
        if (width * height > left)
            return false;
        left -= width * height;
        return true;
    }
    void ReportPicture(const std::string&, const std::string&) override {}
    std::shared_ptr<IContentReadContext> Retain() override { return nullptr; }
    uint64_t left = 100;

private:
    std::vector<std::string> m_folders;
};

} // namespace

TEST_F(FilesTest, ContentOpensTakeOnlyRegularFilesAndNeverWaitOnAPipe)
{
    const std::string folder = root.string();
    std::ofstream(folder + "/file.txt") << "text";
    fs::create_directory(folder + "/dir");
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0644), 0);
    fs::create_symlink("file.txt", folder + "/link.txt");
    const std::vector<std::string> folders{folder};
    const struct
    {
        const char* name;
        int flags;
        int error; // 0: opened
    } cases[] = {
        {"file.txt", O_RDONLY, 0},
        {"pipe", O_RDONLY, ENXIO},
        {"pipe", O_WRONLY | O_CREAT, ENXIO},
        {"dir", O_RDONLY, EISDIR},
        {"file.txt", O_RDONLY | O_DIRECTORY, ENOTDIR},
        {"dir", O_RDONLY | O_DIRECTORY, 0},
    };
    for (const auto& c : cases) {
        for (const bool confined : {false, true}) {
            const std::string path = folder + "/" + c.name;
            errno = 0;
            const int file = confined ? OpenConfinedFile(path, "", folders, c.flags) : OpenRegularFile(path, c.flags);
            const std::string what = std::string(c.name) + (confined ? ", confined" : ", as named");
            if (c.error == 0) {
                ASSERT_GE(file, 0) << what;
                // Reads wait again as usual once the kind is known.
                EXPECT_EQ(::fcntl(file, F_GETFL) & O_NONBLOCK, 0) << what;
                ::close(file);
            } else {
                EXPECT_EQ(file, -1) << what;
                EXPECT_EQ(errno, c.error) << what;
            }
        }
    }
    EXPECT_EQ(OpenConfinedFolder(folder + "/pipe", "", folders), -1);
    EXPECT_EQ(errno, ENOTDIR);

    // Content opens: as named outside a load, confined within one.
    const int named = OpenContentFile(folder + "/link.txt");
    EXPECT_GE(named, 0);
    ::close(named);
    CTestReadContext context({folder + "/dir"});
    {
        const CContentReadContextScope scope(&context);
        EXPECT_EQ(GetContentReadContext(), &context);
        EXPECT_EQ(OpenContentFile(folder + "/file.txt"), -1) << "outside the load's folders";
        EXPECT_TRUE(IsConfinementRefusal(errno));
        std::ofstream(folder + "/dir/inside.txt") << "text";
        fs::create_symlink("inside.txt", folder + "/dir/link.txt");
        const int inside = OpenContentFile(folder + "/dir/inside.txt");
        EXPECT_GE(inside, 0);
        ::close(inside);
        EXPECT_EQ(OpenContentFile(folder + "/dir/link.txt"), -1) << "a link";
        EXPECT_TRUE(ChargeContentPixels("a", 10, 10));
        EXPECT_FALSE(ChargeContentPixels("b", 1, 1));
        {
            const CContentReadContextScope none(nullptr);
            EXPECT_TRUE(ChargeContentPixels("c", 1000, 1000));
        }
        EXPECT_EQ(GetContentReadContext(), &context);
    }
    EXPECT_EQ(GetContentReadContext(), nullptr);
}

// One account for a skin window: its shares count in it and give their pixels
// back when they go, the whole never passes its limit, and a refusal is told
// once, and only once a window listens.
TEST(ContentPixelAccountTest, SharesCountInTheWholeAndGiveBackWhenTheyGo)
{
    auto whole = std::make_shared<CContentPixelAccount>(1000);
    std::vector<std::string> told;
    auto share = std::make_shared<CContentPixelAccount>(whole);
    auto inner = std::make_shared<CContentPixelAccount>(share);
    EXPECT_TRUE(inner->Charge(20, 20));
    EXPECT_TRUE(share->Charge(10, 30));
    EXPECT_TRUE(whole->Charge(10, 10));
    EXPECT_EQ(inner->GetUsed(), 400u);
    EXPECT_EQ(share->GetUsed(), 700u);
    EXPECT_EQ(whole->GetUsed(), 800u);
    EXPECT_FALSE(inner->Charge(201, 1)) << "past the whole's limit, wherever it is asked";
    EXPECT_FALSE(whole->Charge(uint64_t(1) << 40, uint64_t(1) << 40)) << "no overflow";
    EXPECT_TRUE(inner->Charge(200, 1));
    EXPECT_EQ(whole->GetUsed(), 1000u);
    EXPECT_EQ(inner->GetLimit(), 1000u);

    inner.reset();
    EXPECT_EQ(share->GetUsed(), 300u);
    EXPECT_EQ(whole->GetUsed(), 400u);
    // A share kept by something else (a picture drawn later) keeps its pixels.
    auto kept = share;
    share.reset();
    EXPECT_EQ(whole->GetUsed(), 400u);
    kept.reset();
    EXPECT_EQ(whole->GetUsed(), 100u);

    // Told once, and only once there is somewhere to tell.
    auto part = std::make_shared<CContentPixelAccount>(whole);
    part->TellRefusal("before");
    whole->SetRefusalSink([&told](const std::string& text) { told.push_back(text); });
    part->TellRefusal(part->DescribeRefusal("a.png", 40, 30));
    part->TellRefusal("again");
    EXPECT_FALSE(whole->ClaimRefusalReport());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "'a.png': a picture of 40 x 30 pixels is left out, more than 1000 pixels of pictures decoded "
                       "for one skin.");
}

// Folders content writes in are made down from the product's folder one level
// at a time: outside it, or with a link, a pipe or a file in the way, nothing
// is made anywhere else.
TEST_F(FilesTest, ConfinedFoldersAreMadeThroughNoLink)
{
    const fs::path product = root / "data/Product";
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    const std::vector<std::string> folders{product.string()};
    // The product's folder itself is made when missing.
    ASSERT_TRUE(MakeConfinedFolders((product / "Skin Data/a/b").string(), folders));
    EXPECT_TRUE(fs::is_directory(product / "Skin Data/a/b"));
    EXPECT_TRUE(MakeConfinedFolders(product.string(), folders));
    fs::create_directory_symlink(outside, product / "link");
    ASSERT_EQ(::mkfifo((product / "pipe").c_str(), 0644), 0);
    std::ofstream(product / "file") << "x";
    const std::string refused[] = {(outside / "x").string(), (product / "../../outside/x").string(),
                                   (product / "link/x").string(), (product / "link").string(),
                                   (product / "pipe/x").string(), (product / "file/x").string()};
    for (const std::string& path : refused) {
        errno = 0;
        EXPECT_FALSE(MakeConfinedFolders(path, folders)) << path;
        EXPECT_TRUE(IsConfinementRefusal(errno)) << path << ": " << errno;
    }
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::is_fifo(product / "pipe"));
}

TEST_F(FilesTest, OpenedFolderListsSortedWithLinksMarked)
{
    Touch(root / "b.txt");
    Touch(root / "a.txt");
    fs::create_directory(root / "c");
    fs::create_directory_symlink(root / "c", root / "d");
    fs::create_symlink(root / "a.txt", root / "e.txt");
    const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::vector<std::string> listed;
    for (const SFolderEntry& entry : ListOpenedFolder(folder, 100))
        listed.push_back(entry.name + (entry.isDirectory ? "/" : "") + (entry.isLink ? "@" : ""));
    EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "b.txt", "c/", "d/@", "e.txt@"}));
    // At most as many as asked (the folder stays open for another listing).
    EXPECT_EQ(ListOpenedFolder(folder, 2).size(), 2u);
    EXPECT_EQ(ListOpenedFolder(folder, 100).size(), 5u);
    ::close(folder);
}
