// What the XML data object writes must load back the same, and be XML that
// other tools accept: texts with CR, TAB, LF and blanks, texts XML cannot hold,
// infinities, and documents nested deeper than tinyxml2 reads.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/serialization/CTypeSerializer.h"
#include "core/serialization/CXmlDataObject.h"
#include "math/formula/FormulaBuilders.h"
#include "math/functions/FunctionSerialization.h"
#include "tests/core/FixtureFile.h"

using namespace Velk::Serialization;

namespace {

std::string Print(const CXmlDataObject& x)
{
    char* text = nullptr;
    EXPECT_TRUE(x.ToString(&text));
    const std::unique_ptr<char[]> owned(text);
    return text ? text : "";
}

// Accepted by libxml2 without recovery: well-formed XML 1.0, valid UTF-8, only
// characters XML allows.
bool IsWellFormed(const std::string& text)
{
    xmlDoc* doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    xmlFreeDoc(doc);
    return doc != nullptr;
}

// A temporary folder removed with its files.
class CTempFolder
{
public:
    CTempFolder()
    {
        char pattern[] = "/tmp/velk-xml-XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
    }
    ~CTempFolder()
    {
        std::remove((m_path + "/doc.xml").c_str());
        rmdir(m_path.c_str());
    }
    std::string File() const { return m_path + "/doc.xml"; }

private:
    std::string m_path;
};

// Prints, checks and reads back through both forms, text and file.
void ExpectLoadsBack(const CXmlDataObject& written, CXmlDataObject& fromText, CXmlDataObject& fromFile)
{
    const std::string text = Print(written);
    EXPECT_TRUE(IsWellFormed(text)) << text;
    ASSERT_TRUE(fromText.Parse(text.data(), text.size())) << text;
    CTempFolder folder;
    ASSERT_TRUE(written.SaveFile(folder.File().c_str()));
    ASSERT_TRUE(fromFile.LoadFile(folder.File().c_str()));
}

const char* const kTexts[] = {
    "a\r\nb", "\r", "a\rb\r", "tab\there", "line\nbreak", "\t\n\r", "  ", " ", "\t", "\n", " lead", "trail ",
    "&<>\"'", "a]]>b", "", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "&amp; &#13; &lt;", "\x7F\xC2\x85",
};

} // namespace

TEST(SerializationXmlRoundTrip, TextsReadBackTheSameInEveryMode)
{
    for (int mode = 0; mode < 3; ++mode) {
        CXmlDataObject written("Root", mode);
        for (size_t i = 0; i < std::size(kTexts); ++i)
            ASSERT_TRUE(written.WriteString(("s" + std::to_string(i)).c_str(), kTexts[i])) << i;
        CXmlDataObject fromText("Root", mode), fromFile("Root", mode);
        ExpectLoadsBack(written, fromText, fromFile);
        for (const CXmlDataObject* read : {&fromText, &fromFile}) {
            for (size_t i = 0; i < std::size(kTexts); ++i) {
                char* text = nullptr;
                ASSERT_TRUE(read->ReadString(("s" + std::to_string(i)).c_str(), &text)) << mode << " " << i;
                const std::unique_ptr<char[]> owned(text);
                EXPECT_STREQ(text, kTexts[i]) << "mode " << mode << ", text " << i;
            }
        }
    }
}

TEST(SerializationXmlRoundTrip, CarriageReturnsAndBlanksAreCharacterReferences)
{
    CXmlDataObject attributes("Root", 0);
    attributes.WriteString("a", "x\r\n\ty");
    EXPECT_NE(Print(attributes).find("a=\"x&#13;&#10;&#9;y\""), std::string::npos) << Print(attributes);

    CXmlDataObject elements("Root", 1);
    elements.WriteString("a", "x\r\n\ty");
    elements.WriteString("b", "  ");
    const std::string text = Print(elements);
    EXPECT_NE(text.find("<a>x&#13;\n\ty</a>"), std::string::npos) << text;
    EXPECT_NE(text.find("<b>&#32; </b>"), std::string::npos) << text;
}

// The compact text is tinyxml2's own compact print wherever the two escape alike: every
// kind of node, empty elements, a byte order mark, references in texts and attributes.
TEST(SerializationXmlRoundTrip, CompactTextIsTinyxml2sCompactPrint)
{
    const char* const documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root a=\"1\" b=\"x &amp; y &lt; &gt; &quot; &apos;\"/>",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- note --><Root><e/><f g=\"h\"></f>text &amp; more<![CDATA[<raw> & ]]>"
        "<!DOCTYPE x><i>  spaced  <j/>tail</i></Root><!-- after -->",
        "<Root>\n  <a>\xC3\xA9t\xC3\xA9</a>\n  <b c=\"\xE2\x82\xAC\"/>\n</Root>",
        "<Root/>",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        CXmlDataObject parsed;
        ASSERT_TRUE(parsed.Parse(document, std::strlen(document)));
        tinyxml2::XMLDocument reference(true, tinyxml2::PRESERVE_WHITESPACE);
        ASSERT_EQ(reference.Parse(document), tinyxml2::XML_SUCCESS);
        tinyxml2::XMLPrinter printer(nullptr, true);
        reference.Print(&printer);
        EXPECT_EQ(Print(parsed), printer.CStr());
    }
}

TEST(SerializationXmlRoundTrip, TextsXmlCannotHoldAreRefused)
{
    const char* const refused[] = {
        "\x01", "a\x1F", "\x0B", "\x0C", "a\xFF" "b", "\xC0\x80", "\xC3", "\xED\xA0\x80", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
        "\xF4\x90\x80\x80",
    };
    for (int mode = 0; mode < 3; ++mode) {
        for (const char* text : refused) {
            SCOPED_TRACE(std::to_string(mode) + ": " + text);
            CXmlDataObject x("Root", mode);
            ASSERT_TRUE(x.WriteString("kept", "old"));
            EXPECT_FALSE(x.WriteString("s", text));
            EXPECT_FALSE(x.WriteString("kept", text)) << "a refused write leaves the old value";
            EXPECT_FALSE(x.Has("s"));
            char* read = nullptr;
            ASSERT_TRUE(x.ReadString("kept", &read));
            const std::unique_ptr<char[]> owned(read);
            EXPECT_STREQ(read, "old");
            EXPECT_TRUE(IsWellFormed(Print(x)));
        }
    }
    // Names: XML names in modes 0 and 1, any XML text in mode 2.
    for (const char* name : {"a b", "1x", "-x", "a<b", "a\x01", "\xFF", "a\"b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CXmlDataObject("Root", 0).WriteInt(name, 1));
        EXPECT_FALSE(CXmlDataObject("Root", 1).WriteInt(name, 1));
        EXPECT_FALSE(CXmlDataObject("Root", 0).WriteObject(name, CTypeSerializer(nullptr)));
    }
    CXmlDataObject typed("Root", 2);
    EXPECT_TRUE(typed.WriteInt("a b\"<", 1));
    EXPECT_FALSE(typed.WriteInt("a\x01", 1));
    for (const char* name : {"x", "_a.b-c:d", "\xC3\xA9t\xC3\xA9", "a\xC2\xB7" "b"})
        EXPECT_TRUE(CXmlDataObject("Root", 0).WriteInt(name, 1)) << name;
    EXPECT_TRUE(IsWellFormed(Print(typed)));
}

TEST(SerializationXmlRoundTrip, InfinitiesAndNaNReadBackAsWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        CXmlDataObject x("Root", mode);
        x.WriteDouble("pos", inf);
        x.WriteDouble("neg", -inf);
        x.WriteDouble("nan", std::nan(""));
        x.WriteDouble("negNan", -std::nan(""));
        x.WriteFloat("fpos", std::numeric_limits<float>::infinity());
        x.WriteFloat("fnan", std::numeric_limits<float>::quiet_NaN());
        x.WriteString("info", "info");
        x.WriteString("inner", "1inf");
        const std::string text = Print(x);
        CXmlDataObject back("Root", mode);
        ASSERT_TRUE(back.Parse(text.data(), text.size()));
        double d = 0;
        float f = 0;
        EXPECT_TRUE(back.ReadDouble("pos", d));
        EXPECT_EQ(d, inf);
        EXPECT_TRUE(back.ReadDouble("neg", d));
        EXPECT_EQ(d, -inf);
        EXPECT_TRUE(back.ReadDouble("nan", d));
        EXPECT_TRUE(std::isnan(d));
        EXPECT_TRUE(back.ReadDouble("negNan", d));
        EXPECT_TRUE(std::isnan(d));
        EXPECT_TRUE(back.ReadFloat("fpos", f));
        EXPECT_EQ(f, std::numeric_limits<float>::infinity());
        EXPECT_TRUE(back.ReadFloat("fnan", f));
        EXPECT_TRUE(std::isnan(f));
        // Other text stays lenient: what extraction makes of it.
        EXPECT_TRUE(back.ReadDouble("info", d));
        EXPECT_EQ(d, 0.0);
        EXPECT_TRUE(back.ReadDouble("inner", d));
        EXPECT_EQ(d, 1.0);
        int i = 7;
        EXPECT_TRUE(back.ReadInt("pos", i)) << "an integer read of \"inf\" stays lenient";
        EXPECT_EQ(i, 0);
    }
}

namespace {

// Objects nested `levels` deep, the innermost holding "value".
struct CNested : public ISerializable
{
    int levels;
    int value = 0;
    explicit CNested(int n) : levels(n) {}
    bool SerializeTo(IWriteDataStream& s) const override
    {
        if (levels == 0)
            return s.WriteInt("value", 42) && s.WriteString("text", "a\r\nb");
        CNested inner(levels - 1);
        return s.WriteObject("o", inner);
    }
    bool DeSerializeFrom(const IReadDataStream& s) override
    {
        if (levels == 0)
            return s.ReadInt("value", value);
        CNested inner(levels - 1);
        const bool ok = s.ReadObject("o", inner);
        value = inner.value;
        return ok;
    }
};

} // namespace

TEST(SerializationXmlRoundTrip, DeepDocumentsLoadUpToTheDepthWritesAllow)
{
    for (int mode = 0; mode < 3; ++mode) {
        for (int levels : {98, 150, CXmlBaseDataObject::kMaxObjectDepth}) {
            SCOPED_TRACE(std::to_string(mode) + " / " + std::to_string(levels));
            CXmlDataObject written("Preset", mode);
            ASSERT_TRUE(written.WriteObject("tree", CNested(levels - 1)));
            ASSERT_TRUE(written.WriteString("after", "x\ty"));
            CXmlDataObject fromText("Root", mode), fromFile("Root", mode);
            ExpectLoadsBack(written, fromText, fromFile);
            for (const CXmlDataObject* read : {&fromText, &fromFile}) {
                CNested back(levels - 1);
                EXPECT_TRUE(read->ReadObject("tree", back));
                EXPECT_EQ(back.value, 42);
                char* text = nullptr;
                ASSERT_TRUE(read->ReadString("after", &text));
                const std::unique_ptr<char[]> owned(text);
                EXPECT_STREQ(text, "x\ty");
            }
            CXmlDataObject copy(fromText);
            CNested again(levels - 1);
            EXPECT_TRUE(copy.ReadObject("tree", again));
            EXPECT_EQ(again.value, 42);
        }
        // One level more is refused: the write fails and the document still loads.
        CXmlDataObject tooDeep("Preset", mode);
        EXPECT_FALSE(tooDeep.WriteObject("tree", CNested(CXmlBaseDataObject::kMaxObjectDepth)));
        CXmlDataObject back;
        const std::string text = Print(tooDeep);
        EXPECT_TRUE(back.Parse(text.data(), text.size()));
    }
}

TEST(SerializationXmlRoundTrip, HostileDeepDocumentsFailCleanly)
{
    std::string deep;
    for (int k = 0; k < 200000; ++k)
        deep += "<a>";
    for (int k = 0; k < 200000; ++k)
        deep += "</a>";
    CXmlDataObject x;
    EXPECT_FALSE(x.Parse(deep.data(), deep.size()));

    // Entities are neither expanded nor fetched.
    std::string laughs = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>";
    for (int k = 0; k < 120; ++k)
        laughs += "<a>";
    laughs += "<v t=\"&c;\">&x;&c;</v>";
    for (int k = 0; k < 120; ++k)
        laughs += "</a>";
    laughs += "</r>";
    ASSERT_TRUE(x.Parse(laughs.data(), laughs.size()));
    const std::string printed = Print(x);
    EXPECT_EQ(printed.find("root:"), std::string::npos);
    EXPECT_LT(printed.size(), laughs.size() + 200);
}

TEST(SerializationXmlRoundTrip, APresetWithALongFormulaLoads)
{
    // Review finding: a 60-term formula nests two levels per operator, deeper
    // than tinyxml2 reads; the preset was saved, and then did not load at all.
    std::string formula = "x";
    for (int k = 1; k < 60; ++k)
        formula += k % 2 ? "+x" : "-x/4";
    std::unique_ptr<Velk::Math::IFunction> f(BuildFunctionFormula(formula.c_str()));
    ASSERT_TRUE(f);
    CXmlDataObject preset("Preset");
    ASSERT_TRUE(Velk::Math::WriteTypedObject(preset, "curve", f.get()));
    CXmlDataObject fromText, fromFile;
    ExpectLoadsBack(preset, fromText, fromFile);
    for (const CXmlDataObject* read : {&fromText, &fromFile}) {
        Velk::Math::IFunction* back = nullptr;
        ASSERT_TRUE(Velk::Math::ReadTypedObject(*read, "curve", back));
        const std::unique_ptr<Velk::Math::IFunction> owned(back);
        EXPECT_DOUBLE_EQ(back->Evaluate(2.0), f->Evaluate(2.0));
    }

    // The same preset as stored: the reproducer.
    CXmlDataObject stored;
    ASSERT_TRUE(stored.LoadFile(VelkTest::FixturePath("serialization/long-formula-preset.xml").c_str()));
    Velk::Math::IFunction* back = nullptr;
    ASSERT_TRUE(Velk::Math::ReadTypedObject(stored, "curve", back));
    const std::unique_ptr<Velk::Math::IFunction> owned(back);
    EXPECT_DOUBLE_EQ(back->Evaluate(2.0), f->Evaluate(2.0));
}

TEST(SerializationXmlRoundTrip, StoredDocumentsWithRawControlCharactersStillLoad)
{
    // Written before such texts were refused: tinyxml2 still reads them as they are.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset name=\"a\x01" "b\" tab=\"x\ty\"/>";
    CXmlDataObject x;
    ASSERT_TRUE(x.Parse(text.data(), text.size()));
    char* name = nullptr;
    ASSERT_TRUE(x.ReadString("name", &name));
    const std::unique_ptr<char[]> owned(name);
    EXPECT_STREQ(name, "a\x01" "b");
    char* tab = nullptr;
    ASSERT_TRUE(x.ReadString("tab", &tab));
    const std::unique_ptr<char[]> ownedTab(tab);
    EXPECT_STREQ(tab, "x\ty");
    // Saved again, the one text XML cannot hold is refused, the rest is kept.
    CXmlDataObject resaved("Preset");
    EXPECT_FALSE(resaved.WriteString("name", name));
    EXPECT_TRUE(resaved.WriteString("tab", tab));
    EXPECT_TRUE(IsWellFormed(Print(resaved)));
}
