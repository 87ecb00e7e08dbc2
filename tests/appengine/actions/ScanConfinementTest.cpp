// Folder scans a skin asks for: only folders the product gives are listed,
// linked folders are not walked into, a scan stops at its budgets, and a
// threaded scan reports its end.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "appengine/access/ContentBudgets.h"
#include "appengine/actions/CScanDirectoryAction.h"
#include "appengine/factory/CLinkAppModel.h"

#include <chrono>
#include <filesystem>
#include <thread>

using namespace ModelActionsTest;
using Velk::AppEngine::ModelActions::CScanDirectoryAction;
namespace fs = std::filesystem;

namespace {

// One collection for files and folders.
const char* const kFound = "<COLLECTION id=\"found\" count=\"0\"><STRING id=\"$item_id$.name\"/>"
                           "<STRING id=\"$item_id$.relative_path\"/></COLLECTION>";

class ScanConfinementTest : public CModelFixture
{
protected:
    ScanConfinementTest() { fs::create_directories(skin); }

    void Build(const std::string& attributes, const std::string& extra = "")
    {
        model.DisconnectAll();
        model.Clear();
        log.messages.clear();
        // A parse forgets the skin's folder at its end.
        parser.SetSkinDirectory(skin.c_str());
        Load(std::string(kFound) + extra + "<ACTION type=\"ScanDirectory\" id=\"scan\" " + attributes +
                 " files_collection_id=\"found\" dirs_collection_id=\"found\"/>",
             false);
    }
    // The names found (files and folders, in walk order), joined by ','.
    std::string Found(const char* member = "name")
    {
        std::string list;
        const int count = int(Value("found.count"));
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + Text("found[" + std::to_string(i) + "]." + member);
        return list;
    }
    std::string Scan(const std::string& attributes, const std::string& extra = "")
    {
        Build(attributes, extra);
        if (!Action("scan"))
            return "(no action)";
        Action("scan")->Execute();
        invoker.RunAll();
        return Found();
    }
    int Refusals(const std::string& part) const { return log.CountContaining(0, part); }
    std::string Messages() const { return log.Text(); }

    const std::string skin = temp / "skin";
};

} // namespace

TEST_F(ScanConfinementTest, FoldersOutsideTheGivenOnesAreRefused)
{
    Touch("skin/mine.txt");
    Touch("outside/secret.txt");
    fs::create_directory_symlink("/etc", skin + "/etc");
    fs::create_directory_symlink(temp / "outside", skin + "/away");
    struct SCase
    {
        std::string attributes;
        std::string extra;
        std::string refusal;
    } cases[] = {
        {"root_path=\"/etc\" recursive=\"true\"", "", "'/etc' is not scanned: it is outside the folders a skin may read."},
        {"directory_string_id=\"folder\"", "<STRING id=\"folder\" default=\"/etc/ssh\"/>",
         "'/etc/ssh' is not scanned: it is outside the folders a skin may read."},
        {"root_path=\"" + skin + "/..\"", "", "is not scanned: it is outside the folders a skin may read."},
        {"root_path=\"" + skin + "/etc\"", "", "is not scanned: it is not a folder, or it is reached through a link."},
        {"root_path=\"" + skin + "/away\"", "", "is not scanned: it is not a folder, or it is reached through a link."},
        {"directory_string_id=\"folder\"", "<STRING id=\"folder\" default=\"" + skin + "/away/\"/>",
         "is not scanned: it is not a folder, or it is reached through a link."},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Scan(c.attributes, c.extra), "") << c.attributes;
        EXPECT_EQ(Refusals(c.refusal), 1) << c.attributes << "\n" << Messages();
        EXPECT_EQ(Refusals("ScanDirectory 'scan': '"), 1) << c.attributes;
    }
    // The skin's own folder is listed; a missing folder lists nothing, quietly.
    EXPECT_EQ(Scan("root_path=\"" + skin + "\""), "away,etc,mine");
    EXPECT_EQ(Scan("root_path=\"" + skin + "/missing\""), "");
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ScanConfinementTest, LinkedFoldersAreListedButNeverWalkedInto)
{
    Touch("skin/a.txt");
    Touch("skin/sub/b.txt");
    Touch("outside/secret.txt");
    // Two links to the folder itself: walked into, they never end.
    fs::create_directory_symlink(".", skin + "/loop1");
    fs::create_directory_symlink(".", skin + "/loop2");
    fs::create_directory_symlink(temp / "outside", skin + "/sub/out");
    fs::create_symlink(temp / "outside/secret.txt", skin + "/sub/secret.txt");
    EXPECT_EQ(Scan("root_path=\"" + skin + "\" recursive=\"true\" file_extensions=\"true\""),
              "a.txt,loop1,loop2,sub,b.txt,out,secret.txt");
    EXPECT_EQ(Found("relative_path"), "a.txt,loop1,loop2,sub,sub/b.txt,sub/out,sub/secret.txt");
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ScanConfinementTest, FoldersTheUserChoseAreListed)
{
    Touch("chosen/c.txt");
    const std::string attributes = "root_path=\"" + temp / "chosen" + "\"";
    EXPECT_EQ(Scan(attributes), "");
    EXPECT_EQ(Refusals("is outside the folders a skin may read"), 1);
    // Chosen in a folder dialog of the skin's window.
    authority->GrantChosenPath(temp / "chosen");
    EXPECT_EQ(Scan(attributes), "c");
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ScanConfinementTest, DepthStopsAtItsBudget)
{
    const size_t budget = Velk::AppEngine::ContentBudgets::kMaxScanDepth;
    // budget folders below the scanned one, the deepest holding a file.
    std::string deepest = "skin/tree";
    for (size_t i = 0; i < budget; ++i)
        deepest += "/d";
    Touch(deepest + "/deep.txt");
    const std::string attributes = "root_path=\"" + skin + "/tree\" recursive=\"true\" file_types=\"*.txt\"";
    std::string folders;
    for (size_t i = 0; i < budget; ++i)
        folders += "d,";
    EXPECT_EQ(Scan(attributes), folders + "deep");
    EXPECT_EQ(log.Count(0), 0);

    Touch(deepest + "/d/deeper.txt");
    EXPECT_EQ(Scan(attributes), "");
    EXPECT_EQ(Refusals("is not scanned: its folders go more than " + std::to_string(budget) + " levels deep."), 1);
}

TEST_F(ScanConfinementTest, EntriesStopAtTheirBudget)
{
    // The budget of a scan, all its levels together: a small one here, so
    // that its edge is cheap to reach.
    ASSERT_TRUE(Load(kFound, false));
    CScanDirectoryAction::SSettings settings;
    settings.id = "small";
    settings.rootPath = skin;
    settings.recursive = true;
    settings.filesCollectionId = "found";
    settings.dirsCollectionId = "found";
    settings.maxEntries = 6;
    CScanDirectoryAction scan(settings);
    scan.SetContentContext(skin.c_str(), &log);
    Velk::AppEngine::CLinkAppModel connection(factory);
    ASSERT_TRUE(scan.Connect(connection));
    for (const char* name : {"a", "b", "sub/c", "sub/d", "sub/e"})
        Touch("skin/" + std::string(name));
    scan.Execute();
    EXPECT_EQ(Found(), "a,b,sub,c,d,e");
    EXPECT_EQ(log.Count(0), 0);

    // One more: refused, and what the last scan found stays.
    Touch("skin/sub/f");
    scan.Execute();
    EXPECT_EQ(Found(), "a,b,sub,c,d,e");
    EXPECT_TRUE(log.Has(0, "ScanDirectory 'small': '" + skin + "' is not scanned: it holds more than 6 entries."));
    scan.Disconnect();
}

TEST_F(ScanConfinementTest, AThreadedScanRunsUntilItsEndIsReported)
{
    Touch("skin/a.txt");
    Touch("skin/sub/b.txt");
    Build("root_path=\"" + skin + "\" recursive=\"true\" threaded=\"true\"");
    Velk::DataModel::Objects::IConstAction* scan = Action("scan");
    ASSERT_NE(scan, nullptr);
    // Every run, the stopped ones included, ends; the collections are
    // written once, on the model thread.
    for (int runs : {1, 3}) {
        for (int i = 0; i < runs; ++i)
            scan->Execute();
        EXPECT_TRUE(scan->IsRunning());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (scan->IsRunning() && std::chrono::steady_clock::now() < until) {
            invoker.RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(scan->IsRunning());
        EXPECT_EQ(Found(), "a,sub,b");
    }
    // A refused scan ends too, its refusal logged on the model thread.
    Build("root_path=\"/etc\" threaded=\"true\"");
    scan = Action("scan");
    ASSERT_NE(scan, nullptr);
    scan->Execute();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (scan->IsRunning() && std::chrono::steady_clock::now() < until) {
        invoker.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(scan->IsRunning());
    EXPECT_EQ(Refusals("'/etc' is not scanned"), 1);
}
