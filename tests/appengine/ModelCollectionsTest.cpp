// Groups, collections, foreach and worker models built from model files.
#include "AppEngineTestSupport.h"
#include "SkinParserTestSupport.h"

#include "appengine/collections/CForEachSkinCollection.h"
#include "appengine/collections/CSkinCollection.h"
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CWorkerSkinModel.h"
#include "core/attributes/INamedAttributes.h"
#include "core/system/CThread.h"
#include "tests/support/QueuedInvoker.h"
#include "datamodel/runtime/CollectNames.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace AppEngineTest;
using Velk::DataModel::ModelFaces::IParam;

namespace {

// ---------------------------------------------------------------- doubles

// Items that write what happens to them into a shared journal.
class CJournalItem : public Velk::Core::IDisconnect, public ICollectionItem
{
public:
    CJournalItem(std::vector<std::string>& journal, int index, std::string itemId)
        : id(std::move(itemId))
        , m_journal(journal)
        , m_index(index)
    {
    }
    ~CJournalItem() override { m_journal.push_back("destroy " + std::to_string(m_index)); }
    void Disconnect() override { m_journal.push_back("disconnect " + std::to_string(m_index)); }
    Velk::Runtime::IDynamicObject* GetObject(const char*) override { return nullptr; }

    std::string id;
    std::string index;

private:
    std::vector<std::string>& m_journal;
    int m_index;
};

class CJournalItemFactory : public ISkinCollectionItemFactory
{
public:
    explicit CJournalItemFactory(std::vector<std::string>& journal)
        : m_journal(journal)
    {
    }
    ~CJournalItemFactory() override
    {
        for (CJournalItem* item : items)
            delete item;
    }
    int32_t GetCount() const override { return int32_t(items.size()); }
    void BeginUpdate() override {}
    void Reserve(int delta) override
    {
        if (delta > 0)
            items.resize(items.size() + size_t(delta), nullptr);
    }
    bool CreateItem(int index, const char* id, const Velk::Containers::IConstNamedAttributes& attributes) override
    {
        ++created;
        auto* item = new CJournalItem(m_journal, index, id);
        const char* itemIndex = attributes.GetValue("item_index");
        item->index = itemIndex ? itemIndex : "";
        items[size_t(index)] = item;
        return true;
    }
    bool CreatePrototypeItem(int index, const char* id, const Velk::Containers::IConstNamedAttributes& attributes) override
    {
        return CreateItem(index, id, attributes);
    }
    ICollectionItem* DetachItem(int index) override
    {
        ICollectionItem* item = items[size_t(index)];
        items[size_t(index)] = nullptr;
        return item;
    }
    ICollectionItem* GetItem(int index) const override { return items[size_t(index)]; }
    void Shrink(int delta) override
    {
        if (delta < 0)
            items.resize(items.size() - size_t(-delta));
    }
    void EndUpdate(bool) override {}
    ISkinModel* GetParentModel() const override { return nullptr; }

    std::vector<CJournalItem*> items;
    int created = 0;

private:
    std::vector<std::string>& m_journal;
};

// ------------------------------------------------------------ collections

TEST(SkinCollectionTest, ItemsFollowTheCountWithinBoundsAndShrinkingDisconnectsFirst)
{
    std::vector<std::string> journal;
    CSkinCollection rows("rows");
    auto* factory = new CJournalItemFactory(journal);
    rows.SetItemFactory(factory);
    rows.SetCount(3);
    ASSERT_EQ(factory->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(factory->items[size_t(i)]->id, "rows[" + std::to_string(i) + "]");
        EXPECT_EQ(factory->items[size_t(i)]->index, std::to_string(i));
    }
    rows.SetCount(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"disconnect 1", "disconnect 2", "destroy 1", "destroy 2"}));
    EXPECT_EQ(rows.GetCount(), 1);
    EXPECT_EQ(rows.GetItem(1), nullptr);

    // The bounds: count 5 with max 3 gives 3, count 0 with min 2 gives 2.
    struct SCase
    {
        int count, minimum, maximum, expected;
    };
    for (const SCase& c : {SCase{5, 0, 3, 3}, SCase{0, 2, -1, 2}, SCase{-4, -1, -1, 0}}) {
        std::vector<std::string> j;
        CSkinCollection bounded("b");
        bounded.SetCountLimits(c.minimum, c.maximum);
        bounded.SetItemFactory(new CJournalItemFactory(j));
        bounded.SetCount(c.count);
        EXPECT_EQ(bounded.GetCount(), c.expected) << c.count;
        EXPECT_EQ(bounded.GetItemFactory()->GetCount(), c.expected) << c.count;
    }
}

TEST(SkinCollectionTest, ACountFromAPresetIsCappedAtTheCeilingWithAWarning)
{
    std::vector<std::string> journal;
    CRecordingLog log;
    CSkinCollection rows("rows");
    rows.SetMessageLog(&log);
    auto* factory = new CJournalItemFactory(journal);
    rows.SetItemFactory(factory);
    rows.SetCount(2000000000);
    EXPECT_EQ(rows.GetCount(), CSkinCollectionBase::kMaxItemCount);
    EXPECT_EQ(factory->created, CSkinCollectionBase::kMaxItemCount);
    EXPECT_EQ(log.CountContaining(1, "rows: a count of 2000000000 is above the ceiling of 1024 items"), 1);
}

TEST(SkinCollectionTest, ForEachFollowsTheSmallestSourceAndLetsGoBeforeASourceShrinks)
{
    std::vector<std::string> journal;
    CSkinCollection a("A"), b("B");
    a.SetItemFactory(new CJournalItemFactory(journal));
    b.SetItemFactory(new CJournalItemFactory(journal));
    a.SetCount(3);
    b.SetCount(5);
    std::vector<std::string> own;
    CForEachSkinCollection each("F");
    VelkTestSupport::CQueuedInvoker invoker(true);
    each.SetThreadInvoker(&invoker);
    auto* factory = new CJournalItemFactory(own);
    each.SetItemFactory(factory);
    each.AddSource("A", a);
    each.AddSource("B", b);
    EXPECT_EQ(each.GetCount(), 3);
    journal.clear();
    // A shrinks: the foreach's item 2 lets go before A's item 2 goes.
    struct SSpy : Velk::Core::TIArgCommand<int>
    {
        explicit SSpy(std::vector<std::string>& j)
            : journal(j)
        {
        }
        void Execute(int) override { journal.push_back("changing"); }
        std::vector<std::string>& journal;
    } spy(journal);
    a.GetCountChangingEventProvider().AddListener(&spy);
    own.clear();
    a.SetCount(2);
    // The item goes from the queue: A's change is still being told.
    EXPECT_EQ(own, (std::vector<std::string>{"disconnect 2", "disconnect 2"}));
    invoker.RunAll();
    EXPECT_EQ(own, (std::vector<std::string>{"disconnect 2", "disconnect 2", "destroy 2"}));
    EXPECT_EQ(each.GetCount(), 2);
    a.GetCountChangingEventProvider().RemoveListener(&spy);
    each.Disconnect();
    EXPECT_EQ(each.GetSourceCount(), 0u);
    a.SetCount(3);
    EXPECT_EQ(each.GetCount(), 2);
}

// ------------------------------------------------------------ model files

class ModelCollectionsTest : public ::testing::Test
{
protected:
    ModelCollectionsTest()
        : model(nullptr, nullptr, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
    }
    bool Load(const std::string& body, bool preParse = false)
    {
        const std::string text = "<MODEL id=\"m\">" + body + "</MODEL>";
        return factory.ParseModelString(text.c_str(), preParse);
    }
    IParam* Param(const std::string& id) { return FindTypedObject<IParam>(model.GetObjectsDictionary(), id.c_str(), false); }
    template <class T>
    T* Object(const std::string& id, const char* interfaceId)
    {
        Velk::Runtime::IDynamicObject* object = model.GetObjectsDictionary().GetObject(id.c_str());
        return object ? static_cast<T*>(object->GetInterface(interfaceId)) : nullptr;
    }
    std::string NameOf(const std::string& id)
    {
        IParam* param = Param(id);
        return param ? param->GetInfo().GetName() : "(none)";
    }

    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

TEST_F(ModelCollectionsTest, CollectionBuildsOneModelPerItemAndFollowsItsCount)
{
    ASSERT_TRUE(Load("<COLLECTION id=\"rows\" count=\"3\" persistent=\"true\">"
                     "<PARAM id=\"$item_id$.gain\" name=\"$item_index$\" max=\"1\"/>"
                     "<PARAM_LINK from=\"$item_id$.gain\" to=\"master\"/>"
                     "</COLLECTION><PARAM id=\"master\" max=\"1\"/>",
                     true));
    EXPECT_EQ(log.Count(0), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NameOf("rows[" + std::to_string(i) + "].gain"), std::to_string(i));
    EXPECT_EQ(Param("rows[3].gain"), nullptr);
    // The prototype item is gone after the build.
    EXPECT_EQ(Param("rows[].gain"), nullptr);
    auto* rows = Object<ICollection>("rows", Velk::Runtime::ModelInterfaceIds::kCollection);
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(rows->GetItem(1), nullptr);
    EXPECT_NE(rows->GetItem(1)->GetObject("gain"), nullptr);
    // Items link to the model: the first item's gain drives master.
    Param("rows[0].gain")->SetValue(0.25);
    EXPECT_DOUBLE_EQ(Param("master")->GetValue(), 0.25);

    // Through ".count": items go, their identifiers free, and come back.
    IParam* count = Param("rows.count");
    ASSERT_NE(count, nullptr);
    count->SetValue(1);
    EXPECT_EQ(Param("rows[1].gain"), nullptr);
    EXPECT_EQ(Param("rows[2].gain"), nullptr);
    count->SetValue(4);
    EXPECT_NE(Param("rows[3].gain"), nullptr);
    EXPECT_DOUBLE_EQ(count->GetValue(), 4);
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ModelCollectionsTest, CountBoundsOfTheElement)
{
    ASSERT_TRUE(Load("<COLLECTION id=\"a\" count=\"5\" max_count=\"3\"><PARAM id=\"$item_id$.p\"/></COLLECTION>"
                     "<COLLECTION id=\"b\" count=\"0\" min_count=\"2\"><PARAM id=\"$item_id$.p\"/></COLLECTION>"));
    EXPECT_NE(Param("a[2].p"), nullptr);
    EXPECT_EQ(Param("a[3].p"), nullptr);
    EXPECT_NE(Param("b[1].p"), nullptr);
    EXPECT_EQ(Param("b[2].p"), nullptr);
    // The count is restored first: its description says so.
    EXPECT_NE(model.GetObjectsDictionary().GetObject("a.count.meta.persistence_priority"), nullptr);
}

TEST_F(ModelCollectionsTest, ACollectionWithoutContentKeepsItsCountAndBuildsNothing)
{
    ASSERT_TRUE(Load("<COLLECTION id=\"e\" count=\"2\"/><FOREACH collection_id=\"e\"/>"));
    auto* e = Object<ICollection>("e", Velk::Runtime::ModelInterfaceIds::kCollection);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetCount(), 2);
    EXPECT_EQ(e->GetItem(0), nullptr);
    Param("e.count")->SetValue(0);
    EXPECT_EQ(e->GetCount(), 0);
}

TEST_F(ModelCollectionsTest, NestedCollectionsShareOneBudgetOfLiveItems)
{
    factory.GetItemBudget()->maximum = 5;
    EXPECT_TRUE(Load("<COLLECTION id=\"a\" count=\"3\" persistent=\"true\">"
                     "<COLLECTION id=\"$item_id$.b\" count=\"3\" item_name=\"sub\"><PARAM id=\"$sub_id$.p\"/>"
                     "</COLLECTION>"
                     "</COLLECTION>"));
    EXPECT_EQ(factory.GetItemBudget()->live, 5);
    // Once per collection that met the ceiling.
    EXPECT_EQ(log.CountContaining(1, "Collection items beyond 5 in one model are not built."), 2);
    EXPECT_NE(Param("a[0].b[2].p"), nullptr);
    Param("a.count")->SetValue(0);
    EXPECT_EQ(factory.GetItemBudget()->live, 0);
    EXPECT_EQ(Param("a[0].b[0].p"), nullptr);
}

TEST_F(ModelCollectionsTest, ForEachHasOneItemPerIndexOfAllItsSources)
{
    ASSERT_TRUE(Load("<COLLECTION id=\"A\" count=\"3\"><PARAM id=\"$item_id$.x\"/></COLLECTION>"
                     "<COLLECTION id=\"B\" count=\"5\"><PARAM id=\"$item_id$.x\"/></COLLECTION>"
                     "<FOREACH id=\"F\" collection_id=\"A;B\">"
                     "<PARAM id=\"$item_id$.a\" name=\"$A_item_id$\"/>"
                     "<PARAM id=\"$item_id$.b\" name=\"$B_item_id$\"/></FOREACH>"));
    EXPECT_EQ(log.Count(0), 0);
    EXPECT_EQ(NameOf("F[1].a"), "A[1]");
    EXPECT_EQ(NameOf("F[1].b"), "B[1]");
    EXPECT_NE(Param("F[2].a"), nullptr);
    EXPECT_EQ(Param("F[3].a"), nullptr);
    auto* countF = FindTypedObject<IConstParam>(model.GetObjectsDictionary(), "F.count", false);
    ASSERT_NE(countF, nullptr);
    EXPECT_DOUBLE_EQ(countF->GetValue(), 3);
    Param("A.count")->SetValue(1);
    EXPECT_EQ(Param("F[1].a"), nullptr);
    EXPECT_DOUBLE_EQ(countF->GetValue(), 1);
}

TEST_F(ModelCollectionsTest, PreParseReplaysTheContentPerItemOnlyForPreprocessAllTrue)
{
    // A link without "to" logs once per replay.
    const std::string missing = "invalid link, missing to attribute.";
    struct SCase
    {
        const char* flag;
        int replays;
    };
    for (const SCase& c : {SCase{"true", 4}, SCase{"1", 1}}) {
        CRecordingLog pre;
        CSkinModel m(nullptr, nullptr, nullptr, &pre);
        CSkinParser p(&pre);
        CSkinModelFactory f(&pre, &p, &m);
        const std::string text = std::string("<MODEL><COLLECTION id=\"c\" preprocess_all=\"") + c.flag +
                                 "\" max_count=\"3\"><PARAM_LINK from=\"$item_id$.x$item_index$\"/>"
                                 "<PARAM id=\"$item_id$.x$item_index$\" persistent=\"true\"/>"
                                 "</COLLECTION></MODEL>";
        EXPECT_TRUE(f.PreParseModelString(text.c_str()));
        EXPECT_EQ(pre.CountContaining(0, missing), c.replays) << c.flag;
        EXPECT_EQ(m.GetRequiredIdSet().IsExposed("c[].x2"), c.replays == 4) << c.flag;
    }
    CRecordingLog pre;
    CSkinModel m(nullptr, nullptr, nullptr, &pre);
    CSkinParser p(&pre);
    CSkinModelFactory f(&pre, &p, &m);
    EXPECT_TRUE(f.PreParseModelString("<MODEL><COLLECTION id=\"c\" preprocess_all=\"true\"/></MODEL>"));
    EXPECT_TRUE(pre.Has(1, "COLLECTION: static requires valid finite max_count value. directive ignored"));
}

TEST_F(ModelCollectionsTest, GroupTakesListedMembersUnderAliasesAndFollowsPatterns)
{
    EXPECT_FALSE(Load("<PARAM id=\"a\"/><PARAM id=\"b\"/><PARAM id=\"c\"/><PARAM id=\"dsp.x\"/>"
                      "<GROUP id=\"g\" object_ids=\"a;b;c\" object_aliases=\"x;;z\"/>"
                      "<GROUP id=\"d\" object_ids=\"dsp.*\"/>"));
    EXPECT_EQ(log.CountContaining(0, "Cannot create group with empty alias."), 1);
    auto* g = Object<IObjectsGroup>("g", Velk::Runtime::ModelInterfaceIds::kObjectsGroup);
    ASSERT_NE(g, nullptr);
    const auto& members = g->GetObjects();
    EXPECT_NE(members.GetObject("x"), nullptr);
    EXPECT_NE(members.GetObject("b"), nullptr);
    EXPECT_NE(members.GetObject("z"), nullptr);
    auto* d = Object<IObjectsGroup>("d", Velk::Runtime::ModelInterfaceIds::kObjectsGroup);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->GetObjects().GetObject("dsp.x"), nullptr);
    log.messages.clear();
    EXPECT_FALSE(Load("<GROUP object_ids=\"a\"/>"));
    EXPECT_TRUE(log.Has(0, "Cannot create group, id field is empty."));
}

// ---------------------------------------------------------------- workers

bool WaitFor(const std::function<bool()>& predicate)
{
    for (int i = 0; i < 2000 && !predicate(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return predicate();
}

TEST(WorkerSkinModelTest, EnablesAndDisablesOnItsThreadAndDropsWhatWasLeftQueued)
{
    std::atomic<Velk::System::ThreadId> enabledOn{0}, disabledOn{0};
    std::atomic<int> lateRuns{0};
    Velk::System::ThreadId loopThread = 0;
    CWorkerSkinModel* current = nullptr;
    // Outlive the worker: they hear of its end.
    VelkTestSupport::CFunctionCommand late([&] { ++lateRuns; });
    VelkTestSupport::CFunctionCommand onEnable([&] {
        if (current->GetModel().IsEnabled()) {
            enabledOn = Velk::System::GetCurrentThreadId();
        } else {
            disabledOn = Velk::System::GetCurrentThreadId();
            // Posted while the worker goes: must never run.
            current->GetMessageLoop().Post(&late, false);
        }
    });
    {
        CWorkerSkinModel worker;
        current = &worker;
        // Never started: destroyed at once.
        CWorkerSkinModel idle;
        ASSERT_TRUE(worker.Start(-1.0f));
        loopThread = worker.GetMessageLoop().GetLoopThreadId();
        // The default priority: the loop thread runs at the process's nice level.
        int niceOnLoop = 99;
        VelkTestSupport::CFunctionCommand read([&] { niceOnLoop = getpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid))); });
        ASSERT_TRUE(worker.GetMessageLoop().Invoke(&read, false));
        EXPECT_EQ(niceOnLoop, getpriority(PRIO_PROCESS, 0));

        CSkinModel& model = worker.GetModel();
        model.Enable(false);
        model.GetEnabledEventProvider()->AddListener(&onEnable);
        worker.EnableOnWorkerThread();
        ASSERT_TRUE(WaitFor([&] { return enabledOn.load() != 0; }));
        EXPECT_EQ(enabledOn.load(), loopThread);
        worker.Disconnect();
        // Disconnect returns after the disabling ran there.
        EXPECT_EQ(disabledOn.load(), loopThread);
        worker.EnableOnWorkerThread();
        VelkTestSupport::CFunctionCommand flush;
        ASSERT_TRUE(worker.GetMessageLoop().Invoke(&flush, false));
        lateRuns = 0;
        disabledOn = 0;
    }
    // The destruction disabled the model on its thread; what that posted was dropped.
    EXPECT_EQ(disabledOn.load(), loopThread);
    EXPECT_EQ(lateRuns.load(), 0);
}

class WorkerModelElementTest : public ::testing::Test
{
protected:
    WorkerModelElementTest()
        : model(nullptr, &gui, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
        parser.SetSkinDirectory(folder.Path().c_str());
        folder.Write("worker.xml", "<MODEL><PARAM id=\"g\" min=\"0\" max=\"1\" default=\"0.5\" persistent=\"true\"/></MODEL>");
    }
    ~WorkerModelElementTest() override
    {
        model.DisconnectAll();
        model.Clear();
        gui.DropAll();
    }
    bool Load(const std::string& body)
    {
        return factory.ParseModelString(("<MODEL>" + body + "</MODEL>").c_str(), false);
    }
    // Asked on the worker's own thread.
    bool WorkerEnabled(ISkinModel& worker)
    {
        bool enabled = false;
        VelkTestSupport::CFunctionCommand ask([&] { enabled = worker.IsEnabled(); });
        worker.GetThreadInvoker()->Invoke(&ask, false);
        return enabled;
    }

    VelkSkinTest::CSkinFolder folder;
    VelkTestSupport::CQueuedInvoker gui{true};
    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

TEST_F(WorkerModelElementTest, WorkerIsBuiltPublishedAndEnabledOnItsThread)
{
    ASSERT_TRUE(Load("<WORKER_MODEL id=\"w\" src=\"worker.xml\"/>"));
    EXPECT_EQ(log.Count(0), 0);
    auto* worker = FindTypedObject<ISkinModel>(model.GetObjectsDictionary(), "w", true);
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(worker->GetThreadInvoker(), model.GetThreadInvoker());
    // Enabling is posted: it arrives on the worker's thread.
    EXPECT_TRUE(WaitFor([&] { return WorkerEnabled(*worker); }));
    auto* g = FindTypedObject<IParam>(model.GetObjectsDictionary(), "w.g", true);
    ASSERT_NE(g, nullptr);
    EXPECT_DOUBLE_EQ(g->GetValue(), 0.5);
    // Disconnecting the skin's model disables the worker there first.
    model.DisconnectAll();
    EXPECT_FALSE(WorkerEnabled(*worker));
}

TEST_F(WorkerModelElementTest, AWorkerThatCannotBeBuiltIsDroppedAndTheModelStillLoads)
{
    struct SCase
    {
        const char* element;
        const char* message;
    };
    const SCase cases[] = {
        {"<WORKER_MODEL id=\"w\" src=\"worker.xml\" imported_models=\"nothere\"/>",
         "nothere: Unknown identifier (object does not exist)."},
        {"<PARAM id=\"local\"/><WORKER_MODEL id=\"w\" src=\"worker.xml\" imported_models=\"local\"/>",
         "local: Unknown model identifier (wrong object type)."},
        {"<WORKER_MODEL id=\"w\" src=\"missing.xml\"/>", nullptr},
    };
    for (const SCase& c : cases) {
        CRecordingLog caseLog;
        CSkinModel caseModel(nullptr, &gui, nullptr, &caseLog);
        CSkinParser caseParser(&caseLog);
        caseParser.SetSkinDirectory(folder.Path().c_str());
        CSkinModelFactory caseFactory(&caseLog, &caseParser, &caseModel);
        EXPECT_TRUE(caseFactory.ParseModelString(("<MODEL>" + std::string(c.element) + "</MODEL>").c_str(), false))
            << c.element;
        if (c.message) {
            EXPECT_TRUE(caseLog.Has(0, c.message)) << c.element;
        }
        EXPECT_EQ(caseModel.GetObjectsDictionary().GetObject("w"), nullptr) << c.element;
    }
    // A worker file that names itself stops at the ceiling of worker models.
    folder.Write("self.xml", "<MODEL><WORKER_MODEL id=\"again\" src=\"self.xml\"/></MODEL>");
    log.messages.clear();
    EXPECT_TRUE(Load("<WORKER_MODEL id=\"w\" src=\"self.xml\"/>"));
    EXPECT_EQ(log.CountContaining(0, "cannot create worker model, worker models nested more than 4 deep"), 1);
    // And beside one another, at most 16 in one load.
    std::string many;
    for (int i = 0; i < 17; ++i)
        many += "<WORKER_MODEL id=\"m" + std::to_string(i) + "\" src=\"worker.xml\"/>";
    CRecordingLog manyLog;
    CSkinModel manyModel(nullptr, &gui, nullptr, &manyLog);
    CSkinParser manyParser(&manyLog);
    manyParser.SetSkinDirectory(folder.Path().c_str());
    CSkinModelFactory manyFactory(&manyLog, &manyParser, &manyModel);
    EXPECT_TRUE(manyFactory.ParseModelString(("<MODEL>" + many + "</MODEL>").c_str(), false));
    EXPECT_EQ(manyLog.CountContaining(0, "cannot create worker model, more than 16 worker models in one load"), 1);
    EXPECT_NE(manyModel.GetObjectsDictionary().GetObject("m15"), nullptr);
    EXPECT_EQ(manyModel.GetObjectsDictionary().GetObject("m16"), nullptr);
    manyModel.DisconnectAll();
    manyModel.Clear();
    log.messages.clear();
    EXPECT_FALSE(Load("<WORKER_MODEL id=\"w\"/>"));
    EXPECT_TRUE(log.Has(0, "cannot create worker model, src field is empty"));
}

} // namespace
