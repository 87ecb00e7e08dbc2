// Shell commands and file access from scripts: off unless the application
// allows them, and writes confined to the product's own data folders.

#include "ScriptTestSupport.h"

#include "appengine/access/ContentBudgets.h"
#include "script/engine/ScriptAccess.h"

#include <fstream>

using namespace ScriptTest;
using Velk::AngelScriptEngine::CASEngine;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

class SystemAccessTest : public CEngineFixture
{
protected:
    CTempUserFolders folders;
};

TEST_F(SystemAccessTest, EverythingIsOffByDefault)
{
    EXPECT_FALSE(CASEngine::GetDefaultSystemAccess());
    EXPECT_FALSE(engine.HasSystemAccess());
    const fs::path target = folders.productData / "x.txt";
    const struct
    {
        std::string code;
        const char* message;
    } cases[] = {
        {"system(\"touch " + (folders.outside / "ran").string() + "\");", "Running shell commands is disabled"},
        {"string text; system(\"echo hi\", text);", "Running shell commands is disabled"},
        {"file f; f.open(" + Quoted(target) + ", \"w\");", "File access is disabled"},
        {"file f; f.open(" + Quoted(target) + ", \"r\");", "File access is disabled"},
        {"filesystem fs; fs.getFiles();", "File access is disabled"},
        {"filesystem fs; fs.makeDir(" + Quoted(folders.productData / "d") + ");", "File access is disabled"},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_FALSE(Exec(c.code)) << c.code;
        EXPECT_TRUE(log.Contains(std::string("Exception: ") + c.message + " for scripts")) << log.All();
    }
    EXPECT_FALSE(fs::exists(folders.outside / "ran"));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(folders.productData / "d"));
}

TEST_F(SystemAccessTest, ShellCommandsRunWhenAllowed)
{
    engine.SetSystemAccess(true);
    EXPECT_EQ(Eval<int>("return system(\"exit 3\");"), 3);
    EXPECT_EQ(Eval<std::string>("string text = \"old\"; system(\"echo out; echo err 1>&2\", text); return text;"),
              "out\nerr\n");
    // The command's input is empty: it cannot wait for any.
    EXPECT_EQ(Eval<std::string>("string text; int code = system(\"cat; echo done\", text); return code + text;"),
              "0done\n");
    EXPECT_EQ(Eval<int>("return system(\"\");"), 0);
}

TEST_F(SystemAccessTest, TheDefaultSettingAppliesToNewWrappers)
{
    CASEngine::SetDefaultSystemAccess(true);
    CASEngine allowed;
    CASEngine::SetDefaultSystemAccess(false);
    CASEngine refused;
    EXPECT_TRUE(allowed.HasSystemAccess());
    EXPECT_FALSE(refused.HasSystemAccess());
}

TEST_F(SystemAccessTest, FilesAreWrittenOnlyInTheUsersDataFolders)
{
    engine.SetSystemAccess(true);
    const fs::path inside = folders.productDocuments / "note.txt";
    EXPECT_EQ(Eval<int>("file f; int r = f.open(" + Quoted(inside) + ", \"w\"); f.writeString(\"kept\"); f.close();"
                        " return r;"),
              0);
    EXPECT_EQ(ReadFile(inside), "kept");

    const fs::path outside = folders.outside / "note.txt";
    const fs::path climbing = folders.productData / ".." / ".." / "outside" / "climb.txt";
    // The data home itself holds other programs' files.
    const fs::path dataHome = folders.data / "note.txt";
    for (const fs::path& target : {outside, climbing, dataHome}) {
        log.Clear();
        EXPECT_FALSE(Exec("file f; f.open(" + Quoted(target) + ", \"a\");"));
        EXPECT_TRUE(log.Contains("Exception: Writing outside the user's data folders is not allowed: " + target.string()))
            << log.All();
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(folders.outside / "climb.txt"));
    EXPECT_FALSE(fs::exists(dataHome));

    // Reading is not confined while access is on.
    std::ofstream(folders.outside / "source.txt") << "read me";
    EXPECT_EQ(Eval<std::string>("file f; f.open(" + Quoted(folders.outside / "source.txt") + ", \"r\");"
                                " return f.readString(7);"),
              "read me");
}

TEST_F(SystemAccessTest, SymbolicLinksDoNotLeadOutOfTheDataFolders)
{
    engine.SetSystemAccess(true);
    fs::create_directory_symlink(folders.outside, folders.productData / "link");
    log.Clear();
    EXPECT_FALSE(Exec("file f; f.open(" + Quoted(folders.productData / "link" / "x.txt") + ", \"w\");"));
    EXPECT_TRUE(log.Contains("Writing outside the user's data folders")) << log.All();
    EXPECT_FALSE(fs::exists(folders.outside / "x.txt"));
}

TEST_F(SystemAccessTest, FileSystemChangesAreConfined)
{
    engine.SetSystemAccess(true);
    std::ofstream(folders.outside / "victim.txt") << "x";
    std::ofstream(folders.productData / "mine.txt") << "x";
    const std::string open = "filesystem fs; fs.changeCurrentPath(" + Quoted(folders.productData) + ");";
    EXPECT_EQ(Eval<int>(open + " return fs.makeDir(\"sub\");"), 0);
    EXPECT_TRUE(fs::is_directory(folders.productData / "sub"));
    EXPECT_EQ(Eval<int>(open + " return fs.copyFile(\"mine.txt\", \"sub/copy.txt\");"), 0);
    EXPECT_EQ(ReadFile(folders.productData / "sub" / "copy.txt"), "x");
    EXPECT_EQ(Eval<int>(open + " return fs.move(\"sub/copy.txt\", \"moved:1.txt\");"), 0);
    EXPECT_TRUE(fs::exists(folders.productData / "moved:1.txt"));
    EXPECT_EQ(Eval<int>(open + " return fs.deleteFile(\"moved:1.txt\") + fs.removeDir(\"sub\");"), 0);
    EXPECT_FALSE(fs::exists(folders.productData / "sub"));

    const std::string refused[] = {
        open + " fs.deleteFile(" + Quoted(folders.outside / "victim.txt") + ");",
        open + " fs.deleteFile(\"../../outside/victim.txt\");",
        open + " fs.move(" + Quoted(folders.outside / "victim.txt") + ", \"moved.txt\");",
        open + " fs.move(\"mine.txt\", " + Quoted(folders.outside / "moved.txt") + ");",
        open + " fs.copyFile(\"mine.txt\", \"../../outside/copy.txt\");",
        open + " fs.removeDir(" + Quoted(folders.outside) + ");",
        open + " fs.makeDir(\"../../outside/new\");",
        // The add-on takes a name holding ':' or starting with '\\' as
        // absolute; here every name is below the current folder.
        open + " fs.makeDir(\"x:/../../../outside/new\");",
    };
    for (const std::string& code : refused) {
        log.Clear();
        EXPECT_FALSE(Exec(code)) << code;
        EXPECT_TRUE(log.Contains("Writing outside the user's data folders")) << log.All();
    }
    EXPECT_TRUE(fs::exists(folders.outside / "victim.txt"));
    EXPECT_TRUE(fs::exists(folders.productData / "mine.txt"));
    EXPECT_FALSE(fs::exists(folders.outside / "moved.txt"));
    EXPECT_FALSE(fs::exists(folders.outside / "copy.txt"));
    EXPECT_FALSE(fs::exists(folders.outside / "new"));

    // Listing is allowed anywhere once access is on.
    EXPECT_EQ(Eval<int>("filesystem fs; fs.changeCurrentPath(" + Quoted(folders.outside) + ");"
                        " return int(fs.getFiles().length());"),
              1);
}

TEST(UserDataFolders, WhatCountsAsInside)
{
    CTempUserFolders folders;
    using Velk::AngelScriptEngine::IsInUserDataFolders;
    EXPECT_TRUE(IsInUserDataFolders((folders.productData / "a" / "b.png").string()));
    EXPECT_TRUE(IsInUserDataFolders((folders.productDocuments / "b.png").string()));
    EXPECT_TRUE(IsInUserDataFolders("b.png", folders.productDocuments.string()));
    EXPECT_FALSE(IsInUserDataFolders(folders.productData.string()));
    EXPECT_FALSE(IsInUserDataFolders((folders.data / "b.png").string()));
    EXPECT_FALSE(IsInUserDataFolders((folders.documents / "b.png").string()));
    EXPECT_FALSE(IsInUserDataFolders((folders.productData.string() + "-other/x")));
    EXPECT_FALSE(IsInUserDataFolders((folders.outside / "b.png").string()));
    EXPECT_FALSE(IsInUserDataFolders("../../outside/b.png", folders.productData.string()));
    EXPECT_FALSE(IsInUserDataFolders((folders.productData / "a").string() + std::string(1, '\0') + "x"));
    EXPECT_FALSE(IsInUserDataFolders((folders.productData / "a\nb").string()));
    EXPECT_FALSE(IsInUserDataFolders(""));
}

} // namespace

// An engine that runs a skin's scripts writes, without system access, only
// in the skin's data folder: never over the product's files beside it.
TEST_F(SystemAccessTest, ContentScriptsWriteOnlyInTheirDataFolder)
{
    const fs::path dataFolder = folders.productData / "Skin Data" / "skin";
    const fs::path settings = folders.productData / "CV Vantrel" / "Settings.xml";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << "<GlobalSettings/>";
    const auto write = [&](const std::string& path) {
        log.Clear();
        return Exec("XmlNode r; r.name = \"Written\"; if (!XmlWriteFile(r, \"" + path + "\")) throw(\"failed\");");
    };
    const std::string refused = "Writing outside the skin's data folder";

    // Told no folder yet: nowhere.
    engine.SetContentDataFolder(std::string());
    EXPECT_FALSE(write("notes.xml"));
    EXPECT_TRUE(log.Contains(refused + " is not allowed: notes.xml")) << log.All();

    engine.SetContentDataFolder(dataFolder.string());
    EXPECT_TRUE(write("notes/a.xml")) << log.All();
    EXPECT_NE(ReadFile(dataFolder / "notes" / "a.xml").find("<Written"), std::string::npos);
    EXPECT_TRUE(write((dataFolder / "b.xml").string())) << log.All();
    for (const std::string& path : {settings.string(), std::string("../../CV Vantrel/Settings.xml"),
                                    (folders.outside / "x.xml").string(), std::string("link/x.xml")}) {
        if (path == "link/x.xml")
            fs::create_directory_symlink(folders.outside, dataFolder / "link");
        EXPECT_FALSE(write(path)) << path;
        EXPECT_TRUE(log.Contains(refused + " '" + dataFolder.string() + "' is not allowed: " + path)) << log.All();
    }
    EXPECT_EQ(ReadFile(settings), "<GlobalSettings/>");
    EXPECT_TRUE(fs::is_empty(folders.outside));

    // The folder's total holds for scripts as for what actions save: a file
    // that would pass it is not written; one it replaces is counted out.
    const size_t total = Velk::AppEngine::ContentBudgets::kMaxDataFolderBytes;
    for (const char* name : {"a.xml", "b.xml", "notes/a.xml"})
        fs::remove(dataFolder / name);
    std::ofstream(dataFolder / "filler.bin").close();
    fs::resize_file(dataFolder / "filler.bin", total - 10);
    EXPECT_FALSE(write("full.xml"));
    EXPECT_TRUE(log.Contains("Not written, the skin's data folder would hold more than it may (256 MiB in all): "
                             "full.xml"))
        << log.All();
    EXPECT_FALSE(fs::exists(dataFolder / "full.xml"));
    fs::resize_file(dataFolder / "filler.bin", total - 200);
    EXPECT_TRUE(write("full.xml")) << log.All();
    EXPECT_TRUE(write("full.xml")) << "the file it replaces is counted out\n" << log.All();
    fs::remove(dataFolder / "filler.bin");

    // The host that turns system access on lets them write where it may.
    engine.SetSystemAccess(true);
    EXPECT_TRUE(write(settings.string())) << log.All();
    EXPECT_NE(ReadFile(settings).find("<Written"), std::string::npos);
}

// A read makes no more than the file gives and the string limit allows: a
// length asked for is not made first, and a line stops at the limit.
TEST_F(SystemAccessTest, ReadsMakeWhatTheFileGivesWithinTheLimit)
{
    engine.SetSystemAccess(true);
    const fs::path lines = folders.outside / "lines.txt";
    std::ofstream(lines) << "first\n" << std::string(200000, 'x') << "\nlast";
    const std::string open = "file f; f.open(" + Quoted(lines) + ", \"r\");";
    EXPECT_EQ(Eval<std::string>(open + " return f.readLine() + f.readLine().length() + \"|\" + f.readLine()"
                                       " + \"|\" + f.readLine();"),
              "first\n200001|last|");
    EXPECT_EQ(Eval<std::string>(open + " f.readLine(); string s = f.readString(4000000000);"
                                       " return \"\" + s.length() + (f.isEndOfFile() ? \"end\" : \"more\");"),
              "200005end");
    EXPECT_EQ(Eval<std::string>(open + " string a = f.readString(3); string b = f.readString(3); return a + \"|\" + b;"),
              "fir|st\n");

    engine.SetMaxObjectBytes(100000);
    for (const char* read : {"f.readLine();", "f.readString(150000);"}) {
        log.Clear();
        EXPECT_FALSE(Exec(open + " f.readLine(); string s = " + read)) << read;
        EXPECT_TRUE(log.Contains("Exception: String size limit exceeded")) << read << log.All();
    }
}
