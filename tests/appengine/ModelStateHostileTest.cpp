#include "AppEngineTestSupport.h"
#include "StreamTestSupport.h"

#include "core/serialization/CTypeSerializer.h"
#include "core/serialization/XmlMarkupScan.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "datamodel/values/GenericPropertyValueWrapper.h"

#include <functional>

using namespace AppEngineTest;
using Velk::Serialization::ISerialize;
using Velk::Serialization::IWriteDataStream;

namespace {

// Writes whatever a function writes.
class CWriter : public ISerialize
{
public:
    explicit CWriter(std::function<bool(IWriteDataStream&)> write)
        : m_write(std::move(write))
    {
    }
    bool SerializeTo(IWriteDataStream& stream) const override { return m_write(stream); }

private:
    std::function<bool(IWriteDataStream&)> m_write;
};

CWriter ParamEntry(const char* name, double value)
{
    return CWriter([=](IWriteDataStream& s) { return s.WriteString("name", name) && s.WriteDouble("value", value); });
}

TEST(ModelStateHostileTest, CountsAreBoundedByTheEntriesPresent)
{
    struct SCase
    {
        int count;
        bool incremental;
        size_t entries;
        bool result;
    };
    // Entries in place are read in place; no new entry is made without its
    // object in the stream.
    for (const SCase& c : {SCase {1000000000, false, 2, false}, SCase {1000000000, true, 2, true},
                           SCase {-3, false, 2, false}, SCase {-3, true, 2, true}}) {
        CMemDataObject stream;
        stream.WriteInt("version", 5);
        stream.WriteObject("params", CWriter([&](IWriteDataStream& s) {
                               return s.WriteInt("pCount", c.count) && s.WriteObject("p0", ParamEntry("a", 1.0));
                           }));
        CModelState state;
        CSkinModel model(nullptr, nullptr);
        model.AddParam("x", MakeParam("x", 0, 1, 0), nullptr, true);
        model.AddParam("y", MakeParam("y", 0, 1, 0), nullptr, true);
        model.AddPersistentObject("x", nullptr, false);
        model.AddPersistentObject("y", nullptr, false);
        model.CaptureState(state, nullptr, false);
        CIncrementalView incremental(stream);
        const bool read = c.incremental ? state.DeSerializeFrom(incremental) : state.DeSerializeFrom(stream);
        EXPECT_EQ(read, c.result) << c.count;
        EXPECT_EQ(state.GetParams().size(), c.entries) << c.count;
    }
}

TEST(ModelStateHostileTest, FailedCompleteReadLeavesTheModelUntouched)
{
    CSkinModel model(nullptr, nullptr);
    CCaptureParam* gain = MakeParam("gain", 0, 10, 1);
    gain->SetValue(5.0);
    model.AddParam("gain", gain, nullptr, true);
    model.AddPersistentObject("gain", nullptr, false);

    for (const char* damage : {"no state", "no count", "bad entry"}) {
        CMemDataObject stream;
        const std::string what = damage;
        if (what != "no state")
            stream.WriteObject("state", CWriter([&](IWriteDataStream& s) {
                                   bool ok = s.WriteInt("version", 5);
                                   return ok && s.WriteObject("params", CWriter([&](IWriteDataStream& p) {
                                                                  if (what == "no count")
                                                                      return p.WriteObject("p0", ParamEntry("gain", 2.0));
                                                                  return p.WriteInt("pCount", 1) &&
                                                                         p.WriteObject("p0", CWriter([](IWriteDataStream& e) {
                                                                                           return e.WriteDouble("value", 2.0);
                                                                                       }));
                                                              }));
                               }));
        EXPECT_FALSE(model.DeSerializeFrom(stream)) << damage;
        EXPECT_EQ(gain->GetValue(), 5.0) << damage;
    }
}

TEST(ModelStateHostileTest, PresetsNeverLoadThePolicyMetadata)
{
    auto makeMetadata = [](double persistent, double locked) {
        auto* metadata = new CMTSharedMetadata();
        metadata->CreateParamItem("persistent", CParamInfo(kParamTypeBoolean, 0, 1, persistent, "Persistent"));
        metadata->CreateParamItem("locked", CParamInfo(kParamTypeBoolean, 0, 1, locked, "Locked"));
        return metadata;
    };
    // A state whose metadata would switch saving off and unlock the object.
    CSkinModel source(nullptr, nullptr);
    CCaptureParam* written = MakeParam("gain", 0, 10, 1);
    written->GetWritableInfo().SetMetaDataFactory(makeMetadata(0.0, 0.0), true);
    source.AddParam("gain", written, nullptr, true);
    source.AddPersistentObject("gain", nullptr, false);
    CModelState hostile;
    source.CaptureState(hostile, nullptr, true);
    ASSERT_EQ(hostile.GetMeta().size(), 1u);

    for (const char* context : {"Preset", "Project"}) {
        CSkinModel target(nullptr, nullptr);
        CCaptureParam* gain = MakeParam("gain", 0, 10, 1);
        auto* metadata = makeMetadata(1.0, 1.0);
        gain->GetWritableInfo().SetMetaDataFactory(metadata, true);
        target.AddParam("gain", gain, nullptr, true);
        target.AddPersistentObject("gain", nullptr, false);
        CModelState state(hostile);
        auto attributes = MakeContext(context);
        state.SetContextAttributes(attributes.get());
        target.ApplyState(state);
        const bool preset = std::string(context) == "Preset";
        EXPECT_EQ(metadata->GetDictionary().GetObject("persistent") != nullptr, true);
        auto* persistent = Query<IConstParam>(metadata->GetDictionary().GetObject("persistent"));
        auto* locked = Query<IConstParam>(metadata->GetDictionary().GetObject("locked"));
        ASSERT_TRUE(persistent && locked);
        EXPECT_EQ(persistent->GetValue(), preset ? 1.0 : 0.0) << context;
        EXPECT_EQ(locked->GetValue(), preset ? 1.0 : 0.0) << context;
    }
}

TEST(ModelStateHostileTest, TypedValuesComeOnlyFromClassesOfTheExpectedInterface)
{
    for (const char* type : {Velk::Math::CConstantFunction::ClassId, "{00000000-0000-0000-0000-000000000000}"}) {
        CMemDataObject stream;
        stream.WriteInt("version", 5);
        stream.WriteObject("properties", CWriter([&](IWriteDataStream& s) {
                               return s.WriteInt("pCount", 1) &&
                                      s.WriteObject("p0", CWriter([&](IWriteDataStream& e) {
                                                        return e.WriteString("name", "prop") &&
                                                               e.WriteObject("value", CWriter([&](IWriteDataStream& v) {
                                                                                 return v.WriteBool("isNull", false) &&
                                                                                        v.WriteString("type", type);
                                                                             }));
                                                    }));
                           }));
        CModelState state;
        EXPECT_FALSE(state.DeSerializeFrom(stream)) << type;
        EXPECT_TRUE(state.GetProperties().empty());
        // An incremental stream keeps the entry, without a value.
        CIncrementalView incremental(stream);
        EXPECT_TRUE(state.DeSerializeFrom(incremental));
        ASSERT_EQ(state.GetProperties().size(), 1u);
        EXPECT_EQ(state.GetProperties().front().GetValue(), nullptr);

        CSkinModel model(nullptr, nullptr);
        auto* property = new CCaptureCustomProperty();
        property->SetValue(CFunctionPropertyValue(CConstantFunction(3.0)));
        model.AddCustomProperty("prop", property, nullptr, true);
        model.AddPersistentObject("prop", nullptr, false);
        model.ApplyState(state);
        auto* value = dynamic_cast<const CFunctionPropertyValue*>(&property->GetValue());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetFunction()->Evaluate(0.0), 3.0);
    }
}

TEST(ModelStateHostileTest, DeeplyNestedGroupsStop)
{
    std::function<bool(IWriteDataStream&, int)> nest = [&](IWriteDataStream& s, int depth) {
        bool ok = s.WriteInt("version", 5);
        if (depth == 0)
            return ok;
        return ok && s.WriteObject("groups", CWriter([&, depth](IWriteDataStream& g) {
                                       return g.WriteInt("gCount", 1) &&
                                              g.WriteObject("g0", CWriter([&, depth](IWriteDataStream& e) {
                                                                return e.WriteString("name", "g") &&
                                                                       e.WriteObject("value", CWriter([&, depth](IWriteDataStream& v) {
                                                                                         return nest(v, depth - 1);
                                                                                     }));
                                                            }));
                                   }));
    };
    CMemDataObject deep;
    ASSERT_TRUE(nest(deep, 200));
    CModelState state;
    EXPECT_FALSE(state.DeSerializeFrom(deep));

    CMemDataObject shallow;
    ASSERT_TRUE(nest(shallow, 3));
    EXPECT_TRUE(state.DeSerializeFrom(shallow));
    ASSERT_EQ(state.GetGroups().size(), 1u);
}

} // namespace

// tinyxml2 reads values in an end tag, which is no XML: a state holding a
// value longer than a data document may hold there is refused like one in a
// start tag, naming it.
TEST(ModelStateHostileTest, AValueTooLongInAnEndTagIsRefused)
{
    const std::string pad(Velk::Serialization::kMaxXmlDataBytes + 1, 'p');
    const std::string text = "<Root><X></X pad=\"" + pad + "\"/></Root>";
    CXmlDataObject data("Root", 0);
    EXPECT_FALSE(data.Parse(text.data(), text.size()));
    EXPECT_TRUE(data.WasReadRefused());
    EXPECT_NE(data.GetReadError().find("attribute 'pad' of <X> is longer than 16777216 bytes"), std::string::npos)
        << data.GetReadError();
    EXPECT_EQ(data.GetElement(), nullptr);
}
