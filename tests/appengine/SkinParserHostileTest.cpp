// Skins come from anyone: files that try to read elsewhere, expand without
// end or nest without end get an error and the parse ends.
#include "appengine/access/ContentBudgets.h"
#include "tests/support/BuildSpeed.h"
#include "tests/appengine/SkinParserTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

using namespace Velk::AppEngine;
using VelkSkinTest::CLog;
using VelkSkinTest::CRecordingParser;
using VelkSkinTest::CSkinFolder;

namespace {

std::string Dump(const CLog& log)
{
    std::string text;
    for (const auto& [type, message] : log.messages)
        text += std::to_string(type) + " " + message.substr(0, 300) + "\n";
    return text;
}

class SkinParserHostileTest : public ::testing::Test
{
protected:
    CSkinFolder folder;
    CLog log;
    CRecordingParser parser {&log};
};

} // namespace

TEST_F(SkinParserHostileTest, NothingOutsideTheDocumentIsRead)
{
    const std::string secret = folder.Write("secret.txt", "TOPSECRET");
    // An external DTD (a file here; an address would be the same) fails the document unread.
    const std::string withDtd = folder.Write("dtd.xml", "<!DOCTYPE SKIN SYSTEM \"http://127.0.0.1:9/x.dtd\"><SKIN/>");
    EXPECT_FALSE(parser.ParseFile(withDtd.c_str()));
    EXPECT_EQ(log.CountContaining(0, "external DTD 'http://127.0.0.1:9/x.dtd' is not loaded"), 1);

    // An external entity reads as nothing, with an error.
    log.messages.clear();
    parser.events.clear();
    const std::string withEntity = folder.Write(
        "entity.xml", "<!DOCTYPE SKIN [<!ENTITY s SYSTEM \"file://" + secret + "\">]><SKIN a=\"x\">&s;<E/></SKIN>");
    EXPECT_FALSE(parser.ParseFile(withEntity.c_str()));
    EXPECT_GE(log.CountContaining(0, "is not loaded"), 1);
    for (const auto& m : log.messages)
        EXPECT_EQ(m.second.find("TOPSECRET"), std::string::npos) << m.second;
    for (const auto& e : parser.events)
        EXPECT_EQ(e.find("TOPSECRET"), std::string::npos) << e;

    // A schema location is not followed either (its defaults would add attributes).
    log.messages.clear();
    parser.events.clear();
    const std::string schema = folder.Write(
        "s.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"SKIN\"><xs:complexType>"
                 "<xs:attribute name=\"d\" default=\"TOPSECRET\"/></xs:complexType></xs:element></xs:schema>");
    EXPECT_TRUE(parser.ParseString(("<SKIN xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                    "xsi:noNamespaceSchemaLocation=\"" + schema + "\"/>").c_str()));
    ASSERT_EQ(parser.events.size(), 2u);
    EXPECT_EQ(parser.events[0].find("TOPSECRET"), std::string::npos) << parser.events[0];

    // Internal entities expand, but only so far.
    log.messages.clear();
    std::string laughs = "<!DOCTYPE R [<!ENTITY a \"xxxxxxxxxx\">";
    for (char c = 'b'; c <= 'k'; ++c)
        laughs += std::string("<!ENTITY ") + c + " \"" + std::string(10, '&') + "\">";
    for (char c = 'b'; c <= 'k'; ++c) {
        std::string value;
        for (int i = 0; i < 10; ++i)
            value += std::string("&") + char(c - 1) + ";";
        const size_t at = laughs.find(std::string("<!ENTITY ") + c + " ");
        const size_t open = laughs.find('"', at);
        const size_t close = laughs.find('"', open + 1);
        laughs.replace(open + 1, close - open - 1, value);
    }
    laughs += "]><R v=\"&k;\"/>";
    EXPECT_FALSE(parser.ParseString(laughs.c_str()));
    EXPECT_GE(log.Count(0), 1);
}

TEST_F(SkinParserHostileTest, IncludeNestingStopsNamingTheFile)
{
    const std::string self = folder.Write("self.xml", "<A><INCLUDE file=\"self.xml\"/></A>");
    EXPECT_FALSE(parser.ParseFile(self.c_str()));
    EXPECT_EQ(log.Count(0), 1);
    EXPECT_TRUE(log.Has(0, self + ": not read, files are included more than 32 levels deep"));
    EXPECT_EQ(std::count(parser.events.begin(), parser.events.end(), "+A"), 32);
    EXPECT_EQ(parser.GetElementDepth(), 0);

    // Texts included in texts stop at the same depth.
    log.messages.clear();
    std::string text = "<B/>";
    for (int i = 0; i < 40; ++i) {
        std::string escaped;
        for (char c : text)
            escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : c == '&' ? "&amp;" : std::string(1, c);
        text = "<INCLUDE content=\"" + escaped + "\"/>";
    }
    EXPECT_FALSE(parser.ParseString(text.c_str()));
    EXPECT_EQ(log.CountContaining(0, "INCLUDE: content not read, texts are included more than 32 levels deep"), 1);
}

TEST_F(SkinParserHostileTest, LoopingAliasesStopNamingTheAlias)
{
    EXPECT_FALSE(parser.ParseString("<R><DEFINE><A base_type=\"B\"/><B base_type=\"A\"/></DEFINE><A x=\"1\"><C/></A>"
                                     "<D/></R>"));
    EXPECT_EQ(log.CountContaining(0, ": element aliases lead back to themselves or nest deeper than 32 levels; the "
                                     "element is skipped"),
              1);
    for (const auto& m : log.messages) {
        if (m.first == 0) {
            EXPECT_TRUE(m.second.rfind("A: ", 0) == 0 || m.second.rfind("B: ", 0) == 0) << m.second;
        }
    }
    EXPECT_EQ(parser.events, (std::vector<std::string> {"+R", "+C", "-C", "+D", "-D", "-R"}));
    EXPECT_EQ(parser.GetElementDepth(), 0);
}

TEST_F(SkinParserHostileTest, ElementsNestedBeyondTheDepthBudgetAreSkippedWithTheirContent)
{
    const auto nested = [](const char* name, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string("<") + name + ">";
        for (int i = 0; i < count; ++i)
            text += std::string("</") + name + ">";
        return text;
    };
    const auto count = [&](const std::string& event) {
        return int(std::count(parser.events.begin(), parser.events.end(), event));
    };
    // R is the first level: 255 levels of N fit below it; what lies deeper
    // is skipped, and what follows is read.
    EXPECT_FALSE(parser.ParseString(("<R>" + nested("N", 400) + "<AFTER/></R>").c_str()));
    EXPECT_EQ(log.CountContaining(0, "Line 1: elements nested more than 256 levels deep are skipped"), 1);
    EXPECT_EQ(count("+N"), 255);
    EXPECT_EQ(count("-N"), 255);
    EXPECT_EQ(parser.events[parser.events.size() - 3], "+AFTER");
    EXPECT_EQ(parser.GetElementDepth(), 0);

    // Twice the budget deep, the reader ends the document.
    log.messages.clear();
    parser.events.clear();
    EXPECT_FALSE(parser.ParseString(("<R>" + nested("N", 10000) + "<AFTER/></R>").c_str()));
    EXPECT_EQ(log.CountContaining(0, "Line 1: elements nested more than 256 levels deep are skipped"), 1);
    EXPECT_EQ(log.CountContaining(0, "line 1: elements nested more than 512 levels deep; the document is not read "
                                     "further"),
              1);
    EXPECT_EQ(count("+N"), 255);
    EXPECT_EQ(count("+AFTER"), 0);
    EXPECT_EQ(parser.GetElementDepth(), 0);

    // The depth goes on through an include: R, 200 N, the INCLUDE and the
    // included root leave 53 levels for the included file's content.
    log.messages.clear();
    parser.events.clear();
    const std::string inner = folder.Write("inner.xml", "<I>" + nested("M", 100) + "</I>");
    const std::string outer =
        folder.Write("outer.xml", "<R>" + nested("N", 200).insert(200 * 3, "<INCLUDE file=\"inner.xml\"/>") + "</R>");
    EXPECT_FALSE(parser.ParseFile(outer.c_str()));
    EXPECT_EQ(count("+I"), 1);
    EXPECT_EQ(count("+M"), 53);
    EXPECT_EQ(log.CountContaining(0, "levels deep are skipped"), 1);
    EXPECT_EQ(parser.GetElementDepth(), 0);

    // At the budget exactly, nothing is skipped.
    log.messages.clear();
    EXPECT_TRUE(parser.ParseString(("<R>" + nested("N", 255) + "</R>").c_str()));
    EXPECT_EQ(log.CountContaining(0, "levels deep"), 0);
}

TEST_F(SkinParserHostileTest, AHundredThousandNestedLevelsAreRefusedUnread)
{
    // The XML reader alone would take time growing with the square of the
    // depth (most of a minute) before the parser could refuse anything; the
    // refusal takes a fraction of a second (bounded for a loaded machine).
    std::string text = "<SKIN>";
    for (int i = 0; i < 100000; ++i)
        text += "<ROW>";
    for (int i = 0; i < 100000; ++i)
        text += "</ROW>";
    text += "</SKIN>";
    const std::string file = folder.Write("deep.xml", text);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(parser.ParseFile(file.c_str()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5) * VelkTest::kBuildSlowdown);
    EXPECT_EQ(log.CountContaining(0, "levels deep; the document is not read further (deep.xml)"), 1);
    EXPECT_EQ(parser.GetElementDepth(), 0);
}

TEST_F(SkinParserHostileTest, RepeatsAndReplaysHaveCeilings)
{
    EXPECT_FALSE(parser.ParseString("<R><REPEAT count=\"100001\"><E/></REPEAT></R>"));
    EXPECT_TRUE(log.Has(0, "REPEAT: count 100001 is above the limit of 100000; nothing is repeated"));
    EXPECT_EQ(parser.events.size(), 2u);

    // 100 x 100 x 100 x 100 elements: the replay stops at the ceiling (a
    // million elements by default; lower here to keep the test short).
    log.messages.clear();
    parser.events.clear();
    parser.SetReplayLimit(20000);
    EXPECT_FALSE(parser.ParseString("<R><REPEAT count=\"100\"><REPEAT count=\"100\" index_name=\"j\">"
                                    "<REPEAT count=\"100\" index_name=\"k\"><REPEAT count=\"100\" index_name=\"l\">"
                                    "<E/></REPEAT></REPEAT></REPEAT></REPEAT></R>"));
    EXPECT_EQ(log.CountContaining(0, "elements replayed from templates and repeats: the rest of the expansion is "
                                     "skipped"),
              1);
    EXPECT_EQ(log.CountContaining(0, "More than 20000 elements"), 1);
    EXPECT_LE(parser.events.size(), 2u * 20000u + 2u);
    EXPECT_EQ(parser.events.back(), "-R");
    EXPECT_EQ(parser.GetElementDepth(), 0);

    // Templates that double their content at every level stop the same way.
    log.messages.clear();
    parser.events.clear();
    std::string skin = "<R><TEMPLATE id=\"T0\"><E/></TEMPLATE>";
    for (int i = 1; i < 30; ++i)
        skin += "<TEMPLATE id=\"T" + std::to_string(i) + "\"><T" + std::to_string(i - 1) + "/><T" +
                std::to_string(i - 1) + "/></TEMPLATE>";
    skin += "<T29/></R>";
    EXPECT_FALSE(parser.ParseString(skin.c_str()));
    EXPECT_EQ(log.CountContaining(0, "the rest of the expansion is skipped"), 1);
    EXPECT_EQ(parser.events.back(), "-R");
}

TEST_F(SkinParserHostileTest, DeepNestingAndGrowingValues)
{
    // A template body nested deeper than the recorder keeps is cut, with an error.
    std::string deep = "<R><TEMPLATE id=\"T\">";
    for (int i = 0; i < 300; ++i)
        deep += "<N>";
    for (int i = 0; i < 300; ++i)
        deep += "</N>";
    deep += "</TEMPLATE><T/><AFTER/></R>";
    EXPECT_FALSE(parser.ParseString(deep.c_str()));
    EXPECT_EQ(log.CountContaining(0, "TEMPLATE: elements nested more than 256 levels deep are left out"), 1);
    EXPECT_EQ(parser.events[parser.events.size() - 3], "+AFTER");
    EXPECT_EQ(parser.GetElementDepth(), 0);

    // A variable that doubles in a loop stops growing at the ceiling.
    log.messages.clear();
    EXPECT_FALSE(parser.ParseString("<R><VARIABLE id=\"v\" value=\"xxxxxxxxxxxxxxxx\"/><REPEAT count=\"40\">"
                                    "<VARIABLE id=\"v\" value=\"$v$$v$\" override=\"true\"/></REPEAT></R>"));
    EXPECT_GE(log.CountContaining(0, "bytes; its variables are not substituted"), 1);

    // Templates that call one another, each at the end of a deep body: the
    // replay stops at the depth ceiling instead of exhausting the stack.
    log.messages.clear();
    parser.events.clear();
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "<N>";
    std::string closing;
    for (int i = 0; i < 200; ++i)
        closing += "</N>";
    std::string mutual = "<R>";
    for (int t = 0; t < 20; ++t)
        mutual += "<TEMPLATE id=\"T" + std::to_string(t) + "\">" + body + "<T" + std::to_string((t + 1) % 20) + "/>" +
                  closing + "</TEMPLATE>";
    mutual += "<T0/><AFTER/></R>";
    EXPECT_FALSE(parser.ParseString(mutual.c_str()));
    EXPECT_EQ(log.CountContaining(0, "elements nested more than 256 levels deep are skipped"), 1);
    EXPECT_EQ(parser.events[parser.events.size() - 3], "+AFTER");
    EXPECT_EQ(parser.GetElementDepth(), 0);
}

// The reader builds an attribute whole, at about a dozen bytes of memory per
// byte, before anything can refuse it: a value longer than the limit is
// found before the read, and the document ends before the element that
// holds it, with one error naming it. The elements before it are read.
TEST_F(SkinParserHostileTest, AnAttributeLongerThanTheLimitEndsTheDocumentBeforeIt)
{
    const size_t limit = ContentBudgets::kMaxAttributeBytes;
    const std::string atLimit(limit, 'v');
    const std::string over(limit + 1, 'v');
    const std::string entity(limit / 2 + 1, 'e');
    const std::string overNode(ContentBudgets::kMaxNodeBytes + 1, 'n');
    const struct
    {
        const char* name;
        std::string text;
        // Expected events, then the error's text ("" for none).
        std::vector<std::string> events;
        std::string error;
    } cases[] = {
        {"at the limit", "<R><A/><B v=\"" + atLimit + "\"/></R>", {"+R", "+A", "-A", "+B v=" + atLimit, "-B", "-R"}, ""},
        {"a value past it", "<R><A/>\n<B k=\"1\" v='" + over + "'/><C/></R>", {"+R", "+A", "-A"},
         "line 2: attribute 'v' of <B> is longer than 1048576 bytes; the document is not read further"},
        {"in the root", "<R v=\"" + over + "\"><A/></R>", {},
         "line 1: attribute 'v' of <R> is longer than 1048576 bytes; the document is not read further"},
        {"a name", "<R><A/><B " + over + "=\"1\"/></R>", {"+R", "+A", "-A"},
         "line 1: a name or value in <B> is longer than 1048576 bytes"},
        {"a declaration's literal", "<!DOCTYPE R [<!ENTITY e \"" + over + "\">]><R/>", {},
         "line 1: a name or value in <!ENTITY> is longer than 1048576 bytes"},
        {"made by entities", "<!DOCTYPE R [<!ENTITY e \"" + entity + "\">]><R><A/><B v=\"&e;&e;\"/></R>",
         {"+R", "+A", "-A"}, "attribute 'v' of <B> is longer than 1048576 bytes as read, its entities expanded"},
        // Texts, comments and sections the reader would buffer whole.
        {"a text", "<R><A/><B>" + overNode + "</B></R>", {"+R", "+A", "-A", "+B"},
         "line 1: a text after <B> is longer than 4194304 bytes; the document is not read further"},
        {"a comment", "<R><A/>\n<!--" + overNode + "--><B/></R>", {"+R", "+A", "-A"},
         "line 2: a comment after <A> is longer than 4194304 bytes; the document is not read further"},
        {"a comment first", "<!--" + overNode + "--><R/>", {},
         "line 1: a comment before the first element is longer than 4194304 bytes"},
        {"a CDATA section", "<R><![CDATA[" + overNode + "]]></R>", {"+R"},
         "line 1: a CDATA section after <R> is longer than 4194304 bytes"},
        {"an instruction", "<R><?p " + overNode + "?></R>", {"+R"},
         "line 1: a processing instruction after <R> is longer than 4194304 bytes"},
        // Quotes and brackets in comments, text and sections are no markup.
        {"not in markup", "<R><!-- \" <B v=' --><A t=\"'>\"/>\"' <![CDATA[ <x a=\" ]]><?p \" ?></R>",
         {"+R", "+A t='>", "-A", "-R"}, ""},
    };
    for (const auto& c : cases) {
        log.messages.clear();
        parser.events.clear();
        const std::string file = folder.Write("long.xml", c.text);
        const bool parsed = parser.ParseFile(file.c_str());
        EXPECT_EQ(parsed, c.error.empty()) << c.name;
        EXPECT_EQ(parser.events, c.events) << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(log.CountContaining(0, c.error), 1) << c.name << "\n" << Dump(log);
        }
        EXPECT_EQ(log.CountContaining(0, "Fatal error"), c.error.empty() ? 0 : 1) << c.name << "\n" << Dump(log);
        EXPECT_EQ(parser.GetElementDepth(), 0) << c.name;
    }

    // In UTF-16 the cut falls between the same elements.
    std::u16string wide = u"<R><A/><B v=\"" + std::u16string(limit + 1, u'v') + u"\"/></R>";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : wide)
        bytes += {char(unit & 0xFF), char(unit >> 8)};
    log.messages.clear();
    parser.events.clear();
    EXPECT_FALSE(parser.ParseFile(folder.Write("wide.xml", bytes).c_str()));
    EXPECT_EQ(parser.events, (std::vector<std::string>{"+R", "+A", "-A"}));
    EXPECT_EQ(log.CountContaining(0, "attribute 'v' of <B> is longer than 1048576 bytes"), 1) << Dump(log);
}

// One 100 MB value (97 KB once gzipped) took most of a minute and more than
// a gigabyte, 8 MB some seconds (far more under the sanitizers); refused, it
// takes a fraction of a second (bounded for a loaded machine and the
// sanitizers, which make reading the file itself slow).
TEST_F(SkinParserHostileTest, AVeryLongAttributeIsRefusedUnread)
{
    const std::string file =
        folder.Write("big.xml", "<SKIN><IMAGE id=\"i\" src=\"" + std::string(size_t(8) << 20, 'a') + "\"/></SKIN>");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(parser.ParseFile(file.c_str()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10) * VelkTest::kBuildSlowdown);
    EXPECT_EQ(log.CountContaining(0, "attribute 'src' of <IMAGE> is longer than 1048576 bytes; the document is not "
                                     "read further (big.xml)"),
              1)
        << Dump(log);

    // The reader keeps a comment whole until its end.
    log.messages.clear();
    const std::string comment =
        folder.Write("comment.xml", "<SKIN><!--" + std::string(size_t(8) << 20, 'c') + "--></SKIN>");
    const auto again = std::chrono::steady_clock::now();
    EXPECT_FALSE(parser.ParseFile(comment.c_str()));
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(10) * VelkTest::kBuildSlowdown);
    EXPECT_EQ(log.CountContaining(0, "a comment after <SKIN> is longer than 4194304 bytes; the document is not read "
                                     "further (comment.xml)"),
              1)
        << Dump(log);
}

// The checks made before the reader reads only what is markup: a document
// type declaration by its grammar, and in UTF-16 a character outside ASCII
// whatever its low byte (U+2122 is 0x22 '"', U+2026 is 0x26 '&').
TEST_F(SkinParserHostileTest, WellFormedSkinsAreNotRefusedForWhatOnlyLooksLikeMarkup)
{
    const auto utf16 = [](const std::u16string& text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : text)
            bytes += {char(unit & 0xFF), char(unit >> 8)};
        return bytes;
    };
    const struct
    {
        const char* name;
        std::string text;
        const char* event;
    } cases[] = {
        {"a space before the end", "<!DOCTYPE R [<!ATTLIST R w CDATA \"1\"> ] ><R a=\"&amp;\"/>", "+R a=& w=1"},
        {"a percent sign in a comment", "<!DOCTYPE R [<!-- 50% -->]><R/>", "+R"},
        {"a percent sign in a default", "<!DOCTYPE R [<!ATTLIST R w CDATA \"50%\">]><R/>", "+R w=50%"},
        {"an ampersand after an attribute list", "<!DOCTYPE R [<!ATTLIST R w CDATA \"1\"><!-- & --><!ENTITY e \"&#65;\">]><R a=\"&e;\"/>",
         "+R a=A w=1"},
        {"a character reference in a default", "<!DOCTYPE R [<!ATTLIST R w CDATA \"&#65;\">]><R/>", "+R w=A"},
        {"U+2026 after an attribute list in UTF-16",
         utf16(u"<!DOCTYPE R [<!ATTLIST R w CDATA \"\u2026\">]><R/>"), "+R w=\u2026"},
        {"U+2122 in UTF-16", utf16(u"<R a=\"\u2122\" b='\u2122'/>"), "+R a=\u2122 b=\u2122"},
    };
    for (const auto& c : cases) {
        log.messages.clear();
        parser.events.clear();
        EXPECT_TRUE(parser.ParseFile(folder.Write("skin.xml", c.text).c_str())) << c.name << "\n" << Dump(log);
        EXPECT_EQ(parser.events, (std::vector<std::string>{c.event, "-R"})) << c.name;
    }

    // A text longer than an attribute may be, after a value holding U+2122:
    // the quote its low byte makes is no quote.
    const std::u16string text(ContentBudgets::kMaxAttributeBytes + 1, u't');
    log.messages.clear();
    parser.events.clear();
    EXPECT_TRUE(parser.ParseFile(folder.Write("text.xml", utf16(u"<R><T a=\"\u2122\">" + text + u"</T></R>")).c_str()))
        << Dump(log);
    EXPECT_EQ(parser.events.size(), 4u);

    // What is refused still is.
    for (const std::string& refused : {std::string("<!DOCTYPE R [<!ENTITY % p \"x\">]><R/>"),
                                       std::string("<!DOCTYPE R [<!ENTITY e \"x\"><!ATTLIST R w CDATA \"&e;\">]><R/>"),
                                       utf16(u"<!DOCTYPE R [<!ENTITY e \"x\"> <!ATTLIST R w CDATA \"\u2026&e;\">]><R/>")}) {
        log.messages.clear();
        parser.events.clear();
        EXPECT_FALSE(parser.ParseFile(folder.Write("refused.xml", refused).c_str()));
        EXPECT_EQ(log.CountContaining(0, "document type declaration: "), 1) << Dump(log);
        EXPECT_TRUE(parser.events.empty());
    }
}
