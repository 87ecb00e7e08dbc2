#include "PersistencyTestSupport.h"

#include "core/serialization/CDataStreamAttribute.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "datamodel/groups/CObjectsGroup.h"
#include "datamodel/persistence/ModelObjectInfo.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/values/CConstantToCaptureParamAdapter.h"
#include "datamodel/values/CustomPropertyFiles.h"
#include "math/functions/CConstant.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/TBinaryFunction.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace VelkPersistencyTest;
using Velk::Serialization::CMemDataObject;
using Velk::Serialization::IValueDeSerialize;
using Velk::Serialization::IValueSerializable;
using Velk::Serialization::IValueSerialize;

namespace {

using MaxSurface = Velk::Math::TBinaryFunction<&Velk::Math::FunctionsLibrary::Max>;
using MinSurface = Velk::Math::TBinaryFunction<&Velk::Math::FunctionsLibrary::Min>;

TEST(DynamicInterfaceTest, EntriesOfEachKind)
{
    CModelDynamicObjectFactory factory;
    CCaptureParam param;
    std::unique_ptr<Velk::Runtime::CDynamicObject> p(factory.Create(static_cast<IParam*>(&param), false));
    EXPECT_EQ(QueryConst<IConstParam>(p.get()), &param);
    EXPECT_EQ(Query<IParam>(p.get()), &param);
    EXPECT_NE(QueryConst<Velk::Core::IConstCapture>(p.get()), nullptr);
    EXPECT_NE(Query<Velk::Core::ICapture>(p.get()), nullptr);
    EXPECT_NE(QueryConst<Velk::Core::IValueChangedEventProvider>(p.get()), nullptr);
    EXPECT_EQ(QueryConst<IConstObjectInfo>(p.get()), static_cast<const IConstObjectInfo*>(&param.GetInfo()));
    EXPECT_EQ(Query<IFileLoader>(p.get()), nullptr);
    auto* serializer = Query<IValueSerialize>(p.get());
    auto* serializable = Query<IValueSerializable>(p.get());
    auto* deserializer = Query<IValueDeSerialize>(p.get());
    ASSERT_TRUE(serializer && serializable && deserializer);
    EXPECT_NE(static_cast<const void*>(serializer), static_cast<const void*>(static_cast<IValueSerialize*>(serializable)));
    EXPECT_EQ(deserializer, static_cast<IValueDeSerialize*>(serializable));

    CCaptureCurve curve;
    std::unique_ptr<Velk::Runtime::CDynamicObject> c(factory.Create(static_cast<ICurve*>(&curve), false));
    CMemDataObject a, b;
    Velk::Serialization::CWriteDataStreamAttribute slotA(a, "c"), slotB(b, "c");
    ASSERT_TRUE(Query<IValueSerialize>(c.get())->Serialize(slotA));
    ASSERT_TRUE(Query<IValueSerializable>(c.get())->Serialize(slotB));
    EXPECT_TRUE(a.Has("c") && b.Has("c"));

    CCaptureCustomProperty custom;
    custom.SetValue(CNumberValue(1));
    std::unique_ptr<Velk::Runtime::CDynamicObject> u(factory.Create(static_cast<ICustom*>(&custom), false));
    EXPECT_NE(Query<IFileLoader>(u.get()), nullptr);
    EXPECT_EQ(Query<IFileSaver>(u.get()), nullptr);
    std::unique_ptr<Velk::Runtime::CDynamicObject> s(
        factory.CreateWithSaver(static_cast<const IConstCustom*>(&custom), false));
    EXPECT_NE(Query<IFileSaver>(s.get()), nullptr);
    EXPECT_EQ(Query<ICustom>(s.get()), nullptr);
    EXPECT_EQ(Query<IValueDeSerialize>(s.get()), nullptr);

    CObjectsGroup group;
    std::unique_ptr<Velk::Runtime::CDynamicObject> g(factory.Create(static_cast<IObjectsGroup*>(&group), false));
    EXPECT_EQ(Query<IObjectsGroup>(g.get()), static_cast<IObjectsGroup*>(&group));
    EXPECT_NE(Query<Velk::Core::ICapture>(g.get()), nullptr);
    EXPECT_NE(Query<IValueDeSerialize>(g.get()), nullptr);
    EXPECT_EQ(factory.Create(static_cast<IParam*>(nullptr), true), nullptr);
}

TEST(DynamicInterfaceTest, OwnershipFollowsTheFlag)
{
    CModelDynamicObjectFactory factory;
    CCaptureString kept("kept");
    delete factory.Create(static_cast<IString*>(&kept), false);
    EXPECT_STREQ(kept.GetValue(), "kept");
    // Owned: dies with its dynamic object (the sanitizer checks the leak).
    delete factory.Create(static_cast<IString*>(new CCaptureString("owned")), true);
}

TEST(DynamicInterfaceTest, ConstantAdapter)
{
    Objects::CConstantToCaptureParamAdapter plain;
    EXPECT_EQ(plain.GetValue(), 0.0);
    EXPECT_FALSE(plain.IsCaptured());
    std::unique_ptr<char[]> text(plain.GetValueAsText());
    EXPECT_STREQ(text.get(), "0.00");

    Velk::Math::CConstant constant(2.0);
    {
        Objects::CConstantToCaptureParamAdapter adapter(&constant, false);
        constant.SetValue(3.0);
        EXPECT_EQ(adapter.GetValue(), 3.0);
    }
    EXPECT_EQ(constant.Evaluate(), 3.0);

    CMemDataObject full;
    EXPECT_FALSE(constant.DeSerializeFrom(full));
    EXPECT_EQ(constant.Evaluate(), 0.0);
    constant.SetValue(5.0);
    CXmlView partial(nullptr, true);
    EXPECT_TRUE(constant.DeSerializeFrom(partial.View()));
    EXPECT_EQ(constant.Evaluate(), 5.0);
}

// The model of a plug-in: every kind of value, metadata, a group, built
// through the dynamic object factory and kept in one dictionary.
class CModel
{
public:
    CModel()
    {
        Velk::DataModel::Objects::CParamInfo priority(kParamTypeContinuous, 0.0, 1.0, 1.0, "Priority");
        meta.AddLockedParam(false);
        meta.AddParam("persistence_priority", priority);
        gain.GetWritableInfo().SetName("Gain");
        gain.GetWritableInfo().SetMax(10.0);
        gain.GetWritableInfo().SetDefault(1.0);
        gain.GetWritableInfo().SetMetaDataFactory(&meta);
        gain.SetValue(1.0);
        width.GetWritableInfo().SetMax(10.0);
        width.SetValue(0.0);
        label.GetWritableInfo().SetDefaultValue("none");
        label.SetValue("none");
        custom.SetValue(CNumberValue(0));
        group.AddObject("width", Add("Group/width", static_cast<IParam*>(&width), false));
        Add("Gain", static_cast<IParam*>(&gain), true);
        Add("Label", static_cast<IString*>(&label), true);
        Add("Curve", static_cast<ICurve*>(&curve), true);
        Add("Surface", static_cast<ISurface*>(&surface), true);
        Add("Custom", static_cast<ICustom*>(&custom), true);
        Add("Group", static_cast<IObjectsGroup*>(&group), true);
    }
    ~CModel() { group.Disconnect(); }

    template <class T>
    Velk::Runtime::IDynamicObject* Add(const char* name, T* object, bool inDictionary)
    {
        Velk::Runtime::IDynamicObject* dynamic = factory.CreateDynamicObject(object, false);
        if (inDictionary)
            dictionary.AddObject(name, dynamic, true);
        else
            loose.emplace_back(dynamic);
        return dynamic;
    }

    void Set(double g, const char* l, double c, bool maxSurface, int n, double w)
    {
        gain.SetValue(g);
        label.SetValue(l);
        curve.SetValue(Velk::Math::CConstantFunction(c));
        if (maxSurface)
            surface.SetValue(MaxSurface());
        else
            surface.SetValue(MinSurface());
        custom.SetValue(CNumberValue(n));
        width.SetValue(w);
    }
    void Expect(double g, const char* l, double c, bool maxSurface, int n, double w, const char* where) const
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(gain.GetValue(), g);
        EXPECT_STREQ(label.GetValue(), l);
        EXPECT_EQ(curve.GetValue().Evaluate(0.0), c);
        EXPECT_EQ(surface.GetValue().Evaluate(1.0, 2.0), maxSurface ? 2.0 : 1.0);
        EXPECT_EQ(dynamic_cast<const CNumberValue&>(custom.GetValue()).number, n);
        EXPECT_EQ(width.GetValue(), w);
    }
    void SetLocked(bool locked)
    {
        auto item = GetLockedItem(gain.GetInfo().GetMetaDataFactory());
        ASSERT_TRUE(item);
        item->SetValue(locked ? 1.0 : 0.0);
    }
    bool IsLocked() const
    {
        double value = 0.0;
        return ReadMetaDataNumber(gain.GetInfo().GetMetaDataFactory(), "locked", value) && value == 1.0;
    }

    CModelDynamicObjectFactory factory {GetDefaultPersistencyPolicy()};
    Velk::DataModel::Objects::CMTSharedMetadata meta;
    CCaptureParam gain, width;
    CCaptureString label;
    CCaptureCurve curve;
    CCaptureSurface surface;
    CCaptureCustomProperty custom;
    CObjectsGroup group;
    CDynamicObjectsDictionary dictionary;
    std::vector<std::unique_ptr<Velk::Runtime::IDynamicObject>> loose;
};

TEST(DynamicInterfaceTest, ModelRoundTripsThroughMemoryAndXml)
{
    CModel model;
    auto preset = MakeContext("Preset");
    auto init = MakeContext("Init");
    model.Set(4.0, "four", 2.5, true, 7, 3.0);

    CMemDataObject memory(preset.get());
    ASSERT_TRUE(SaveObjects(memory, model.dictionary, GetDefaultPersistencyPolicy()));
    CXmlView xml(init.get(), false);
    for (const char* name : {"Gain", "Label", "Curve", "Surface", "Custom", "Group"}) {
        CXmlView one(init.get(), false);
        EXPECT_TRUE(SaveObject(one.View(), name, model.dictionary.GetObject(name), GetDefaultPersistencyPolicy())) << name;
    }
    ASSERT_TRUE(SaveObjects(xml.View(), model.dictionary, GetDefaultPersistencyPolicy()));
    const std::string text = xml.Text();
    EXPECT_NE(text.find("Gain.meta"), std::string::npos) << text;

    model.Set(9.0, "nine", 9.0, false, 9, 9.0);
    EXPECT_TRUE(LoadObjects(memory, model.dictionary, GetDefaultPersistencyPolicy()));
    model.Expect(4.0, "four", 2.5, true, 7, 3.0, "memory");

    model.Set(9.0, "nine", 9.0, false, 9, 9.0);
    CXmlView reread(init.get(), false);
    ASSERT_TRUE(reread.Parse(text));
    EXPECT_TRUE(LoadObjects(reread.View(), model.dictionary, GetDefaultPersistencyPolicy()));
    model.Expect(4.0, "four", 2.5, true, 7, 3.0, "xml");

    // A partial source: only what it holds changes.
    CXmlView partial(init.get(), true);
    partial.View().WriteDouble("Gain", 6.0);
    model.Set(9.0, "nine", 9.0, false, 9, 9.0);
    EXPECT_TRUE(LoadObjects(partial.View(), model.dictionary, GetDefaultPersistencyPolicy()));
    model.Expect(6.0, "nine", 9.0, false, 9, 9.0, "partial");
}

TEST(DynamicInterfaceTest, LockedParameterResistsPresetsButNotInitialStates)
{
    CModel model;
    auto preset = MakeContext("Preset");
    auto init = MakeContext("Init");
    model.Set(4.0, "four", 2.5, true, 7, 3.0);
    CMemDataObject presetData(preset.get());
    ASSERT_TRUE(SaveObjects(presetData, model.dictionary, GetDefaultPersistencyPolicy()));
    CMemDataObject initData(init.get());
    ASSERT_TRUE(SaveObjects(initData, model.dictionary, GetDefaultPersistencyPolicy()));

    model.SetLocked(true);
    model.Set(9.0, "nine", 9.0, false, 9, 9.0);
    EXPECT_TRUE(LoadObjects(presetData, model.dictionary, GetDefaultPersistencyPolicy()));
    EXPECT_EQ(model.gain.GetValue(), 9.0);
    EXPECT_TRUE(model.IsLocked());
    EXPECT_STREQ(model.label.GetValue(), "four");

    EXPECT_TRUE(LoadObjects(initData, model.dictionary, GetDefaultPersistencyPolicy()));
    EXPECT_EQ(model.gain.GetValue(), 4.0);
    EXPECT_FALSE(model.IsLocked());
}

// Entries of the wrong kinds everywhere.
class CHostileModelWriter
{
public:
    static void Write(Velk::Serialization::IWriteDataStream& s)
    {
        s.WriteString("Gain", "not a number");
        s.WriteDouble("Gain.meta", 1.0);
        s.WriteDouble("Label", 3.0);
        s.WriteString("Curve", "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}");
        s.WriteInt("Surface", 12);
        s.WriteBytes("Custom", "\xff\xfe", 2);
        s.WriteString("Group", "members");
    }
};

TEST(DynamicInterfaceTest, HostileDataLoadsWhatItCanAndResetsTheRest)
{
    CModel model;
    model.Set(4.0, "four", 2.5, true, 7, 3.0);
    CMemDataObject data;
    CHostileModelWriter::Write(data);
    data.WriteDouble("Unknown", 1.0);
    EXPECT_FALSE(LoadObjects(data, model.dictionary, GetDefaultPersistencyPolicy()));
    EXPECT_EQ(model.gain.GetValue(), 1.0);
    EXPECT_STREQ(model.label.GetValue(), "none");
    EXPECT_EQ(model.width.GetValue(), 0.0);
    EXPECT_FALSE(model.IsLocked());

    // Only the good entry of a mixed source lands.
    CMemDataObject mixed;
    CHostileModelWriter::Write(mixed);
    mixed.WriteString("Label", "good");
    model.Set(4.0, "four", 2.5, true, 7, 3.0);
    EXPECT_FALSE(LoadObjects(mixed, model.dictionary, GetDefaultPersistencyPolicy()));
    EXPECT_STREQ(model.label.GetValue(), "good");

    // Damaged XML text loads nothing and crashes nothing.
    CXmlView xml(nullptr, false);
    EXPECT_FALSE(xml.Parse("<Root><Gain.meta><locked>x</locked></Gain.meta><Curve isNull=\"maybe\"/>"));
    LoadObjects(xml.View(), model.dictionary, GetDefaultPersistencyPolicy());
}

} // namespace

namespace {

std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(VELK_TEST_DATA_DIR) + "/persistence/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DynamicInterfaceTest, StoredInitialStateLoads)
{
    CModel model;
    auto init = MakeContext("Init");
    CXmlView xml(init.get(), false);
    const std::string text = ReadFixture("model_init.xml");
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(xml.Parse(text));
    model.Set(9.0, "nine", 9.0, false, 9, 9.0);
    EXPECT_TRUE(LoadObjects(xml.View(), model.dictionary, GetDefaultPersistencyPolicy()));
    // The curve was stored under the plain "content" key.
    model.Expect(6.0, "stored", 1.5, true, 11, 2.0, "fixture");
    EXPECT_TRUE(model.IsLocked());
}

} // namespace

namespace {

class CStubAction : public Velk::DataModel::Objects::IConstAction
{
public:
    explicit CStubAction(int& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CStubAction() override { ++m_destroyed; }
    bool IsEnabled() const override { return true; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return nullptr; }
    void Execute() override {}
    bool IsRunning() const override { return false; }
    Velk::Core::IEventProvider& GetRunningEventProvider() const override { return m_events; }
    // Never asked for here.
    const Velk::DataModel::Objects::IConstActionInfo& GetInfo() const override { return *m_info; }

private:
    int& m_destroyed;
    mutable Velk::Core::CEventProvider m_events;
    const Velk::DataModel::Objects::IConstActionInfo* m_info = nullptr;
};

TEST(DynamicInterfaceTest, ActionsAnswerOnlyTheirInterface)
{
    int destroyed = 0;
    CModelDynamicObjectFactory factory;
    CStubAction kept(destroyed);
    {
        std::unique_ptr<Velk::Runtime::CDynamicObject> object(
            factory.Create(static_cast<const Objects::IConstAction*>(&kept), false));
        EXPECT_EQ(object->GetConstInterface(Velk::Runtime::ModelInterfaceIds::kConstAction),
                  static_cast<const Objects::IConstAction*>(&kept));
        EXPECT_EQ(object->GetMemberCount(), 1);
    }
    EXPECT_EQ(destroyed, 0);
    delete factory.Create(static_cast<const Objects::IConstAction*>(new CStubAction(destroyed)), true);
    EXPECT_EQ(destroyed, 1);
}

class CStubCollection : public Velk::DataModel::ICollection
{
public:
    explicit CStubCollection(int& destroyed) : m_destroyed(destroyed) {}
    ~CStubCollection() override { ++m_destroyed; }

    int32_t GetCount() const override { return 0; }
    void SetCount(int32_t) override {}
    Velk::Core::TIArgEventProvider<int>& GetCountChangingEventProvider() const override { return m_countChanging; }
    Velk::Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
    Velk::DataModel::ICollectionItem* GetItem(int) const override { return nullptr; }
    bool PreCompile() override { return true; }
    int GetState() const override { return 0; }

private:
    int& m_destroyed;
    mutable Velk::Core::TArgEventProvider<int> m_countChanging;
    mutable Velk::Core::CEventProvider m_changed;
};

TEST(DynamicInterfaceTest, CollectionsAnswerTheirInterfacesAndOwnPerFlag)
{
    using Velk::DataModel::ICollection;
    using Velk::DataModel::IConstCollection;
    namespace Ids = Velk::Runtime::ModelInterfaceIds;
    int destroyed = 0;
    CModelDynamicObjectFactory factory;
    CStubCollection kept(destroyed);
    {
        std::unique_ptr<Velk::Runtime::CDynamicObject> writable(factory.Create(static_cast<ICollection*>(&kept), false));
        EXPECT_EQ(writable->GetMemberCount(), 2);
        EXPECT_EQ(writable->GetConstInterface(Ids::kConstCollection), static_cast<const IConstCollection*>(&kept));
        EXPECT_EQ(writable->GetInterface(Ids::kCollection), static_cast<ICollection*>(&kept));
        std::unique_ptr<Velk::Runtime::CDynamicObject> readOnly(
            factory.Create(static_cast<const IConstCollection*>(&kept), false));
        EXPECT_EQ(readOnly->GetMemberCount(), 1);
        EXPECT_EQ(readOnly->GetInterface(Ids::kCollection), nullptr);
    }
    EXPECT_EQ(destroyed, 0);
    delete factory.Create(static_cast<ICollection*>(new CStubCollection(destroyed)), true);
    EXPECT_EQ(destroyed, 1);
    delete factory.Create(static_cast<const IConstCollection*>(new CStubCollection(destroyed)), true);
    EXPECT_EQ(destroyed, 2);
}

} // namespace
