#include "core/runtime/CDynamicObject.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CMTCaptureObjects.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "datamodel/metadata/CNamedAction.h"
#include "datamodel/metadata/CNamedObjectsFactoryAggregate.h"
#include "datamodel/metadata/TConstValueIteratorMux.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/proxies/ProxyInterfaceIds.h"
#include "tests/datamodel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Velk::DataModel;
using namespace Velk::DataModel::Objects;
using Velk::Containers::IConstValueIterator;
namespace Ids = Velk::DataModel::ProxyInterfaceIds;

using IConstCaptureParam = TIConstCaptureObject<double, IConstParamInfo>;
using ICaptureParam = TICaptureObject<double, IConstParamInfo>;
using IConstCaptureString = TIConstCaptureObject<const char*, IConstStringInfo>;
using ICaptureString = TICaptureObject<const char*, IConstStringInfo>;

// Dictionary names come in hash order: compare them sorted.
std::vector<std::string> Names(IConstValueIterator<const char*>* iterator, bool sorted = true)
{
    std::vector<std::string> names;
    if (!iterator)
        return names;
    for (iterator->Start(); !iterator->IsDone(); iterator->Next())
        names.emplace_back(iterator->GetValue());
    delete iterator;
    if (sorted)
        std::sort(names.begin(), names.end());
    return names;
}

// Reads a parameter item through a proxy made for the calling thread.
double ReadParam(const Velk::Runtime::INamedObjectsFactory& factory, const char* name)
{
    auto* proxy = static_cast<IConstCaptureParam*>(factory.CreateObject(name, Ids::kConstCaptureParam, nullptr));
    if (!proxy)
        return -1.0;
    const double value = proxy->GetValue();
    factory.DestroyObject(proxy, Ids::kConstCaptureParam);
    return value;
}

std::string ReadString(const Velk::Runtime::INamedObjectsFactory& factory, const char* name)
{
    auto* proxy = static_cast<IConstCaptureString*>(factory.CreateObject(name, Ids::kConstCaptureString, nullptr));
    if (!proxy)
        return "<none>";
    const char* value = proxy->GetValue();
    std::string result = value ? value : "<null>";
    factory.DestroyObject(proxy, Ids::kConstCaptureString);
    return result;
}

TEST(Metadata, ItemsHaveTheirDescriptionsDefaultsAndAccess)
{
    CMTSharedMetadata meta;
    meta.AddLockedParam();
    meta.AddMaxSlopeParam(1250.0);
    meta.AddPersistenceContext("Preset");
    meta.AddLockContext("Skin");
    EXPECT_EQ(Names(meta.GetNames()),
              (std::vector<std::string> {"lock_context", "locked", "max_slope", "persistence_context"}));

    auto* locked = static_cast<IConstCaptureParam*>(meta.CreateObject("locked", Ids::kConstCaptureParam, nullptr));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetValue(), 1.0);
    EXPECT_STREQ(locked->GetInfo().GetName(), "Locked");
    EXPECT_STREQ(locked->GetInfo().GetComment(), "Item is Locked when loading presets");
    EXPECT_EQ(locked->GetInfo().GetType(), kParamTypeBoolean);
    char* text = locked->GetValueAsText();
    EXPECT_STREQ(text, "On");
    delete[] text;
    EXPECT_TRUE(meta.DestroyObject(locked, Ids::kConstCaptureParam));
    EXPECT_EQ(meta.CreateObject("locked", Ids::kCaptureParam, nullptr), nullptr);

    auto* slope = static_cast<IConstCaptureParam*>(meta.CreateObject("max_slope", Ids::kConstCaptureParam, nullptr));
    ASSERT_NE(slope, nullptr);
    EXPECT_EQ(slope->GetInfo().GetMax(), 1250.0);
    EXPECT_EQ(slope->GetInfo().GetMin(), 0.0);
    EXPECT_EQ(slope->GetValue(), 1250.0);
    EXPECT_TRUE(meta.DestroyObject(slope, Ids::kConstCaptureParam));

    EXPECT_EQ(ReadString(meta, "persistence_context"), "Preset");
    EXPECT_EQ(meta.CreateObject("persistence_context", Ids::kCaptureString, nullptr), nullptr);
    auto* lockContext = static_cast<ICaptureString*>(meta.CreateObject("lock_context", Ids::kCaptureString, nullptr));
    ASSERT_NE(lockContext, nullptr);
    EXPECT_STREQ(lockContext->GetInfo().GetName(), "Lock Context");
    lockContext->SetValue("Preset;Undo");
    EXPECT_TRUE(meta.DestroyObject(lockContext, Ids::kCaptureString));
    EXPECT_EQ(ReadString(meta, "lock_context"), "Preset;Undo");

    CMTSharedMetadata writable;
    writable.AddLockedParam(false);
    auto* flag = static_cast<ICaptureParam*>(writable.CreateObject("locked", Ids::kCaptureParam, nullptr));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetValue(), 0.0);
    EXPECT_STREQ(flag->GetInfo().GetComment(), "If true, item is Locked when loading presets");
    flag->SetValue(1.0);
    EXPECT_TRUE(writable.DestroyObject(flag, Ids::kCaptureParam));
    EXPECT_EQ(ReadParam(writable, "locked"), 1.0);
}

TEST(Metadata, ARefusedNameKeepsTheFirstItem)
{
    CMTSharedMetadata meta;
    CParamInfo first(kParamTypeContinuous, 0.0, 1.0, 0.25, "First");
    CParamInfo second(kParamTypeContinuous, 0.0, 1.0, 0.75, "Second");
    EXPECT_NE(meta.CreateParamItem("p", first), nullptr);
    EXPECT_EQ(meta.CreateParamItem("p", second), nullptr);
    EXPECT_EQ(meta.CreateParamItem("", second), nullptr);
    EXPECT_EQ(ReadParam(meta, "p"), 0.25);
}

// A described parameter carries a clone of the set; another thread reads and
// writes the clone's items through proxies while the original stays apart.
TEST(Metadata, AClonedSetIsServedToAnotherThread)
{
    CMTSharedMetadata meta(5);
    meta.AddLockedParam(false);
    meta.AddMaxSlopeParam(1250.0);
    meta.AddPersistenceContext("Preset");
    auto* locked = static_cast<ICaptureParam*>(meta.CreateObject("locked", Ids::kCaptureParam, nullptr));
    locked->SetValue(1.0);
    meta.DestroyObject(locked, Ids::kCaptureParam);

    CParamInfo described(kParamTypeContinuous, 0.0, 1.0, 0.5, "Level", "", "", nullptr, nullptr, &meta);
    const auto* clone = dynamic_cast<const CMTSharedMetadata*>(described.GetMetaDataFactory());
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, &meta);
    EXPECT_EQ(clone->GetSetting(), 0);
    EXPECT_EQ(Names(clone->GetNames()), Names(meta.GetNames()));

    double lockedSeen = -1.0, slopeSeen = -1.0;
    std::string contextSeen;
    bool slopeWritable = true;
    std::thread gui([&] {
        const Velk::Runtime::INamedObjectsFactory& factory = *described.GetMetaDataFactory();
        lockedSeen = ReadParam(factory, "locked");
        slopeSeen = ReadParam(factory, "max_slope");
        contextSeen = ReadString(factory, "persistence_context");
        slopeWritable = factory.CreateObject("max_slope", Ids::kCaptureParam, nullptr) != nullptr;
        auto* flag = static_cast<ICaptureParam*>(factory.CreateObject("locked", Ids::kCaptureParam, nullptr));
        if (flag) {
            flag->SetValue(0.0);
            factory.DestroyObject(flag, Ids::kCaptureParam);
        }
    });
    gui.join();
    EXPECT_EQ(lockedSeen, 1.0);
    EXPECT_EQ(slopeSeen, 1250.0);
    EXPECT_EQ(contextSeen, "Preset");
    EXPECT_FALSE(slopeWritable);
    EXPECT_EQ(ReadParam(*clone, "locked"), 0.0);
    EXPECT_EQ(ReadParam(meta, "locked"), 1.0);
}

TEST(Metadata, ExtraFactoriesAreAskedFirstAndTheirNamesFollow)
{
    CMTSharedMetadata meta;
    meta.AddLockedParam(false);
    // Without extra factories the names come straight from the dictionary.
    std::unique_ptr<IConstValueIterator<const char*>> plain(meta.GetNames());
    EXPECT_EQ(dynamic_cast<Velk::Containers::TConstValueIteratorMux<const char*>*>(plain.get()), nullptr);

    CMTSharedMetadata extra;
    extra.AddLockedParam();
    extra.AddPersistenceContext("Init");
    meta.AddFactory(extra);
    // The set's own names first, then the extra factories'.
    const auto names = Names(meta.GetNames(), false);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "locked");
    EXPECT_EQ(names[1] + names[2], names[1] == "locked" ? "lockedpersistence_context" : "persistence_contextlocked");
    // The extra "locked" (read-only, 1) shadows the set's own (writable, 0)
    // where it answers; the set answers the rest.
    EXPECT_EQ(ReadParam(meta, "locked"), 1.0);
    auto* own = static_cast<ICaptureParam*>(meta.CreateObject("locked", Ids::kCaptureParam, nullptr));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetValue(), 0.0);
    EXPECT_TRUE(meta.DestroyObject(own, Ids::kCaptureParam));
    EXPECT_EQ(ReadString(meta, "persistence_context"), "Init");

    std::unique_ptr<Velk::Runtime::IClonableNamedObjectsFactory> copy(meta.Clone());
    EXPECT_EQ(Names(copy->GetNames()), Names(meta.GetNames()));
    EXPECT_EQ(ReadString(*copy, "persistence_context"), "Init");
}

class CListIterator : public IConstValueIterator<const char*>
{
public:
    explicit CListIterator(std::vector<const char*> values)
        : m_values(std::move(values))
        , m_position(m_values.size())
    {
    }
    bool IsDone() const override { return m_position >= m_values.size(); }
    void Stop() override { m_position = m_values.size(); }
    void Start() override { m_position = 0; }
    void Next() override { ++m_position; }
    const char* GetValue() const override { return m_values[m_position]; }

private:
    std::vector<const char*> m_values;
    size_t m_position;
};

TEST(Metadata, IteratorMultiplexersSkipEmptyAndMissingIterators)
{
    Velk::Containers::TConstValueIteratorMux<const char*> pair(new CListIterator({}), new CListIterator({"a", "b"}));
    std::vector<std::string> seen;
    for (pair.Start(); !pair.IsDone(); pair.Next())
        seen.emplace_back(pair.GetValue());
    EXPECT_EQ(seen, (std::vector<std::string> {"a", "b"}));
    pair.Start();
    pair.Stop();
    EXPECT_TRUE(pair.IsDone());

    Velk::Containers::TConstValueIteratorStdMux<const char*> list(
        {nullptr, new CListIterator({}), new CListIterator({"x"}), nullptr, new CListIterator({}),
         new CListIterator({"y", "z"})});
    EXPECT_TRUE(list.IsDone());
    seen.clear();
    for (list.Start(); !list.IsDone(); list.Next())
        seen.emplace_back(list.GetValue());
    EXPECT_EQ(seen, (std::vector<std::string> {"x", "y", "z"}));
    list.Start();
    list.Stop();
    EXPECT_TRUE(list.IsDone());

    Velk::Containers::TConstValueIteratorStdMux<const char*> none({});
    none.Start();
    EXPECT_TRUE(none.IsDone());
}

} // namespace

TEST(Metadata, NamedActionsReadTheirObjectThroughItsAddress)
{
    Velk::DataModel::Objects::CAction undo;
    Velk::DataModel::Objects::CAction* present = &undo;
    Velk::DataModel::Objects::CAction* missing = nullptr;
    Velk::DataModel::Objects::CNamedAction a("Undo", &present);
    Velk::DataModel::Objects::CNamedAction b("Redo", &missing);
    EXPECT_STREQ(a.name, "Undo");
    EXPECT_EQ(a.action, static_cast<Velk::DataModel::Objects::IConstAction*>(&undo));
    EXPECT_EQ(b.action, nullptr);
}

TEST(Metadata, CustomPropertyItemsAnswerFilesAndProxies)
{
    using namespace Velk::DataModel;
    using namespace Velk::DataModel::Objects;
    namespace Ids = Velk::DataModel::ProxyInterfaceIds;
    using IConstCustom = TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
    CMTSharedMetadata meta;
    ASSERT_NE(meta.CreateCustomPropertyItem("impulse", CCustomPropertyInfo("Impulse")), nullptr);
    ASSERT_NE(meta.CreateConstCustomPropertyItem("shown", CCustomPropertyInfo("Shown")), nullptr);
    auto* writable = meta.GetDictionary().GetObject("impulse");
    auto* shown = meta.GetDictionary().GetObject("shown");
    ASSERT_NE(writable, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(writable->GetInterface(ModelFaces::kFileLoader), nullptr);
    EXPECT_EQ(writable->GetInterface(ModelFaces::kFileSaver), nullptr);
    EXPECT_NE(shown->GetInterface(ModelFaces::kFileSaver), nullptr);
    EXPECT_EQ(shown->GetInterface(Ids::kValueDeSerialize), nullptr);

    auto* proxy = static_cast<IConstCustom*>(meta.CreateObject("shown", Ids::kConstCaptureCustomProperty, nullptr));
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->GetValue().IsEqual(&proxy->GetInfo().GetDefaultValue()));
    EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kConstCaptureCustomProperty));
    EXPECT_EQ(meta.CreateObject("shown", Ids::kCaptureCustomProperty, nullptr), nullptr);
}
