#include "AppEngineTestSupport.h"
#include "StreamTestSupport.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/CSkinModelExposure.h"
#include "appengine/model/IAppScriptEngine.h"
#include "appengine/model/ImportObjects.h"
#include "appengine/objects/TParametrizedCaptureObject.h"
#include "core/ownership/TDestroyAdapter.h"
#include "datamodel/links/CMultipleCaptureLinks.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "math/formula/FormulaBuilders.h"

using namespace AppEngineTest;

namespace {

struct CCounter : Velk::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

class CPausable : public IDisconnectAndPause
{
public:
    void Pause(bool pause) override { paused = pause; }
    void Disconnect() override { ++disconnects; }
    bool paused = false;
    int disconnects = 0;
};

class CEngine : public IAppScriptEngine
{
public:
    void Disconnect() override { ++disconnects; }
    bool AddScriptFile(const char*, Velk::Core::IMessageLog*) override { return true; }
    bool AddScriptCode(const char*, const char*, Velk::Core::IMessageLog*, int) override { return true; }
    bool RequireLibrary(const char*, Velk::Core::IMessageLog*) override { return true; }
    Velk::Core::ICommand* CreateScriptCommand(const char*, const char*, const char*, int) override { return nullptr; }
    bool BuildScripts(Velk::Core::IMessageLog*) override { return true; }
    bool SetScriptObjectClass(const char*, const char*) override { return true; }
    bool PreCompileScriptModel(const IConstAppObjectsDictionary&, Velk::Core::IMessageLog*) override { return true; }
    bool BuildScriptModel(const IConstAppObjectsDictionary&, Velk::Core::IMessageLog*) override { return true; }
    int disconnects = 0;
};

class CEngineFactory : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* Create(const uint8_t* options) override
    {
        ++creations;
        lastOptions[0] = options ? options[0] : 9;
        lastOptions[1] = options ? options[1] : 9;
        return new CEngine();
    }
    int creations = 0;
    uint8_t lastOptions[2] = {};
};

TEST(SkinModelTest, EnablingPausesAndResumesExactlyWhileDisabled)
{
    CSkinModel model(nullptr, nullptr);
    CCounter enabled;
    model.GetEnabledEventProvider()->AddListener(&enabled);
    auto* early = new CPausable();
    model.AddDisconnectAndPause(early, true);
    EXPECT_TRUE(early->paused);
    model.SetEnabled(true);
    model.SetEnabled(true);
    EXPECT_EQ(enabled.count, 1);
    EXPECT_FALSE(early->paused);
    CPausable late;
    model.AddDisconnectAndPause(&late, false);
    EXPECT_FALSE(late.paused);
    model.Enable(false);
    EXPECT_TRUE(early->paused && late.paused);
    model.DisconnectAll();
    EXPECT_EQ(late.disconnects, 1);
    model.GetEnabledEventProvider()->RemoveListener(&enabled);
}

TEST(SkinModelTest, DuplicateIdentifierIsReportedAndItsOwnedObjectWaitsForClear)
{
    CRecordingLog log;
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    int destroyed = 0;
    struct CProbe : Velk::Core::IDestroy
    {
        int& count;
        explicit CProbe(int& count)
            : count(count)
        {
        }
        ~CProbe() override { ++count; }
    };
    EXPECT_TRUE(model.AddParam("gain", MakeParam("gain", 0, 1, 0), nullptr, true));
    CCaptureParam* second = MakeParam("gain", 0, 1, 0);
    EXPECT_FALSE(model.AddParam("gain", second, nullptr, true));
    EXPECT_EQ(log.Count(0), 1);
    EXPECT_TRUE(log.Has(0, "'gain' : this object identifier already exists, use another identifier."));
    EXPECT_EQ(model.GetObjectsDictionary().GetObject("gain.info") != nullptr, true);
    model.AddDestroy(new CProbe(destroyed));
    second->SetValue(1.0);
    model.Clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(model.GetObjectsDictionary().GetObject("gain"), nullptr);
}

TEST(SkinModelTest, PublishingCreatesTheSubObjectsTheFilterAccepts)
{
    CSkinModel model(nullptr, nullptr);
    model.AddParam("gain", MakeParam("gain", 0, 1, 0), nullptr, true);
    auto* curve = new CCaptureCurve();
    model.AddCurve("shape", curve, nullptr, true);
    model.AddConstParam("ro", MakeParam("ro", 0, 1, 0), nullptr, true);
    const auto& objects = model.GetObjectsDictionary();
    for (const char* id : {"gain", "gain.info", "gain.value_changed", "shape", "shape.x_info", "shape.y_info",
                           "shape.capturing", "shape.capturing.value_changed", "shape.value_changed", "ro", "ro.info",
                           "ro.capturing"})
        EXPECT_NE(objects.GetObject(id), nullptr) << id;
    EXPECT_EQ(objects.GetObject("ro.ResetValue"), nullptr);

    auto* capturing = Query<IConstParam>(objects.GetObject("shape.capturing"));
    ASSERT_NE(capturing, nullptr);
    EXPECT_STREQ(capturing->GetInfo().GetName(), "shape Capturing");
    CCounter changes;
    capturing->GetValueChangedEventProvider().AddListener(&changes);
    curve->BeginCapture();
    EXPECT_EQ(capturing->GetValue(), 1.0);
    curve->EndCapture();
    EXPECT_EQ(capturing->GetValue(), 0.0);
    EXPECT_EQ(changes.count, 2);
    capturing->GetValueChangedEventProvider().RemoveListener(&changes);

    CSkinModelExposure filter(false);
    filter.AddIdentifier("level.info");
    filter.AddIdentifier("pan.value_changed");
    EXPECT_TRUE(model.AddParam("level", MakeParam("level", 0, 1, 0), &filter, true));
    EXPECT_TRUE(model.AddParam("pan", MakeParam("pan", 0, 1, 0), &filter, true));
    EXPECT_EQ(objects.GetObject("level"), nullptr);
    EXPECT_NE(objects.GetObject("level.info"), nullptr);
    EXPECT_EQ(objects.GetObject("pan"), nullptr);
    EXPECT_NE(objects.GetObject("pan.value_changed"), nullptr);
}

TEST(SkinModelTest, MetadataItemsArePublishedUnderMeta)
{
    CSkinModel model(nullptr, nullptr);
    auto* metadata = new CMTSharedMetadata();
    metadata->CreateParamItem("locked", CParamInfo(kParamTypeBoolean, 0, 1, 1, "Locked"));
    auto* curve = new CCaptureCurve();
    curve->GetWritableInfo().SetMetaDataFactory(metadata, true);
    EXPECT_TRUE(model.AddCurve("shape", curve, nullptr, true));
    auto* locked = Query<IParam>(model.GetObjectsDictionary().GetObject("shape.meta.locked"));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetValue(), 1.0);
    EXPECT_NE(model.GetObjectsDictionary().GetObject("shape.meta.locked.info"), nullptr);
}

TEST(SkinModelTest, PersistentObjectsReportTheirChanges)
{
    CSkinModel model(nullptr, nullptr);
    auto* metadata = new CMTSharedMetadata();
    metadata->CreateParamItem("locked", CParamInfo(kParamTypeBoolean, 0, 1, 0, "Locked"));
    CCaptureParam* gain = MakeParam("gain", 0, 10, 0);
    gain->GetWritableInfo().SetMetaDataFactory(metadata, true);
    CCaptureParam* pan = MakeParam("pan", 0, 10, 0);
    model.AddCaptureParam("gain", gain, nullptr, true);
    model.AddParam("pan", pan, nullptr, true);
    EXPECT_FALSE(model.AddPersistentObject("unknown", nullptr, false));
    EXPECT_TRUE(model.AddPersistentObject("gain", nullptr, true));
    EXPECT_TRUE(model.AddPersistentObject("pan", nullptr, false));
    EXPECT_FALSE(model.AddPersistentObject("pan", nullptr, false));
    CCounter persistent;
    CCounter flagged;
    model.GetPersistentChangeEvent().AddListener(&persistent);
    model.GetFlaggedChangeEvent().AddListener(&flagged);
    gain->SetValue(1.0);
    pan->SetValue(2.0);
    EXPECT_EQ(persistent.count, 2);
    EXPECT_EQ(flagged.count, 1);
    auto* locked = Query<IParam>(model.GetObjectsDictionary().GetObject("gain.meta.locked"));
    ASSERT_NE(locked, nullptr);
    locked->SetValue(1.0);
    EXPECT_EQ(persistent.count, 3);
    EXPECT_EQ(flagged.count, 2);
    model.RemoveObject("unknown");
    model.RemoveObject("pan");
    pan = nullptr;
    EXPECT_EQ(model.GetPersistentObjects().GetObject("pan"), nullptr);
    gain->SetValue(3.0);
    EXPECT_EQ(persistent.count, 4);
    model.GetPersistentChangeEvent().RemoveListener(&persistent);
    model.GetFlaggedChangeEvent().RemoveListener(&flagged);
}

TEST(SkinModelTest, ScriptEngineIsCreatedOnceOnDemand)
{
    CSkinModel model(nullptr, nullptr);
    EXPECT_EQ(model.GetScriptEngine(), nullptr);
    CEngineFactory factory;
    EXPECT_EQ(model.SetScriptEngineFactory(&factory), nullptr);
    model.SetScriptEngineOptions(false, true);
    IAppScriptEngine* engine = model.GetScriptEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(model.GetScriptEngine(), engine);
    EXPECT_EQ(model.GetExistingScriptEngine(), engine);
    EXPECT_EQ(factory.creations, 1);
    EXPECT_EQ(factory.lastOptions[0], 0);
    EXPECT_EQ(factory.lastOptions[1], 1);
    EXPECT_EQ(static_cast<CEngine*>(engine)->disconnects, 0);
    model.DisconnectAll();
    EXPECT_EQ(static_cast<CEngine*>(engine)->disconnects, 1);
    model.Clear();
    EXPECT_EQ(model.GetExistingScriptEngine(), nullptr);
}

TEST(SkinModelTest, PartialStreamLeavesUnmentionedObjectsAlone)
{
    CSkinModel source(nullptr, nullptr);
    source.AddParam("gain", MakeParam("gain", 0, 10, 0), nullptr, true);
    source.AddPersistentObject("gain", nullptr, false);
    ParamOf(source, "gain")->SetValue(6.0);
    CMemDataObject stream;
    ASSERT_TRUE(source.SerializeTo(stream));

    CSkinModel target(nullptr, nullptr);
    for (const char* id : {"gain", "pan"}) {
        target.AddParam(id, MakeParam(id, 0, 10, 0), nullptr, true);
        target.AddPersistentObject(id, nullptr, false);
        ParamOf(target, id)->SetValue(2.0);
    }
    CIncrementalView partial(stream);
    EXPECT_TRUE(target.DeSerializeFrom(partial));
    EXPECT_EQ(ParamOf(target, "gain")->GetValue(), 6.0);
    EXPECT_EQ(ParamOf(target, "pan")->GetValue(), 2.0);
    EXPECT_TRUE(target.DeSerializeFrom(stream));
    EXPECT_EQ(ParamOf(target, "pan")->GetValue(), 0.0);
}

// A skin model built as a skin would build it: objects published by the
// element handlers, references queued as connect commands and linked after.
class CBuiltSkin
{
public:
    CBuiltSkin()
        : model(nullptr, nullptr, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
        for (const char* id : {"gain", "pan", "out"})
            Persist(id, model.AddParam(id, MakeParam(id, 0, 10, 1), nullptr, true));
        Persist("title", model.AddString("title", MakeString("untitled", "untitled"), nullptr, true));
        Persist("shape", model.AddCurve("shape", new CCaptureCurve(new CConstantFunction(1.0), true), nullptr, true));
        voices = new CTestCollection(model, "voices", 8);
        Persist("voices", model.AddCollectionWithDisconnect("voices", voices, nullptr, true));
        voices->SetCount(1);
        group = new CObjectsGroup();
        Persist("grp", model.AddGroupWithDisconnect("grp", group, nullptr, true));
        model.AddParam("member", MakeParam("member", 0, 10, 0), nullptr, true);
        factory.ConnectByRefWithId<CObjectsGroup, Velk::Runtime::IDynamicObject>(group, &CObjectsGroup::AddObject,
                                                                                  "member", "m");

        // FORMULA_PARAM "sum" = gain * 2 + pan.
        auto* formula = new CFormulaParam(BuildParametrizedConstantFormula("gain*2+pan"));
        EXPECT_TRUE(factory.CheckCreatedFromFormula("gain*2+pan", &formula->GetFormula()));
        model.AddConstParamWithDisconnect("sum", formula, nullptr, true);
        for (const char* variable : {"gain", "pan"})
            factory.ConnectByRefWithId<CFormulaParam, IConstParam>(formula, &CFormulaParam::ConnectParameter, variable);

        // PARAM_SELECTOR "sel" over "gain;pan" with its "selected_index".
        selector = new CParamSelector();
        model.AddParam("sel", selector, nullptr, false);
        model.AddDisconnect(selector, true);
        for (const char* id : {"gain", "pan"})
            factory.Connect<CParamSelector, IParam>(selector, &CParamSelector::AddObject, id);
        const CParamInfo indexInfo(kParamTypeInteger, -1, 1, 0, "Selected Index");
        Persist("sel.selected_index",
                model.AddParam("sel.selected_index", CSkinModelFactory::CreateSelectedIndexWrapper(selector, indexInfo),
                               nullptr, true));

        // PARAM_MULTI_LINK from "gain;pan" to "out", the largest.
        auto* link = new CMultipleCaptureParamLink();
        model.AddDisconnectAndPause(link, true);
        Velk::Containers::CNamedAttributes attributes;
        attributes.SetValue("from", "gain;pan");
        attributes.SetValue("to", "out");
        attributes.SetValue("mux_function", "max");
        EXPECT_TRUE(factory.BuildParamMultiLinkConnections(attributes, *link));
        link->SetMuxFunction(CSkinModelFactory::GetMultiLinkFunction(attributes));
        link->SetEnabled(true);

        linked = factory.LinkObjects();
        model.SetEnabled(true);
    }

    void Persist(const char* id, bool published)
    {
        EXPECT_TRUE(published) << id;
        EXPECT_TRUE(model.AddPersistentObject(id, nullptr, false)) << id;
    }
    double Value(const char* id) { return Query<IConstParam>(model.GetObjectsDictionary().GetObject(id))->GetValue(); }

    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
    CTestCollection* voices = nullptr;
    CObjectsGroup* group = nullptr;
    CParamSelector* selector = nullptr;
    bool linked = false;
};

TEST(SkinModelStateTest, BuiltModelSavesAndRestoresThroughBothDataObjects)
{
    CBuiltSkin source;
    ASSERT_TRUE(source.linked);
    EXPECT_EQ(source.log.Count(0), 0);
    for (const char* id : {"gain", "pan", "member"})
        EXPECT_TRUE(source.model.GetRequiredIdSet().IsExposed(id) || std::string(id) == "member") << id;

    ParamOf(source.model, "gain")->SetValue(3.0);
    ParamOf(source.model, "pan")->SetValue(4.0);
    EXPECT_EQ(source.Value("sum"), 10.0);
    EXPECT_EQ(source.Value("out"), 4.0);
    ParamOf(source.model, "sel.selected_index")->SetValue(1.0);
    EXPECT_EQ(source.Value("sel"), 4.0);
    StringOf(source.model, "title")->SetValue("my preset");
    CurveOf(source.model, "shape")->SetValue(CConstantFunction(0.5));
    source.voices->SetCount(3);
    ParamOf(source.model, "voices[2].gain")->SetValue(0.25);
    ParamOf(source.model, "member")->SetValue(7.0);

    // Memory data object through its "VkMm" block, and XML through its text.
    CMemDataObject memory;
    ASSERT_TRUE(source.model.SerializeTo(memory));
    CMemDataObject imported;
    ASSERT_TRUE(ImportBlock(imported, ExportBlock(memory)));
    CXmlDataObject xml("Root", 0);
    ASSERT_TRUE(source.model.SerializeTo(xml));
    CXmlDataObject parsed("Root", 0);
    const std::string text = XmlText(xml);
    ASSERT_TRUE(parsed.Parse(text.c_str(), text.size()));

    for (const Velk::Serialization::IReadDataStream* stream :
         {static_cast<const Velk::Serialization::IReadDataStream*>(&imported),
          static_cast<const Velk::Serialization::IReadDataStream*>(&parsed)}) {
        CBuiltSkin target;
        ASSERT_TRUE(target.model.DeSerializeFrom(*stream));
        EXPECT_EQ(target.Value("gain"), 3.0);
        EXPECT_EQ(target.Value("pan"), 4.0);
        EXPECT_EQ(target.Value("sum"), 10.0);
        EXPECT_EQ(target.Value("out"), 4.0);
        EXPECT_EQ(target.selector->GetSelectedIndex(), 1);
        EXPECT_EQ(target.Value("sel"), 4.0);
        EXPECT_STREQ(StringOf(target.model, "title")->GetValue(), "my preset");
        EXPECT_EQ(CurveAt(target.model, "shape", 3.0), 0.5);
        EXPECT_EQ(target.voices->GetCount(), 3);
        EXPECT_EQ(target.Value("voices[2].gain"), 0.25);
        EXPECT_EQ(target.Value("member"), 7.0);
    }

    // A complete state naming only "gain" resets the rest; an incremental one
    // changes "gain" alone.
    CModelState single;
    {
        CBuiltSkin other;
        other.model.RemoveObject("pan");
        ParamOf(other.model, "gain")->SetValue(9.0);
        CSkinModel lone(nullptr, nullptr);
        lone.AddParam("gain", MakeParam("gain", 0, 10, 1), nullptr, true);
        lone.AddPersistentObject("gain", nullptr, false);
        ParamOf(lone, "gain")->SetValue(9.0);
        for (bool incremental : {true, false}) {
            CBuiltSkin target;
            ParamOf(target.model, "pan")->SetValue(5.0);
            StringOf(target.model, "title")->SetValue("kept?");
            lone.CaptureState(single, nullptr, incremental);
            target.model.ApplyState(single);
            EXPECT_EQ(target.Value("gain"), 9.0);
            EXPECT_EQ(target.Value("pan"), incremental ? 5.0 : 1.0);
            EXPECT_STREQ(StringOf(target.model, "title")->GetValue(), incremental ? "kept?" : "untitled");
        }
    }
}

} // namespace

TEST(SkinModelTest, ImportedObjectsKeepTheirIdentifiersAndStayTheSources)
{
    CSkinModel source(nullptr, nullptr);
    source.SetName("inner");
    for (const char* id : {"gain", "pan", "alive", "window.loaded"})
        source.AddParam(id, MakeParam(id, 0, 10, 0), nullptr, true);
    CSkinModelExposure wanted;
    wanted.AddIdentifier("*");
    CSkinModelExposure never;
    never.AddIdentifier("alive");
    never.AddIdentifier("window.*");
    CSkinModel target(nullptr, nullptr);
    target.AddParam("pan", MakeParam("pan", 0, 10, 0), nullptr, true);
    EXPECT_FALSE(ImportObjects(target, source, &wanted, &never)) << "pan is taken: reported, the walk goes on";
    EXPECT_EQ(target.GetObjectsDictionary().GetObject("gain"), source.GetObjectsDictionary().GetObject("gain"))
        << "the same object, under its own name";
    for (const char* id : {"alive", "window.loaded", "inner.gain"})
        EXPECT_EQ(target.GetObjectsDictionary().GetObject(id), nullptr) << id;
    EXPECT_NE(target.GetObjectsDictionary().GetObject("pan"), source.GetObjectsDictionary().GetObject("pan"));
    target.RemoveObject("gain");
    EXPECT_NE(ParamOf(source, "gain"), nullptr) << "not owned by the target";
}
