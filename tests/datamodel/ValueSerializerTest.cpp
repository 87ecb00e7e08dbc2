#include "PersistencyTestSupport.h"

#include "core/serialization/Base64.h"
#include "core/serialization/CDataStreamAttribute.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/persistence/ModelValueSerializers.h"
#include "datamodel/persistence/SerializationText.h"

#include <gtest/gtest.h>

using namespace VelkPersistencyTest;
using Velk::Serialization::CMemDataObject;
using Velk::Serialization::CReadDataStreamAttribute;
using Velk::Serialization::CWriteDataStreamAttribute;

VELK_REGISTER_CLASS(VelkPersistencyTest::CNumberValue, Velk::DataModel::Objects::IDynamicPropertyValue);

namespace {

std::string Text(char* owned)
{
    std::string result = owned ? owned : "<null>";
    delete[] owned;
    return result;
}

TEST(ValueSerializerTest, NameAndByteEncodings)
{
    EXPECT_EQ(Text(Velk::Serialization::EncodeName("content", 7)), "Y29udGVudA");
    EXPECT_EQ(Text(Velk::Serialization::EncodeBytesAsText("abc", 3)), "YWJj");
    // Every key is a valid XML name: no '+', '/' or '='.
    const unsigned char bytes[] = {0xFB, 0xFF, 0xFE};
    EXPECT_EQ(Text(Velk::Serialization::EncodeName(bytes, 3)), ".__.");
}

TEST(ValueSerializerTest, EscapeXmlText)
{
    struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<b & c", "a&lt;b &amp; c"},
        {"x&#x0A;y", "x&#x0A;y"},
        {"\t", "&#x09;"},
        {"\r\n", "&#x0D;&#x0A;"},
        {"\"q\" 'a' >", "&quot;q&quot; &apos;a&apos; &gt;"},
        {"&#x1F600;", "&#x1F600;"},
        {"&#x;", "&amp;#x;"},
        {"&#x0A", "&amp;#x0A"},
        {"&#x1234567;", "&amp;#x1234567;"},
        {"&#x01;", "&amp;#x01;"},
        {"&#xD800;", "&amp;#xD800;"},
        {"&#xZZ;", "&amp;#xZZ;"},
        {"&amp;", "&amp;amp;"},
        {"&", "&amp;"},
        {"&#", "&amp;#"},
        {"a\x01" "b\x1f", "ab"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Velk::Serialization::EscapeXmlText(c.in)), c.out) << c.in;
    EXPECT_EQ(Velk::Serialization::EscapeXmlText(nullptr), nullptr);
    EXPECT_EQ(Velk::Serialization::EscapeXmlText(""), nullptr);
}

class ValueSerializerModelTest : public ::testing::Test
{
protected:
    ValueSerializerModelTest()
    {
        auto& info = param.GetWritableInfo();
        info.SetMin(0.0);
        info.SetMax(10.0);
        info.SetDefault(1.0);
        param.SetValue(4.0);
        string.GetWritableInfo().SetDefaultValue("default");
        string.SetValue("hello");
        curve.SetValue(Velk::Math::CConstantFunction(2.5));
    }

    CCaptureParam param;
    CCaptureString string;
    CCaptureCurve curve;
    CParamValueDeSerializer paramSerializer {&param};
    CStringValueDeSerializer stringSerializer {&string};
    CCurveValueDeSerializer curveSerializer {&curve};
};

TEST_F(ValueSerializerModelTest, PlainValuesRoundTripAndResetOnDamage)
{
    CMemDataObject data;
    CWriteDataStreamAttribute p(data, "p"), s(data, "s");
    ASSERT_TRUE(paramSerializer.Serialize(p));
    ASSERT_TRUE(stringSerializer.Serialize(s));
    double stored = 0.0;
    EXPECT_TRUE(data.ReadDouble("p", stored));
    EXPECT_EQ(stored, 4.0);

    param.SetValue(7.0);
    string.SetValue("other");
    EXPECT_TRUE(paramSerializer.DeSerialize(CReadDataStreamAttribute(data, "p")));
    EXPECT_TRUE(stringSerializer.DeSerialize(CReadDataStreamAttribute(data, "s")));
    EXPECT_EQ(param.GetValue(), 4.0);
    EXPECT_STREQ(string.GetValue(), "hello");

    // Wrong type or missing entry in a complete source: default and failure.
    data.WriteString("p", "4.0");
    data.WriteDouble("s", stored);
    EXPECT_FALSE(paramSerializer.DeSerialize(CReadDataStreamAttribute(data, "p")));
    EXPECT_FALSE(stringSerializer.DeSerialize(CReadDataStreamAttribute(data, "s")));
    EXPECT_EQ(param.GetValue(), 1.0);
    EXPECT_STREQ(string.GetValue(), "default");
    param.SetValue(3.0);
    EXPECT_FALSE(paramSerializer.DeSerialize(CReadDataStreamAttribute(data, "missing")));
    EXPECT_EQ(param.GetValue(), 1.0);

    // A partial source keeps the value and succeeds.
    CXmlView partial(nullptr, true);
    param.SetValue(3.0);
    EXPECT_TRUE(paramSerializer.DeSerialize(CReadDataStreamAttribute(partial.View(), "p")));
    EXPECT_EQ(param.GetValue(), 3.0);
}

// The entries of a typed object, as the nested stream shows them.
class CTypedProbe : public Velk::Serialization::IDeSerialize
{
public:
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        stream.ReadBool("isNull", isNull);
        char* text = nullptr;
        hasType = stream.ReadString("type", &text);
        type = text ? text : "";
        delete[] text;
        hasContent = stream.ReadObject(contentKey.c_str(), nothing);
        return true;
    }
    class CNothing : public Velk::Serialization::IDeSerialize
    {
    public:
        bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return true; }
    } nothing;
    std::string contentKey;
    bool isNull = true;
    bool hasType = false;
    bool hasContent = false;
    std::string type;
};

TEST_F(ValueSerializerModelTest, TypedFormAndRecreationByStoredType)
{
    CMemDataObject data;
    CWriteDataStreamAttribute c(data, "c");
    ASSERT_TRUE(curveSerializer.Serialize(c));
    CTypedProbe probe;
    const std::string plain = std::string("content") + Velk::Math::CConstantFunction::ClassId;
    probe.contentKey = Text(Velk::Serialization::EncodeName(plain.data(), unsigned(plain.size())));
    ASSERT_TRUE(data.ReadObject("c", probe));
    EXPECT_FALSE(probe.isNull);
    EXPECT_EQ(probe.type, Velk::Math::CConstantFunction::ClassId);
    EXPECT_TRUE(probe.hasContent);

    // The current object is of another class: the stored class comes back.
    curve.SetValue(*std::unique_ptr<Velk::Math::IFunction>(CreateIdentityFunction()));
    EXPECT_TRUE(curveSerializer.DeSerialize(CReadDataStreamAttribute(data, "c")));
    EXPECT_STREQ(curve.GetValue().GetTypeId(), Velk::Math::CConstantFunction::ClassId);
    EXPECT_EQ(curve.GetValue().Evaluate(0.0), 2.5);
}

// A typed object written with the plain "content" key.
class CPlainContentWriter : public Velk::Serialization::ISerialize
{
public:
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        Velk::Math::CConstantFunction function(6.0);
        return stream.WriteBool("isNull", false) && stream.WriteString("type", function.GetTypeId()) &&
               stream.WriteObject("content", function);
    }
};

TEST_F(ValueSerializerModelTest, PlainContentKeyIsStillRead)
{
    CMemDataObject data;
    data.WriteObject("c", CPlainContentWriter());
    EXPECT_TRUE(curveSerializer.DeSerialize(CReadDataStreamAttribute(data, "c")));
    EXPECT_EQ(curve.GetValue().Evaluate(1.0), 6.0);
}

// Hostile typed objects never crash and never leave a half-read value.
class CHostileWriter : public Velk::Serialization::ISerialize
{
public:
    explicit CHostileWriter(int kind)
        : m_kind(kind)
    {
    }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        switch (m_kind) {
        case 0: return stream.WriteString("isNull", "false") && stream.WriteString("type", "x");
        case 1: return stream.WriteBool("isNull", false) && stream.WriteInt("type", 5);
        case 2: return stream.WriteBool("isNull", false) && stream.WriteString("type", "{no-such-class}");
        case 3: // right class, content of the wrong kind
            return stream.WriteBool("isNull", false) &&
                   stream.WriteString("type", Velk::Math::CConstantFunction::ClassId) &&
                   stream.WriteString("content", "7");
        case 4: return stream.WriteBool("isNull", false);
        default: return true;
        }
    }

private:
    int m_kind;
};

TEST_F(ValueSerializerModelTest, HostileTypedEntriesResetCompleteKeepPartial)
{
    for (int kind = 0; kind < 6; ++kind) {
        CMemDataObject data;
        data.WriteObject("c", CHostileWriter(kind));
        curve.SetValue(Velk::Math::CConstantFunction(9.0));
        EXPECT_FALSE(curveSerializer.DeSerialize(CReadDataStreamAttribute(data, "c"))) << kind;
        // The default of the description (y axis default 0).
        EXPECT_EQ(curve.GetValue().Evaluate(0.0), curve.GetInfo().GetDefaultFunction().Evaluate(0.0)) << kind;
    }
    // A stored "isNull" true resets and succeeds.
    CMemDataObject nulls;
    Velk::Serialization::CTypeSerializer none(nullptr);
    nulls.WriteObject("c", none);
    curve.SetValue(Velk::Math::CConstantFunction(9.0));
    EXPECT_TRUE(curveSerializer.DeSerialize(CReadDataStreamAttribute(nulls, "c")));
    EXPECT_EQ(curve.GetValue().Evaluate(0.0), curve.GetInfo().GetDefaultFunction().Evaluate(0.0));
}

TEST_F(ValueSerializerModelTest, PartialSourcesKeepTheValue)
{
    CXmlView partial(nullptr, true);
    curve.SetValue(Velk::Math::CConstantFunction(9.0));
    // No entry, "isNull" true and an unknown type all leave it as it was.
    EXPECT_TRUE(curveSerializer.DeSerialize(CReadDataStreamAttribute(partial.View(), "c")));
    Velk::Serialization::CTypeSerializer none(nullptr);
    partial.View().WriteObject("n", none);
    EXPECT_TRUE(curveSerializer.DeSerialize(CReadDataStreamAttribute(partial.View(), "n")));
    partial.View().WriteObject("u", CHostileWriter(2));
    EXPECT_TRUE(curveSerializer.DeSerialize(CReadDataStreamAttribute(partial.View(), "u")));
    EXPECT_EQ(curve.GetValue().Evaluate(0.0), 9.0);
}

// Content only: a partial update of the current object's members.
class CContentOnlyWriter : public Velk::Serialization::ISerialize
{
public:
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        Velk::Math::CConstantFunction function(4.0);
        return stream.WriteObject("content", function);
    }
};

TEST_F(ValueSerializerModelTest, PartialUpdateWithoutTypeUpdatesACloneOfTheCurrentObject)
{
    CXmlView partial(nullptr, true);
    partial.View().WriteObject("c", CContentOnlyWriter());
    curve.SetValue(Velk::Math::CConstantFunction(9.0));
    EXPECT_TRUE(curveSerializer.DeSerialize(CReadDataStreamAttribute(partial.View(), "c")));
    EXPECT_EQ(curve.GetValue().Evaluate(0.0), 4.0);
    // The same entry in a complete source has no type: failure, default.
    CXmlView complete(nullptr, false);
    complete.View().WriteObject("c", CContentOnlyWriter());
    EXPECT_FALSE(curveSerializer.DeSerialize(CReadDataStreamAttribute(complete.View(), "c")));
}

TEST_F(ValueSerializerModelTest, ReferenceObjectsUpdateACloneOfTheCurrentObject)
{
    CTestMetaData meta;
    meta.AddParam("is_reference", 1.0);
    CCaptureCustomProperty property;
    property.GetWritableInfo().SetMetaDataFactory(&meta);
    property.SetValue(CNumberValue(3));
    CCustomPropertyValueDeSerializer serializer(&property);
    CMemDataObject data;
    CWriteDataStreamAttribute slot(data, "v");
    ASSERT_TRUE(serializer.Serialize(slot));
    property.SetValue(CNumberValue(8));
    EXPECT_TRUE(serializer.DeSerialize(CReadDataStreamAttribute(data, "v")));
    EXPECT_EQ(dynamic_cast<const CNumberValue&>(property.GetValue()).number, 3);
}

} // namespace
