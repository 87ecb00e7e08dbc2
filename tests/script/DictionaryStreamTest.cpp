// Script dictionaries read and written as framework data streams.

#include "ScriptTestSupport.h"

#include "core/attributes/INamedAttributes.h"
#include "core/serialization/ISerialize.h"
#include "script/streams/CASDictionaryDataStreams.h"

#include <angelscript/scriptdictionary.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace ScriptTest;
using Velk::AngelScriptEngine::CASDictionaryReadDataStream;
using Velk::AngelScriptEngine::CASDictionaryWriteDataStream;

namespace {

class DictionaryStreamTest : public CEngineFixture
{
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        dictionary = AngelScript::CScriptDictionary::Create(Engine());
    }
    void TearDown() override { dictionary->Release(); }

    void SetString(const char* key, const std::string& text, AngelScript::CScriptDictionary* into = nullptr)
    {
        std::string value = text;
        (into ? into : dictionary)->Set(key, &value, engine.GetStringTypeId());
    }

    CASDictionaryReadDataStream Reader() { return CASDictionaryReadDataStream(Engine(), dictionary); }
    CASDictionaryWriteDataStream Writer() { return CASDictionaryWriteDataStream(Engine(), dictionary); }

    AngelScript::CScriptDictionary* dictionary = nullptr;
};

TEST_F(DictionaryStreamTest, ScalarsComeBackAsTheyWereWritten)
{
    auto writer = Writer();
    EXPECT_TRUE(writer.WriteInt("i", -1));
    EXPECT_TRUE(writer.WriteFloat("f", 0.5f));
    EXPECT_TRUE(writer.WriteDouble("d", 2.25));
    EXPECT_TRUE(writer.WriteInt64("l", int64_t(1) << 40));
    EXPECT_TRUE(writer.WriteBool("b", true));
    EXPECT_TRUE(writer.WriteString("s", "text"));

    auto reader = Reader();
    int64_t wide = 0;
    EXPECT_TRUE(reader.ReadInt64("i", wide));
    EXPECT_EQ(wide, -1);
    double d = 0;
    EXPECT_TRUE(reader.ReadDouble("f", d));
    EXPECT_EQ(d, 0.5);
    EXPECT_TRUE(reader.ReadDouble("d", d));
    EXPECT_EQ(d, 2.25);
    EXPECT_TRUE(reader.ReadInt64("l", wide));
    EXPECT_EQ(wide, int64_t(1) << 40);
    bool b = false;
    EXPECT_TRUE(reader.ReadBool("b", b));
    EXPECT_TRUE(b);
    char* text = nullptr;
    EXPECT_TRUE(reader.ReadString("s", &text));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "text");
    delete[] text;
    // The copy was the reader's to give: the entry is intact.
    std::string stored;
    EXPECT_TRUE(dictionary->Get("s", &stored, engine.GetStringTypeId()));
    EXPECT_EQ(stored, "text");

    // Strings are strings only; a missing key leaves the value alone.
    int i = 7;
    EXPECT_FALSE(reader.ReadInt("missing", i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(reader.ReadString("i", &text));
}

TEST_F(DictionaryStreamTest, StringEntriesAreParsedAsNumbers)
{
    struct CIntCase
    {
        const char* text;
        bool ok;
        int value;
    };
    const CIntCase ints[] = {
        {"  42", true, 42}, {"42.9", true, 42}, {"12abc", true, 12}, {"abc", false, 0}, {"4294967297", true, 1},
        {"-3", true, -3},
    };
    for (const CIntCase& c : ints) {
        SetString("v", c.text);
        int value = 99;
        EXPECT_EQ(Reader().ReadInt("v", value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    SetString("v", "3.5");
    float f = 0;
    EXPECT_TRUE(Reader().ReadFloat("v", f));
    EXPECT_EQ(f, 3.5f);
    double d = 0;
    EXPECT_TRUE(Reader().ReadDouble("v", d));
    EXPECT_EQ(d, 3.5);

    struct CBoolCase
    {
        const char* text;
        bool ok;
        bool value;
    };
    for (const CBoolCase& c : {CBoolCase {"1", true, true}, CBoolCase {"0", true, false}, CBoolCase {"true", false, false}}) {
        SetString("v", c.text);
        bool value = true;
        EXPECT_EQ(Reader().ReadBool("v", value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST_F(DictionaryStreamTest, StoredNumbersConvertBetweenKinds)
{
    auto writer = Writer();
    writer.WriteDouble("d", 2.0);
    writer.WriteInt("i", 3);
    writer.WriteBool("b", true);
    auto reader = Reader();
    int i = 0;
    EXPECT_TRUE(reader.ReadInt("d", i));
    EXPECT_EQ(i, 2);
    double d = 0;
    EXPECT_TRUE(reader.ReadDouble("i", d));
    EXPECT_EQ(d, 3.0);
    bool b = false;
    EXPECT_TRUE(reader.ReadBool("i", b));
    EXPECT_TRUE(b);
}

TEST_F(DictionaryStreamTest, BytesTravelAsBase64)
{
    const uint8_t bytes[] = {0x41, 0x42, 0x00, 0xFF};
    EXPECT_TRUE(Writer().WriteBytes("raw", bytes, 4));
    std::string stored;
    EXPECT_TRUE(dictionary->Get("raw", &stored, engine.GetStringTypeId()));
    EXPECT_EQ(stored, "QUIA/w==");

    auto reader = Reader();
    void* data = nullptr;
    unsigned size = 0;
    EXPECT_TRUE(reader.ReadBytes("raw", &data, &size));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(data, bytes, 4), 0);
    delete[] static_cast<uint8_t*>(data);

    SetString("ab", "QUI=");
    unsigned needed = 0;
    EXPECT_TRUE(reader.ReadBytesInto("ab", nullptr, &needed));
    EXPECT_EQ(needed, 2u);
    uint8_t small[1] = {0};
    unsigned capacity = 1;
    EXPECT_FALSE(reader.ReadBytesInto("ab", small, &capacity));
    EXPECT_EQ(capacity, 2u);
    EXPECT_EQ(small[0], 0);
    uint8_t room[4] = {};
    capacity = 4;
    EXPECT_TRUE(reader.ReadBytesInto("ab", room, &capacity));
    EXPECT_EQ(capacity, 2u);
    EXPECT_EQ(room[0], 0x41);
    EXPECT_EQ(room[1], 0x42);

    // A length that is not a multiple of 4 decodes to nothing.
    SetString("short", "QUI");
    data = reinterpret_cast<void*>(1);
    int count = 5;
    EXPECT_TRUE(reader.ReadBytes("short", &data, &count));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0);
    capacity = 9;
    EXPECT_TRUE(reader.ReadBytesInto("short", room, &capacity));
    EXPECT_EQ(capacity, 0u);

    // Characters outside the alphabet: the entry is there, so the read
    // succeeds, with no block; the first form leaves the size alone.
    SetString("bad", "QU*=");
    count = 5;
    EXPECT_TRUE(reader.ReadBytes("bad", &data, &count));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0);
    data = reinterpret_cast<void*>(1);
    size = 7;
    EXPECT_TRUE(reader.ReadBytes("bad", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 7u);
    // A missing entry or one that is not a string fails and leaves the
    // outputs alone.
    Writer().WriteInt("number", 3);
    data = reinterpret_cast<void*>(1);
    count = 5;
    EXPECT_FALSE(reader.ReadBytes("missing", &data, &count));
    EXPECT_FALSE(reader.ReadBytes("number", &data, &count));
    EXPECT_FALSE(reader.ReadBytes("number", &data, &size));
    EXPECT_EQ(data, reinterpret_cast<void*>(1));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(size, 7u);
    capacity = 4;
    EXPECT_FALSE(reader.ReadBytesInto("bad", nullptr, &capacity));

    // The empty text is zero bytes.
    SetString("empty", "");
    EXPECT_TRUE(reader.ReadBytes("empty", &data, &size));
    EXPECT_EQ(size, 0u);
    delete[] static_cast<uint8_t*>(data);
}

// A framework object with one value and an optional child.
class CNode : public Velk::Serialization::ISerialize, public Velk::Serialization::IDeSerialize
{
public:
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("value", value);
        if (child)
            ok = stream.WriteObject("child", *child) && ok;
        return ok && !failWrite;
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        ++reads;
        context = stream.GetContext() ? stream.GetContext()->GetValue("ApplicativeContext") : nullptr;
        bool ok = stream.ReadInt("value", value);
        if (child)
            ok = stream.ReadObject("child", *child) && ok;
        return ok;
    }

    int value = 0;
    int reads = 0;
    bool failWrite = false;
    const char* context = nullptr;
    std::unique_ptr<CNode> child;
};

TEST_F(DictionaryStreamTest, NestedObjectsAreDictionaries)
{
    CNode tree;
    tree.value = 1;
    tree.child = std::make_unique<CNode>();
    tree.child->value = 2;
    EXPECT_TRUE(Writer().WriteObject("tree", tree));
    EXPECT_EQ(dictionary->GetTypeId("tree"), Engine()->GetTypeIdByDecl("dictionary@"));

    CNode copy;
    copy.child = std::make_unique<CNode>();
    EXPECT_TRUE(Reader().ReadObject("tree", copy));
    EXPECT_EQ(copy.value, 1);
    EXPECT_EQ(copy.child->value, 2);

    // A failed write leaves no entry.
    CNode failing;
    failing.failWrite = true;
    EXPECT_FALSE(Writer().WriteObject("failed", failing));
    EXPECT_FALSE(dictionary->Exists("failed"));

    // A null handle is not an object.
    AngelScript::CScriptDictionary* none = nullptr;
    dictionary->Set("none", &none, Engine()->GetTypeIdByDecl("dictionary@"));
    CNode unread;
    EXPECT_FALSE(Reader().ReadObject("none", unread));
    EXPECT_EQ(unread.reads, 0);
}

TEST_F(DictionaryStreamTest, MetadataBecomesTheAttributesOfEveryNestedReader)
{
    EXPECT_EQ(Reader().GetContext(), nullptr);
    EXPECT_EQ(Writer().GetContext(), nullptr);

    AngelScript::CScriptDictionary* metadata = AngelScript::CScriptDictionary::Create(Engine());
    SetString("a", "x", metadata);
    SetString("ApplicativeContext", "Preset", metadata);
    metadata->Set("b", AngelScript::asINT64(5));
    dictionary->Set("[@METADATA]", &metadata, Engine()->GetTypeIdByDecl("dictionary@"));
    metadata->Release();

    auto reader = Reader();
    const Velk::Containers::IConstNamedAttributes* attributes = reader.GetContext();
    ASSERT_NE(attributes, nullptr);
    EXPECT_STREQ(attributes->GetValue("a"), "x");
    EXPECT_EQ(attributes->GetValue("b"), nullptr);
    EXPECT_EQ(reader.GetContext(), attributes);
    ASSERT_NE(Writer().GetContext(), nullptr);

    CNode tree;
    tree.child = std::make_unique<CNode>();
    ASSERT_TRUE(Writer().WriteObject("tree", tree));
    CNode copy;
    copy.child = std::make_unique<CNode>();
    ASSERT_TRUE(reader.ReadObject("tree", copy));
    EXPECT_STREQ(copy.context, "Preset");
    EXPECT_STREQ(copy.child->context, "Preset");
}

} // namespace
