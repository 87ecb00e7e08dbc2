// The sequence and folder-scan model actions, built from model text.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "appengine/actions/CScanDirectoryAction.h"
#include "appengine/actions/CSequenceAction.h"
#include "appengine/factory/CLinkAppModel.h"

#include <chrono>
#include <thread>

using namespace ModelActionsTest;
using Velk::AppEngine::ModelActions::CScanDirectoryAction;
using Velk::AppEngine::ModelActions::CScanDirectoryActionFactory;

namespace {

const char* const kFiles = "<COLLECTION id=\"files\" count=\"0\">"
                           "<STRING id=\"$item_id$.name\"/><STRING id=\"$item_id$.path\"/>"
                           "<STRING id=\"$item_id$.relative_path\"/><STRING id=\"$item_id$.absolute_path\"/>"
                           "</COLLECTION>";
const char* const kDirs = "<COLLECTION id=\"dirs\" count=\"0\"><STRING id=\"$item_id$.name\"/>"
                          "<STRING id=\"$item_id$.relative_path\"/></COLLECTION>";

class ScanTest : public CModelFixture
{
protected:
    ScanTest()
    {
        Touch("b/song.final.wav");
        Touch("a.wav");
        Touch("c.WAV");
        Touch("noext");
        Touch("sub/deep.wav");
    }
    // The names of a collection's items, joined by ','.
    std::string List(const char* collection, const char* member = "name")
    {
        std::string list;
        const int count = int(Value(std::string(collection) + ".count"));
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + Text(std::string(collection) + "[" + std::to_string(i) + "]." + member);
        return list;
    }
    std::string Scan(const std::string& attributes, const std::string& extra = "")
    {
        model.DisconnectAll();
        model.Clear();
        log.messages.clear();
        const std::string body = std::string(kFiles) + kDirs + extra +
                                 "<ACTION type=\"ScanDirectory\" id=\"scan\" root_path=\"" + temp.Path() + "\" " +
                                 attributes + "/>";
        // The scanned folder is the skin's own (a parse forgets it at its end).
        parser.SetSkinDirectory(temp.Path().c_str());
        Load(body, false);
        if (!Action("scan")) {
            std::string messages;
            for (const auto& m : log.messages)
                messages += m.second + "\n";
            return "(load failed) " + messages;
        }
        Action("scan")->Execute();
        invoker.RunAll();
        return List("files");
    }
};

} // namespace

TEST_F(ScanTest, FiltersNamesAndRecursion)
{
    struct SCase
    {
        const char* attributes;
        const char* files;
    } cases[] = {
        {"files_collection_id=\"files\"", "a,c,noext"},
        {"files_collection_id=\"files\" file_types=\"*.*\"", "a,c,noext"},
        // The type test is case-sensitive, the wildcards are not.
        {"files_collection_id=\"files\" file_types=\"*.WAV\"", "c"},
        {"files_collection_id=\"files\" wildcards=\"*.WAV\"", "a,c"},
        {"files_collection_id=\"files\" file_types=\"*;*.wav\"", "a,noext"},
        {"files_collection_id=\"files\" recursive=\"True\" file_types=\"*.wav\"", "a"},
        {"files_collection_id=\"files\" recursive=\"1\" file_types=\"*.wav\"", "a,song.final,deep"},
        {"files_collection_id=\"files\" recursive=\"true\" file_types=\"*.wav\" file_extensions=\"true\"",
         "a.wav,song.final.wav,deep.wav"},
        // A folder the wildcards leave out is still walked.
        {"files_collection_id=\"files\" recursive=\"true\" wildcards=\"*.wav\"", "a,song.final,c,deep"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Scan(c.attributes), c.files) << c.attributes;

    EXPECT_EQ(Scan("files_collection_id=\"files\" recursive=\"true\" file_types=\"*.wav\""), "a,song.final,deep");
    EXPECT_EQ(List("files", "relative_path"), "a.wav,b/song.final.wav,sub/deep.wav");
    EXPECT_EQ(List("files", "path"), "a.wav,b/song.final.wav,sub/deep.wav");
    EXPECT_EQ(List("files", "absolute_path"),
              temp / "a.wav" + "," + temp / "b/song.final.wav" + "," + temp / "sub/deep.wav");
}

TEST_F(ScanTest, FoldersAndFilesGoWhereTheyAreBound)
{
    // Distinct collections: each its own kind; "." and ".." never appear.
    Scan("files_collection_id=\"files\" dirs_collection_id=\"dirs\" recursive=\"true\"");
    EXPECT_EQ(List("files"), "a,song.final,c,noext,deep");
    EXPECT_EQ(List("dirs"), "b,sub");
    // One collection: both kinds in walk order.
    EXPECT_EQ(Scan("files_collection_id=\"files\" dirs_collection_id=\"files\""), "a,b,c,noext,sub");
    // Only folders bound: only folders listed; Connect fails without files.
    Scan("dirs_collection_id=\"dirs\" recursive=\"true\"");
    EXPECT_EQ(List("dirs"), "b,sub");
    // A fresh scan replaces the entries of the previous one.
    Touch("sub/more/x.wav");
    Action("scan")->Execute();
    EXPECT_EQ(List("dirs", "relative_path"), "b,sub,sub/more");
}

TEST_F(ScanTest, DirectoryStringResolvesAgainstTheRoots)
{
    const std::string dir = "<STRING id=\"dir\" default=\"sub\"/><STRING id=\"wild\" default=\"d*\"/>";
    EXPECT_EQ(Scan("files_collection_id=\"files\" directory_string_id=\"dir\" wildcards_string_id=\"wild\"", dir),
              "deep");
    EXPECT_EQ(List("files", "path"), "sub/deep.wav");
    // An empty value falls back to the roots; an empty wildcards value clears them.
    StringOf(model, "dir")->SetValue("");
    StringOf(model, "wild")->SetValue("");
    Action("scan")->Execute();
    EXPECT_EQ(List("files"), "a,c,noext");
    // Unknown and mistyped identifiers are reported.
    Scan("files_collection_id=\"nope\" directory_string_id=\"files\"");
    EXPECT_TRUE(log.Has(0, "nope: Unknown identifier (object does not exist)."));
    EXPECT_TRUE(log.Has(0, "files: Unknown string identifier (wrong object type)."));
}

TEST_F(ScanTest, ScansPastTheCeilingWarnOncePerRunAndMissingFoldersAreTold)
{
    // More files than a collection keeps: it keeps its ceiling, and each run
    // says so once, not once per file beyond.
    for (int i = 0; i < 1030; ++i)
        Touch("many/" + std::to_string(10000 + i) + ".dat");
    const std::string many = "<STRING id=\"dir\" default=\"many\"/>";
    Scan("files_collection_id=\"files\" directory_string_id=\"dir\"", many);
    EXPECT_EQ(Value("files.count"), 1024.0);
    EXPECT_EQ(Text("files[1023].name"), "11023");
    const std::string ceiling = "a count of 1030 is above the ceiling of 1024 items";
    EXPECT_EQ(log.CountContaining(1, ceiling), 1);
    Action("scan")->Execute();
    EXPECT_EQ(log.CountContaining(1, ceiling), 2);

    // A folder that does not exist lists nothing and is told, once however
    // often the scan runs; another missing folder is told too.
    const std::string missing = (std::filesystem::path(temp.Path()) / "gone").string();
    Scan("files_collection_id=\"files\" directory_string_id=\"dir\"",
         "<STRING id=\"dir\" default=\"" + missing + "\"/>");
    Action("scan")->Execute();
    EXPECT_EQ(Value("files.count"), 0.0);
    EXPECT_EQ(log.CountContaining(1, "ScanDirectory 'scan': '" + missing + "' is not scanned: it does not exist."), 1);
    StringOf(model, "dir")->SetValue((missing + "2").c_str());
    Action("scan")->Execute();
    EXPECT_EQ(log.CountContaining(1, "' is not scanned: it does not exist."), 2);
    EXPECT_EQ(log.CountContaining(0, ""), 0);
}

namespace {

// Holds the first scan at its first entry until it is told to stop.
class CHeldScan : public CScanDirectoryAction
{
public:
    using CScanDirectoryAction::CScanDirectoryAction;
    void OnEntry() override
    {
        if (holds.fetch_add(1) != 0)
            return;
        entered = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (IsScanRunning() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<int> holds {0};
    std::atomic<bool> entered {false};
};

} // namespace

TEST_F(ScanTest, ASecondThreadedScanStopsTheFirstWhichPublishesNothing)
{
    ASSERT_TRUE(Load(kFiles, false));
    CScanDirectoryAction::SSettings settings;
    settings.rootPath = temp.Path();
    settings.threaded = true;
    settings.filesCollectionId = "files";
    CHeldScan scan(settings);
    scan.SetContentContext(temp.Path().c_str(), &log);
    Velk::AppEngine::CLinkAppModel connection(factory);
    ASSERT_TRUE(scan.Connect(connection));
    scan.Execute();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!scan.entered && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(scan.entered);
    // Stops the held walk, waits for it, then starts its own.
    scan.Execute();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (invoker.Queued() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Collections are written only on the model thread, once.
    EXPECT_EQ(List("files"), "");
    EXPECT_EQ(invoker.RunAll(), 1);
    EXPECT_EQ(List("files"), "a,c,noext");

    // A publication still queued when the action disconnects does nothing.
    Touch("late.wav");
    scan.Execute();
    const auto queued = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (invoker.Queued() == 0 && std::chrono::steady_clock::now() < queued)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    scan.Disconnect();
    EXPECT_EQ(invoker.RunAll(), 1);
    EXPECT_EQ(List("files"), "a,c,noext");
}

TEST_F(CModelFixture, SequenceRunsItsActionsInOrderAndSkipsUnknownOnes)
{
    EXPECT_FALSE(Load("<ACTION type=\"Sequence\" id=\"s\"/>", false));
    EXPECT_TRUE(log.Has(0, "cannot create action: action_ids attribute should be a valid list of actions identifiers"));
    model.DisconnectAll();
    model.Clear();
    log.messages.clear();

    std::string journal;
    VelkTestSupport::CFunctionCommand a([&] { journal += "a"; }), b([&] { journal += "b"; });
    Velk::DataModel::Objects::CAction actionA(&a, false), actionB(&b, false);
    model.AddAction("a", &actionA, nullptr, false);
    model.AddAction("b", &actionB, nullptr, false);
    Load("<PARAM id=\"p\"/><ACTION type=\"Sequence\" id=\"s\" action_ids=\"b;;a;p\"/>", false);
    EXPECT_TRUE(log.Has(0, ": Unknown identifier (object does not exist)."));
    EXPECT_TRUE(log.Has(0, "p: Unknown action identifier (wrong object type)."));
    ASSERT_NE(Action("s"), nullptr);
    Action("s")->Execute();
    Action("s")->Execute();
    EXPECT_EQ(journal, "baba");
    model.DisconnectAll();
    model.Clear();
}
