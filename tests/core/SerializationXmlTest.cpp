#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale>
#include <string>
#include <vector>

#include <locale.h>
#include <unistd.h>

#include "core/serialization/Base64.h"
#include "core/serialization/CDataBuffer.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "tests/core/SerializationTestSupport.h"

using namespace Velk::Serialization;
using namespace SerializationTest;

namespace {

std::string Print(const CXmlDataObject& x)
{
    char* text = nullptr;
    EXPECT_TRUE(x.ToString(&text));
    std::string r = text ? text : "";
    delete[] text;
    return r;
}

std::string AttributeText(const CXmlBaseDataObject& x, const char* name) { return ReadText(x, name); }

struct CMidiOnly : public ISerialize
{
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteBool("enabled", true); }
};

// Switches the calling thread to a comma-decimal locale (and the C++ global locale too)
// for the scope's life.
class CCommaLocale
{
public:
    CCommaLocale()
    {
        m_locale = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
        if (m_locale)
            m_previous = uselocale(m_locale);
        try {
            m_previousGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
            m_global = true;
        } catch (...) {
        }
    }
    ~CCommaLocale()
    {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
        if (m_global)
            std::locale::global(m_previousGlobal);
    }
    bool Active() const { return m_locale != nullptr; }

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
    std::locale m_previousGlobal;
    bool m_global = false;
};

} // namespace

TEST(SerializationBase64, EncodeAndDecode)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""}, {{0, 1, 2}, "AAEC"}, {{0xff}, "/w=="}, {{0xfb, 0xef}, "++8="}, {{'a', 'b', 'c', 'd'}, "YWJjZA=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char* t = EncodeBytesAsText(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
        EXPECT_STREQ(t, c.text);
        delete[] t;
        unsigned size = 99;
        uint8_t* d = DecodeTextAsBytes(c.text, size);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(d, d + size), c.bytes);
        delete[] d;
        EXPECT_EQ(DecodedTextSize(c.text, std::strlen(c.text)), c.bytes.size());
    }
    unsigned size = 7;
    for (const char* bad : {"AAE", "AA=A", "A*==", "===="}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(DecodeTextAsBytes(bad, size), nullptr);
        EXPECT_EQ(size, 7u);
        uint8_t out[8] = {};
        EXPECT_EQ(DecodeTextAsBytesInto(out, bad), 0u);
    }
    EXPECT_EQ(DecodeTextAsBytes(nullptr, size), nullptr);
    EXPECT_EQ(DecodedTextSize("AAE", 3), 0u);

    // Key alphabet: "." and "_" in place of "+" and "/", no padding.
    const uint8_t key[] = {0xfb, 0xff};
    char* k = EncodeBytesAsKey(key, 2);
    EXPECT_STREQ(k, "._8");
    delete[] k;
}

TEST(SerializationXml, NumberTexts)
{
    CXmlDataObject x("Root");
    x.WriteDouble("d", 0.1);
    x.WriteFloat("f", 0.1f);
    x.WriteDouble("small", 1e-7);
    x.WriteDouble("half", 0.5);
    x.WriteBool("b", true);
    x.WriteInt("i", -42);
    x.WriteInt64("l", -9007199254740993LL);
    const uint8_t bytes[] = {0, 1, 2};
    x.WriteBytes("bytes", bytes, 3);
    EXPECT_EQ(AttributeText(x, "d"), "0.10000000000000000555");
    EXPECT_EQ(AttributeText(x, "f"), "0.10000000149");
    EXPECT_EQ(AttributeText(x, "small"), "9.9999999999999995475e-08");
    EXPECT_EQ(AttributeText(x, "half"), "0.5");
    EXPECT_EQ(AttributeText(x, "b"), "1");
    EXPECT_EQ(AttributeText(x, "i"), "-42");
    EXPECT_EQ(AttributeText(x, "l"), "-9007199254740993");
    EXPECT_EQ(AttributeText(x, "bytes"), "AAEC");
}

TEST(SerializationXml, CConventionsUnderCommaLocale)
{
    CCommaLocale comma;
    // install-deps.sh installs locales-all: a missing locale is a broken set-up, not a pass.
    ASSERT_TRUE(comma.Active()) << "de_DE.UTF-8 is missing (package locales-all)";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5"); // the thread really uses a comma

    CXmlDataObject x("Root");
    x.WriteDouble("d", 0.1);
    x.WriteFloat("f", 1.5f);
    x.WriteInt("i", 1234567);
    EXPECT_EQ(AttributeText(x, "d"), "0.10000000000000000555");
    EXPECT_EQ(AttributeText(x, "f"), "1.5");
    EXPECT_EQ(AttributeText(x, "i"), "1234567");
    double d = 0;
    float f = 0;
    int i = 0;
    EXPECT_TRUE(x.ReadDouble("d", d));
    EXPECT_EQ(d, 0.1);
    EXPECT_TRUE(x.ReadFloat("f", f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(x.ReadInt("i", i));
    EXPECT_EQ(i, 1234567);
}

TEST(SerializationXml, LenientReads)
{
    CXmlDataObject x("Root");
    x.WriteString("one", "1");
    x.WriteString("word", "true");
    x.WriteString("empty", "");
    x.WriteString("abc", "abc");
    x.WriteDouble("half", 0.5);
    x.WriteInt("three", 3);
    bool b = false;
    EXPECT_TRUE(x.ReadBool("one", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(x.ReadBool("word", b));
    EXPECT_FALSE(b);
    int i = 7;
    EXPECT_FALSE(x.ReadInt("absent", i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(x.ReadInt("empty", i));
    EXPECT_EQ(i, 0);
    i = 7;
    EXPECT_TRUE(x.ReadInt("abc", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(x.ReadInt("half", i));
    EXPECT_EQ(i, 0);
    double d = 0;
    EXPECT_TRUE(x.ReadDouble("three", d));
    EXPECT_EQ(d, 3.0);
    EXPECT_EQ(ReadText(x, "three"), "3");

    x.WriteString("short", "AAE");
    void* data = reinterpret_cast<void*>(1);
    unsigned size = 5;
    EXPECT_TRUE(x.ReadBytes("short", &data, &size));
    EXPECT_EQ(data, nullptr);

    x.WriteString("blob", "AAEC");
    size = 2;
    uint8_t out[3] = {};
    EXPECT_FALSE(x.ReadBytesInto("blob", out, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(x.ReadBytesInto("blob", out, &size));
    EXPECT_EQ(out[2], 2);
}

TEST(SerializationXml, PresetExampleAndStructure)
{
    CXmlDataObject x("Preset");
    x.WriteInt("version", 3);
    x.WriteString("title", "A&B");
    x.WriteDouble("gain", 0.5);
    x.WriteObject("midi", CMidiOnly());
    EXPECT_EQ(Print(x), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<Preset version=\"3\" title=\"A&amp;B\" gain=\"0.5\"><midi enabled=\"1\"/></Preset>");
    EXPECT_EQ(Print(CXmlDataObject("Root")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root/>");

    // Re-writing moves the attribute to the end; a write replaces a nested object of that name.
    x.WriteInt("version", 4);
    x.WriteString("midi", "text");
    EXPECT_EQ(Print(x), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<Preset title=\"A&amp;B\" gain=\"0.5\" version=\"4\" midi=\"text\"/>");
    // In mode 0 an attribute and a child element may share a name; Remove deletes both.
    const std::string shared = "<Root both=\"v\"><both x=\"1\"/><other/></Root>";
    CXmlDataObject parsedShared;
    ASSERT_TRUE(parsedShared.Parse(shared.c_str(), shared.size()));
    EXPECT_EQ(ReadText(parsedShared, "both"), "v");
    EXPECT_EQ(ReadText(parsedShared, "other"), ""); // a child element reads as the empty text
    EXPECT_TRUE(parsedShared.Remove("both"));
    EXPECT_FALSE(parsedShared.Has("both"));
    EXPECT_EQ(Print(parsedShared), "<Root><other/></Root>");

    // Names without an XML form are refused rather than printed into an unreadable document.
    for (const char* bad : {"", "a b", "1x", "<", "a\"b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(x.WriteInt(bad, 1));
        EXPECT_FALSE(x.WriteObject(bad, CMidiOnly()));
    }
    EXPECT_TRUE(x.WriteInt("_a-1.b:c\xC3\xA9", 1));
    CXmlDataObject typed("Root", 2);
    EXPECT_TRUE(typed.WriteInt("a b", 1)); // mode 2 keeps the name in an attribute
    EXPECT_TRUE(typed.Has("a b"));

    // Copy and parse back.
    CXmlDataObject copy(x);
    EXPECT_EQ(Print(copy), Print(x));
    int version = 0;
    EXPECT_TRUE(copy.ReadInt("version", version));
    EXPECT_EQ(version, 4);
}

TEST(SerializationXml, Modes)
{
    const CSample sample = CSample::Make();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        CXmlDataObject x("Root", mode);
        ASSERT_TRUE(sample.SerializeTo(x));
        const std::string text = Print(x);
        CXmlDataObject parsed("Root", mode);
        ASSERT_TRUE(parsed.Parse(text.c_str(), text.size()));
        CSample back;
        EXPECT_TRUE(back.DeSerializeFrom(parsed));
        EXPECT_EQ(back.title, sample.title);
        EXPECT_EQ(back.blob, sample.blob);
        EXPECT_EQ(back.midi, sample.midi);
        EXPECT_EQ(back.big, sample.big);
        EXPECT_EQ(back.trim, sample.trim);
        EXPECT_EQ(back.gain, sample.gain);
        if (mode == 2) {
            EXPECT_NE(text.find("<INTEGER name=\"version\">3</INTEGER>"), std::string::npos);
            EXPECT_NE(text.find("<OBJECT name=\"midi\"><BOOL name=\"enabled\">1</BOOL>"), std::string::npos);
        }
        if (mode == 1) {
            EXPECT_NE(text.find("<version>3</version>"), std::string::npos);
        }
    }
}

TEST(SerializationXml, MalformedAndFiles)
{
    CXmlDataObject x("Root");
    for (const char* bad : {"", "<Root", "<Root a=\"1\"></Other>", "not xml", "<a><b></a></b>", "<?xml version=\"1.0\"?>"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(x.Parse(bad, std::strlen(bad)));
        int i = 0;
        EXPECT_FALSE(x.ReadInt("a", i));
        EXPECT_FALSE(x.WriteInt("a", 1));
        EXPECT_FALSE(x.Has("a"));
        EXPECT_FALSE(x.Remove("a"));
    }
    // Nesting far deeper than any stored file: refused by the parser.
    std::string deep;
    for (int k = 0; k < 5000; ++k)
        deep += "<a>";
    for (int k = 0; k < 5000; ++k)
        deep += "</a>";
    EXPECT_FALSE(x.Parse(deep.c_str(), deep.size()));
    EXPECT_FALSE(x.Parse(nullptr, 0));

    const std::string good = "<Root v=\"5\"/>";
    ASSERT_TRUE(x.Parse(good.c_str(), good.size()));
    int v = 0;
    EXPECT_TRUE(x.ReadInt("v", v));
    EXPECT_EQ(v, 5);

    char dir[] = "/tmp/velk-ser-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/preset.xml";
    EXPECT_TRUE(x.SaveFile(path.c_str()));
    CXmlDataObject loaded;
    EXPECT_TRUE(loaded.LoadFile(path.c_str()));
    EXPECT_TRUE(loaded.ReadInt("v", v));
    EXPECT_FALSE(loaded.LoadFile((std::string(dir) + "/missing.xml").c_str()));
    EXPECT_FALSE(loaded.ReadInt("v", v));
    std::remove(path.c_str());
    rmdir(dir);
}

TEST(SerializationXml, HostileNamedForms)
{
    // A memory object read from XML whose lists claim far more items than they hold.
    const char* texts[] = {
        "<Root><ids idCount=\"2000000000\" id0=\"a\"/><data><a type=\"Int32\" value=\"5\"/></data></Root>",
        "<Root><ids idCount=\"-5\"/><data/></Root>",
        "<Root><ids idCount=\"1\" id0=\"a\"/><data><a type=\"Object\"/></data></Root>",
        "<Root><ids idCount=\"1\" id0=\"a\"/><data><a type=\"Bytes\" value=\"@@@@\"/></data></Root>",
        "<Root><ids idCount=\"1\" id0=\"a\"/><data><a type=\"Int32\" value=\"99999999999999\"/></data></Root>",
        "<Root><ids idCount=\"1\" id0=\"a\"/><data><a type=\"Nope\" value=\"1\"/></data></Root>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CXmlDataObject x;
        ASSERT_TRUE(x.Parse(text, std::strlen(text)));
        CMemDataObject mem;
        mem.DeSerializeFrom(x);
        EXPECT_LE(mem.GetCount(), 1u);
        std::vector<uint8_t> block(static_cast<size_t>(mem.GetBinarySize()));
        unsigned size = 0;
        mem.ExportBinary(block.data(), &size);
    }
    CXmlDataObject first;
    ASSERT_TRUE(first.Parse(texts[0], std::strlen(texts[0])));
    CMemDataObject mem;
    EXPECT_TRUE(mem.DeSerializeFrom(first) == false);
    int v = 0;
    EXPECT_TRUE(mem.ReadInt("a", v));
    EXPECT_EQ(v, 5);
}

// The whole path of a state: tree -> memory object -> "VkMm" -> memory object -> XML "Preset"
// text -> parsed XML -> tree, with equal values.
TEST(SerializationXml, TreeThroughBinaryAndPreset)
{
    const CSample sample = CSample::Make();
    CMemDataObject mem;
    ASSERT_TRUE(sample.SerializeTo(mem));
    std::vector<uint8_t> block(static_cast<size_t>(mem.GetBinarySize()));
    unsigned size = 0;
    ASSERT_TRUE(mem.ExportBinary(block.data(), &size));
    ASSERT_EQ(std::string(block.begin(), block.begin() + 4), "VkMm");

    CMemDataObject imported;
    size = static_cast<unsigned>(block.size());
    ASSERT_TRUE(imported.ImportBinary(block.data(), &size));
    EXPECT_EQ(size, block.size());

    CXmlDataObject preset("Preset");
    ASSERT_TRUE(CMemDataObjectWriter(&imported).SerializeTo(preset));
    const std::string text = Print(preset);

    CXmlDataObject parsed("Root");
    ASSERT_TRUE(parsed.Parse(text.c_str(), text.size()));
    CSample back;
    EXPECT_TRUE(back.DeSerializeFrom(parsed));
    EXPECT_EQ(back, sample);

    // The memory object's own named form also survives XML.
    CXmlDataObject named("Root");
    ASSERT_TRUE(named.WriteObject("state", static_cast<const ISerialize&>(imported)));
    CMemDataObject fromXml;
    ASSERT_TRUE(named.ReadObject("state", fromXml));
    CSample back2;
    EXPECT_TRUE(back2.DeSerializeFrom(fromXml));
    EXPECT_EQ(back2, sample);
}

// A stored file written by hand or by an older writer: numeric reads stay lenient.
TEST(SerializationXml, StoredFileReadsLeniently)
{
    CXmlDataObject x;
    ASSERT_TRUE(x.LoadFile(VELK_TEST_DATA_DIR "/serialization/stored-preset.xml"));
    int version = 0;
    double gain = -1;
    float trim = -1;
    int64_t big = 0;
    bool enabled = true;
    EXPECT_TRUE(x.ReadInt("version", version));
    EXPECT_EQ(version, 3);
    EXPECT_TRUE(x.ReadDouble("gain", gain));
    EXPECT_EQ(gain, 0.0); // extraction stops at the comma
    EXPECT_TRUE(x.ReadFloat("trim", trim));
    EXPECT_EQ(trim, 0.0f);
    EXPECT_TRUE(x.ReadInt64("big", big));
    EXPECT_EQ(big, 12);
    EXPECT_TRUE(x.ReadBool("enabled", enabled));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(ReadText(x, "title"), "Warm & wide");
    CMidi midi;
    EXPECT_TRUE(x.ReadObject("midi", midi));
    EXPECT_TRUE(midi.enabled);
    EXPECT_EQ(midi.channel, 7);
    void* data = reinterpret_cast<void*>(1);
    unsigned size = 9;
    EXPECT_TRUE(x.ReadBytes("blob", &data, &size)); // a child element: no attribute text
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
}
