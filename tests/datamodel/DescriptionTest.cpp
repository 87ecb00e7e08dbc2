#include "core/events/INotify.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"
#include "datamodel/objects/CStringInfo.h"
#include "datamodel/objects/ResponseCurveAttribute.h"

#include "core/attributes/CNamedAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

using namespace Velk::DataModel;
using namespace Velk::DataModel::Objects;

namespace {

struct CountingListener : Velk::Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// Registers a counting listener on a description for the fixture's life.
class Watch
{
public:
    explicit Watch(const IConstObjectInfo& info)
        : m_provider(info.GetEventProvider())
    {
        m_provider->AddListener(&m_listener);
    }
    ~Watch()
    {
        Velk::Core::INotify* listener = &m_listener;
        m_provider->RemoveListener(listener, false);
    }
    int Count() const { return m_listener.count; }

private:
    Velk::Core::IEventProvider* m_provider;
    CountingListener m_listener;
};

// A metadata factory that counts its live copies.
class CountedFactory : public Velk::Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CountedFactory(int* live)
        : m_live(live)
    {
        ++*m_live;
    }
    ~CountedFactory() override { --*m_live; }
    void* CreateObject(const char*, const char*, Velk::System::IThreadInvoker*) const override { return nullptr; }
    bool DestroyObject(void*, const char*) const override { return false; }
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CountedFactory(m_live); }

private:
    int* m_live;
};

std::string Text(const IParamValueToText* converter, double value)
{
    char* text = nullptr;
    converter->ValueToText(value, &text);
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

// A reader over a few doubles whose incremental flag the test chooses.
class DoublesReader : public Velk::Serialization::IReadDataStream
{
public:
    explicit DoublesReader(bool incremental)
        : m_incremental(incremental)
    {
    }
    std::map<std::string, double> values;

    bool IsIncremental() const override { return m_incremental; }
    bool ReadObject(const char*, Velk::Serialization::IDeSerialize&) const override { return false; }
    bool ReadBytes(const char*, void**, unsigned*) const override { return false; }
    bool ReadBytes(const char*, void**, int*) const override { return false; }
    bool ReadString(const char*, char**) const override { return false; }
    bool ReadDouble(const char* name, double& value) const override
    {
        auto it = values.find(name);
        if (it == values.end())
            return false;
        value = it->second;
        return true;
    }
    bool ReadFloat(const char*, float&) const override { return false; }
    bool ReadInt64(const char*, int64_t&) const override { return false; }
    bool ReadInt(const char*, int&) const override { return false; }
    bool ReadBool(const char*, bool&) const override { return false; }
    bool ReadBytesInto(const char*, void*, unsigned*) const override { return false; }
    const Velk::Containers::IConstNamedAttributes* GetContext() const override { return nullptr; }

private:
    bool m_incremental;
};

class DoublesWriter : public Velk::Serialization::IWriteDataStream
{
public:
    std::map<std::string, double> values;

    bool WriteObject(const char*, const Velk::Serialization::ISerialize&) override { return false; }
    bool WriteBytes(const char*, const void*, unsigned) override { return false; }
    bool WriteString(const char*, const char*) override { return false; }
    bool WriteDouble(const char* name, const double& value) override
    {
        values[name] = value;
        return true;
    }
    bool WriteFloat(const char*, const float&) override { return false; }
    bool WriteInt64(const char*, const int64_t&) override { return false; }
    bool WriteInt(const char*, const int&) override { return false; }
    bool WriteBool(const char*, const bool&) override { return false; }
    const Velk::Containers::IConstNamedAttributes* GetContext() const override { return nullptr; }
};

} // namespace

TEST(ObjectInfo, NamesCommentsAndEquality)
{
    CObjectInfo unnamed(nullptr, nullptr);
    CObjectInfo named("Gain", "Output gain");
    EXPECT_STREQ(unnamed.GetName(), "");
    EXPECT_STREQ(unnamed.GetComment(), "");
    EXPECT_FALSE(unnamed.IsEqual(unnamed));
    EXPECT_FALSE(unnamed.IsEqual(named));
    EXPECT_TRUE(named.IsEqual(CObjectInfo("Gain", "Output gain")));
    EXPECT_FALSE(named.IsEqual(CObjectInfo("Gain", "")));

    // Built from an interface, absent texts become "" and so compare equal.
    CObjectInfo fromInterface(static_cast<const IConstObjectInfo&>(unnamed));
    EXPECT_TRUE(fromInterface.IsEqual(unnamed));
}

TEST(ObjectInfo, SettersNotifyAndCopiesCarryTheFactory)
{
    int live = 0;
    {
        CountedFactory factory(&live);
        CObjectInfo info("A", "B", &factory);
        EXPECT_EQ(live, 2); // the description holds a clone
        Watch watch(info);

        info.SetName(info.GetName()); // same pointer: unchanged, still notifies
        EXPECT_STREQ(info.GetName(), "A");
        info.SetComment(nullptr);
        EXPECT_STREQ(info.GetComment(), "");
        EXPECT_EQ(watch.Count(), 2);

        CObjectInfo copy(info);
        EXPECT_NE(copy.GetMetaDataFactory(), nullptr);
        EXPECT_NE(copy.GetMetaDataFactory(), info.GetMetaDataFactory());
        EXPECT_EQ(live, 3);

        info.CopyFrom(&info); // copying itself keeps everything
        EXPECT_STREQ(info.GetName(), "A");
        EXPECT_EQ(live, 3);
        EXPECT_EQ(watch.Count(), 3);

        CObjectInfo other("X", "Y");
        other.Assign(static_cast<const IConstObjectInfo&>(info)); // name and comment only
        EXPECT_STREQ(other.GetName(), "A");
        EXPECT_EQ(other.GetMetaDataFactory(), nullptr);
        other = info; // with the factory
        EXPECT_NE(other.GetMetaDataFactory(), nullptr);
        EXPECT_EQ(live, 4);

        info.SetMetaDataFactory(nullptr);
        EXPECT_EQ(info.GetMetaDataFactory(), nullptr);
        EXPECT_EQ(live, 3);
        EXPECT_EQ(watch.Count(), 4);

        // An unowned factory outlives the description.
        {
            CObjectInfo borrowing;
            borrowing.SetMetaDataFactory(&factory, false);
            EXPECT_EQ(borrowing.GetMetaDataFactory(), &factory);
        }
        EXPECT_EQ(live, 3);
    }
    EXPECT_EQ(live, 0);
}

TEST(ParamInfo, DefaultConvertersByType)
{
    CParamInfo integer(1, 0, 10, 0, "Steps");
    CParamInfo continuous(2, 0, 10, 0, "Amount");
    CParamInfo negative(-4, 0, 10, 0, "Odd");
    EXPECT_EQ(Text(integer.GetValueToText(), 3.6), "4");
    EXPECT_EQ(Text(continuous.GetValueToText(), 3.6), "3.60");
    EXPECT_EQ(Text(negative.GetValueToText(), 3.6), "3.60");

    CParamInfo locked(0, 0, 1, 1, "Locked", "", "Item is Locked when loading presets", new CEnumToText("Off;On", 0, false));
    EXPECT_EQ(Text(locked.GetValueToText(), 1), "On");
    EXPECT_STREQ(locked.GetUnit(), "");
    EXPECT_STREQ(locked.GetComment(), "Item is Locked when loading presets");
}

TEST(ParamInfo, NumericSettersNotifyOnlyOnChange)
{
    CParamInfo info(2, 0, 1, 0.5, "P");
    Watch watch(info);
    info.SetType(2);
    info.SetMin(0);
    info.SetMax(1);
    info.SetDefault(0.5);
    EXPECT_EQ(watch.Count(), 0);

    info.SetMin(-1);
    info.SetMax(2);
    info.SetDefault(1.5); // not clamped, not checked
    info.SetType(1);
    info.SetUnit("dB");
    info.SetUnit("dB"); // text setters always notify
    EXPECT_EQ(watch.Count(), 6);
    EXPECT_STREQ(info.GetUnit(), "dB");

    info.SetDefault(std::nan(""));
    info.SetDefault(std::nan("")); // NaN never equals itself
    EXPECT_EQ(watch.Count(), 8);
}

TEST(ParamInfo, LinearMapperFollowsRangeUntilCopied)
{
    CParamInfo info(2, 0, 10, 0, "P");
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->PositionToValue(0.5), 5);
    info.SetMax(20);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->PositionToValue(0.5), 10);

    CParamInfo source(2, 0, 10, 0, "S");
    CParamInfo copy(2, 0, 1, 0, "C");
    Watch watch(copy);
    copy.CopyFrom(static_cast<const IConstParamInfo*>(&source));
    EXPECT_EQ(watch.Count(), 1);
    EXPECT_STREQ(copy.GetName(), "S");
    copy.SetMax(20);
    EXPECT_DOUBLE_EQ(copy.GetPositionMapper()->PositionToValue(0.5), 5); // the clone stays
    EXPECT_DOUBLE_EQ(copy.GetLinearMapper().PositionToValue(0.5), 10);

    // Copies are independent of their source.
    CParamInfo copied(source);
    EXPECT_NE(copied.GetValueToText(), source.GetValueToText());
    EXPECT_NE(copied.GetPositionMapper(), source.GetPositionMapper());
    CParamInfo viaInterface(static_cast<const IConstParamInfo&>(source));
    EXPECT_DOUBLE_EQ(viaInterface.GetPositionMapper()->ValueToPosition(5), 0.5);
    EXPECT_STREQ(viaInterface.GetName(), "S");
}

TEST(ParamInfo, ConvertersAndSelfCopies)
{
    CParamInfo info(2, 0, 1, 0, "P");
    IParamValueToText* current = info.GetValueToText();
    info.SetValueToText(current, true); // the current owned converter stays alive
    EXPECT_EQ(Text(info.GetValueToText(), 0.5), "0.50");

    auto* external = new CParamValueToText("%.3f", false, "{value}");
    info.SetValueToText(external, false);
    EXPECT_EQ(Text(info.GetValueToText(), 0.5), "0.500");
    info.SetValueToText(new CParamValueToText("%.1f"), true);
    delete external; // was never owned

    info.SetUnit("Hz");
    info.CopyFrom(static_cast<const IConstParamInfo*>(&info));
    EXPECT_STREQ(info.GetUnit(), "Hz");
    EXPECT_EQ(Text(info.GetValueToText(), 0.5), "0.5");
    info = info;
    EXPECT_STREQ(info.GetName(), "P");

    int live = 0;
    CountedFactory factory(&live);
    CParamInfo withMeta(2, 0, 1, 0, "M", nullptr, nullptr, nullptr, nullptr, &factory);
    CParamInfo target;
    target.Assign(static_cast<const IConstParamInfo&>(withMeta)); // no metadata
    EXPECT_EQ(target.GetMetaDataFactory(), nullptr);
    EXPECT_STREQ(target.GetName(), "M");
    target = withMeta;
    EXPECT_NE(target.GetMetaDataFactory(), nullptr);
}

TEST(StringInfo, DefaultValueAndCopies)
{
    CStringInfo info("S", "c", nullptr);
    EXPECT_STREQ(info.GetDefaultValue(), "");
    Watch watch(info);
    info.SetDefaultValue("abc");
    info.SetDefaultValue(info.GetDefaultValue());
    EXPECT_STREQ(info.GetDefaultValue(), "abc");
    EXPECT_EQ(watch.Count(), 2);
    info.CopyFrom(static_cast<const IConstStringInfo*>(&info));
    EXPECT_STREQ(info.GetDefaultValue(), "abc");
    EXPECT_EQ(watch.Count(), 3);

    CStringInfo copy(info);
    CStringInfo other;
    other = copy;
    EXPECT_STREQ(other.GetDefaultValue(), "abc");
    EXPECT_STREQ(other.GetName(), "S");
}

TEST(CurveInfo, DefaultFunctionFollowsTheYAxis)
{
    CCurveInfo curve("C", "");
    EXPECT_DOUBLE_EQ(curve.GetDefaultFunction().Evaluate(3), 0);
    CParamInfo y(2, 0, 1, 0.5, "Y");
    curve.SetYInfo(&y);
    EXPECT_DOUBLE_EQ(curve.GetDefaultFunction().Evaluate(3), 0.5);
    EXPECT_EQ(curve.GetXInfo(), curve.GetConstXInfo());
    EXPECT_EQ(curve.GetYInfo(), curve.GetConstYInfo());

    Watch watch(curve);
    CParamInfo x(*curve.GetXInfo());
    x.SetMax(5);
    curve.SetXInfo(&x);
    EXPECT_EQ(watch.Count(), 1);
    EXPECT_DOUBLE_EQ(curve.GetXInfo()->GetMax(), 5);

    curve.SetDefaultFunction(Velk::Math::CConstantFunction(7));
    curve.SetDefaultFunction(curve.GetDefaultFunction()); // replacing with itself is safe
    EXPECT_DOUBLE_EQ(curve.GetDefaultFunction().Evaluate(0), 7);
    EXPECT_EQ(watch.Count(), 3);
}

TEST(CurveInfo, CopiesCarryAnExplicitDefaultFunction)
{
    CParamInfo x(2, 0, 10, 0, "X");
    CParamInfo y(2, -1, 1, 0.25, "Y");
    CCurveInfo source("S", "", x, y);
    CCurveInfo target;
    Watch watch(target);
    target.CopyFrom(static_cast<const IConstCurveInfo*>(&source));
    EXPECT_EQ(watch.Count(), 1); // axis copies are not relayed one by one
    EXPECT_DOUBLE_EQ(target.GetDefaultFunction().Evaluate(1), 0.25);
    EXPECT_DOUBLE_EQ(target.GetXInfo()->GetMax(), 10);

    // The copied function stays when the y default changes afterwards.
    CParamInfo y2(2, -1, 1, 0.75, "Y");
    target.SetYInfo(&y2);
    EXPECT_DOUBLE_EQ(target.GetDefaultFunction().Evaluate(1), 0.25);

    target.CopyFrom(static_cast<const IConstCurveInfo*>(&target));
    EXPECT_DOUBLE_EQ(target.GetDefaultFunction().Evaluate(1), 0.25);

    CCurveInfo copied(source); // no default function in source: none copied
    CParamInfo y3(2, -1, 1, -0.5, "Y");
    copied.SetYInfo(&y3);
    EXPECT_DOUBLE_EQ(copied.GetDefaultFunction().Evaluate(1), -0.5);
    // The relay of a copy watches its own axes.
    Watch copyWatch(copied);
    source.SetYInfo(&y2);
    EXPECT_EQ(copyWatch.Count(), 0);
}

TEST(SurfaceInfo, AxesAndDefaultFunction)
{
    CSurfaceInfo surface("S", "");
    CParamInfo y(2, 0, 1, 0.5, "Y");
    CParamInfo z(2, 0, 1, 0.9, "Z");
    surface.SetYInfo(&y);
    surface.SetZInfo(&z);
    // The constant takes the second axis's default.
    EXPECT_DOUBLE_EQ(surface.GetDefaultFunction().Evaluate(1, 2), 0.5);
    EXPECT_EQ(surface.GetZInfo(), surface.GetConstZInfo());

    CSurfaceInfo fromInterface(static_cast<const IConstSurfaceInfo&>(surface));
    EXPECT_DOUBLE_EQ(fromInterface.GetDefaultFunction().Evaluate(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(fromInterface.GetZInfo()->GetDefault(), 0.9);
    Watch watch(fromInterface);
    CParamInfo x(2, 0, 3, 0, "X");
    fromInterface.SetXInfo(&x);
    EXPECT_EQ(watch.Count(), 1);
    fromInterface.CopyFrom(static_cast<const IConstSurfaceInfo*>(&surface));
    EXPECT_EQ(watch.Count(), 2);
    EXPECT_DOUBLE_EQ(fromInterface.GetXInfo()->GetMax(), 0);
}

TEST(CustomPropertyInfo, EmptyValuesAndCopies)
{
    CEmptyDynamicPropertyValue a;
    CEmptyDynamicPropertyValue b;
    EXPECT_TRUE(a.IsEqual(&b));
    EXPECT_FALSE(a.IsEqual(nullptr));
    EXPECT_EQ(a.GetInterface("{161949FE-1A10-44E5-80F6-0B946CA65F5B}"), nullptr); // case matters
    EXPECT_STREQ(a.GetTypeId(), "{161949FE-1A10-44e5-80F6-0B946CA65F5B}");

    CCustomPropertyInfo info("P", "c");
    EXPECT_TRUE(info.GetDefaultValue().IsEqual(&a));
    CCustomPropertyInfo copy(static_cast<const IConstCustomPropertyInfo&>(info));
    EXPECT_NE(&copy.GetDefaultValue(), &info.GetDefaultValue());
    Watch watch(copy);
    copy.CopyFrom(static_cast<const IConstCustomPropertyInfo*>(&copy));
    EXPECT_EQ(watch.Count(), 1);
    EXPECT_STREQ(copy.GetName(), "P");
}

TEST(ConstantFunction, SerializationAndFactories)
{
    Velk::Math::CConstantFunction f(2.5);
    DoublesWriter writer;
    EXPECT_TRUE(f.SerializeTo(writer));
    EXPECT_DOUBLE_EQ(writer.values["value"], 2.5);

    DoublesReader full(false);
    EXPECT_FALSE(f.DeSerializeFrom(full));
    EXPECT_DOUBLE_EQ(f.Evaluate(0), 0);

    Velk::Math::CConstantBinaryFunction g(4);
    DoublesReader incremental(true);
    EXPECT_TRUE(g.DeSerializeFrom(incremental));
    EXPECT_DOUBLE_EQ(g.Evaluate(1, 1), 4);
    incremental.values["value"] = -3;
    EXPECT_TRUE(g.DeSerializeFrom(incremental));
    EXPECT_DOUBLE_EQ(g.Evaluate(1, 1), -3);

    const struct {
        const char* classId;
        const char* interfaceId;
    } pairs[] = {{"{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"},
                 {"{D21815E0-885C-4996-B493-90E08E953055}", "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}"},
                 {"{161949FE-1A10-44e5-80F6-0B946CA65F5B}", "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"}};
    for (const auto& p : pairs)
        EXPECT_TRUE(Velk::Runtime::IsFactoryRegistered(p.classId, p.interfaceId)) << p.classId;

    std::unique_ptr<Velk::Math::IFunction> created(static_cast<Velk::Math::IFunction*>(
        Velk::Runtime::CreateObject(pairs[0].classId, pairs[0].interfaceId)));
    ASSERT_NE(created, nullptr);
    EXPECT_DOUBLE_EQ(created->Evaluate(9), 0);
    EXPECT_EQ(Velk::Runtime::CreateObject(pairs[0].classId, pairs[1].interfaceId), nullptr);
    std::unique_ptr<IDynamicPropertyValue> empty(static_cast<IDynamicPropertyValue*>(
        Velk::Runtime::CreateObject(pairs[2].classId, pairs[2].interfaceId)));
    ASSERT_NE(empty, nullptr);
    const CEmptyDynamicPropertyValue other;
    EXPECT_TRUE(empty->IsEqual(&other));
}

TEST(ResponseCurveAttribute, WordsSelectCurves)
{
    const struct {
        const char* word;
        unsigned curve;
    } cases[] = {{"log3", 0},  {"log2", 1},  {"log1", 2},  {"square_root", 4}, {"log", 5},  {"exp", 7},
                 {"square", 8}, {"exp1", 10}, {"exp2", 11}, {"exp3", 12},       {"LOG", 6}, {"linear", 6}};
    for (const auto& c : cases) {
        Velk::Containers::CNamedAttributes attributes;
        attributes.SetValue("response", c.word);
        EXPECT_EQ(ParseResponseCurveAttribute(attributes, "response"), c.curve) << c.word;
    }
    Velk::Containers::CNamedAttributes none;
    EXPECT_EQ(ParseResponseCurveAttribute(none, "response"), 6u);
    EXPECT_EQ(ParseResponseCurveAttribute(none, nullptr), 6u);
}
