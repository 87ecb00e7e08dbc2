#include "PersistencyTestSupport.h"

#include "core/events/TCommand.h"
#include "datamodel/groups/CObjectsGroup.h"
#include "datamodel/persistence/ModelObjectInfo.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VelkPersistencyTest;
using Velk::Serialization::CMemDataObject;

namespace {

class CLambdaCommand : public Velk::Core::ICommand
{
public:
    explicit CLambdaCommand(std::function<void()> f)
        : m_f(std::move(f))
    {
    }
    void Execute() override { m_f(); }

private:
    std::function<void()> m_f;
};

// A parameter from 0 to 10 with its metadata.
struct SParam
{
    SParam(const char* name, double value, double defaultValue = 1.0)
    {
        auto& info = param.GetWritableInfo();
        info.SetName(name);
        info.SetMax(10.0);
        info.SetDefault(defaultValue);
        param.SetValue(value);
    }
    // Metadata must be complete before the info clones it.
    void Attach() { param.GetWritableInfo().SetMetaDataFactory(&meta); }
    std::unique_ptr<Velk::Runtime::CDynamicObject> Wrap()
    {
        return std::unique_ptr<Velk::Runtime::CDynamicObject>(CModelDynamicObjectFactory().Create(
            static_cast<IParam*>(&param), false));
    }
    CTestMetaData meta;
    CCaptureParam param;
};

TEST(MetadataSerializationTest, MetaEntryIsWrittenBeforeTheValue)
{
    SParam gain("Gain", 4.0);
    gain.meta.AddParam("locked", 0.0);
    gain.Attach();
    auto object = gain.Wrap();
    CXmlView xml(nullptr, false, 1);
    ASSERT_TRUE(SaveObject(xml.View(), "Gain", object.get(), GetDefaultPersistencyPolicy()));
    const std::string text = xml.Text();
    const size_t meta = text.find("<Gain.meta");
    const size_t value = text.find("<Gain>");
    ASSERT_NE(meta, std::string::npos) << text;
    ASSERT_NE(value, std::string::npos) << text;
    EXPECT_LT(meta, value) << text;
}

TEST(MetadataSerializationTest, NonPersistentObjectKeepsItsMetadataButNotItsValue)
{
    SParam gain("Gain", 4.0);
    gain.meta.AddParam("persistent", 0.0);
    CCaptureParam& locked = gain.meta.AddParam("locked", 1.0);
    gain.Attach();
    auto object = gain.Wrap();
    auto init = MakeContext("Init");
    CMemDataObject data(init.get());
    EXPECT_TRUE(SaveObject(data, "Gain", object.get(), GetDefaultPersistencyPolicy()));
    EXPECT_TRUE(data.Has("Gain.meta"));
    EXPECT_FALSE(data.Has("Gain"));

    data.WriteDouble("Gain", 9.0);
    locked.SetValue(0.0);
    EXPECT_TRUE(LoadObject(data, "Gain", object.get(), GetDefaultPersistencyPolicy()));
    EXPECT_EQ(gain.param.GetValue(), 4.0);
    EXPECT_EQ(locked.GetValue(), 1.0);
}

TEST(MetadataSerializationTest, PriorityObjectsLoadFirst)
{
    std::vector<std::unique_ptr<SParam>> params;
    CDynamicObjectsDictionary dictionary;
    std::vector<std::string> order;
    std::vector<std::unique_ptr<CLambdaCommand>> listeners;
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (const char* name : names) {
        auto p = std::make_unique<SParam>(name, 2.0);
        if (std::string(name) == "d" || std::string(name) == "b")
            p->meta.AddParam("persistence_priority", 1.0);
        p->Attach();
        listeners.push_back(std::make_unique<CLambdaCommand>([&order, name] { order.push_back(name); }));
        p->param.GetValueChangedEventProvider().AddListener(listeners.back().get());
        dictionary.AddObject(name, CModelDynamicObjectFactory().Create(static_cast<IParam*>(&p->param), false), true);
        params.push_back(std::move(p));
    }
    CMemDataObject data;
    for (const char* name : names)
        data.WriteDouble(name, 5.0);
    order.clear();
    EXPECT_TRUE(LoadObjects(data, dictionary, GetDefaultPersistencyPolicy()));
    ASSERT_EQ(order.size(), 6u);
    std::sort(order.begin(), order.begin() + 2);
    EXPECT_EQ(order[0], "b");
    EXPECT_EQ(order[1], "d");
    for (auto& p : params)
        for (auto& l : listeners)
            p->param.GetValueChangedEventProvider().RemoveListener(l.get());
}

// Writes whatever its function writes.
class CFnWriter : public Velk::Serialization::ISerialize
{
public:
    explicit CFnWriter(std::function<bool(Velk::Serialization::IWriteDataStream&)> f)
        : m_f(std::move(f))
    {
    }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override { return m_f(stream); }

private:
    std::function<bool(Velk::Serialization::IWriteDataStream&)> m_f;
};

void WriteLockedGain(Velk::Serialization::IWriteDataStream& data, double locked, double value)
{
    data.WriteObject("Gain.meta", CFnWriter([locked](Velk::Serialization::IWriteDataStream& s) {
                         return s.WriteDouble("locked", locked);
                     }));
    data.WriteDouble("Gain", value);
}

TEST(MetadataSerializationTest, RefusedLockedItemKeepsItsValue)
{
    SParam gain("Gain", 2.0);
    CCaptureParam& locked = gain.meta.AddParam("locked", 0.0);
    gain.Attach();
    auto object = gain.Wrap();
    auto preset = MakeContext("Preset");
    auto init = MakeContext("Init");

    // Unlocked now, locked in the file: a preset restores the value, not the lock.
    CMemDataObject lockedFile(preset.get());
    WriteLockedGain(lockedFile, 1.0, 4.0);
    EXPECT_TRUE(LoadObject(lockedFile, "Gain", object.get(), GetDefaultPersistencyPolicy()));
    EXPECT_EQ(locked.GetValue(), 0.0);
    EXPECT_EQ(gain.param.GetValue(), 4.0);

    // Locked now, unlocked in the file: a preset changes neither.
    locked.SetValue(1.0);
    CMemDataObject unlockedFile(preset.get());
    WriteLockedGain(unlockedFile, 0.0, 6.0);
    EXPECT_TRUE(LoadObject(unlockedFile, "Gain", object.get(), GetDefaultPersistencyPolicy()));
    EXPECT_EQ(locked.GetValue(), 1.0);
    EXPECT_EQ(gain.param.GetValue(), 4.0);

    // An initial state restores both.
    CMemDataObject initFile(init.get());
    WriteLockedGain(initFile, 0.0, 6.0);
    EXPECT_TRUE(LoadObject(initFile, "Gain", object.get(), GetDefaultPersistencyPolicy()));
    EXPECT_EQ(locked.GetValue(), 0.0);
    EXPECT_EQ(gain.param.GetValue(), 6.0);

    // Saving in a preset leaves the lock state out.
    CMemDataObject saved(preset.get());
    ASSERT_TRUE(SaveObject(saved, "Gain", object.get(), GetDefaultPersistencyPolicy()));
    EXPECT_FALSE(saved.Has("Gain.meta"));
    EXPECT_TRUE(saved.Has("Gain"));
}

TEST(MetadataSerializationTest, MissingMetaEntryResetsItemsOnlyInCompleteSources)
{
    SParam gain("Gain", 2.0);
    CCaptureParam& flag = gain.meta.AddParam("flag", 5.0, true, 3.0);
    gain.Attach();
    auto object = gain.Wrap();
    CXmlView partial(nullptr, true);
    partial.View().WriteDouble("Gain", 7.0);
    EXPECT_TRUE(LoadObject(partial.View(), "Gain", object.get(), nullptr));
    EXPECT_EQ(flag.GetValue(), 5.0);
    EXPECT_EQ(gain.param.GetValue(), 7.0);

    CMemDataObject complete;
    complete.WriteDouble("Gain", 8.0);
    EXPECT_TRUE(LoadObject(complete, "Gain", object.get(), nullptr));
    EXPECT_EQ(flag.GetValue(), 3.0);
    EXPECT_EQ(gain.param.GetValue(), 8.0);
}

TEST(MetadataSerializationTest, DictionarySaveReportsObjectsWithoutSerializer)
{
    SParam gain("Gain", 2.0);
    CDynamicObjectsDictionary dictionary;
    dictionary.AddObject("Gain", gain.Wrap().release(), true);
    dictionary.AddObject("Bare", new Velk::Runtime::CDynamicObject(), true);
    CMemDataObject data;
    EXPECT_FALSE(SaveObjects(data, dictionary, nullptr));
    EXPECT_TRUE(data.Has("Gain"));
    // Loading skips it without failing.
    EXPECT_TRUE(LoadObjects(data, dictionary, nullptr));
}

TEST(MetadataSerializationTest, ObjectWithoutMetadataIgnoresThePolicy)
{
    SParam gain("Gain", 2.0);
    auto object = gain.Wrap();
    for (const char* context : {"Preset", "Init", "", "Anything"}) {
        auto attributes = MakeContext(context);
        CMemDataObject data(attributes.get());
        EXPECT_TRUE(SaveObject(data, "Gain", object.get(), GetDefaultPersistencyPolicy()));
        EXPECT_TRUE(data.Has("Gain"));
        EXPECT_FALSE(data.Has("Gain.meta"));
        gain.param.SetValue(9.0);
        EXPECT_TRUE(LoadObject(data, "Gain", object.get(), GetDefaultPersistencyPolicy()));
        EXPECT_EQ(gain.param.GetValue(), 2.0);
    }
}

TEST(MetadataSerializationTest, Accessors)
{
    SParam a("A", 1.0);
    a.meta.AddParam("read_only", -1.0);
    a.meta.AddParam("persistent", -1.0);
    a.meta.AddParam("is_reference", 0.5);
    a.meta.AddParam("persistence_priority", 2.0);
    a.Attach();
    const IConstObjectInfo* info = &a.param.GetInfo();
    EXPECT_FALSE(IsReadOnly(info));
    EXPECT_FALSE(IsPersistent(info));
    EXPECT_TRUE(GetDefaultPersistencyPolicy()->CanSave(nullptr, info));
    EXPECT_TRUE(IsReference(info));
    auto object = a.Wrap();
    EXPECT_TRUE(HasPersistencePriority(object.get()));
    EXPECT_FALSE(GetLockedItem(info->GetMetaDataFactory()));
    EXPECT_STREQ(GetModelObjectTypeId(object.get()), Velk::Runtime::ModelInterfaceIds::kConstCaptureParam);

    SParam plain("B", 1.0);
    EXPECT_TRUE(IsPersistent(&plain.param.GetInfo()));
    EXPECT_FALSE(IsReadOnly(nullptr));
    EXPECT_FALSE(HasPersistencePriority(nullptr));
    EXPECT_EQ(GetModelObjectTypeId(nullptr), nullptr);
}

TEST(MetadataSerializationTest, ResetToDefaultValuesWalksGroups)
{
    SParam a("A", 4.0, 1.0);
    CCaptureString s("text");
    s.GetWritableInfo().SetDefaultValue("none");
    CModelDynamicObjectFactory factory;
    auto objectA = std::unique_ptr<Velk::Runtime::CDynamicObject>(factory.Create(static_cast<IParam*>(&a.param), false));
    auto objectS = std::unique_ptr<Velk::Runtime::CDynamicObject>(factory.Create(static_cast<IString*>(&s), false));
    CObjectsGroup inner;
    inner.AddObject("s", objectS.get());
    auto innerObject = std::unique_ptr<Velk::Runtime::CDynamicObject>(factory.Create(static_cast<IObjectsGroup*>(&inner), false));
    CObjectsGroup outer;
    outer.AddObject("a", objectA.get());
    outer.AddObject("inner", innerObject.get());
    auto outerObject = std::unique_ptr<Velk::Runtime::CDynamicObject>(factory.Create(static_cast<IObjectsGroup*>(&outer), false));
    // A group holding itself must not loop.
    inner.AddObject("self", innerObject.get());

    EXPECT_TRUE(ResetToDefaultValues(outerObject.get()));
    EXPECT_EQ(a.param.GetValue(), 1.0);
    EXPECT_STREQ(s.GetValue(), "none");
    EXPECT_STREQ(GetModelObjectTypeId(outerObject.get()), Velk::Runtime::ModelInterfaceIds::kConstObjectsGroup);
    Velk::Runtime::CDynamicObject bare;
    EXPECT_FALSE(ResetToDefaultValues(&bare));
    // Members must outlive their membership.
    outer.Disconnect();
    inner.Disconnect();
}

TEST(MetadataSerializationTest, MetadataThatLeadsBackToItselfEnds)
{
    SParam gain("Gain", 2.0);
    CCaptureParam& flag = gain.meta.AddParam("flag", 1.0);
    // The item's own metadata is the object's metadata: a cycle.
    flag.GetWritableInfo().SetMetaDataFactory(&gain.meta);
    gain.Attach();
    auto object = gain.Wrap();
    CMemDataObject data;
    EXPECT_TRUE(SaveObject(data, "Gain", object.get(), GetDefaultPersistencyPolicy()));
    EXPECT_TRUE(data.Has("Gain.meta"));
    gain.param.SetValue(5.0);
    EXPECT_TRUE(LoadObject(data, "Gain", object.get(), GetDefaultPersistencyPolicy()));
    EXPECT_EQ(gain.param.GetValue(), 2.0);
    // The test's shared items would otherwise keep themselves alive.
    flag.GetWritableInfo().SetMetaDataFactory(nullptr);
}

} // namespace
