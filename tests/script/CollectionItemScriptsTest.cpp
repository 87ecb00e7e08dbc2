// Scripts of collection items: worker models built inside an item run and
// report their errors as those of the model itself do, for the items built
// with the model and for those the count adds later.

#include "ScriptTestSupport.h"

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
        for (const char* id : {"mark", "items.count", "items[].ok", "items[].bad", "items[0].w.boom", "items[1].w.boom",
                               "items[2].w.boom"})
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

    CTempFolder folder;
    COwnerInvoker gui;
    CLockedLog log;
    AE::CSkinParser parser;
    AE::CSkinModel model;
};

TEST_F(CollectionItemScriptsTest, ItemWorkersRunAndReportAtLoadAndAfterTheCountGrows)
{
    ASSERT_TRUE(Load("<COLLECTION id=\"items\" count=\"1\">"
                     "<WORKER_MODEL id=\"$item_id$.w\" src=\"worker.xml\"/>"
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
        // The worker's script runs on its own thread; its error reaches the
        // model's log on the model's thread.
        ASSERT_TRUE(Run(id + ".w.boom")) << id;
        EXPECT_TRUE(WaitForLogged("Script of 'boom': Exception: Index out of bounds", item + 1)) << log.All();
    }
}

} // namespace
