#include "AppEngineTestSupport.h"
#include "StreamTestSupport.h"

#include "datamodel/metadata/CMTSharedMetadata.h"
#include "datamodel/values/GenericPropertyValueWrapper.h"

#include <functional>

using namespace AppEngineTest;
using Velk::Serialization::IReadWriteDataStream;

namespace {

struct SStreamKind
{
    const char* name;
    std::function<std::unique_ptr<IReadWriteDataStream>(const CNamedAttributes*)> make;
};

void PrintTo(const SStreamKind& kind, std::ostream* out)
{
    *out << kind.name;
}

const SStreamKind kMemory {"memory", [](const CNamedAttributes* context) {
                               return std::unique_ptr<IReadWriteDataStream>(new CMemDataObject(context));
                           }};
const SStreamKind kXml {"xml", [](const CNamedAttributes*) {
                            return std::unique_ptr<IReadWriteDataStream>(new CXmlDataObject("Root", 0));
                        }};

// A skin model whose objects are all persistent.
class CStateModel
{
public:
    CStateModel()
        : model(nullptr, nullptr)
    {
    }

    CCaptureParam* Param(const char* id, double value, double defaultValue = 0.0,
                         Velk::Runtime::IClonableNamedObjectsFactory* metadata = nullptr)
    {
        CCaptureParam* param = MakeParam(id, -100.0, 100.0, defaultValue);
        if (metadata)
            param->GetWritableInfo().SetMetaDataFactory(metadata, true);
        param->SetValue(value);
        Publish(id, model.AddParam(id, param, nullptr, true));
        return param;
    }
    CCaptureString* String(const char* id, const char* text, const char* defaultText = "")
    {
        CCaptureString* string = MakeString(text, defaultText);
        Publish(id, model.AddString(id, string, nullptr, true));
        return string;
    }
    CCaptureCurve* Curve(const char* id, double value)
    {
        auto* curve = new CCaptureCurve(new CConstantFunction(value), true);
        Publish(id, model.AddCurve(id, curve, nullptr, true));
        return curve;
    }
    CCaptureSurface* Surface(const char* id, double value)
    {
        auto* surface = new CCaptureSurface(new CConstantBinaryFunction(value), true);
        Publish(id, model.AddSurface(id, surface, nullptr, true));
        return surface;
    }
    CCaptureCustomProperty* Property(const char* id, double value)
    {
        auto* property = new CCaptureCustomProperty();
        property->SetValue(CFunctionPropertyValue(CConstantFunction(value)));
        Publish(id, model.AddCustomProperty(id, property, nullptr, true));
        return property;
    }
    CTestCollection* Collection(const char* id, int count, int maxCount = 8)
    {
        auto* collection = new CTestCollection(model, id, maxCount);
        Publish(id, model.AddCollectionWithDisconnect(id, collection, nullptr, true));
        collection->SetCount(count);
        return collection;
    }
    CObjectsGroup* Group(const char* id)
    {
        auto* group = new CObjectsGroup();
        Publish(id, model.AddGroupWithDisconnect(id, group, nullptr, true));
        return group;
    }

    void Publish(const char* id, bool published)
    {
        EXPECT_TRUE(published) << id;
        EXPECT_TRUE(model.AddPersistentObject(id, nullptr, false)) << id;
    }
    double Value(const char* id) { return ParamOf(model, id)->GetValue(); }

    CSkinModel model;
};

CModelState Capture(CStateModel& source, const char* applicative = nullptr, bool incremental = false)
{
    CModelState state;
    auto context = MakeContext(applicative);
    source.model.CaptureState(state, applicative ? context.get() : nullptr, incremental);
    return state;
}

std::vector<std::string> Names(const std::list<CModelState::ParamEntry>& list)
{
    std::vector<std::string> names;
    for (const auto& entry : list)
        names.emplace_back(entry.GetName());
    return names;
}

class StateFormatTest : public ::testing::TestWithParam<SStreamKind>
{
};

TEST_P(StateFormatTest, EmptyStateWritesOnlyTheVersion)
{
    auto stream = GetParam().make(nullptr);
    CModelState state;
    ASSERT_TRUE(state.SerializeTo(*stream));
    int version = 0;
    EXPECT_TRUE(stream->ReadInt("version", version));
    EXPECT_EQ(version, 5);
    for (const char* section :
         {"params", "curves", "surfaces", "strings", "collectionCounts", "properties", "groups", "meta"}) {
        CSectionProbe probe("p");
        EXPECT_FALSE(stream->ReadObject(section, probe)) << section;
    }
}

TEST_P(StateFormatTest, ParamsAreListedUnderCountAndIndexSortedByteWise)
{
    struct SCase
    {
        std::vector<const char*> ids;
        std::vector<std::string> sorted;
    };
    for (const SCase& c : {SCase {{"gain", "Gain", "a"}, {"Gain", "a", "gain"}},
                           SCase {{"a.b", "b", "a"}, {"a", "a.b", "b"}}}) {
        CStateModel source;
        for (const char* id : c.ids)
            source.Param(id, 1.0);
        CModelState state = Capture(source);
        auto stream = GetParam().make(nullptr);
        ASSERT_TRUE(state.SerializeTo(*stream));
        CSectionProbe probe("p");
        ASSERT_TRUE(stream->ReadObject("params", probe));
        EXPECT_EQ(probe.count, 3);
        EXPECT_EQ(probe.names, c.sorted);
    }
}

TEST_P(StateFormatTest, VersionOneStreamReadsOnlyTheFirstFourSections)
{
    CStateModel newer;
    newer.Param("p", 2.0);
    newer.Collection("coll", 5);
    newer.Property("prop", 2.0);
    CModelState written = Capture(newer);
    auto stream = GetParam().make(nullptr);
    ASSERT_TRUE(written.SerializeTo(*stream));

    CStateModel older;
    older.Param("p", 1.0);
    older.Collection("coll", 3);
    CModelState state = Capture(older);
    for (int version : {1, 0}) {
        if (version == 0)
            ASSERT_TRUE(stream->WriteInt("version", -7));
        else
            ASSERT_TRUE(stream->WriteInt("version", version));
        ASSERT_TRUE(state.DeSerializeFrom(*stream));
        // The newer params (five items and "p") replace the older ones.
        ASSERT_EQ(state.GetParams().size(), 6u);
        EXPECT_STREQ(state.GetParams().back().GetName(), "p");
        EXPECT_EQ(state.GetParams().back().GetValue(), 2.0);
        ASSERT_EQ(state.GetCollectionCounts().size(), 1u);
        EXPECT_EQ(state.GetCollectionCounts().front().GetValue(), 3);
        EXPECT_TRUE(state.GetProperties().empty());
    }
}

TEST_P(StateFormatTest, MissingSectionEmptiesACompleteStateAndKeepsAnIncrementalOne)
{
    CStateModel source;
    source.Param("p", 2.0);
    auto stream = GetParam().make(nullptr);
    ASSERT_TRUE(Capture(source).SerializeTo(*stream));

    CStateModel holder;
    holder.Param("p", 1.0);
    holder.String("s", "kept");
    CModelState state = Capture(holder);
    CIncrementalView incremental(*stream);
    EXPECT_TRUE(state.DeSerializeFrom(incremental));
    EXPECT_EQ(state.GetStrings().size(), 1u);
    EXPECT_TRUE(state.IsIncremental());

    EXPECT_TRUE(state.DeSerializeFrom(*stream));
    EXPECT_TRUE(state.GetStrings().empty());
    EXPECT_FALSE(state.IsIncremental());
}

TEST_P(StateFormatTest, ShorterCountUpdatesInPlaceAndDropsTheRest)
{
    CStateModel two;
    two.Param("a", 5.0);
    two.Param("b", 6.0);
    auto stream = GetParam().make(nullptr);
    ASSERT_TRUE(Capture(two).SerializeTo(*stream));

    CStateModel three;
    three.Param("a", 1.0);
    three.Param("b", 2.0);
    three.Param("c", 3.0);
    CModelState state = Capture(three);
    ASSERT_TRUE(state.DeSerializeFrom(*stream));
    EXPECT_EQ(Names(state.GetParams()), (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(state.GetParams().back().GetValue(), 6.0);
}

TEST_P(StateFormatTest, ModelStateRoundTripsByteExactly)
{
    CStateModel source;
    source.Param("gain", 3.5);
    source.String("title", "caf\xC3\xA9 <&>");
    source.Curve("curve", 0.25);
    source.Surface("surface", -1.5);
    source.Property("prop", 7.0);
    source.Collection("coll", 2);
    CObjectsGroup* group = source.Group("group");
    CCaptureParam* member = MakeParam("member", 0, 10, 1);
    member->SetValue(4.0);
    source.model.AddParam("member", member, nullptr, true);
    group->AddObject("m", source.model.GetObjectsDictionary().GetObject("member"));
    CModelState state = Capture(source);

    auto first = GetParam().make(nullptr);
    ASSERT_TRUE(state.SerializeTo(*first));
    CModelState read;
    ASSERT_TRUE(read.DeSerializeFrom(*first));
    auto second = GetParam().make(nullptr);
    ASSERT_TRUE(read.SerializeTo(*second));
    if (std::string(GetParam().name) == "memory")
        EXPECT_EQ(ExportBlock(dynamic_cast<CMemDataObject&>(*first)), ExportBlock(dynamic_cast<CMemDataObject&>(*second)));
    else
        EXPECT_EQ(XmlText(dynamic_cast<CXmlDataObject&>(*first)), XmlText(dynamic_cast<CXmlDataObject&>(*second)));

    // And through the other kind of data object.
    auto other = (std::string(GetParam().name) == "memory" ? kXml : kMemory).make(nullptr);
    ASSERT_TRUE(read.SerializeTo(*other));
    CModelState crossed;
    ASSERT_TRUE(crossed.DeSerializeFrom(*other));
    CStateModel target;
    target.Param("gain", 0.0);
    target.String("title", "");
    target.Curve("curve", 0.0);
    target.Surface("surface", 0.0);
    CCaptureCustomProperty* property = target.Property("prop", 0.0);
    target.Collection("coll", 0);
    CObjectsGroup* targetGroup = target.Group("group");
    CCaptureParam* targetMember = MakeParam("member", 0, 10, 1);
    target.model.AddParam("member", targetMember, nullptr, true);
    targetGroup->AddObject("m", target.model.GetObjectsDictionary().GetObject("member"));
    target.model.ApplyState(crossed);
    EXPECT_EQ(target.Value("gain"), 3.5);
    EXPECT_STREQ(StringOf(target.model, "title")->GetValue(), "caf\xC3\xA9 <&>");
    EXPECT_EQ(CurveAt(target.model, "curve", 9.0), 0.25);
    EXPECT_EQ(Query<ISurface>(target.model.GetObjectsDictionary().GetObject("surface"))->GetValue().Evaluate(1, 2), -1.5);
    auto* value = dynamic_cast<const CFunctionPropertyValue*>(&property->GetValue());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetFunction()->Evaluate(0.0), 7.0);
    EXPECT_EQ(target.model.GetObjectsDictionary().GetObject("coll[1].gain") != nullptr, true);
    EXPECT_EQ(targetMember->GetValue(), 4.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StateFormatTest, ::testing::Values(kMemory, kXml),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelStateApplyTest, NullCurveEntryAppliesNothing)
{
    CStateModel source;
    source.Curve("curve", 0.5);
    auto stream = kMemory.make(nullptr);
    ASSERT_TRUE(Capture(source).SerializeTo(*stream));
    struct CNullCurve : Velk::Serialization::ISerialize
    {
        bool SerializeTo(Velk::Serialization::IWriteDataStream& s) const override
        {
            return s.WriteString("name", "curve") && s.WriteObject("value", Velk::Serialization::CTypeSerializer(nullptr));
        }
    };
    struct CCurves : Velk::Serialization::ISerialize
    {
        bool SerializeTo(Velk::Serialization::IWriteDataStream& s) const override
        {
            return s.WriteInt("cCount", 1) && s.WriteObject("c0", CNullCurve());
        }
    };
    ASSERT_TRUE(stream->WriteObject("curves", CCurves()));
    CModelState state;
    ASSERT_TRUE(state.DeSerializeFrom(*stream));
    ASSERT_EQ(state.GetCurves().size(), 1u);
    EXPECT_EQ(state.GetCurves().front().GetValue(), nullptr);
    source.model.ApplyState(state);
    EXPECT_EQ(CurveAt(source.model, "curve", 0.0), 0.5);
}

TEST(ModelStateApplyTest, CompleteStateResetsUnnamedObjectsAndIncrementalChangesOnlyNamed)
{
    for (bool incremental : {false, true}) {
        CStateModel model;
        model.Param("named", 1.0);
        model.Param("other", 2.0, -1.0);
        model.String("text", "changed", "default text");
        model.Curve("curve", 3.0);
        CModelState state = Capture(model, nullptr, incremental);
        state.Clear();
        CStateModel single;
        single.Param("named", 9.0);
        state = Capture(single, nullptr, incremental);
        model.model.ApplyState(state);
        EXPECT_EQ(model.Value("named"), 9.0);
        EXPECT_EQ(model.Value("other"), incremental ? 2.0 : -1.0);
        EXPECT_STREQ(StringOf(model.model, "text")->GetValue(), incremental ? "changed" : "default text");
        // The default curve of a description is the constant 0.
        EXPECT_EQ(CurveAt(model.model, "curve", 5.0), incremental ? 3.0 : 0.0);
    }
}

TEST(ModelStateApplyTest, NonPersistentParamIsNeitherCapturedSetNorReset)
{
    auto* metadata = new CMTSharedMetadata();
    metadata->CreateConstParamItem("persistent", CParamInfo(kParamTypeBoolean, 0, 1, 0, "Persistent"));
    CStateModel model;
    model.Param("transient", 5.0, 1.0, metadata);
    model.Param("kept", 5.0);
    CModelState state = Capture(model);
    EXPECT_EQ(Names(state.GetParams()), std::vector<std::string> {"kept"});

    CStateModel other;
    other.Param("transient", 7.0);
    CModelState named = Capture(other);
    model.model.ApplyState(named);
    EXPECT_EQ(model.Value("transient"), 5.0);
    EXPECT_EQ(model.Value("kept"), 0.0);
}

TEST(ModelStateApplyTest, CollectionCountsAreAppliedBeforeValues)
{
    CStateModel source;
    source.Collection("coll", 4);
    source.model.GetObjectsDictionary();
    ParamOf(source.model, "coll[3].gain")->SetValue(0.75);
    CModelState state = Capture(source);

    CStateModel target;
    CTestCollection* collection = target.Collection("coll", 2);
    target.model.ApplyState(state);
    EXPECT_EQ(collection->GetCount(), 4);
    EXPECT_EQ(target.Value("coll[3].gain"), 0.75);
}

TEST(ModelStateApplyTest, RefusedCountIsAppliedOncePerApply)
{
    CStateModel source;
    source.Collection("coll", 6, 8);
    CModelState state = Capture(source);
    CStateModel target;
    CTestCollection* collection = target.Collection("coll", 1, 3);
    collection->setCalls = 0;
    target.model.ApplyState(state);
    EXPECT_EQ(collection->GetCount(), 3);
    EXPECT_EQ(collection->setCalls, 1);
}

TEST(ModelStateApplyTest, LockedMetadataFollowsTheLockContext)
{
    auto makeMetadata = [] {
        auto* metadata = new CMTSharedMetadata();
        metadata->CreateParamItem("locked", CParamInfo(kParamTypeBoolean, 0, 1, 0, "Locked"));
        return metadata;
    };
    CStateModel model;
    model.Param("gain", 1.0, 0.0, makeMetadata());

    CModelState preset = Capture(model, "Preset");
    EXPECT_TRUE(preset.GetMeta().empty());

    CModelState project = Capture(model, "Project");
    ASSERT_EQ(project.GetMeta().size(), 1u);
    EXPECT_STREQ(project.GetMeta().front().GetName(), "gain.meta");
    EXPECT_EQ(Names(project.GetMeta().front().GetValue().GetParams()), std::vector<std::string> {"locked"});
}

} // namespace

namespace {

// Adapters that record what they were told.
struct SAdapterJournal
{
    int made = 0;
    int prepared = 0;
    int adapted = 0;
};

class CJournalAdapter : public ICustomPropertyAdapter
{
public:
    explicit CJournalAdapter(SAdapterJournal& journal)
        : m_journal(journal)
    {
    }
    void Prepare(const IConstCustomPropertyInfo&) override { ++m_journal.prepared; }
    void Adapt(IDynamicPropertyValue*) override { ++m_journal.adapted; }

private:
    SAdapterJournal& m_journal;
};

class CJournalSource : public ICustomPropertyAdapterSource
{
public:
    ICustomPropertyAdapter* CreateAdapter() override
    {
        ++journal.made;
        return new CJournalAdapter(journal);
    }
    SAdapterJournal journal;
};

TEST(ModelStateInitTest, PropertyValuesArePreparedOncePerStateUntilRenewed)
{
    CStateModel model;
    model.Property("prop", 2.0);
    CJournalSource source;
    CModelState state(&source);
    model.model.CaptureState(state, nullptr, false);
    EXPECT_EQ(source.journal.made, 1);
    EXPECT_EQ(source.journal.prepared, 1);

    model.model.ApplyState(state);
    EXPECT_EQ(source.journal.made, 2);
    EXPECT_EQ(source.journal.adapted, 1);
    EXPECT_TRUE(state.ArePropertyValuesInitialized());
    model.model.ApplyState(state);
    EXPECT_EQ(source.journal.adapted, 1);

    state.RenewCustomPropertyInits();
    EXPECT_FALSE(state.ArePropertyValuesInitialized());
    model.model.ApplyState(state);
    EXPECT_EQ(source.journal.adapted, 2);

    // Reading creates the value through the registry: the entry's init
    // prepares it before its content is read.
    CMemDataObject stream;
    ASSERT_TRUE(state.SerializeTo(stream));
    CModelState read(&source);
    const int adaptedBefore = source.journal.adapted;
    ASSERT_TRUE(read.DeSerializeFrom(stream));
    EXPECT_EQ(source.journal.adapted, adaptedBefore + 1);

    CJournalSource other;
    EXPECT_EQ(read.SetCustomPropertyInitFactory(&other), &source);
    EXPECT_EQ(other.journal.made, 1);
    EXPECT_EQ(read.SetCustomPropertyInitFactory(nullptr), &other);
}

} // namespace
