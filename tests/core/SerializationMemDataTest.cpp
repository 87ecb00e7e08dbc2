#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/AttributeIsOneOf.h"
#include "core/serialization/CDataBuffer.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/NameHash.h"
#include "core/serialization/TStdContainerSerializer.h"
#include "tests/core/FixtureFile.h"
#include "tests/core/SerializationTestSupport.h"

using namespace Velk::Serialization;
using namespace SerializationTest;

namespace {

// A memory object that reports itself incremental, to drive the keep rules of readers.
class CIncrementalMem : public CMemDataObject
{
public:
    bool IsIncremental() const override { return true; }
};

std::vector<uint8_t> ExportRecord(const CDataBuffer& b)
{
    std::vector<uint8_t> out(static_cast<size_t>(b.GetBinarySize()));
    unsigned size = 0;
    EXPECT_TRUE(b.ExportBinary(out.data(), &size));
    EXPECT_EQ(size, out.size());
    return out;
}

std::vector<uint8_t> ExportBlock(const CMemDataObject& o)
{
    std::vector<uint8_t> out(static_cast<size_t>(o.GetBinarySize()));
    unsigned size = 0;
    EXPECT_TRUE(o.ExportBinary(out.data(), &size));
    EXPECT_EQ(size, out.size());
    return out;
}

// Imports bytes into a fresh object; returns the result and the consumed size.
std::pair<bool, unsigned> Import(CMemDataObject& o, const std::vector<uint8_t>& bytes)
{
    unsigned size = static_cast<unsigned>(bytes.size());
    const bool ok = o.ImportBinary(bytes.data(), &size);
    return {ok, size};
}

} // namespace

TEST(SerializationDataBuffer, GettersRequireExactTypeAndSize)
{
    CDataBuffer b;
    b.SetInt(5);
    double d = 7;
    float f = 7;
    int64_t l = 7;
    bool flag = false;
    char* text = nullptr;
    EXPECT_FALSE(b.GetDouble(d));
    EXPECT_FALSE(b.GetFloat(f));
    EXPECT_FALSE(b.GetInt64(l));
    EXPECT_FALSE(b.GetBool(flag));
    EXPECT_FALSE(b.GetString(&text));
    EXPECT_EQ(d, 7);
    EXPECT_EQ(l, 7);
    int i = 0;
    EXPECT_TRUE(b.GetInt(i));
    EXPECT_EQ(i, 5);

    b.SetDouble(0.5);
    EXPECT_FALSE(b.GetFloat(f));
    EXPECT_TRUE(b.GetDouble(d));
    EXPECT_EQ(d, 0.5);
    EXPECT_TRUE(b.IsEqualDouble(0.5));
    EXPECT_FALSE(b.IsEqualFloat(0.5f));

    b.SetFloat(std::nanf(""));
    EXPECT_FALSE(b.IsEqualFloat(std::nanf("")));
    b.SetBool(true);
    EXPECT_TRUE(b.IsEqualBool(true));
    EXPECT_FALSE(b.IsEqualInt(1));
    b.SetInt64(-3);
    EXPECT_TRUE(b.IsEqualInt64(-3));
    EXPECT_TRUE(b.GetInt64(l));
    EXPECT_EQ(l, -3);
}

TEST(SerializationDataBuffer, NullStringAndBytes)
{
    CDataBuffer b;
    b.SetString(nullptr);
    EXPECT_EQ(b.GetType(), kDataTypeString);
    EXPECT_EQ(b.GetSize(), 0u);
    char* text = reinterpret_cast<char*>(1);
    EXPECT_TRUE(b.GetString(&text));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(b.IsEqualString(nullptr));
    EXPECT_FALSE(b.IsEqualString(""));
    CMemDataObject target;
    EXPECT_FALSE(b.WriteTo(target, "s"));
    EXPECT_FALSE(target.Has("s"));

    b.SetString("ab");
    EXPECT_TRUE(b.IsEqualString("ab"));
    EXPECT_FALSE(b.IsEqualString(nullptr));
    EXPECT_EQ(b.GetSize(), 3u);

    const uint8_t bytes[] = {1, 2, 3, 4};
    b.SetBytes(bytes, 4);
    unsigned size = 3;
    uint8_t small[3];
    EXPECT_FALSE(b.GetBytesInto(small, &size));
    EXPECT_EQ(size, 4u);
    size = 0;
    EXPECT_TRUE(b.GetBytesInto(nullptr, &size));
    EXPECT_EQ(size, 4u);
    uint8_t big[8] = {};
    size = 8;
    EXPECT_TRUE(b.GetBytesInto(big, &size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(big, bytes, 4), 0);
    EXPECT_TRUE(b.IsEqualBytes(bytes, 4));
    EXPECT_FALSE(b.IsEqualBytes(bytes, 3));

    b.SetBytes(nullptr, 0);
    EXPECT_TRUE(b.IsEqualBytes(nullptr, 0));
    void* data = reinterpret_cast<void*>(1);
    EXPECT_TRUE(b.GetBytes(&data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(b.WriteTo(target, "empty")); // Bytes without data still write
}

TEST(SerializationDataBuffer, BinaryRecords)
{
    CDataBuffer b;
    b.SetInt(5);
    EXPECT_EQ(ExportRecord(b), Hex("03 04000000 00000000 05000000"));
    b.SetString("ab");
    EXPECT_EQ(ExportRecord(b), Hex("06 03000000 00000000 616200"));

    struct Case
    {
        const char* hex;
        bool ok;
        unsigned consumed;
        int type;
    };
    const Case cases[] = {
        {"03 04000000 00000000 05000000 FFFF", true, 13, kDataTypeInt32},
        {"03", true, 1, kDataTypeInt32},                   // type byte alone at the end
        {"01", false, 0, kDataTypeObject},                 // an Object without its nested block
        {"09 04000000 00000000 05000000", false, 0, kDataTypeNone},
        {"03 05000000 00000000 05000000", false, 0, kDataTypeInt32}, // size beyond input
        {"03 FFFFFFFF 00000000 05000000", false, 0, kDataTypeInt32},
        {"03 0400", false, 0, kDataTypeInt32},              // truncated header
        {"06 02000000 00000000 6162", false, 0, kDataTypeString}, // string without its NUL
        {"", false, 0, kDataTypeNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const std::vector<uint8_t> in = Hex(c.hex);
        CDataBuffer r;
        r.SetDouble(1.0);
        unsigned size = static_cast<unsigned>(in.size());
        EXPECT_EQ(r.ImportBinary(in.data(), &size), c.ok);
        EXPECT_EQ(size, c.consumed);
        EXPECT_EQ(r.GetType(), c.type);
    }

    CDataBuffer only;
    const std::vector<uint8_t> typeOnly = Hex("03");
    unsigned size = 1;
    ASSERT_TRUE(only.ImportBinary(typeOnly.data(), &size));
    int i = 0;
    EXPECT_FALSE(only.GetInt(i));
}

TEST(SerializationDataBuffer, AnObjectIsAlwaysWrittenWithItsNestedBlock)
{
    // What a cut-off Object record leaves behind: the type and no content.
    CDataBuffer cut;
    const std::vector<uint8_t> typeOnly = Hex("01");
    unsigned size = 1;
    EXPECT_FALSE(cut.ImportBinary(typeOnly.data(), &size));
    ASSERT_EQ(cut.GetType(), kDataTypeObject);
    EXPECT_EQ(cut.GetBinarySize(), 13u);
    EXPECT_EQ(ExportRecord(cut), Hex("01 566B4D6D 0000000000000000"));

    CDataBuffer back;
    const std::vector<uint8_t> record = ExportRecord(cut);
    size = static_cast<unsigned>(record.size());
    ASSERT_TRUE(back.ImportBinary(record.data(), &size));
    EXPECT_EQ(size, 13u);
    ASSERT_NE(back.GetNestedObject(), nullptr);
    EXPECT_TRUE(back.GetNestedObject()->GetMap().empty());
}

TEST(SerializationMemData, ABlockEndingInAnObjectTypeByteIsRefused)
{
    // Fuzz finding: this block imported as an object without content, whose
    // export then no longer imported.
    const std::vector<uint8_t> block = VelkTest::ReadFixture("fuzz/vkmm/object-type-byte-last.bin");
    ASSERT_EQ(block.size(), 15u);
    CMemDataObject object;
    unsigned size = static_cast<unsigned>(block.size());
    EXPECT_FALSE(object.ImportBinary(block.data(), &size));
    EXPECT_EQ(size, 0u);

    // Every block that imports exports one that imports to the same bytes.
    CMemDataObject inner;
    inner.WriteInt("x", 1);
    CMemDataObject outer;
    outer.WriteObject("a", CMemDataObjectWriter(&inner));
    outer.WriteObject("b", CMemDataObjectWriter(nullptr)); // an empty nested object
    outer.WriteInt("c", 2);
    std::vector<uint8_t> first(outer.GetBinarySize());
    size = static_cast<unsigned>(first.size());
    ASSERT_TRUE(outer.ExportBinary(first.data(), &size));
    CMemDataObject read;
    ASSERT_TRUE(read.ImportBinary(first.data(), &size));
    std::vector<uint8_t> second(read.GetBinarySize());
    size = static_cast<unsigned>(second.size());
    ASSERT_TRUE(read.ExportBinary(second.data(), &size));
    EXPECT_EQ(first.size(), second.size());
    CMemDataObject again;
    EXPECT_TRUE(again.ImportBinary(second.data(), &size));
    EXPECT_EQ(again.GetMap().size(), 3u);
}

TEST(SerializationDataBuffer, NamedFormAndIncrementalKeepRules)
{
    CDataBuffer b;
    b.SetFloat(1.5f);
    CMemDataObject stream;
    ASSERT_TRUE(b.SerializeTo(stream));
    EXPECT_EQ(ReadText(stream, "type"), "Float32");
    float f = 0;
    EXPECT_TRUE(stream.ReadFloat("value", f));
    EXPECT_EQ(f, 1.5f);

    CDataBuffer back;
    EXPECT_TRUE(back.DeSerializeFrom(stream));
    EXPECT_TRUE(back.IsEqualFloat(1.5f));

    stream.WriteString("type", "float32"); // names are case-sensitive
    CDataBuffer wrong;
    wrong.SetInt(4);
    EXPECT_FALSE(wrong.DeSerializeFrom(stream));
    EXPECT_TRUE(wrong.IsEqualInt(4)); // untouched

    // Incremental stream lacking "value": keeps a value of the same type, clears another.
    CIncrementalMem inc;
    inc.WriteString("type", "Int32");
    CDataBuffer same;
    same.SetInt(9);
    same.DeSerializeFrom(inc);
    EXPECT_TRUE(same.IsEqualInt(9));
    CDataBuffer other;
    other.SetDouble(2.0);
    EXPECT_FALSE(other.DeSerializeFrom(inc));
    EXPECT_EQ(other.GetType(), kDataTypeNone);

    // Object values go through the nested object's named form.
    CDataBuffer obj;
    CMidi midi;
    midi.enabled = true;
    midi.channel = 4;
    obj.SetObject(midi);
    CMemDataObject named;
    ASSERT_TRUE(obj.SerializeTo(named));
    CDataBuffer objBack;
    ASSERT_TRUE(objBack.DeSerializeFrom(named));
    CMidi midiBack;
    ASSERT_TRUE(objBack.GetObject(midiBack));
    EXPECT_EQ(midiBack, midi);
}

TEST(SerializationAttributeIsOneOf, ExactMatch)
{
    CMemDataObject s;
    s.WriteString("k", "Beta");
    const char* names[] = {"Alpha", "Beta", "beta"};
    int index = -1;
    EXPECT_TRUE(Velk::Containers::AttributeIsOneOf(s, "k", index, 3, names));
    EXPECT_EQ(index, 1);
    s.WriteString("k", "BETA");
    index = -1;
    EXPECT_FALSE(Velk::Containers::AttributeIsOneOf(s, "k", index, 3, names));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(Velk::Containers::AttributeIsOneOf(s, "missing", index, 3, names));
}

TEST(SerializationMemData, ExactBlocks)
{
    CMemDataObject empty;
    const std::vector<uint8_t> emptyBlock = ExportBlock(empty);
    EXPECT_EQ(emptyBlock, Hex("566B4D6D 0000000000000000"));
    CMemDataObject e2;
    e2.WriteInt("x", 1);
    EXPECT_EQ(Import(e2, emptyBlock), std::make_pair(true, 12u));
    EXPECT_EQ(e2.GetCount(), 0u);

    CMemDataObject one;
    one.WriteInt("a", 5);
    const std::vector<uint8_t> block = ExportBlock(one);
    EXPECT_EQ(block, Hex("566B4D6D 0100000000000000 6100 03 04000000 00000000 05000000"));
    EXPECT_EQ(block.size(), 27u);
}

TEST(SerializationMemData, ImportCases)
{
    struct Case
    {
        const char* name;
        const char* hex;
        bool ok;
        unsigned consumed;
        size_t entries;
    };
    const Case cases[] = {
        {"wrong magic", "566B4D4D 0100000000000000 6100 03 04000000 00000000 05000000", false, 0, 0},
        {"short header", "566B4D6D 01000000000000", false, 0, 0},
        {"empty name", "566B4D6D 0100000000000000 00 03 04000000 00000000 05000000", false, 0, 0},
        {"count beyond entries", "566B4D6D 0300000000000000 6100 03 04000000 00000000 05000000"
                                 "6200 03 04000000 00000000 06000000", true, 42, 2},
        {"trailing bytes", "566B4D6D 0100000000000000 6100 03 04000000 00000000 05000000 AABB", true, 27, 1},
        {"name without value", "566B4D6D 0100000000000000 6100", false, 0, 0},
        {"unterminated name", "566B4D6D 0100000000000000 6161", false, 0, 0},
        {"duplicate keeps first", "566B4D6D 0200000000000000 6100 03 04000000 00000000 05000000"
                                  "6100 03 04000000 00000000 06000000", true, 42, 1},
        // The failing record is stored too (as None), after the entries read before it.
        {"bad second record keeps first", "566B4D6D 0200000000000000 6100 03 04000000 00000000 05000000"
                                          "6200 0A", false, 0, 2},
        {"huge count", "566B4D6D FFFFFFFFFFFFFFFF 6100 03 04000000 00000000 05000000", true, 27, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemDataObject o;
        o.WriteInt("old", 1);
        EXPECT_EQ(Import(o, Hex(c.hex)), std::make_pair(c.ok, c.consumed));
        EXPECT_EQ(o.GetCount(), c.entries);
        EXPECT_FALSE(o.Has("old"));
    }
    CMemDataObject dup;
    Import(dup, Hex(cases[7].hex));
    int v = 0;
    EXPECT_TRUE(dup.ReadInt("a", v));
    EXPECT_EQ(v, 5);
}

TEST(SerializationMemData, WritersAndReaders)
{
    CMemDataObject o;
    EXPECT_TRUE(o.WriteInt("", 1));
    EXPECT_FALSE(o.Has(""));
    EXPECT_TRUE(o.WriteInt(nullptr, 1));
    EXPECT_FALSE(o.Has(nullptr));
    EXPECT_EQ(o.GetCount(), 0u);

    o.WriteInt("n", 3);
    double d = 0;
    EXPECT_FALSE(o.ReadDouble("n", d));
    o.WriteString("s", "x");
    CMidi m;
    EXPECT_FALSE(o.ReadObject("s", m));
    o.WriteDouble("n", 2.5); // replaces
    EXPECT_TRUE(o.ReadDouble("n", d));
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(o.GetCount(), 2u);
    EXPECT_TRUE(o.Remove("n"));
    EXPECT_TRUE(o.Remove("n"));
    EXPECT_FALSE(o.Has("n"));

    // The copy is deep and keeps types.
    const CSample sample = CSample::Make();
    CMemDataObject tree;
    sample.SerializeTo(tree);
    CMemDataObject copy(tree);
    tree.Clear();
    CSample back;
    EXPECT_TRUE(back.DeSerializeFrom(copy));
    EXPECT_EQ(back, sample);
}

TEST(SerializationMemData, NamedForm)
{
    CMemDataObject o;
    for (const char* n : {"b", "a", "\xC3\xA9", "B", "a2"})
        o.WriteInt(n, 1);
    o.WriteString("b", "x");
    CMemDataObject named;
    ASSERT_TRUE(o.SerializeTo(named));

    struct CIds : public IDeSerialize
    {
        std::list<char*> names;
        ~CIds() override
        {
            for (char* n : names)
                delete[] n;
        }
        bool DeSerializeFrom(const IReadDataStream& s) override
        {
            TStdContainerDeSerializer<char*, std::list<char*>> r(names, "id");
            return r.DeSerializeFrom(s);
        }
    } ids;
    ASSERT_TRUE(named.ReadObject("ids", ids));
    std::vector<std::string> got(ids.names.begin(), ids.names.end());
    EXPECT_EQ(got, (std::vector<std::string>{"B", "a", "a2", "b", "\xC3\xA9"}));

    CMemDataObject back;
    back.WriteInt("stale", 1);
    ASSERT_TRUE(back.DeSerializeFrom(named));
    EXPECT_FALSE(back.Has("stale"));
    EXPECT_EQ(back.GetCount(), 5u);
    EXPECT_EQ(ReadText(back, "b"), "x");

    // A stream whose "ids" lacks a name removes that value.
    struct COnlyA : public ISerialize
    {
        bool SerializeTo(IWriteDataStream& s) const override
        {
            return s.WriteInt("idCount", 1) && s.WriteString("id0", "a");
        }
    };
    named.WriteObject("ids", COnlyA());
    ASSERT_TRUE(back.DeSerializeFrom(named));
    EXPECT_EQ(back.GetCount(), 1u);
    EXPECT_TRUE(back.Has("a"));
}

TEST(SerializationMemData, StringListCountBeyondItems)
{
    CMemDataObject s;
    s.WriteInt("idCount", std::numeric_limits<int>::max());
    s.WriteString("id0", "x");
    std::list<char*> names;
    TStdContainerDeSerializer<char*, std::list<char*>> r(names, "id");
    EXPECT_FALSE(r.DeSerializeFrom(s));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names.front(), "x");
    delete[] names.front();

    CIncrementalMem inc;
    inc.WriteInt("idCount", 1000000000);
    std::list<char*> none;
    TStdContainerDeSerializer<char*, std::list<char*>> r2(none, "id");
    EXPECT_TRUE(r2.DeSerializeFrom(inc));
    EXPECT_TRUE(none.empty());
}

TEST(SerializationMemData, BinaryRoundTripOfTree)
{
    const CSample sample = CSample::Make();
    CMemDataObject tree;
    ASSERT_TRUE(sample.SerializeTo(tree));
    const std::vector<uint8_t> block = ExportBlock(tree);
    CMemDataObject imported;
    EXPECT_EQ(Import(imported, block), std::make_pair(true, static_cast<unsigned>(block.size())));
    CSample back;
    EXPECT_TRUE(back.DeSerializeFrom(imported));
    EXPECT_EQ(back, sample);
    EXPECT_EQ(ExportBlock(imported).size(), block.size());
}

namespace {

// A block of `depth` objects nested inside one another under the name "o".
std::vector<uint8_t> NestedBlock(int depth)
{
    std::vector<uint8_t> out;
    const std::vector<uint8_t> head = Hex("566B4D6D 0100000000000000 6F00 01");
    for (int i = 0; i < depth; ++i)
        out.insert(out.end(), head.begin(), head.end());
    const std::vector<uint8_t> inner = Hex("566B4D6D 0000000000000000");
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

} // namespace

TEST(SerializationMemData, HostileBlocks)
{
    // Nesting: the limit is accepted, one more level and thousands of levels fail cleanly.
    CMemDataObject o;
    EXPECT_TRUE(Import(o, NestedBlock(CMemDataObject::kMaxBinaryDepth)).first);
    EXPECT_FALSE(Import(o, NestedBlock(CMemDataObject::kMaxBinaryDepth + 1)).first);
    EXPECT_EQ(Import(o, NestedBlock(20000)), std::make_pair(false, 0u));

    // Every truncation of a valid block either fails or reads a clean prefix.
    const CSample sample = CSample::Make();
    CMemDataObject tree;
    sample.SerializeTo(tree);
    tree.WriteObject("copy", CMemDataObjectWriter(&tree));
    const std::vector<uint8_t> block = ExportBlock(tree);
    for (size_t n = 0; n < block.size(); ++n) {
        std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        CMemDataObject t;
        const auto r = Import(t, cut);
        EXPECT_LE(r.second, n);
        std::vector<uint8_t> again(static_cast<size_t>(t.GetBinarySize()));
        unsigned size = 0;
        t.ExportBinary(again.data(), &size);
    }

    // Corrupted bytes (deterministic): never a crash, never more consumed than given.
    uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bad = block;
        for (int k = 0; k < 1 + round % 4; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const size_t at = 4 + (seed >> 8) % (bad.size() - 4);
            seed = seed * 1664525u + 1013904223u;
            bad[at] = static_cast<uint8_t>(seed >> 24);
        }
        CMemDataObject t;
        const auto r = Import(t, bad);
        EXPECT_LE(r.second, bad.size());
        CSample s;
        s.DeSerializeFrom(t);
        std::vector<uint8_t> again(static_cast<size_t>(t.GetBinarySize()));
        unsigned size = 0;
        t.ExportBinary(again.data(), &size);
    }
}

// An increment may carry only some items past the end of a list: the missing ones
// still take their places (as defaults), so later items keep their indices.
TEST(SerializationMemData, IncrementalListKeepsPlacesOfMissingItems)
{
    CIncrementalMem inc;
    inc.WriteInt("idCount", 3);
    inc.WriteString("id0", "a");
    inc.WriteString("id2", "c");
    std::list<char*> names;
    TStdContainerDeSerializer<char*, std::list<char*>> r(names, "id");
    EXPECT_TRUE(r.DeSerializeFrom(inc));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names.front(), "a");
    EXPECT_EQ(*std::next(names.begin()), nullptr);
    EXPECT_STREQ(names.back(), "c");
    for (char* n : names)
        delete[] n;

    CIncrementalMem midis;
    midis.WriteInt("midiCount", 3);
    CMidi first;
    first.channel = 4;
    CMidi third;
    third.enabled = true;
    third.channel = 9;
    midis.WriteObject("midi0", first);
    midis.WriteObject("midi2", third);
    // A plain stream still stops at the first missing item.
    const CMemDataObject plain(midis);
    for (const bool incremental : {true, false}) {
        std::list<CMidi> read;
        TStdContainerDeSerializer<CMidi, std::list<CMidi>> reader(read, "midi");
        if (incremental) {
            EXPECT_TRUE(reader.DeSerializeFrom(midis));
            ASSERT_EQ(read.size(), 3u);
            EXPECT_EQ(read.front(), first);
            EXPECT_EQ(*std::next(read.begin()), CMidi());
            EXPECT_EQ(read.back(), third);
        } else {
            EXPECT_FALSE(reader.DeSerializeFrom(plain));
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read.front(), first);
        }
    }
}

// An object that writes one value and then fails.
struct CHalfWriter : Velk::Serialization::ISerialize
{
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        stream.WriteInt("written", 7);
        return false;
    }
};

TEST(SerializationMemData, FailedNestedWriteIsReportedAndKeepsWhatWasWritten)
{
    CMemDataObject o;
    EXPECT_FALSE(o.WriteObject("half", CHalfWriter()));
    CMemDataObject* nested = o.Find("half") ? o.Find("half")->GetNestedObject() : nullptr;
    ASSERT_NE(nested, nullptr);
    int value = 0;
    EXPECT_TRUE(nested->ReadInt("written", value));
    EXPECT_EQ(value, 7);
}

// Many writes, rewrites and removals over a small set of names, against a plain map:
// every name reads back its last value, removed names are gone, and a cell stays at its
// address while other names come and go.
TEST(SerializationMemData, WritesAndRemovalsAgreeWithAPlainMap)
{
    CMemDataObject o;
    std::map<std::string, std::string> model;
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    o.WriteString("anchor", "stays put");
    const CDataBuffer* anchor = o.Find("anchor");
    model["anchor"] = "stays put";
    for (int step = 0; step < 20000; ++step) {
        const std::string name = "n" + std::to_string(next() % 300);
        if (next() % 3 == 0) {
            o.Remove(name.c_str());
            model.erase(name);
        } else {
            // Short values live in the cell, long ones in a block of their own.
            const std::string value = std::string(next() % 40, 'x') + std::to_string(step);
            ASSERT_TRUE(o.WriteString(name.c_str(), value.c_str()));
            model[name] = value;
        }
        if (step % 997 == 0 || step == 19999) {
            ASSERT_EQ(o.GetCount(), model.size());
            for (const auto& [key, value] : model) {
                char* text = nullptr;
                ASSERT_TRUE(o.ReadString(key.c_str(), &text)) << key;
                EXPECT_EQ(value, text);
                delete[] text;
            }
            size_t visited = 0;
            for (const auto entry : o.GetMap()) {
                EXPECT_EQ(model.count(entry.first), 1u) << entry.first;
                ++visited;
            }
            EXPECT_EQ(visited, model.size());
        }
    }
    EXPECT_EQ(o.Find("anchor"), anchor);
}

// Objects nested in an imported block share the storage of the object they were
// imported into: changing, clearing or re-importing them, and re-importing the outer
// object, keep every value right.
TEST(SerializationMemData, NestedObjectsOfAnImportCanChangeOnTheirOwn)
{
    CMemDataObject source;
    for (int s = 0; s < 4; ++s) {
        CMemDataObject section;
        for (int i = 0; i < 50; ++i) {
            const std::string name = "v" + std::to_string(i);
            section.WriteDouble(name.c_str(), s * 100 + i);
            section.WriteString(("t" + std::to_string(i)).c_str(), std::string(size_t(i), 'a').c_str());
        }
        source.WriteObject(("s" + std::to_string(s)).c_str(), CMemDataObjectWriter(&section));
    }
    const std::vector<uint8_t> block = ExportBlock(source);

    CMemDataObject target;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Import(target, block).first);
        CMemDataObject* s0 = target.Find("s0")->GetNestedObject();
        CMemDataObject* s1 = target.Find("s1")->GetNestedObject();
        CMemDataObject* s2 = target.Find("s2")->GetNestedObject();
        ASSERT_TRUE(s0 && s1 && s2);
        s0->Clear();
        s0->WriteString("new", std::string(300, 'n').c_str());
        ASSERT_TRUE(Import(*s1, ExportBlock(*s2)).first);
        for (int i = 0; i < 50; i += 2)
            s2->Remove(("v" + std::to_string(i)).c_str());
        double v = 0.0;
        EXPECT_TRUE(s1->ReadDouble("v7", v));
        EXPECT_EQ(v, 207.0);
        EXPECT_FALSE(s2->Has("v8"));
        EXPECT_TRUE(s2->ReadDouble("v9", v));
        EXPECT_EQ(v, 209.0);
        EXPECT_EQ(s0->GetCount(), 1u);
        CMemDataObject copy(target);
        EXPECT_EQ(ExportBlock(copy).size(), ExportBlock(target).size());
    }
    // The last round's changes go with the next import.
    ASSERT_TRUE(Import(target, block).first);
    CMemDataObject again;
    ASSERT_TRUE(Import(again, ExportBlock(target)).first);
    EXPECT_EQ(ExportBlock(again).size(), block.size());
}

// Blocks list values in the order their names were first written: a rewrite keeps its
// place, a removal leaves none, and an imported block exports again byte for byte, also
// after enough removals to close the holes they left.
TEST(SerializationMemData, BlocksKeepTheOrderOfFirstWrites)
{
    auto names = [](const CMemDataObject& o) {
        std::vector<std::string> seen;
        for (const auto entry : o.GetMap())
            seen.push_back(entry.first);
        return seen;
    };
    CMemDataObject o;
    for (const char* name : {"c", "a", "d", "b"})
        o.WriteInt(name, 1);
    o.WriteString("a", "rewritten, with a longer value");
    o.Remove("d");
    o.WriteDouble("e", 2.5);
    EXPECT_EQ(names(o), (std::vector<std::string> {"c", "a", "b", "e"}));

    for (int i = 0; i < 100; ++i)
        o.WriteInt(("n" + std::to_string(i)).c_str(), i);
    for (int i = 0; i < 100; i += 3)
        o.Remove(("n" + std::to_string(i)).c_str());
    for (int i = 0; i < 100; i += 3)
        EXPECT_FALSE(o.Has(("n" + std::to_string(i)).c_str()));
    // Values in blocks of their own, also nested, go with the object that imported them.
    const std::vector<uint8_t> large(1000, 0xA5);
    CMemDataObject inner;
    inner.WriteInt("small", 1);
    inner.WriteBytes("large", large.data(), unsigned(large.size()));
    o.WriteObject("inner", CMemDataObjectWriter(&inner));
    o.WriteBytes("large", large.data(), unsigned(large.size()));
    const std::vector<uint8_t> block = ExportBlock(o);
    CMemDataObject back;
    ASSERT_TRUE(Import(back, block).first);
    ASSERT_TRUE(Import(back, block).first);
    EXPECT_EQ(names(back), names(o));
    EXPECT_EQ(ExportBlock(back), block);
    int value = 0;
    EXPECT_TRUE(back.ReadInt("n98", value));
    EXPECT_EQ(value, 98);
}

// A copy keeps every entry with a value: names, order, types and values, also inside nested
// objects, through the copy constructor, a copy of a copy and a nested copy written with
// CMemDataObjectWriter. A string without text has no value to write: every copy leaves it
// out (never as ""), and the writer that met it reports the failure.
TEST(SerializationMemData, CopiesKeepEveryEntryButNullStrings)
{
    auto mixed = [](CMemDataObject& o, bool withNull) {
        const uint8_t bytes[3] = {1, 2, 3};
        o.WriteInt("i", -7);
        if (withNull)
            o.WriteString("null", nullptr);
        o.WriteString("empty", "");
        o.WriteDouble("d", 0.5);
        if (withNull)
            o.WriteString("null2", nullptr);
        o.WriteBytes("bytes", bytes, 3);
        o.WriteBytes("noBytes", nullptr, 0);
        o.WriteBool("b", true);
        o.WriteFloat("f", 1.5f);
        o.WriteInt64("l", -(int64_t(1) << 40));
        o.WriteString("text", "a longer text than fits inline");
    };
    auto nested = [&](CMemDataObject& o, bool withNull) {
        CMemDataObject inner;
        mixed(inner, withNull);
        CMemDataObject deeper;
        deeper.WriteInt("x", 1);
        if (withNull)
            deeper.WriteString("null", nullptr);
        inner.WriteObject("deeper", CMemDataObjectWriter(&deeper));
        o.WriteString("top", "t");
        o.WriteObject("inner", CMemDataObjectWriter(&inner));
        if (withNull)
            o.WriteString("null", nullptr);
    };
    const struct
    {
        const char* what;
        std::function<void(CMemDataObject&, bool)> fill;
    } cases[] = {
        {"a null string alone", [](CMemDataObject& o, bool withNull) {
             o.WriteInt("i", 1);
             if (withNull)
                 o.WriteString("null", nullptr);
         }},
        {"null strings between other types", mixed},
        {"null strings in nested objects", nested},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMemDataObject source, expected;
        c.fill(source, true);
        c.fill(expected, false);
        ASSERT_TRUE(source.Has("null"));
        const std::vector<uint8_t> block = ExportBlock(expected);
        const CMemDataObject copy(source);
        const CMemDataObject copyOfCopy(copy);
        CMemDataObject holder;
        EXPECT_FALSE(CMemDataObjectWriter(&source).SerializeTo(holder));
        EXPECT_TRUE(CMemDataObjectWriter(&expected).SerializeTo(holder));
        // The nested copy is made; the write reports the entry it left out.
        EXPECT_FALSE(holder.WriteObject("o", CMemDataObjectWriter(&source)));
        ASSERT_NE(holder.Find("o"), nullptr);
        const CMemDataObject* viaWriter = holder.Find("o")->GetNestedObject();
        ASSERT_NE(viaWriter, nullptr);
        for (const CMemDataObject* o : {&copy, &copyOfCopy, viaWriter}) {
            EXPECT_EQ(o->GetCount(), expected.GetCount());
            EXPECT_EQ(ExportBlock(*o), block);
            EXPECT_FALSE(o->Has("null"));
            if (const CDataBuffer* inner = o->Find("inner")) {
                ASSERT_NE(inner->GetNestedObject(), nullptr);
                EXPECT_FALSE(inner->GetNestedObject()->Has("null2"));
                EXPECT_TRUE(inner->GetNestedObject()->Find("empty")->IsEqualString(""));
            }
        }
    }
    // As a value holder the buffer still writes its null text: "type" and a null "value".
    CDataBuffer nullText;
    nullText.SetString(nullptr);
    CMemDataObject asHolder;
    EXPECT_TRUE(nullText.SerializeTo(asHolder));
    ASSERT_TRUE(asHolder.Has("value"));
    EXPECT_TRUE(asHolder.Find("value")->IsEqualString(nullptr));
}

// Name hashes depend on the process's seed, which stays put once read: names that collide
// under one seed mostly do not under another, for every length the hash reads differently.
TEST(SerializationMemData, NameHashesDependOnASeedReadOnce)
{
    const uint64_t seed = NameHashSeed();
    EXPECT_EQ(NameHashSeed(), seed);
    size_t length = 0;
    const uint32_t hash = HashName("gain", &length);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(hash, HashNameBytes("gain", 4, seed));
    for (const char* name : {"q", "pan", "gain", "attack", "section.value.17", "a much longer parameter name"}) {
        const size_t n = std::strlen(name);
        size_t differing = 0;
        for (uint64_t other = 1; other <= 16; ++other)
            differing += HashNameBytes(name, n, seed ^ other) != HashNameBytes(name, n, seed);
        EXPECT_GE(differing, 15u) << name;
    }
}

// A name read out of a block hashes as the same name read up to its NUL, at every length
// and however much of the block follows it; a name without a NUL within the limit is
// reported as such.
TEST(SerializationMemData, NameHashesOfBlocksAndTextsAgree)
{
    std::vector<char> block(200, '\x7f');
    for (size_t n = 1; n <= 90; ++n) {
        std::string name;
        for (size_t i = 0; i < n; ++i)
            name += char('a' + (i * 7 + n) % 26);
        std::memcpy(block.data(), name.c_str(), n + 1);
        size_t stringLength = 0;
        const uint32_t expected = HashName(name.c_str(), &stringLength);
        for (const size_t limit : {n + 1, n + 2, n + 9, block.size()}) {
            size_t length = 0;
            bool terminated = false;
            EXPECT_EQ(HashName(block.data(), limit, &length, &terminated), expected) << n << " " << limit;
            EXPECT_TRUE(terminated);
            EXPECT_EQ(length, n);
        }
        size_t length = 0;
        bool terminated = true;
        HashName(block.data(), n, &length, &terminated);
        EXPECT_FALSE(terminated) << n;
        EXPECT_EQ(length, n);
    }
}

// An import over what an object holds (a state of the same shape, one that differs from
// some entry on, or its own values changed in place) leaves exactly what an import into a
// new object leaves: result, consumed size, entries, order and values, table and contexts;
// also for cuts and corruptions of the blocks. The object then goes as it was read.
TEST(SerializationMemData, ImportOverAHeldStateLeavesWhatANewObjectWould)
{
    // Values in the cell, in room behind the name, in blocks of their own.
    const std::string lent(20, 'm'), heap(270, 'h'), longer(40, 'L');
    const std::vector<uint8_t> bytes(280, 0x5A), fewer(279, 0xA5);
    CMemDataObject inner;
    inner.WriteInt("x", 1);
    inner.WriteString("y", lent.c_str());
    inner.WriteBytes("b", bytes.data(), unsigned(bytes.size()));
    // The same names in the same order with other values, types and sizes; a prefix; a
    // reordering; a duplicate; nothing.
    CMemDataObject first, second, prefix, reordered, duplicate, empty;
    first.WriteInt("a", 5);
    first.WriteString("s", "short");
    first.WriteString("l", heap.c_str());
    first.WriteString("m", lent.c_str());
    first.WriteBytes("b", bytes.data(), unsigned(bytes.size()));
    first.WriteObject("o", CMemDataObjectWriter(&inner));
    first.WriteBytes("e", nullptr, 0);
    first.WriteString("n", nullptr);
    second.WriteString("a", lent.c_str());
    second.WriteObject("s", CMemDataObjectWriter(&inner));
    second.WriteString("l", std::string(270, 'H').c_str());
    second.WriteString("m", longer.c_str());
    second.WriteBytes("b", fewer.data(), unsigned(fewer.size()));
    second.WriteInt("o", 7);
    second.WriteDouble("e", 0.5);
    second.WriteString("n", lent.c_str());
    second.WriteObject("z", CMemDataObjectWriter(&first));
    prefix.WriteInt("a", 6);
    prefix.WriteString("s", "other");
    reordered.WriteString("s", "first now");
    reordered.WriteInt("a", 1);
    reordered.WriteObject("o", CMemDataObjectWriter(&second));
    duplicate.WriteInt("a", 1);
    duplicate.WriteInt("s", 2);
    std::vector<std::vector<uint8_t>> states;
    for (const CMemDataObject* o : {&first, &second, &prefix, &reordered, &empty})
        states.push_back(ExportBlock(*o));
    std::vector<uint8_t> dup = ExportBlock(duplicate);
    dup[4] = 3; // a third entry, a later "a"
    const std::vector<uint8_t> again = Hex("6100 03 04000000 00000000 09000000");
    dup.insert(dup.end(), again.begin(), again.end());
    states.push_back(dup);

    std::vector<std::vector<uint8_t>> inputs = states;
    // Cuts (the second state holds the first, nested) and corruptions.
    for (size_t n = 0; n < states[1].size(); n += 1 + n % 13)
        inputs.emplace_back(states[1].begin(), states[1].begin() + std::ptrdiff_t(n));
    for (const std::vector<uint8_t>& state : {states[0], states[1]}) {
        uint32_t seed = 99;
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> bad = state;
            for (int k = 0; k < 1 + round % 3; ++k) {
                seed = seed * 1664525u + 1013904223u;
                const size_t at = 12 + (seed >> 8) % (bad.size() - 12);
                seed = seed * 1664525u + 1013904223u;
                bad[at] = uint8_t(seed >> 24);
            }
            inputs.push_back(bad);
        }
    }

    Velk::Containers::CNamedAttributes context;
    for (size_t i = 0; i < inputs.size(); ++i) {
        CMemDataObject fresh;
        const auto expected = Import(fresh, inputs[i]);
        const std::vector<uint8_t> read = ExportBlock(fresh);
        for (size_t h = 0; h <= states.size(); ++h) {
            SCOPED_TRACE(testing::Message() << "held " << h << " input " << i);
            // The last held state is written, with a context, rather than imported.
            CMemDataObject over(&context);
            if (h < states.size())
                Import(over, states[h]);
            else
                CMemDataObjectWriter(&second).SerializeTo(over);
            ASSERT_EQ(Import(over, inputs[i]), expected);
            ASSERT_EQ(ExportBlock(over), read);
            for (const char* name : {"a", "s", "l", "m", "b", "o", "e", "n", "z"})
                ASSERT_EQ(over.Has(name), fresh.Has(name)) << name;
            for (const auto entry : over.GetMap()) {
                ASSERT_EQ(over.Find(entry.first), entry.second) << entry.first;
                EXPECT_EQ(entry.second->IsEqualString(nullptr), fresh.Find(entry.first)->IsEqualString(nullptr));
                EXPECT_EQ(entry.second->GetContext(), nullptr);
                if (const CMemDataObject* nested = entry.second->GetNestedObject()) {
                    EXPECT_EQ(nested->GetContext(), nullptr);
                }
            }
        }
    }
}

// The size of the block follows every change: of the object's own values, of nested
// objects changed on their own, through the named form, an import, a clear.
TEST(SerializationMemData, TheBlockSizeFollowsEveryChange)
{
    CMemDataObject inner;
    inner.WriteInt("x", 1);
    CMemDataObject o;
    o.WriteObject("first", CMemDataObjectWriter(&inner));
    o.WriteInt("a", 1);
    o.WriteObject("last", CMemDataObjectWriter(&inner));
    const std::vector<uint8_t> initial = ExportBlock(o); // checks the size against what it wrote
    CMemDataObject grown;
    grown.WriteObject("first", CMemDataObjectWriter(&o));
    grown.WriteString("a", "the same names, longer values");
    grown.WriteObject("last", CMemDataObjectWriter(&o));
    const std::vector<uint8_t> sameShape = ExportBlock(grown);
    const std::vector<std::function<void()>> changes = {
        [&] { o.WriteString("a", "a longer value than before"); },
        [&] { o.WriteDouble("b", 2.0); },
        [&] { o.Remove("a"); },
        [&] { o.Find("first")->GetNestedObject()->WriteString("y", "grown on its own"); },
        [&] { o.Find("last")->GetNestedObject()->Clear(); },
        [&] { o.WriteObject("middle", CMemDataObjectWriter(&inner)); },
        [&] {
            // The same names with other values: each cell changes in place.
            CMemDataObject named;
            CMemDataObject other;
            other.WriteString("first", "from the named form");
            other.WriteString("b", "also");
            other.WriteObject("last", CMemDataObjectWriter(&inner));
            other.WriteInt("middle", 3);
            ASSERT_TRUE(other.SerializeTo(named));
            ASSERT_TRUE(o.DeSerializeFrom(named));
        },
        [&] { ASSERT_TRUE(Import(o, initial).first); },
        [&] { ASSERT_TRUE(Import(o, sameShape).first); },
        [&] { o.Clear(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        ExportBlock(o);
    }
}
