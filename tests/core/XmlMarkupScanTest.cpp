// Documents from anyone are measured part by part on their raw bytes before an
// XML reader builds them; the data objects' reads and writes keep to the same
// limit, so what they write reads back.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "core/files/ConfinedFiles.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/ParseXmlContent.h"
#include "core/serialization/XmlMarkupScan.h"

using namespace Velk::Serialization;

namespace {

// Small limits show every case without megabytes of text.
constexpr SXmlMarkupLimits kSmall {8, 16};

std::string Refusal(const std::string& text, const SXmlMarkupLimits& limits = kSmall)
{
    std::string refusal;
    const bool read = CheckXmlMarkup(text.data(), text.size(), limits, "d.xml", &refusal);
    EXPECT_EQ(read, refusal.empty()) << text;
    return refusal;
}

class CTempFolder
{
public:
    CTempFolder()
    {
        char pattern[] = "/tmp/velk-xmlscan-XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
    }
    ~CTempFolder()
    {
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        rmdir(m_path.c_str());
    }
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = m_path + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        m_files.push_back(path);
        return path;
    }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

} // namespace

TEST(XmlMarkupScan, EachPartIsMeasuredOnTheRawBytes)
{
    const struct
    {
        const char* name;
        std::string text;
        std::string refusal; // "" for none
    } cases[] = {
        {"at the limits", "<R a=\"12345678\"><!--1234567890123456--><B>1234567890123456</B></R>", ""},
        {"a value", "<R>\n<B k='1' v=\"123456789\"/></R>",
         "d.xml: line 2: attribute 'v' of <B> is longer than 8 bytes; the document is not read"},
        {"a value in single quotes", "<R v='123456789'/>", "attribute 'v' of <R> is longer than 8 bytes"},
        {"an unended value", "<R v=\"123456789", "attribute 'v' of <R> is longer than 8 bytes"},
        {"an unended short value", "<R v=\"12345678", ""},
        {"a name", "<R><B abcdefghi=\"1\"/></R>", "a name or value in <B> is longer than 8 bytes"},
        {"an element name", "<Rabcdefghi/>", "a name or value in <Rabcdefghi> is longer than 8 bytes"},
        {"a text", "<R><B/>\n\n12345678901234567</R>", "d.xml: line 1: a text after <B> is longer than 16 bytes"},
        {"a comment", "<R><!--12345678901234567--></R>", "a comment after <R> is longer than 16 bytes"},
        {"a comment first", "<!--12345678901234567--><R/>", "a comment before the first element is longer"},
        {"an unended comment", "<R><!--12345678901234567", "a comment after <R> is longer"},
        {"a CDATA section", "<R><![CDATA[12345678901234567]]></R>", "a CDATA section after <R> is longer"},
        {"an instruction", "<?p 12345678901234567?><R/>", "a processing instruction before the first element"},
        // A lenient reader takes values in an end tag too.
        {"a value in an end tag", "<R><X></X pad=\"123456789\"/></R>", "attribute 'pad' of <X> is longer than 8 bytes"},
        // A declaration other than a document type ends at its first '>',
        // quoted or not, as tinyxml2 ends it (Xerces refuses it): what
        // follows is measured as markup again, not as the rest of a value.
        {"a quote in an unknown declaration", "<!X \">\n<R v=\"1 3 5 7 9\"/>",
         "attribute 'v' of <R> is longer than 8 bytes"},
        {"an unknown declaration as long as a node", "<!X 1234 1234 1234 1><R/>", "is longer than 16 bytes"},
        // Quotes and brackets in comments, text and sections are no markup.
        {"not in markup", "<R><!-- \" <B v=' --><A t=\"'>\"/>\"' <![CDATA[ <x a=\" ]]><?p \" ?></R>", ""},
    };
    for (const auto& c : cases) {
        const std::string refusal = Refusal(c.text);
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "") << c.name;
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.name << ": " << refusal;
    }

    // A document type's literals as Xerces reads them, with room for the node
    // tinyxml2 makes of it up to its first '>'; without that room, that node.
    const SXmlMarkupLimits roomy {8, 64};
    EXPECT_NE(Refusal("<!DOCTYPE R [<!ENTITY e \"123456789\">]><R/>", roomy)
                  .find("a name or value in <!ENTITY> is longer than 8 bytes"),
              std::string::npos);
    EXPECT_EQ(Refusal("<!DOCTYPE R SYSTEM \"a>b\"><R/>", roomy), "");
    EXPECT_NE(Refusal("<!DOCTYPE R SYSTEM \"a>b\"><R/>").find("is longer than 16 bytes"), std::string::npos);

    // In UTF-16 the same characters are counted.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("<R v=\"123456789\"/>"))
        wide += {c, '\0'};
    EXPECT_NE(Refusal(wide).find("attribute 'v' of <R> is longer than 8 bytes"), std::string::npos);
    wide = "\xFF\xFE";
    for (char c : std::string("<R v=\"12345678\"/>"))
        wide += {c, '\0'};
    EXPECT_EQ(Refusal(wide), "");
    // A unit outside ASCII is no markup whatever its low byte (U+2122 is
    // 0x22 '"', U+2027 0x27 '\''): the text after it is measured as a text,
    // in both byte orders.
    for (const std::u16string& text : {std::u16string(u"<R a=\"\u2122\">123456789012</R>"),
                                       std::u16string(u"<R><B a='\u2027'/>123456789012</R>")}) {
        for (const bool bigEndian : {false, true}) {
            wide = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
            for (char16_t unit : text)
                wide += bigEndian ? std::string {char(unit >> 8), char(unit & 0xFF)}
                                  : std::string {char(unit & 0xFF), char(unit >> 8)};
            EXPECT_EQ(Refusal(wide), "") << bigEndian;
        }
    }
    // No limit: nothing refused.
    EXPECT_EQ(Refusal("<R v=\"123456789\"><!--12345678901234567--></R>", {}), "");
}

// A reader may stop where the beginning of a document holds a part too long:
// the rest reads the same whether it is there or not. Each part around its
// limit plus what a cut can hide (a closing cut in half, a name cut short).
TEST(XmlMarkupScan, ABeginningThatHoldsAPartTooLongIsRefusedAsTheWholeDocument)
{
    std::vector<std::string> documents;
    for (size_t length : {size_t(60), size_t(86), size_t(87), size_t(88), size_t(89), size_t(90), size_t(120)}) {
        const std::string a(length, 'a');
        documents.push_back("<R v=\"" + a + "\"/>");
        documents.push_back("<R" + a + "/>");
        documents.push_back("<R><B/>" + a + "<C/></R>");
        for (const char* form : {"<!--%s-->", "<![CDATA[%s]]>", "<?p %s?>"}) {
            std::string node = form;
            node.replace(node.find("%s"), 2, a);
            documents.push_back("<R>" + node + "</R>");
        }
    }
    size_t decided = 0;
    for (const std::string& whole : documents) {
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const std::string beginning = whole.substr(0, cut);
            if (HasLongXmlPart(beginning, kSmall)) {
                ++decided;
                EXPECT_EQ(Refusal(beginning), Refusal(whole)) << whole << ", cut at " << cut;
            }
        }
    }
    EXPECT_GT(decided, 100u);
}

// A file whose first megabytes hold a part too long to read is read no
// further than that; others are read whole.
TEST(XmlMarkupScan, AFileIsReadNoFurtherThanWhereItsBeginningDecides)
{
    CTempFolder folder;
    const std::string refused = "<R v=\"" + std::string(size_t(8) << 20, 'a') + "\"/>";
    std::string plain = "<R>";
    while (plain.size() < refused.size())
        plain += "<B v=\"1\"/>";
    plain += "</R>";
    const auto decided = [](std::string_view beginning) { return HasLongXmlPart(beginning, kXmlContentLimits); };
    std::string text;
    ASSERT_TRUE(Velk::System::ReadWholeFile(open(folder.Write("long.xml", refused).c_str(), O_RDONLY), text,
                                            refused.size(), decided));
    EXPECT_LT(text.size(), size_t(4) << 20);
    EXPECT_EQ(Refusal(text, kXmlContentLimits), Refusal(refused, kXmlContentLimits));
    ASSERT_TRUE(Velk::System::ReadWholeFile(open(folder.Write("plain.xml", plain).c_str(), O_RDONLY), text,
                                            plain.size(), decided));
    EXPECT_EQ(text, plain);
}

// tinyxml2 takes the whole buffer: a refused document builds nothing.
TEST(XmlMarkupScan, ATinyxmlReadOfContentIsRefusedBeforeItBuildsAnything)
{
    tinyxml2::XMLDocument document;
    const std::string text = "<svg><path d=\"" + std::string(kMaxXmlAttributeBytes + 1, 'M') + "\"/></svg>";
    std::string refusal;
    EXPECT_FALSE(ParseXmlContent(document, text.data(), text.size(), kXmlContentLimits, "doc.xml", &refusal));
    EXPECT_EQ(refusal, "doc.xml: line 1: attribute 'd' of <path> is longer than 1048576 bytes; the document is not read");
    EXPECT_EQ(document.RootElement(), nullptr);

    // Malformed: tinyxml2's own error, no refusal.
    EXPECT_FALSE(ParseXmlContent(document, "<svg>", 5, kXmlContentLimits, "doc.xml", &refusal));
    EXPECT_EQ(refusal, "");
    EXPECT_TRUE(document.Error());
    EXPECT_TRUE(ParseXmlContent(document, "<svg/>", 6, kXmlContentLimits, "doc.xml", &refusal));
}

// A preset or state whose value is longer than a data document may hold is
// refused naming the value, its element and the file; what was loaded before
// stays, and what the writer refuses never reaches a file.
TEST(XmlMarkupScan, AStateWithAValueTooLongIsRefusedAndChangesNothing)
{
    CTempFolder folder;
    const std::string over(kMaxXmlDataBytes + 1, 'A');
    const std::string path = folder.Write("Lead.preset", "<Preset>\n<Synth gain=\"2\" chunk=\"" + over + "\"/></Preset>");

    CXmlDataObject current("Preset");
    ASSERT_TRUE(current.WriteInt("gain", 1));
    CXmlDataObject read("Preset");
    EXPECT_FALSE(read.LoadFile(path.c_str()));
    EXPECT_TRUE(read.WasReadRefused());
    EXPECT_EQ(read.GetReadError(), path + ": line 2: attribute 'chunk' of <Synth> is longer than 16777216 bytes; the "
                                          "document is not read");
    EXPECT_EQ(read.GetElement(), nullptr);
    // The caller applies only what was read: the current values stay.
    int gain = 0;
    EXPECT_TRUE(current.ReadInt("gain", gain));
    EXPECT_EQ(gain, 1);

    // As text (a host's stored state), and as element text (mode 1).
    const std::string text = "<Preset><chunk>" + over + "</chunk></Preset>";
    EXPECT_FALSE(read.Parse(text.data(), text.size(), "state"));
    EXPECT_EQ(read.GetReadError(), "state: line 1: a text after <chunk> is longer than 16777216 bytes; the document is "
                                   "not read");

    // At the limit it reads, and a malformed document is no refusal.
    const std::string at = "<Preset chunk=\"" + std::string(kMaxXmlDataBytes, 'A') + "\"/>";
    EXPECT_TRUE(read.Parse(at.data(), at.size()));
    EXPECT_FALSE(read.Parse("<Preset>", 8, "cut"));
    EXPECT_FALSE(read.WasReadRefused());
    EXPECT_EQ(read.GetReadError().rfind("cut: not well-formed XML", 0), 0u) << read.GetReadError();

    // Writes: a value that would print longer than that is refused, the
    // document unchanged; Base64 of more bytes too.
    for (int mode : {0, 1, 2}) {
        CXmlDataObject written("Preset", mode);
        ASSERT_TRUE(written.WriteString("name", "kept"));
        EXPECT_FALSE(written.WriteString("name", std::string(kMaxXmlDataBytes / 4, '&').c_str())) << mode;
        EXPECT_FALSE(written.WriteBytes("chunk", over.data(), unsigned(kMaxXmlDataBytes / 4 * 3 + 3))) << mode;
        EXPECT_TRUE(written.WriteBytes("small", over.data(), 3)) << mode;
        char* name = nullptr;
        ASSERT_TRUE(written.ReadString("name", &name)) << mode;
        EXPECT_STREQ(name, "kept");
        delete[] name;
        EXPECT_FALSE(written.Has("chunk")) << mode;
    }
}
