#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <list>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/attributes/CNamedAttributes.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CDataBuffer.h"
#include "core/serialization/CDataStreamAttribute.h"
#include "core/serialization/CFileMessageLog.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CNamedAttributesSerializer.h"
#include "core/serialization/CTypeSerializer.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/TSerializableNamedValue.h"
#include "core/serialization/TStdContainerSerializer.h"
#include "math/functions/CFunctionsComposition.h"
#include "math/functions/IFunction.h"
#include "tests/core/SerializationTestSupport.h"

using namespace Velk::Serialization;
using namespace SerializationTest;
using Velk::Containers::CNamedAttributes;

namespace {

class CIncrementalMem : public CMemDataObject
{
public:
    bool IsIncremental() const override { return true; }
};

struct ITestTyped : public virtual ITypeSerializable
{
    static constexpr const char* InterfaceId = "{0B3C2A55-7F0E-4C54-9D3B-5A7E6E1F0002}";
};

struct CTyped : public ITestTyped
{
    static constexpr const char* kId = "{0B3C2A55-7F0E-4C54-9D3B-5A7E6E1F0001}";
    int value = 0;
    const char* GetTypeId() const override { return kId; }
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteInt("value", value); }
    bool DeSerializeFrom(const IReadDataStream& s) override { return s.ReadInt("value", value); }
};

struct CValueWriter : public ISerialize
{
    double value;
    explicit CValueWriter(double v) : value(v) {}
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteDouble("value", value); }
};

} // namespace

TEST(SerializationStreamAttribute, ReadAndWriteThroughNames)
{
    CMemDataObject stream;
    CWriteDataStreamAttribute w(stream, "x");
    EXPECT_TRUE(w.SetInt(4));
    CReadDataStreamAttribute r(stream, "x");
    int v = 0;
    EXPECT_TRUE(r.GetInt(v));
    EXPECT_EQ(v, 4);
    double d = 0;
    EXPECT_FALSE(r.GetDouble(d));

    // An empty name writes and reads the object over the whole stream.
    CMidi midi;
    midi.channel = 9;
    CWriteDataStreamAttribute whole(stream, "");
    EXPECT_TRUE(whole.SetObject(midi));
    EXPECT_TRUE(stream.ReadInt("channel", v));
    EXPECT_EQ(v, 9);
    CMidi back;
    CReadDataStreamAttribute wholeRead(stream, nullptr);
    EXPECT_TRUE(wholeRead.GetObject(back));
    EXPECT_EQ(back.channel, 9);

    CWriteDataStreamAttribute named(stream, "m");
    EXPECT_TRUE(named.SetObject(midi));
    CReadDataStreamAttribute namedRead(stream, "m");
    CMidi back2;
    EXPECT_TRUE(namedRead.GetObject(back2));
    EXPECT_EQ(back2, midi);
}

TEST(SerializationNamedAttributes, WriteAndRead)
{
    CNamedAttributes attributes;
    attributes.SetValue("b", "2");
    attributes.SetValue("a", "1");
    CMemDataObject stream;
    ASSERT_TRUE(CNamedAttributesSerializer(&attributes).SerializeTo(stream));

    struct CCheck : public IDeSerialize
    {
        std::string text;
        bool DeSerializeFrom(const IReadDataStream& s) override
        {
            int count = 0;
            s.ReadInt("itemCount", count);
            text = std::to_string(count);
            for (int i = 0; i < count; ++i) {
                struct CPair : public IDeSerialize
                {
                    std::string& out;
                    explicit CPair(std::string& o) : out(o) {}
                    bool DeSerializeFrom(const IReadDataStream& p) override
                    {
                        out += " " + ReadText(p, "name") + "=" + ReadText(p, "value");
                        return true;
                    }
                } pair(text);
                s.ReadObject(("item" + std::to_string(i)).c_str(), pair);
            }
            return true;
        }
    } check;
    ASSERT_TRUE(stream.ReadObject("namedValues", check));
    EXPECT_EQ(check.text, "2 a=1 b=2");

    // Non-incremental reading replaces the whole set.
    CNamedAttributes other;
    other.SetValue("y", "2");
    CNamedAttributes source;
    source.SetValue("x", "1");
    CMemDataObject only;
    CNamedAttributesSerializer(&source).SerializeTo(only);
    EXPECT_TRUE(CNamedAttributesDeSerializer(&other).DeSerializeFrom(only));
    EXPECT_EQ(other.GetCount(), 1);
    EXPECT_STREQ(other.GetValue("x"), "1");

    // Without "namedValues" a non-incremental read empties the set and fails; an
    // incremental one keeps it.
    CMemDataObject empty;
    EXPECT_FALSE(CNamedAttributesDeSerializer(&other).DeSerializeFrom(empty));
    EXPECT_EQ(other.GetCount(), 0);
    other.SetValue("k", "v");
    CIncrementalMem inc;
    EXPECT_TRUE(CNamedAttributesDeSerializer(&other).DeSerializeFrom(inc));
    EXPECT_STREQ(other.GetValue("k"), "v");

    // Through XML too.
    CXmlDataObject xml("Root");
    ASSERT_TRUE(CNamedAttributesSerializer(&attributes).SerializeTo(xml));
    CNamedAttributes fromXml;
    EXPECT_TRUE(CNamedAttributesDeSerializer(&fromXml).DeSerializeFrom(xml));
    EXPECT_STREQ(fromXml.GetValue("a"), "1");
    EXPECT_STREQ(fromXml.GetValue("b"), "2");
}

TEST(SerializationNamedValue, ListRules)
{
    std::list<TSerializableNamedValue<char*>> list;
    list.emplace_back("n1", "v1");
    list.emplace_back("n2", nullptr);
    CMemDataObject s;
    EXPECT_TRUE(TStdContainerSerializer<std::list<TSerializableNamedValue<char*>>>(list, "item").SerializeTo(s));

    std::list<TSerializableNamedValue<char*>> back;
    back.emplace_back("old0", "x");
    back.emplace_back("old1", "x");
    back.emplace_back("old2", "x");
    TStdContainerDeSerializer<TSerializableNamedValue<char*>, std::list<TSerializableNamedValue<char*>>> r(back, "item");
    EXPECT_TRUE(r.DeSerializeFrom(s));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_STREQ(back.front().GetName(), "n1");
    EXPECT_STREQ(back.back().GetName(), "n2");
    EXPECT_EQ(back.back().GetValue(), nullptr);

    // A named value lacking "value": fails on a plain stream, keeps its value otherwise.
    CMemDataObject partial;
    partial.WriteString("name", "p");
    TSerializableNamedValue<char*> nv("a", "b");
    EXPECT_FALSE(nv.DeSerializeFrom(partial));
    EXPECT_STREQ(nv.GetName(), "p");
    EXPECT_STREQ(nv.GetValue(), "b");
}

TEST(SerializationTypedObjects, WriteAndReadInPlace)
{
    CTyped typed;
    typed.value = 12;
    CMemDataObject s;
    ASSERT_TRUE(CTypeSerializer(&typed).SerializeTo(s));
    bool isNull = true;
    EXPECT_TRUE(s.ReadBool("isNull", isNull));
    EXPECT_FALSE(isNull);
    EXPECT_EQ(ReadText(s, "type"), CTyped::kId);
    EXPECT_TRUE(s.Has(MakeTypeContentKey(CTyped::kId).c_str()));
    EXPECT_EQ(MakeTypeContentKey("x"), "Y29udGVudHg"); // "contentx" without padding

    CTyped target;
    ITestTyped* slot = &target;
    EXPECT_TRUE(TRuntimeDeSerializer<ITestTyped>(slot).DeSerializeFrom(s));
    EXPECT_EQ(slot, &target);
    EXPECT_EQ(target.value, 12);

    // Content under the plain key "content" is read too.
    CMemDataObject plain;
    plain.WriteBool("isNull", false);
    plain.WriteString("type", CTyped::kId);
    CTyped seven;
    seven.value = 7;
    plain.WriteObject("content", seven);
    EXPECT_TRUE(TRuntimeDeSerializer<ITestTyped>(slot).DeSerializeFrom(plain));
    EXPECT_EQ(target.value, 7);

    CMemDataObject nullStream;
    ASSERT_TRUE(CTypeSerializer(nullptr).SerializeTo(nullStream));
    EXPECT_FALSE(nullStream.Has("type"));
    EXPECT_TRUE(TRuntimeDeSerializer<ITestTyped>(slot).DeSerializeFrom(nullStream));
    EXPECT_EQ(slot, nullptr);

    // An unknown class cannot be created: the slot becomes null.
    CMemDataObject unknown;
    unknown.WriteBool("isNull", false);
    unknown.WriteString("type", "{00000000-0000-0000-0000-000000000000}");
    slot = &target;
    EXPECT_FALSE(TRuntimeDeSerializer<ITestTyped>(slot).DeSerializeFrom(unknown));
    EXPECT_EQ(slot, nullptr);

    CMemDataObject missing;
    slot = &target;
    EXPECT_FALSE(TRuntimeDeSerializer<ITestTyped>(slot).DeSerializeFrom(missing));
    EXPECT_EQ(slot, &target);

    CTypeDeSerializerTester tester;
    EXPECT_TRUE(tester.DeSerializeFrom(s));
    EXPECT_FALSE(tester.IsIncremental());
    EXPECT_FALSE(tester.HasType());
    CIncrementalMem inc;
    inc.WriteString("type", "t");
    EXPECT_TRUE(tester.DeSerializeFrom(inc));
    EXPECT_TRUE(tester.IsIncremental());
    EXPECT_TRUE(tester.HasType());
    EXPECT_FALSE(tester.HasIsNull());
}

TEST(SerializationTypedObjects, AnObjectWithoutClassIdIsWrittenAsNotNullAloneAndFails)
{
    struct CAnonymous : public CTyped
    {
        const char* GetTypeId() const override { return nullptr; }
    } anonymous;
    CMemDataObject s;
    EXPECT_FALSE(CTypeSerializer(&anonymous).SerializeTo(s));
    bool isNull = true;
    EXPECT_TRUE(s.ReadBool("isNull", isNull));
    EXPECT_FALSE(isNull);
    EXPECT_EQ(s.GetMap().size(), 1u) << "no \"type\", no content";

    CXmlDataObject xml("Root");
    EXPECT_FALSE(xml.WriteObject("f", CTypeSerializer(&anonymous)));
    char* text = nullptr;
    ASSERT_TRUE(xml.ToString(&text));
    const std::unique_ptr<char[]> owned(text);
    EXPECT_NE(std::string(text).find("<f isNull=\"0\"/>"), std::string::npos) << text;
}

namespace {

// A function that counts its live copies: a clone that nobody destroys shows.
struct CCountedFunction : public Velk::Math::IFunction
{
    static inline int live = 0;
    CCountedFunction() { ++live; }
    CCountedFunction(const CCountedFunction&) : CCountedFunction() {}
    ~CCountedFunction() override { --live; }
    double Evaluate(double x) const override { return x + 1.0; }
    IFunction* Clone() const override { return new CCountedFunction(*this); }
    const char* GetTypeId() const override { return "{0B3C2A55-7F0E-4C54-9D3B-5A7E6E1F0003}"; }
    bool SerializeTo(IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const IReadDataStream&) override { return true; }
};

} // namespace

TEST(SerializationTypedObjects, AnIncrementalNullEntryClonesNothingItDrops)
{
    // A partial update whose entry says "isNull" 1, over holders that borrow
    // their function (proxies and combinations sharing a library instance).
    CXmlDataObject update("Root");
    update.WriteObject("value", CTypeSerializer(nullptr));
    update.WriteObject("function", CTypeSerializer(nullptr));
    const CXmlBaseDataObject partial(update.GetElement(), 0, nullptr, true);

    CTypeDeSerializerTester tester;
    EXPECT_TRUE(partial.ReadObject("value", tester));
    EXPECT_TRUE(tester.HasIsNull());
    EXPECT_TRUE(tester.HasType()) << "a null entry settles the object";

    {
        CCountedFunction borrowed;
        Velk::Math::CFunctionProxy proxy(&borrowed, false);
        EXPECT_TRUE(proxy.DeSerializeFrom(partial));
        EXPECT_EQ(CCountedFunction::live, 1) << "a clone of the borrowed function was left behind";
        EXPECT_EQ(proxy.Evaluate(2.0), 2.0) << "back to the shared identity";

        Velk::Math::CConstantComposition composition(&borrowed, nullptr, false);
        composition.DeSerializeFrom(partial); // "constFunction" is absent: reported as not read
        EXPECT_EQ(CCountedFunction::live, 1);
        EXPECT_NE(composition.GetFunction(), &borrowed);
    }
    EXPECT_EQ(CCountedFunction::live, 0);
}

TEST(SerializationTypedObjects, CreatesThroughRegistry)
{
    const char* constantId = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";
    // The math library registers its constant at load time: missing, it is a fault.
    ASSERT_TRUE(Velk::Runtime::IsFactoryRegistered(constantId, Velk::Math::IConstant::InterfaceId));
    CMemDataObject s;
    s.WriteBool("isNull", false);
    s.WriteString("type", constantId);
    s.WriteObject(MakeTypeContentKey(constantId).c_str(), CValueWriter(2.5));
    Velk::Math::IConstant* slot = nullptr;
    ASSERT_TRUE(TRuntimeDeSerializer<Velk::Math::IConstant>(slot).DeSerializeFrom(s));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Evaluate(), 2.5);
    delete slot;
}

TEST(SerializationDataBufferRegistry, CreatedByClassId)
{
    const char* id = CDataBuffer::kClassId;
    void* made = Velk::Runtime::CreateObject(id, id);
    ASSERT_NE(made, nullptr);
    auto* buffer = static_cast<CDataBuffer*>(made);
    EXPECT_EQ(buffer->GetType(), kDataTypeNone);
    EXPECT_STREQ(buffer->GetClassId(), id);
    EXPECT_TRUE(Velk::Runtime::DestroyObject(id, id, made));
    EXPECT_EQ(Velk::Runtime::CreateObject(id, "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCF}"), nullptr);
}

TEST(SerializationFileMessageLog, WritesLines)
{
    char dir[] = "/tmp/velk-log-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/report.txt";
    {
        Velk::CoreUtilities::CFileMessageLog log(path.c_str());
        log.Log(0, "first", 0);
        log.Log(2, "second", 5);
        log.Log(7, "third", 0);
        EXPECT_STREQ(log.GetLastMessage(), "third");
        EXPECT_TRUE(log.HasWritten());
        EXPECT_TRUE(log.HasErrors());
        EXPECT_FALSE(log.HasWarnings());
        EXPECT_TRUE(log.HasInfos());
    }
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "first\nsecond\nthird\n");
    std::remove(path.c_str());
    rmdir(dir);

    Velk::CoreUtilities::CFileMessageLog none(nullptr);
    none.Log(1, "w", 0);
    EXPECT_TRUE(none.HasLogged());
    EXPECT_TRUE(none.HasWarnings());
    EXPECT_FALSE(none.HasWritten());
}
