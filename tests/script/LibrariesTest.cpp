// The libraries every engine has: XML nodes, UTF-8 text and stop watches.

#include "ScriptTestSupport.h"

#include "core/system/CManualPerformanceClock.h"

#include <fstream>

using namespace ScriptTest;
namespace fs = std::filesystem;

namespace {

class XmlTest : public CEngineFixture
{
protected:
    // Writes the tree that the script's statements leave in "root".
    std::string Write(const std::string& build, bool sort = false)
    {
        return Eval<std::string>(build + " string text = \"untouched\"; if (!XmlWrite(root, text, "
                                 + std::string(sort ? "true" : "false") + ")) return \"failed:\" + text; return text;");
    }
};

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

TEST_F(XmlTest, ParsingBuildsTheNodeTree)
{
    EXPECT_TRUE(Eval<bool>(R"(
        XmlNode@ a = XmlParse("<a x=\"1\">hello<!--note--></a>");
        string x;
        return a.type == kXmlElement && a.name == "a" && a.attributes.get("x", x) && x == "1"
            && a.childNodes.length() == 2
            && a.childNodes[0].type == kXmlText && a.childNodes[0].name == "hello"
            && a.childNodes[1].type == kXmlComment && a.childNodes[1].name == "note";)"));
}

TEST_F(XmlTest, WhatDoesNotParseGivesNull)
{
    for (const char* text : {"<a>", "", "just text", "<!-- only a comment -->", "<a></b>"})
        EXPECT_TRUE(Eval<bool>(std::string("return XmlParse(\"") + text + "\") is null;")) << text;
    CTempUserFolders folders;
    EXPECT_TRUE(Eval<bool>("return XmlParseFile(\"" + (folders.productData / "missing.xml").string() + "\") is null;"));
}

TEST_F(XmlTest, WritingPrintsCompactDocuments)
{
    EXPECT_EQ(Write("XmlNode root; root.name = \"r\";"), std::string(kDeclaration) + "<r/>");
    EXPECT_EQ(Write("XmlNode@ root = XmlParse(\"<a x='1'><b>t</b><!--c--></a>\");"),
              std::string(kDeclaration) + "<a x=\"1\"><b>t</b><!--c--></a>");
}

TEST_F(XmlTest, AttributesAreStringEntriesWithNames)
{
    const std::string build = "XmlNode root; root.name = \"e\"; root.attributes.set(\"b\", \"2\");"
                              " root.attributes.set(\"a\", \"1\"); root.attributes.set(\"n\", 5);"
                              " root.attributes.set(\"\", \"empty\");";
    EXPECT_EQ(Write(build, true), std::string(kDeclaration) + "<e a=\"1\" b=\"2\"/>");
    // Unsorted, the dictionary's own order decides.
    const std::string unsorted = Write(build, false);
    EXPECT_TRUE(unsorted == std::string(kDeclaration) + "<e a=\"1\" b=\"2\"/>"
                || unsorted == std::string(kDeclaration) + "<e b=\"2\" a=\"1\"/>")
        << unsorted;
}

TEST_F(XmlTest, NodesOfOtherTypesAreSkippedAndABadRootFails)
{
    EXPECT_EQ(Write("XmlNode root; root.name = \"r\"; XmlNode odd; odd.type = XmlNodeType(7); odd.name = \"x\";"
                    " root.childNodes.insertLast(odd); root.childNodes.insertLast(null);"),
              std::string(kDeclaration) + "<r/>");
    // An "out" argument always comes back: the text is not written.
    EXPECT_EQ(Write("XmlNode root; root.type = XmlNodeType(7);"), "failed:");
}

TEST_F(XmlTest, ARoundTripKeepsTheTree)
{
    const std::string source = "<root b=\"2\" a=\"1\"><item id=\"x\">text &amp; more</item><!-- c --><empty/></root>";
    const std::string once = Write("XmlNode@ root = XmlParse(\"\"\"" + source + "\"\"\");", true);
    ASSERT_EQ(once.rfind(kDeclaration, 0), 0u) << once;
    const std::string again =
        Eval<std::string>("string text; XmlWrite(XmlParse(\"\"\"" + once + "\"\"\"), text, true); return text;");
    EXPECT_EQ(again, once);
}

TEST_F(XmlTest, WhatParsesIsWhatWrites)
{
    // tinyxml2 reads any byte above 127 in a name and "--" in a comment;
    // XmlParse refuses what XmlWrite would refuse (found by fuzzing: a tree
    // was read that could not be written back).
    std::string input;
    bool written = false;
    ASSERT_GE(Engine()->RegisterGlobalProperty("string input", &input), 0);
    ASSERT_GE(Engine()->RegisterGlobalProperty("bool written", &written), 0);
    // A refused tree stops the script with an exception.
    auto writes = [&](const std::string& build) {
        written = false;
        return Exec(build + " string t; written = XmlWrite(r, t);") && written;
    };
    struct SCase
    {
        std::string name;
        bool xml;
    };
    const std::vector<SCase> names = {
        {"a", true},
        {"_x:y-z.1", true},
        {"\xC3\xA9t\xC3\xA9", true},      // "été"
        {"a\xC2\xB7\xCC\x80", true},      // a middle dot and a combining grave after the start
        {"a\xC3\x97" "b", false},         // U+00D7, the multiplication sign
        {"a\xE2\x80\x80" "b", false},     // U+2000, a space
        {"\xC2\xB7" "a", false},          // a middle dot cannot start
        {"a\xC3", false},                 // cut UTF-8
        {"\xEF\xBF\xBE", false},          // U+FFFE
        {"\xF0\x9F\x98\x80", true},       // an emoji (above U+FFFF)
    };
    for (const SCase& c : names) {
        input = "<" + c.name + "/>";
        EXPECT_EQ(Eval<bool>("return XmlParse(input) !is null;"), c.xml) << "element " << c.name;
        input = "<r " + c.name + "=\"1\"/>";
        EXPECT_EQ(Eval<bool>("return XmlParse(input) !is null;"), c.xml) << "attribute " << c.name;
        input = c.name;
        EXPECT_EQ(writes("XmlNode r; r.name = input;"), c.xml) << "element " << c.name;
        EXPECT_EQ(writes("XmlNode r; r.name = \"r\"; r.attributes.set(input, \"1\");"), c.xml) << "attribute " << c.name;
    }
    const std::vector<SCase> comments = {{" fine ", true}, {"a--b", false}, {"ends-", false}, {"-starts", true}};
    for (const SCase& c : comments) {
        input = "<r><!--" + c.name + "--></r>";
        EXPECT_EQ(Eval<bool>("return XmlParse(input) !is null;"), c.xml) << "comment " << c.name;
        input = c.name;
        EXPECT_EQ(writes("XmlNode r; r.name = \"r\"; XmlNode c; c.type = kXmlComment; c.name = input;"
                         " r.childNodes.insertLast(c);"),
                  c.xml)
            << "comment " << c.name;
    }
    // A refused name deep inside refuses the whole document.
    input = "<r><a><b c\xC3\x97=\"1\"/></a></r>";
    EXPECT_TRUE(Eval<bool>("return XmlParse(input) is null;"));
}

TEST_F(XmlTest, MarkupOfNoNodeKindIsLeftOutWhenRead)
{
    // "<!...>" inside an element (found by fuzzing: it was read
    // as an element named "[CDA<!-- c --" that could not be written).
    EXPECT_EQ(Write("XmlNode@ root = XmlParse(\"<r><![CDA<!-- c -->t<!x><e/></r>\");"),
              std::string(kDeclaration) + "<r>t<e/></r>");
}

TEST_F(XmlTest, CyclesAndDeepTreesAreRefused)
{
    // A node that is its own child cannot be printed; the cycle is broken
    // again so that the nodes can go.
    EXPECT_EQ(Eval<std::string>("XmlNode root; root.name = \"r\"; root.childNodes.insertLast(root);"
                                " string text = \"untouched\"; bool ok = XmlWrite(root, text);"
                                " root.childNodes.removeLast(); return ok ? \"written\" : \"refused\";"),
              "refused");
    // A long chain is released without recursing once per level.
    EXPECT_TRUE(Exec("XmlNode@ top = XmlNode(); XmlNode@ at = top;"
                     " for (int i = 0; i < 20000; i++) { XmlNode next; at.childNodes.insertLast(next); @at = next; }"));
}

TEST_F(XmlTest, FilesAreWrittenOnlyInTheUsersDataFolders)
{
    CTempUserFolders folders;
    const fs::path inside = folders.productData / "tree.xml";
    EXPECT_TRUE(Eval<bool>("XmlNode root; root.name = \"r\"; XmlNode child; child.name = \"c\";"
                           " root.childNodes.insertLast(child); return XmlWriteFile(root, \"" + inside.string() + "\");"));
    std::ifstream in(inside);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, std::string(kDeclaration) + "\n<r>\n    <c/>\n</r>\n");
    EXPECT_TRUE(Eval<bool>("XmlNode@ r = XmlParseFile(\"" + inside.string() + "\");"
                           " return r !is null && r.name == \"r\" && r.childNodes.length() == 1;"));

    const fs::path outside = folders.outside / "tree.xml";
    log.Clear();
    EXPECT_FALSE(Exec("XmlNode root; XmlWriteFile(root, \"" + outside.string() + "\");"));
    EXPECT_TRUE(log.Contains("Writing outside the user's data folders is not allowed")) << log.All();
    EXPECT_FALSE(fs::exists(outside));
}

// UTF-8

class Utf8Test : public CEngineFixture
{
protected:
    // Walks an iterator over text with steps ("n" next, "p" previous, "f"
    // first, "l" last, "3" next(3)); each result reads [hex bytes@index].
    std::string Walk(const std::string& text, const std::string& steps)
    {
        return Eval<std::string>(
            "utf8::iterator it(\"" + text + "\"); string steps = \"" + steps + "\"; string result;"
            " for (uint i = 0; i < steps.length(); i++) {"
            "   string cp; string s = steps.substr(i, 1);"
            "   if (s == \"n\") cp = it.next(); else if (s == \"p\") cp = it.previous();"
            "   else if (s == \"f\") cp = it.first(); else if (s == \"l\") cp = it.last();"
            "   else if (s == \"3\") cp = it.next(3);"
            "   string hex; for (uint k = 0; k < cp.length(); k++) hex += formatInt(cp[k], \"H\", 2);"
            "   result += \"[\" + hex + \"@\" + it.index() + \"]\"; }"
            " return result;");
    }
};

TEST_F(Utf8Test, WalkingForwardAndBack)
{
    const std::string text = "a\\xC3\\xA9";
    struct CCase
    {
        const char* steps;
        const char* expected;
    };
    const CCase cases[] = {
        {"nnn", "[61@0][C3A9@1][@-1]"},
        {"lppn", "[C3A9@1][61@0][@-1][61@0]"},
        {"fn", "[61@0][C3A9@1]"},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(Walk(text, c.steps), c.expected) << c.steps;
    EXPECT_EQ(Walk("", "f"), "[@-1]");
    EXPECT_EQ(Walk("abcd", "3"), "[63@2]");
    // Copies keep their own text and position.
    EXPECT_EQ(Eval<std::string>("string s = \"xy\"; utf8::iterator a(s); a.next(); a.next(); utf8::iterator b(a);"
                                " utf8::iterator c; c = a; s = \"zz\"; return b.next(0) + c.next(0) + b.index();"),
              "yy1");
}

// The engine places script values at any 4-byte boundary of its stack:
// iterators made, copied and assigned after locals of every size work
// alike (the fuzz build checks their alignment).
TEST_F(Utf8Test, IteratorsWorkAtAnyPlaceOnTheScriptStack)
{
    for (const char* locals : {"", "int8 a = 1;", "int a = 1;", "bool b = true; int c = 2;", "int a = 1; double d = 2;",
                               "int a = 1; int b = 2; int c = 3;"}) {
        EXPECT_EQ(Eval<std::string>(std::string(locals) + R"(
            utf8::iterator it("a\xC3\xA9z");
            int8 gap = 0;
            utf8::iterator copy(it);
            utf8::iterator assigned;
            assigned = it;
            string walked = it.next() + copy.next(2) + assigned.last();
            return walked + gap;)"),
                  "a\xC3\xA9z0")
            << locals;
    }
}

TEST_F(Utf8Test, IllFormedTextGivesEmptyCodePoints)
{
    EXPECT_EQ(Walk("a\\xC3(", "nnn"), "[61@0][@1][@1]");
    EXPECT_EQ(Walk("\\xE2\\x82", "n"), "[@0]");
}

TEST_F(Utf8Test, CheckingRepairingCounting)
{
    EXPECT_FALSE(Eval<bool>("return utf8::isValid(\"\\xC3\\x28\");"));
    EXPECT_TRUE(Eval<bool>("return utf8::isValid(\"a\\xC3\\xA9\");"));
    EXPECT_EQ(Eval<std::string>("return utf8::replaceInvalid(\"\\xC3\\x28\");"), "\xEF\xBF\xBD(");
    EXPECT_EQ(Eval<int>("return int(utf8::length(\"a\\xC3\\xA9\"));"), 2);
    log.Clear();
    EXPECT_FALSE(Exec("utf8::length(\"\\xC3\\x28\");"));
    EXPECT_TRUE(log.Contains("Exception: Invalid UTF-8 text")) << log.All();
}

// Stop watch

TEST_F(XmlTest, StopWatchMeasuresOnTheEnginesClock)
{
    Velk::System::CManualPerformanceClock clock(1000000);
    engine.SetPerformanceClock(&clock);
    ASSERT_TRUE(engine.AddScriptCode("watch", "StopWatch@ watch = StopWatch();", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log));
    EXPECT_EQ(Eval<double>("return watch.elapsed;"), 0.0);
    EXPECT_TRUE(Exec("watch.Start();"));
    clock.AdvanceMilliseconds(5);
    EXPECT_EQ(Eval<double>("return watch.elapsed;"), 5.0);
    EXPECT_TRUE(Exec("watch.Stop();"));
    clock.AdvanceMilliseconds(7);
    EXPECT_EQ(Eval<double>("return watch.elapsed;"), 5.0);
    EXPECT_TRUE(Exec("watch.Stop();"));
    EXPECT_EQ(Eval<double>("return watch.elapsed;"), 5.0);
    EXPECT_TRUE(Exec("watch.Start();"));
    EXPECT_EQ(Eval<double>("return watch.elapsed;"), 0.0);
    clock.AdvanceMilliseconds(1.5);
    EXPECT_EQ(Eval<double>("return watch.elapsed;"), 1.5);
    EXPECT_TRUE(Exec("@watch = null;"));
}

} // namespace
