// The skin parser: the element pipeline, directives, variables, includes,
// aliases, templates and repeats, driven through files and texts.
#include "tests/appengine/SkinParserTestSupport.h"

#include "appengine/parser/CSkinParserContext.h"
#include "appengine/parser/CSkinParserToXmlString.h"
#include "appengine/parser/SubstituteNames.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/TArgReturnCommand.h"
#include "core/events/TReturnCommand.h"
#include "core/serialization/CMemDataObject.h"
#include "core/utilities/DoubleToString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Velk::AppEngine;
using Velk::Containers::CNamedAttributes;
using Velk::Containers::IConstNamedAttributes;
using VelkSkinTest::CLog;
using VelkSkinTest::CRecordingParser;
using VelkSkinTest::CSkinFolder;

namespace {

const std::string kData = std::string(VELK_TEST_DATA_DIR) + "/vuiml";

class SkinParserTest : public ::testing::Test
{
protected:
    CSkinFolder folder;
    CLog log;
    CRecordingParser parser {&log};

    bool Parse(const std::string& text) { return parser.ParseString(text.c_str()); }
    using Events = std::vector<std::string>;
};

// Counts its instances, so that a test sees when the parser destroys one.
struct CCountedCommand : public CSkinParser::StartCommand
{
    static inline int alive = 0;
    CCountedCommand() { ++alive; }
    ~CCountedCommand() override { --alive; }
    bool Execute(const IConstNamedAttributes&) override { return true; }
};

} // namespace

TEST_F(SkinParserTest, MainAndIncludedFilesReachTheHandlersExpanded)
{
    parser.SetRootElement("SKIN");
    parser.SetVariable("note", "hi");
    ASSERT_TRUE(parser.ParseFile((kData + "/main.xml").c_str())) << (log.messages.empty() ? "" : log.messages[0].second);
    const Events expected = {
        "+SKIN author=me",
        "+INCLUDED file=" + kData + "/sub/inc.xml",
        "+LEAF", // INCLUDE_ONCE twice: read once; its plain "file" resolves against the main folder
        "-LEAF",
        "-INCLUDED",
        "+GROUP name=main", // the template's defaults lose to the element's values
        "+WIDGET base_type=WIDGET id=k kind=knob label=in size=10", // the inner content, through the alias
        "-WIDGET",
        "-GROUP",
        "+TEXT value=$inner$", // the local variable ended with its element
        "-TEXT",
        "+ITEM h=21 id=i1 seq=0",
        "-ITEM",
        "+ITEM h=21 id=i2 seq=1",
        "-ITEM",
        "+ITEM h=21 id=i3 seq=2",
        "-ITEM",
        "+ROW from=" + kData + "/sub/ note=hi", // _DIR_ of the included file
        "-ROW",
        "-SKIN",
    };
    EXPECT_EQ(parser.events, expected);
    EXPECT_EQ(log.Count(0), 0);
    EXPECT_EQ(log.Count(1), 0);
    EXPECT_TRUE(log.Has(2, "Skipping 'LEAF': unknown tag"));
    // Everything of the parse is gone after it.
    EXPECT_EQ(parser.GetVariables().GetValue("w"), nullptr);
    EXPECT_EQ(parser.GetVariables().GetValue("_FILE_"), nullptr);
    EXPECT_STREQ(parser.GetSkinDirectory(), "");
    EXPECT_EQ(parser.GetDefines().GetCount(), 0u);
    EXPECT_EQ(parser.GetTemplates().GetTemplates().GetCount(), 0u);
    EXPECT_EQ(parser.GetElementDepth(), 0);
}

TEST_F(SkinParserTest, RootChecksAndErrorsOfThePipeline)
{
    parser.SetRootElement("SKIN");
    EXPECT_FALSE(Parse("<MODEL><A/></MODEL>"));
    EXPECT_TRUE(log.Has(0, "Invalid file: root element must be 'SKIN'"));
    EXPECT_EQ(parser.events, (Events {"+A", "-A"}));

    parser.events.clear();
    log.messages.clear();
    EXPECT_FALSE(Parse("<SKIN><SKIN><B/></SKIN><C/></SKIN>"));
    EXPECT_TRUE(log.Has(0, "Invalid file: 'SKIN' is reserved for root element"));
    EXPECT_EQ(parser.events, (Events {"+SKIN", "+B", "-B", "+C", "-C", "-SKIN"}));

    // A refused element lowers no depth at its end: a local variable of the
    // root still lives after it.
    parser.events.clear();
    EXPECT_FALSE(Parse("<SKIN><LOCAL_VARIABLE id=\"v\" value=\"1\"/><SKIN/><D a=\"$v$\"/></SKIN>"));
    EXPECT_EQ(parser.events, (Events {"+SKIN", "+D a=1", "-D", "-SKIN"}));

    // Without a root name any first element is taken.
    parser.SetRootElement("");
    parser.events.clear();
    EXPECT_TRUE(Parse("<ANY><SKIN/></ANY>"));
    EXPECT_EQ(parser.events.size(), 4u);
}

TEST_F(SkinParserTest, UnknownTagsHandlersAndReset)
{
    parser.ReportUnknownTags = false;
    EXPECT_TRUE(Parse("<A/>"));
    EXPECT_EQ(log.Count(2), 0);
    parser.ReportUnknownTags = true;
    EXPECT_TRUE(Parse("<A/>"));
    EXPECT_TRUE(log.Has(2, "Skipping 'A': unknown tag"));

    // A second handler of a name destroys the first; a null name destroys the new one.
    EXPECT_TRUE(parser.SetElementStartHandler("X", new CCountedCommand));
    EXPECT_EQ(CCountedCommand::alive, 1);
    EXPECT_TRUE(parser.SetElementStartHandler("X", new CCountedCommand));
    EXPECT_EQ(CCountedCommand::alive, 1);
    EXPECT_FALSE(parser.SetElementStartHandler(nullptr, new CCountedCommand));
    EXPECT_EQ(CCountedCommand::alive, 1);
    parser.Reset();
    EXPECT_EQ(CCountedCommand::alive, 0);
    // The directives stay registered.
    parser.events.clear();
    EXPECT_TRUE(Parse("<R><VARIABLE id=\"a\" value=\"1\"/><E v=\"$a$\"/></R>"));
    EXPECT_EQ(parser.events, (Events {"+R", "+E v=1", "-E", "-R"}));
}

TEST_F(SkinParserTest, SyntaxErrorsAndMissingFilesNameTheirFile)
{
    folder.Write("main.xml", "<SKIN>\n<INCLUDE file=\"sub/bad.xml\"/>\n<INCLUDE file=\"none.xml\"/>\n</SKIN>\n");
    folder.Write("sub/bad.xml", "<A>\n<B>\n</A>\n");
    EXPECT_FALSE(parser.ParseFile((folder.Path() + "/main.xml").c_str()));
    ASSERT_EQ(log.CountContaining(0, "Fatal error line 3: "), 1);
    EXPECT_EQ(log.CountContaining(0, " (sub/bad.xml)"), 1);
    EXPECT_TRUE(log.Has(0, folder.Path() + "/none.xml: file does not exist"));
    // The including file goes on after both.
    EXPECT_EQ(parser.events.back(), "-SKIN");

    log.messages.clear();
    EXPECT_FALSE(parser.ParseFile((folder.Path() + "/absent.xml").c_str()));
    EXPECT_TRUE(log.Has(0, folder.Path() + "/absent.xml: file does not exist"));
}

TEST(SubstituteNamesTest, OnePassFromLeftToRight)
{
    CNamedAttributes variables;
    variables.SetValue("x", "1");
    variables.SetValue("b", "2");
    variables.SetValue("d", "$x$");
    variables.SetValue("none", nullptr);
    struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a$x$b", "a1b"},   {"$nothing$", "$nothing$"}, {"$a$b$", "$a2"}, {"$$", "$$"},
        {"$d$", "$x$"},     {"$none$", "$none$"},       {"$", "$"},       {"$x$$x$", "11"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        Velk::Core::CCharString text(c.in);
        SubstituteNames(variables, text);
        EXPECT_STREQ(text.GetString(), c.out) << c.in;
    }
    // A result past the ceiling leaves the text as it was.
    variables.SetValue("big", std::string(kMaxSubstitutedLength, 'z').c_str());
    Velk::Core::CCharString text("$big$$big$");
    bool tooLong = false;
    EXPECT_FALSE(SubstituteNames(variables, text, '$', kMaxSubstitutedLength, &tooLong));
    EXPECT_TRUE(tooLong);
    EXPECT_STREQ(text.GetString(), "$big$$big$");
}

TEST_F(SkinParserTest, VariableFormulasAndTheirTexts)
{
    struct
    {
        const char* formula;
        const char* text; // null: invalid
    } cases[] = {
        {"1+1", "2"},
        {"1/4", "0.25"},
        {"1/3", "0.33333333333333331483"},
        {"-7", "-7"},
        {"2^40", "1099511627776"}, // beyond 32 bits: general form
        {"1/0", nullptr},          // not finite
        {"2*", nullptr},
    };
    for (const auto& c : cases) {
        log.messages.clear();
        parser.events.clear();
        const bool ok = Parse(std::string("<R><VARIABLE id=\"v\" formula=\"") + c.formula + "\"/><E v=\"$v$\"/></R>");
        if (c.text) {
            EXPECT_TRUE(ok) << c.formula;
            EXPECT_EQ(parser.events[1], std::string("+E v=") + c.text) << c.formula;
        } else {
            EXPECT_FALSE(ok) << c.formula;
            EXPECT_TRUE(log.Has(0, std::string("v:'") + c.formula + "' is an invalid formula.")) << c.formula;
            EXPECT_EQ(parser.events[1], "+E v=$v$");
        }
    }
    Velk::Core::CCharString text;
    const double tenth = 0.1;
    Velk::CoreUtilities::DoubleToString(&tenth, text);
    EXPECT_STREQ(text.GetString(), "0.10000000000000000555");
    const double half = 1.5;
    Velk::CoreUtilities::DoubleToString(&half, text, false, 1);
    EXPECT_STREQ(text.GetString(), "1.50000000000000000000");
}

TEST_F(SkinParserTest, VariableDefinitionsAndScopes)
{
    EXPECT_FALSE(Parse("<R><VARIABLE value=\"1\"/><VARIABLE id=\"\"/></R>"));
    EXPECT_EQ(log.CountContaining(0, "mandatory id for VARIABLE attribute empty or missing"), 2);

    log.messages.clear();
    parser.events.clear();
    EXPECT_TRUE(Parse("<R><VARIABLE id=\"a\" value=\"1\"/><VARIABLE id=\"a\" value=\"2\"/>"
                      "<VARIABLE id=\"a\" value=\"3\" override=\"1\"/>"
                      "<VARIABLE id=\"g\" value=\"old\"/>"
                      "<P><LOCAL_VARIABLE id=\"l\" value=\"x\"/><LOCAL_VARIABLE id=\"g\" value=\"new\"/>"
                      "<E l=\"$l$\"/></P><F a=\"$a$\" l=\"$l$\" g=\"$g$\"/></R>"));
    EXPECT_EQ(log.Count(1), 2);
    EXPECT_TRUE(log.Has(1, "a variable already in use. New definition will overwrite previous one."));
    EXPECT_TRUE(log.Has(1, "g variable already in use. New definition will overwrite previous one."));
    EXPECT_EQ(parser.events, (Events {"+R", "+P", "+E l=x", "-E", "-P", "+F a=3 g=new l=$l$", "-F", "-R"}));

    // Inside a REPEAT body a local variable lives for one iteration.
    parser.events.clear();
    EXPECT_TRUE(Parse("<R><REPEAT count=\"2\"><E l=\"$l$\"/><LOCAL_VARIABLE id=\"l\" value=\"$index$\"/>"
                      "</REPEAT></R>"));
    EXPECT_EQ(parser.events, (Events {"+R", "+E l=$l$", "-E", "+E l=$l$", "-E", "-R"}));
    // The system constants.
    parser.events.clear();
    EXPECT_TRUE(Parse("<R s=\"$_SYSTEM_TYPE_$\" p=\"$_PROCESSOR_ARCHITECTURE_$\" x=\"$_PROGRAM_FILES_PATH_X64_$\" "
                      "d=\"$_USER_DOCUMENTS_PATH_$\"/>"));
    EXPECT_EQ(parser.events[0], "+R d=" + folder.Path() + "/Documents p=x86 s=Windows x=$_PROGRAM_FILES_PATH_X64_$");
}

TEST_F(SkinParserTest, IncludesOnceTwiceAndMissing)
{
    folder.Write("a.xml", "<A/>");
    folder.Write("sub/s.xml", "<S d=\"$_DIR_$\"/>");
    const std::string main = folder.Write(
        "main.xml", "<R><INCLUDE_ONCE file=\"a.xml\"/><INCLUDE_ONCE file=\"a.xml\"/>"
                    "<INCLUDE file=\"a.xml\"/><INCLUDE_ONCE file=\"./a.xml\"/>"
                    "<INCLUDE file=\"missing.xml\" ignore_missing=\"true\"/>"
                    "<INCLUDE file=\"sub/s.xml\"/>"
                    "<INCLUDE content=\"&lt;C/&gt;\"/></R>");
    EXPECT_TRUE(parser.ParseFile(main.c_str()));
    EXPECT_EQ(parser.events, (Events {"+R", "+A", "-A", "+A", "-A", "+S d=" + folder.Path() + "/sub/", "-S", "+C",
                                      "-C", "-R"}));
    EXPECT_EQ(log.Count(0), 0);

    // INCLUDE adds nothing to the once-only set.
    parser.events.clear();
    folder.Write("b.xml", "<B/>");
    folder.Write("main3.xml", "<R><INCLUDE file=\"b.xml\"/><INCLUDE_ONCE file=\"b.xml\"/><INCLUDE_ONCE file=\"b.xml\"/></R>");
    EXPECT_TRUE(parser.ParseFile((folder.Path() + "/main3.xml").c_str()));
    EXPECT_EQ(parser.events, (Events {"+R", "+B", "-B", "+B", "-B", "-R"}));

    // "1" is no "true": the missing file is reported.
    folder.Write("main2.xml", "<R><INCLUDE file=\"missing.xml\" ignore_missing=\"1\"/></R>");
    EXPECT_FALSE(parser.ParseFile((folder.Path() + "/main2.xml").c_str()));
    EXPECT_TRUE(log.Has(0, folder.Path() + "/missing.xml: file does not exist"));
}

TEST_F(SkinParserTest, TemplatesReplayWithParametersAndInnerContent)
{
    EXPECT_TRUE(Parse("<R><VARIABLE id=\"v\" value=\"var\"/>"
                      "<TEMPLATE id=\"T\" a=\"defA\" b=\"defB\"><X a=\"$a$\" b=\"$b$\" c=\"$c$\" v=\"$v$\">"
                      "<Y><TEMPLATE_INNER_CONTENT/></Y><Z/></X></TEMPLATE>"
                      "<T a=\"given\"><IN/></T>"
                      "<TEMPLATE id=\"N\"><M/></TEMPLATE><N><AFTER/></N></R>"));
    EXPECT_EQ(parser.events,
              (Events {"+R", "+X a=given b=defB c=$c$ v=var", "+Y", "+IN", "-IN", "-Y", "+Z", "-Z", "-X", "+M", "-M",
                       "+AFTER", "-AFTER", "-R"}));

    log.messages.clear();
    EXPECT_FALSE(Parse("<R><TEMPLATE id=\"T\"><A/></TEMPLATE><TEMPLATE id=\"T\"><B/></TEMPLATE>"
                       "<TEMPLATE><C/></TEMPLATE></R>"));
    EXPECT_TRUE(log.Has(0, "'T': template already defined."));
    EXPECT_TRUE(log.Has(0, "id attribute missing in template definition."));
}

TEST_F(SkinParserTest, TemplateRecursionStopsAtTheLimit)
{
    EXPECT_FALSE(Parse("<R><TEMPLATE id=\"T\"><E/><T/></TEMPLATE><T/></R>"));
    EXPECT_EQ(log.Count(1), 1);
    EXPECT_TRUE(log.Has(1, "Recursion detected: 'T has been recursively instantiated more than 128 times."));
    EXPECT_EQ(std::count(parser.events.begin(), parser.events.end(), "+E"), 128);
    EXPECT_EQ(parser.GetElementDepth(), 0);

    // Unloading a template from within its own content is refused.
    log.messages.clear();
    parser.events.clear();
    EXPECT_TRUE(Parse("<R><TEMPLATE id=\"T\"><A><TEMPLATE_INNER_CONTENT/></A></TEMPLATE>"
                      "<T><TEMPLATE_UNLOAD template_id=\"T\"/></T><TEMPLATE_UNLOAD template_id=\"T\"/><T/></R>"));
    EXPECT_EQ(log.CountContaining(1, ": TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within "
                                     "itself."),
              1);
    EXPECT_EQ(parser.events, (Events {"+R", "+A", "-A", "+T", "-T", "-R"}));
}

TEST_F(SkinParserTest, RepeatsByCountAndByList)
{
    EXPECT_TRUE(Parse("<R><REPEAT count=\"3\" start=\"1\"><E i=\"$index$\" s=\"$index_seq_number$\"/></REPEAT>"
                      "<REPEAT count=\"1+1\" index_name=\"k\"><F k=\"$k$\" s=\"$k_seq_number$\"/></REPEAT>"
                      "<REPEAT><G/></REPEAT></R>"));
    EXPECT_EQ(parser.events, (Events {"+R", "+E i=1 s=0", "-E", "+E i=2 s=1", "-E", "+E i=3 s=2", "-E", "+F k=0 s=0",
                                      "-F", "+F k=1 s=1", "-F", "-R"}));

    parser.events.clear();
    EXPECT_TRUE(Parse("<R><REPEAT count=\"5\" index_list=\"a;;b\"><E i=\"$index$\"/></REPEAT></R>"));
    EXPECT_TRUE(log.Has(1, "REPEAT: index_list attribute overrides count attribute"));
    EXPECT_EQ(parser.events, (Events {"+R", "+E i=a", "-E", "+E i=", "-E", "+E i=b", "-E", "-R"}));

    // Nested repeats and a bad count.
    parser.events.clear();
    log.messages.clear();
    EXPECT_FALSE(Parse("<R><REPEAT count=\"2\"><REPEAT count=\"2\" index_name=\"j\">"
                       "<E v=\"$index$$j$\"/></REPEAT></REPEAT><REPEAT count=\"2*\"><X/></REPEAT></R>"));
    EXPECT_EQ(parser.events, (Events {"+R", "+E v=00", "-E", "+E v=01", "-E", "+E v=10", "-E", "+E v=11", "-E", "-R"}));
    EXPECT_EQ(log.CountContaining(0, ":'2*' is an invalid formula."), 1);
}

TEST_F(SkinParserTest, AliasesTakeDefaultsWithoutOverriding)
{
    EXPECT_TRUE(Parse("<R><VARIABLE id=\"v\" value=\"1\"/><DEFINE><X base_type=\"B\" a=\"0\" b=\"$v$\"/>"
                      "<Y base_type=\"X\" c=\"3\"/><Q base_type=\"\"/></DEFINE><VARIABLE id=\"v\" value=\"9\"/>"
                      "<X a=\"1\"/><Y/><Q/><UNDEFINE><X/><NONE/></UNDEFINE><X/></R>"));
    EXPECT_EQ(parser.events, (Events {"+R", "+B a=1 b=1 base_type=B", "-B", "+B a=0 b=1 base_type=X c=3", "-B", "+Q",
                                      "-Q", "+X", "-X", "-R"}));
    EXPECT_EQ(log.Count(0), 0);

    // A definition named like a template ends like any other definition.
    parser.events.clear();
    EXPECT_TRUE(Parse("<R><TEMPLATE id=\"T\"><M/></TEMPLATE><DEFINE><T base_type=\"B\"/></DEFINE><T/><AFTER/></R>"));
    EXPECT_EQ(parser.events, (Events {"+R", "+B base_type=B", "-B", "+AFTER", "-AFTER", "-R"}));
    EXPECT_EQ(parser.GetElementDepth(), 0);

    EXPECT_FALSE(Parse("<R><DEFINE><VARIABLE base_type=\"B\"/><S/><S base_type=\"S\"/><P base_type=\"$\"/></DEFINE>"
                       "<P/></R>"));
    EXPECT_TRUE(log.Has(0, "VARIABLE: you cannot redefine reserved elements. Please choose another name for your "
                           "definition"));
    EXPECT_TRUE(log.Has(0, "S: invalid definition, the mandatory 'base_type' attribute is not defined"));
    EXPECT_TRUE(log.Has(0, "S: base_type cannot be the same as the defined element name."));
    // Found by fuzzing: the writer printed an element named "$".
    EXPECT_TRUE(log.Has(0, "P: base_type is not an element name."));
    EXPECT_EQ(std::count(parser.events.begin(), parser.events.end(), "+P"), 1);
}

TEST_F(SkinParserTest, XmlWriterGivesTheExpandedSkin)
{
    CLog writerLog;
    CSkinParserToXmlString writer(&writerLog);
    ASSERT_TRUE(writer.ParseString("<g id=\"a\"></g>"));
    EXPECT_STREQ(writer.GetXmlText(), "<g id=\"a\">\n</g>\n");
    EXPECT_TRUE(writerLog.Has(2, "Skipping 'g': unknown tag"));

    writer.ClearXmlText();
    ASSERT_TRUE(writer.ParseString("<e v=\"&amp;&lt;&gt;&quot;&apos;&#x9;&#x26;#x41\"><TEMPLATE_UNLOAD "
                                   "template_id=\"none\"/><VARIABLE id=\"a\" value=\"1\"/></e>"));
    // Directives write nothing; a "&#x" without ';' is escaped to the end of the text.
    EXPECT_STREQ(writer.GetXmlText(), "<e v=\"&amp;&lt;&gt;&quot;&apos;&#x09;&amp;#x41\">\n</e>\n");
}

TEST_F(SkinParserTest, AttributeReadersOfTheParser)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "2*3");
    attributes.SetValue("b", "2*");
    attributes.SetValue("c", "1e3");
    attributes.SetValue("huge", "1e40");
    double d = -1;
    EXPECT_TRUE(parser.ReadDoubleAttributeOrFormula(attributes, "a", d));
    EXPECT_EQ(d, 6.0);
    EXPECT_TRUE(parser.ReadDoubleAttributeOrFormula(attributes, "c", d));
    EXPECT_EQ(d, 1000.0);
    EXPECT_TRUE(parser.ReadDoubleAttributeOrFormula(attributes, "missing", d));
    EXPECT_EQ(d, 1000.0);
    EXPECT_FALSE(parser.ReadDoubleAttributeOrFormula(attributes, "b", d));
    EXPECT_TRUE(log.Has(0, "Line 0:'2*' is an invalid formula."));
    int i = 5;
    EXPECT_TRUE(parser.ReadIntAttributeOrFormula(attributes, "missing", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(parser.ReadIntAttributeOrFormula(attributes, "a", i));
    EXPECT_EQ(i, 6);
    // A value no int holds is refused, not converted.
    EXPECT_FALSE(parser.ReadIntAttributeOrFormula(attributes, "huge", i));

    // Line numbers while reading.
    log.messages.clear();
    EXPECT_FALSE(Parse("<R>\n\n<REPEAT count=\"2*\"/></R>"));
    EXPECT_TRUE(log.Has(0, "Line 3:'2*' is an invalid formula."));

    // File attributes against the skin folder, with state variants found on disk.
    folder.Write("img/knob_hover.png", "x");
    folder.Write("img/knob.png", "x");
    parser.SetSkinDirectory((folder.Path() + "/").c_str());
    CNamedAttributes files;
    files.SetValue("image", "img/knob.png");
    files.SetValue("cursor", "cur.png");
    std::unique_ptr<char[]> path(parser.ResolveFileAttributeWithSuffix(files, "cursor", "_hover", "_hover"));
    EXPECT_EQ(std::string(path.get()), folder.Path() + "/cur_hover.png");
    path.reset(parser.ResolveStateFile(files, {"image", "_hover", "_pushed"}));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path.get()), folder.Path() + "/img/knob_hover.png");
    path.reset(parser.ResolveStateFile(files, {"image", "_pushed"}));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path.get()), folder.Path() + "/img/knob.png");
}

TEST_F(SkinParserTest, RecordedContentAndSnapshots)
{
    // A handler records the content of its element; the recording replays
    // into another parser.
    struct CCollector
    {
        CSkinParser* parser;
        std::unique_ptr<IParsedTemplate> recorded;
        bool Start(const IConstNamedAttributes&)
        {
            parser->StartRecordingContent(nullptr);
            return true;
        }
        bool End()
        {
            const IConstNamedAttributes* attributes = nullptr;
            recorded.reset(parser->StopRecordingContent(attributes));
            return true;
        }
    } collector {&parser, nullptr};
    parser.SetElementStartHandler("COLL", new Velk::Core::TArgReturnCommand<CCollector, bool, const IConstNamedAttributes&>(
                                              &collector, &CCollector::Start));
    parser.SetElementEndHandler("COLL", new Velk::Core::TReturnCommand<CCollector, bool>(&collector, &CCollector::End));
    EXPECT_TRUE(Parse("<R><VARIABLE id=\"v\" value=\"1\"/><COLL><I v=\"$v$\"><J/></I></COLL><K/></R>"));
    EXPECT_EQ(parser.events, (Events {"+R", "+K", "-K", "-R"}));
    ASSERT_NE(collector.recorded, nullptr);
    CRecordingParser item(&log);
    std::unique_ptr<IParsedTemplateInstance> instance(collector.recorded->CreateInstance(nullptr, &item));
    EXPECT_TRUE(instance->Run());
    EXPECT_EQ(item.events, (Events {"+I v=1", "+J", "-J", "-I"}));

    // Snapshots carry aliases, templates and variables into a fresh parser.
    {
        CLog other;
        CRecordingParser source(&other);
        source.SetElementStartHandler("TAKE", new CCountedCommand);
        struct CTaker
        {
            CSkinParser* parser;
            std::unique_ptr<CSkinParserContext> context;
            bool Take()
            {
                context.reset(parser->CreateContextSnapshot(1 | 2 | 4 | 8));
                return true;
            }
        } taker {&source, nullptr};
        source.SetElementEndHandler("TAKE", new Velk::Core::TReturnCommand<CTaker, bool>(&taker, &CTaker::Take));
        EXPECT_TRUE(source.ParseString("<R><VARIABLE id=\"v\" value=\"7\"/><DEFINE><A base_type=\"B\" x=\"1\"/>"
                                       "</DEFINE><TEMPLATE id=\"T\"><C v=\"$v$\"/></TEMPLATE><TAKE/></R>"));
        ASSERT_NE(taker.context, nullptr);
        CRecordingParser target(&other);
        target.ApplyContextSnapshot(*taker.context);
        EXPECT_TRUE(target.StartElement("A", nullptr));
        EXPECT_TRUE(target.EndElement("A"));
        EXPECT_TRUE(target.StartElement("T", nullptr));
        EXPECT_TRUE(target.EndElement("T"));
        EXPECT_EQ(target.events, (Events {"+B base_type=B x=1", "-B", "+C v=7", "-C"}));
        // Templates and aliases write and read back through a data object.
        Velk::Serialization::CMemDataObject stored;
        ASSERT_TRUE(stored.WriteObject("t", target.GetTemplates().GetTemplates()));
        ASSERT_TRUE(stored.WriteObject("d", target.GetDefines()));
        CSkinParserContext back;
        EXPECT_TRUE(stored.ReadObject("t", back.GetTemplates().GetTemplates()));
        EXPECT_TRUE(stored.ReadObject("d", back.GetDefines()));
        EXPECT_NE(back.GetTemplates().GetTemplates().Find("T"), nullptr);
        EXPECT_STREQ(back.GetDefines().GetBaseType("A"), "B");
    }
}

TEST_F(SkinParserTest, ScriptsAtParseTime)
{
    folder.Write("build.as", "string Greeting() { return \"hello\"; }\n");
    const std::string skin = folder.Write(
        "skin.xml", "<SKIN build_time_script_include=\"build.as\"><VARIABLE id=\"a\" script=\"Greeting() + 1\" "
                    "value=\"unused\"/><VARIABLE id=\"b\" script=\"2*21;\"/><VARIABLE id=\"c\" script=\"nope(\"/>"
                    "<E a=\"$a$\" b=\"$b$\" c=\"$c$\"/></SKIN>");
    parser.SetRootElement("SKIN");
    EXPECT_FALSE(parser.ParseFile(skin.c_str()));
    EXPECT_EQ(parser.events[1], "+E a=hello1 b=42 c=$c$");
    EXPECT_GE(log.Count(0), 1);

    // A script that never ends is stopped.
    log.messages.clear();
    parser.events.clear();
    EXPECT_FALSE(Parse("<SKIN><VARIABLE id=\"l\" script=\"string s; while (true) { s = &quot;x&quot;; } return s;\"/>"
                       "<E l=\"$l$\"/></SKIN>"));
    EXPECT_EQ(parser.events[1], "+E l=$l$");
    for (const auto& m : log.messages)
        EXPECT_EQ(m.second.find("Error: "), std::string::npos) << m.second; // it compiled, then was stopped
}
