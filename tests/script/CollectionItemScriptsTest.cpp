// Scripts of collection items: script actions and worker models built inside
// an item run and report their errors as those of the model itself do, for
// the items built with the model and for those the count adds later; an item
// whose script does not build says why.

#include "ScriptTestSupport.h"

#include "appengine/collections/CSkinModelCollectionItemFactory.h"
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "tests/support/QueuedInvoker.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

using namespace ScriptTest;
namespace fs = std::filesystem;
namespace AE = Velk::AppEngine;

namespace {

// The test's thread is the models' thread: what another thread posts to it
// waits until the test runs it.
class COwnerInvoker : public VelkTestSupport::CQueuedInvoker
{
public:
    COwnerInvoker() : CQueuedInvoker(false) {}
    bool IsInvokerThread() override { return std::this_thread::get_id() == m_owner; }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
};

// Written by the models' thread only; the checks run there too.
class CLockedLog : public CRecordingLog
{
public:
    void Log(int type, const char* text, int level) override
    {
        EXPECT_EQ(std::this_thread::get_id(), m_owner) << (text ? text : "");
        CRecordingLog::Log(type, text, level);
    }
    int Count(const std::string& part) const
    {
        int count = 0;
        for (const CMessage& message : messages)
            count += message.text.find(part) != std::string::npos;
        return count;
    }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
};

class CollectionItemScriptsTest : public ::testing::Test
{
protected:
    CollectionItemScriptsTest()
        : parser(&log)
        , model(nullptr, &gui, nullptr, &log)
    {
        std::ofstream(folder.path / "worker.xml")
            << "<MODEL><PARAM id=\"v\" max=\"10\"/><ACTION id=\"boom\" type=\"Script\" requires=\"v\" "
               "script=\"v = 1; array&lt;int&gt; a; a[5] = 1;\"/></MODEL>\n";
    }
    ~CollectionItemScriptsTest() override
    {
        model.DisconnectAll();
        model.Clear();
        gui.DropAll();
    }

    bool Load(const std::string& body)
    {
        const fs::path file = folder.path / "model.xml";
        std::ofstream(file) << "<MODEL>" << body << "</MODEL>\n";
        for (const char* id : {"mark", "items.count", "items[].ok", "items[].bad", "items[].broken", "items[0].w.boom",
                               "items[1].w.boom", "items[2].w.boom"})
            model.GetRequiredIdSet().AddIdentifier(id);
        AE::CSkinModelFactory factory(&log, &parser, &model);
        const bool built = factory.ParseModelFile(file.string().c_str(), true);
        gui.RunAll();
        return built;
    }
    bool Run(const std::string& id)
    {
        auto* action = AE::FindTypedObject<Velk::DataModel::Objects::IConstAction>(model.GetObjectsDictionary(),
                                                                                   id.c_str(), false);
        if (action)
            action->Execute();
        return action != nullptr;
    }
    // Runs what the worker threads hand over until the log holds the text
    // `count` times (bounded).
    bool WaitForLogged(const std::string& text, int count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (log.Count(text) < count && std::chrono::steady_clock::now() < end) {
            if (gui.RunAll() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return log.Count(text) == count;
    }
    std::string Mark()
    {
        using Velk::DataModel::ModelFaces::IConstString;
        auto* mark = AE::FindTypedObject<IConstString>(model.GetObjectsDictionary(), "mark", false);
        return mark && mark->GetValue() ? mark->GetValue() : "<none>";
    }

    CTempFolder folder;
    COwnerInvoker gui;
    CLockedLog log;
    AE::CSkinParser parser;
    AE::CSkinModel model;
};

TEST_F(CollectionItemScriptsTest, ItemScriptsAndWorkersRunAndReportAtLoadAndAfterTheCountGrows)
{
    ASSERT_TRUE(Load("<STRING id=\"mark\" default=\"none\"/>"
                     "<COLLECTION id=\"items\" count=\"1\">"
                     "<WORKER_MODEL id=\"$item_id$.w\" src=\"worker.xml\"/>"
                     "<ACTION id=\"$item_id$.ok\" type=\"Script\" requires=\"mark\" "
                     "script=\"mark = &quot;$item_id$ ran&quot;;\"/>"
                     "<ACTION id=\"$item_id$.bad\" type=\"Script\" script=\"array&lt;int&gt; a; a[5] = 1;\"/>"
                     "</COLLECTION>"))
        << log.All();
    EXPECT_EQ(log.Count("rror"), 0) << log.All();

    for (int item = 0; item < 3; ++item) {
        const std::string id = "items[" + std::to_string(item) + "]";
        if (item == 1) {
            // Two more items, built long after the model's own build.
            using Velk::DataModel::ModelFaces::IParam;
            auto* count = AE::FindTypedObject<IParam>(model.GetObjectsDictionary(), "items.count", false);
            ASSERT_NE(count, nullptr);
            count->BeginCapture();
            count->SetValue(3);
            count->EndCapture();
            gui.RunAll();
        }
        ASSERT_TRUE(Run(id + ".ok")) << id;
        EXPECT_EQ(Mark(), id + " ran");
        ASSERT_TRUE(Run(id + ".bad")) << id;
        EXPECT_EQ(log.Count("Script of '" + id + ".bad': Exception: Index out of bounds"), 1) << log.All();
        // The worker's script runs on its own thread; its error reaches the
        // model's log on the model's thread.
        ASSERT_TRUE(Run(id + ".w.boom")) << id;
        EXPECT_TRUE(WaitForLogged("Script of 'boom': Exception: Index out of bounds", item + 1)) << log.All();
    }
}

TEST_F(CollectionItemScriptsTest, AnItemWhoseScriptDoesNotBuildSaysWhyForTheFirstFewItems)
{
    // The model itself loads; each broken item is told (led by its id) up to
    // a few, then one line says that there were more.
    ASSERT_TRUE(Load("<COLLECTION id=\"items\" count=\"6\">"
                     "<ACTION id=\"$item_id$.broken\" type=\"Script\" script=\"nothere = 1;\"/>"
                     "</COLLECTION>"))
        << log.All();
    EXPECT_EQ(log.Count("failed: Error: No matching symbol 'nothere'"), AE::kMaxReportedItems) << log.All();
    EXPECT_EQ(log.Count("Collection item 'items[0]' failed: Error: No matching symbol 'nothere'"), 1) << log.All();
    EXPECT_EQ(log.Count("Collection item 'items[4]': more items logged errors or warnings; they are not shown."), 1)
        << log.All();
    for (const CRecordingLog::CMessage& message : log.messages)
        EXPECT_NE(message.type, 0) << message.text;
}

} // namespace
