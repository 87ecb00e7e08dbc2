// One skin load reads only below the folders the product gives it and spends
// one budget for all its levels: documents, bytes, elements, substituted text.
// Each limit is checked at its edge with a lowered budget and fixtures made
// here; the attacks of tests/data/attacks/vuiml run against the real one.
#include "appengine/access/ContentBudgets.h"
#include "appengine/access/ContentFolders.h"
#include "appengine/parser/CContentLoadBudget.h"
#include "appengine/parser/LoadReport.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/serialization/CMemMessageLog.h"
#include "tests/appengine/SkinParserTestSupport.h"
#include "tests/support/BuildSpeed.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Velk::AppEngine;
using VelkSkinTest::CLog;
using VelkSkinTest::CRecordingParser;
using VelkSkinTest::CSkinFolder;
using Kind = CContentLoadBudget::EKind;

namespace {

const std::string kAttacks = std::string(VELK_TEST_DATA_DIR) + "/attacks/vuiml";

std::string Fixture(const char* name)
{
    std::ifstream file(kAttacks + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class SkinLoadBudgetTest : public ::testing::Test
{
protected:
    // Parses the file inside a load whose budget of kind is limit.
    bool ParseWithin(const std::string& path, Kind kind, size_t limit)
    {
        CContentLoadScope scope;
        scope.GetBudget().SetLimit(kind, limit);
        used = 0;
        const bool result = parser.ParseFile(path.c_str());
        used = scope.GetBudget().GetUsed(kind);
        return result;
    }
    void Clear()
    {
        log.messages.clear();
        parser.events.clear();
    }
    int Count(const std::string& event) const
    {
        return int(std::count(parser.events.begin(), parser.events.end(), event));
    }

    CSkinFolder folder;
    CSkinFolder outside;
    CLog log;
    CRecordingParser parser {&log};
    size_t used = 0;
};

} // namespace

TEST_F(SkinLoadBudgetTest, IncludesReadOnlyBelowTheSkinAndTheProductsFolders)
{
    outside.Write("secret.xml", "<SECRET/>");
    const std::string script = outside.Write("run.as", "int x = 1;");
    // The skin's folder holds a link to the outside folder: a link is never followed.
    std::filesystem::create_directories(folder.Path() + "/skin");
    std::filesystem::create_directory_symlink(outside.Path(), folder.Path() + "/skin/linked");
    std::filesystem::create_directory_symlink(outside.Path(), folder.Path() + "/outside");
    const std::string skin = folder.Write("skin/IncludeOutside.xml", Fixture("IncludeOutside.xml"));
    parser.SetVariable("OUTSIDE", outside.Path().c_str());
    EXPECT_FALSE(parser.ParseFile(skin.c_str()));
    EXPECT_EQ(Count("+SECRET"), 0);
    EXPECT_EQ(Count("+AFTER"), 1) << "a refused include skips only itself";
    EXPECT_EQ(log.CountContaining(0, "refused, the file is outside the folders a skin may read or reached through a link"),
              3);

    // A file below the skin's folder, and one of the product's documents folder, are read.
    Clear();
    folder.Write("skin/parts/ok.xml", "<OK/>");
    const std::string documents = GetContentWritableFolders().back();
    std::filesystem::create_directories(documents);
    std::ofstream(documents + "/shared.xml") << "<SHARED/>";
    const std::string fine = folder.Write("skin/fine.xml", "<R><INCLUDE file=\"parts/ok.xml\"/>"
                                                           "<INCLUDE_ONCE file=\"parts/../parts/ok.xml\"/>"
                                                           "<INCLUDE file=\"" + documents + "/shared.xml\"/></R>");
    EXPECT_TRUE(parser.ParseFile(fine.c_str()));
    EXPECT_EQ(Count("+OK"), 2);
    EXPECT_EQ(Count("+SHARED"), 1);

    // A build-time script from outside never reaches the script engine.
    Clear();
    const std::string withScript = folder.Write("skin/ScriptOutside.xml", Fixture("ScriptOutside.xml"));
    parser.SetRootElement("SKIN");
    EXPECT_FALSE(parser.ParseFile(withScript.c_str()));
    EXPECT_EQ(log.CountContaining(0, "run.as: refused"), 1);
    EXPECT_EQ(log.CountContaining(0, "Scripts are not available"), 0) << "no engine was asked for";
    EXPECT_EQ(Count("+E"), 1);
    EXPECT_TRUE(std::filesystem::exists(script));
}

TEST_F(SkinLoadBudgetTest, DocumentsAreCountedOverAllLevels)
{
    folder.Write("leaf.xml", "<L/>");
    std::string text = "<R>";
    for (int i = 0; i < 9; ++i)
        text += "<INCLUDE file=\"leaf.xml\"/>";
    const std::string nine = folder.Write("nine.xml", text + "</R>");
    // The file itself and nine includes: ten documents.
    EXPECT_TRUE(ParseWithin(nine, CContentLoadBudget::kDocuments, 10));
    EXPECT_EQ(used, 10u);
    EXPECT_EQ(Count("+L"), 9);
    Clear();
    EXPECT_FALSE(ParseWithin(nine, CContentLoadBudget::kDocuments, 9));
    EXPECT_EQ(log.CountContaining(0, "Load stopped, more than 9 documents read: the rest of the load is skipped"), 1);
    EXPECT_EQ(Count("+L"), 8);
    EXPECT_EQ(parser.events.back(), "-R");
    EXPECT_EQ(parser.GetElementDepth(), 0);

    // A file that includes itself twice: 2^32 reads unbounded, a few thousand here.
    Clear();
    const std::string self = folder.Write("SelfTwice.xml", Fixture("SelfTwice.xml"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(parser.ParseFile(self.c_str()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60) * VelkTest::kBuildSlowdown);
    EXPECT_EQ(log.CountContaining(0, "more than " + std::to_string(ContentBudgets::kMaxDocuments) + " documents read"),
              1);
    EXPECT_LE(Count("+E"), int(ContentBudgets::kMaxDocuments));
    EXPECT_EQ(log.CountContaining(0, "levels deep"), 1) << "the depth is reported once";
}

TEST_F(SkinLoadBudgetTest, BytesReadAreCountedOverAllLevels)
{
    // 32 KiB of skin, included by a repeat.
    const std::string block = "<B v=\"" + std::string(32 * 1024 - 10, 'b') + "\"/>\n";
    ASSERT_EQ(block.size(), 32u * 1024u);
    folder.Write("block.xml", block);
    const std::string repeat = folder.Write("repeat.xml", "<R><REPEAT count=\"4\"><INCLUDE file=\"block.xml\"/></REPEAT></R>");
    const size_t own = std::filesystem::file_size(repeat);
    EXPECT_TRUE(ParseWithin(repeat, CContentLoadBudget::kDocumentBytes, own + 4 * block.size()));
    EXPECT_EQ(Count("+B v=" + std::string(32 * 1024 - 10, 'b')), 4);
    Clear();
    EXPECT_FALSE(ParseWithin(repeat, CContentLoadBudget::kDocumentBytes, own + 4 * block.size() - 1));
    EXPECT_EQ(log.CountContaining(0, "bytes of documents read"), 1);
    EXPECT_EQ(parser.events.size(), 2u + 2u * 3u);

    // A repeat of 100,000 includes of a large file stops at the budget.
    Clear();
    folder.Write("large.xml", "<LARGE v=\"" + std::string(1 << 20, 'x') + "\"/>");
    const std::string flood =
        folder.Write("flood.xml", "<R><REPEAT count=\"100000\"><INCLUDE file=\"large.xml\"/></REPEAT></R>");
    EXPECT_FALSE(ParseWithin(flood, CContentLoadBudget::kDocumentBytes, size_t(8) << 20));
    EXPECT_LE(used, size_t(8) << 20);
    EXPECT_EQ(log.CountContaining(0, "Load stopped, more than 8388608 bytes of documents read"), 1);
}

TEST_F(SkinLoadBudgetTest, ElementsOfIncludedFilesAndReplaysAreCounted)
{
    folder.Write("four.xml", "<F><E/><E/><E/></F>");
    // R, REPEAT, the INCLUDE recorded, 3 x (INCLUDE, F, E, E, E): 18 elements.
    const std::string skin =
        folder.Write("skin.xml", "<R><REPEAT count=\"3\"><INCLUDE file=\"four.xml\"/></REPEAT></R>");
    EXPECT_TRUE(ParseWithin(skin, CContentLoadBudget::kElements, 18));
    EXPECT_EQ(used, 18u);
    Clear();
    EXPECT_FALSE(ParseWithin(skin, CContentLoadBudget::kElements, 17));
    EXPECT_EQ(log.Count(0), 1);
    EXPECT_EQ(Count("+E"), 8);
    EXPECT_EQ(parser.events.back(), "-R");
    EXPECT_EQ(parser.GetElementDepth(), 0);
}

TEST_F(SkinLoadBudgetTest, SubstitutedTextIsCountedInTotal)
{
    // One 64 KiB variable put into elements: each copy costs its length.
    const std::string big(64 * 1024, 'v');
    const std::string skin = folder.Write("skin.xml", "<R><VARIABLE id=\"big\" value=\"" + big + "\"/>"
                                                      "<E a=\"$big$\"/><E a=\"$big$\"/><E a=\"$big$\"/></R>");
    EXPECT_TRUE(ParseWithin(skin, CContentLoadBudget::kSubstitutedBytes, 3 * big.size()));
    EXPECT_EQ(Count("+E a=" + big), 3);
    Clear();
    EXPECT_FALSE(ParseWithin(skin, CContentLoadBudget::kSubstitutedBytes, 3 * big.size() - 1));
    EXPECT_EQ(Count("+E a=" + big), 2) << "the element over budget is not handed on";
    EXPECT_EQ(log.CountContaining(0, "bytes of text put in by variables, templates and entities"), 1);
    EXPECT_EQ(parser.GetElementDepth(), 0);

    // 100,000 distinct variables of 1 MiB each (made by doubling) stop at the
    // budget after a few.
    Clear();
    std::string doubling = "<R><VARIABLE id=\"v0\" value=\"xxxxxxxxxxxxxxxx\"/>";
    for (int i = 1; i <= 16; ++i)
        doubling += "<VARIABLE id=\"v" + std::to_string(i) + "\" value=\"$v" + std::to_string(i - 1) + "$$v" +
                    std::to_string(i - 1) + "$\"/>";
    doubling += "<REPEAT count=\"100000\"><VARIABLE id=\"copy$index$\" value=\"$v16$\"/></REPEAT></R>";
    const std::string flood = folder.Write("flood.xml", doubling);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ParseWithin(flood, CContentLoadBudget::kSubstitutedBytes, size_t(32) << 20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30) * VelkTest::kBuildSlowdown);
    EXPECT_LE(used, size_t(32) << 20);
    EXPECT_EQ(log.CountContaining(0, "more than 33554432 bytes of text"), 1);
}

TEST_F(SkinLoadBudgetTest, ReplayedAttributesAreCountedAsTheyAreMade)
{
    // A template whose 16 KiB attribute is made again for every copy.
    const std::string value(16 * 1024, 't');
    const std::string skin = folder.Write(
        "skin.xml", "<R><TEMPLATE id=\"T\"><E a=\"" + value + "\"/></TEMPLATE><REPEAT count=\"8\"><T/></REPEAT></R>");
    // 8 copies of E with "a" and its value.
    const size_t cost = 8 * (1 + value.size());
    EXPECT_TRUE(ParseWithin(skin, CContentLoadBudget::kSubstitutedBytes, cost));
    EXPECT_EQ(Count("+E a=" + value), 8);
    Clear();
    EXPECT_FALSE(ParseWithin(skin, CContentLoadBudget::kSubstitutedBytes, cost - 1));
    EXPECT_EQ(Count("+E a=" + value), 7);
}

TEST_F(SkinLoadBudgetTest, EntityExpansionIsCountedAsText)
{
    // A 64 KiB internal entity referenced n times in an attribute.
    const std::string entity(64 * 1024, 'e');
    const auto skin = [&](int n) {
        std::string refs;
        for (int i = 0; i < n; ++i)
            refs += "&e;";
        return folder.Write("entity" + std::to_string(n) + ".xml",
                            "<!DOCTYPE R [<!ENTITY e \"" + entity + "\">]><R a=\"" + refs + "\"/>");
    };
    const std::string sixteen = skin(16);
    const std::string seventeen = skin(17);
    EXPECT_TRUE(ParseWithin(sixteen, CContentLoadBudget::kSubstitutedBytes, 16 * entity.size()));
    EXPECT_GE(used, 16 * entity.size() - std::filesystem::file_size(sixteen));
    EXPECT_EQ(log.Count(0), 0);
    Clear();
    EXPECT_FALSE(ParseWithin(seventeen, CContentLoadBudget::kSubstitutedBytes, 16 * entity.size()));
    EXPECT_EQ(log.CountContaining(0, "Fatal error"), 1);
    EXPECT_TRUE(parser.events.empty());

    // 1 MiB referenced 900 times, in content and in an attribute, is refused
    // before it is built (at the real budget: one document's entities may
    // put in 32 MiB).
    Clear();
    std::string refs;
    for (int i = 0; i < 900; ++i)
        refs += "&e;";
    const std::string flood = folder.Write("flood.xml", "<!DOCTYPE R [<!ENTITY e \"" + std::string(1 << 20, 'e') +
                                                           "\">]><R a=\"" + refs + "\">" + refs + "</R>");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(parser.ParseFile(flood.c_str()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30) * VelkTest::kBuildSlowdown);
    EXPECT_GE(log.Count(0), 1);
    EXPECT_TRUE(parser.events.empty());

    // Expansions inside the declarations themselves are refused unread.
    const std::string large(1 << 20, 'e');
    std::string parameters = "<!DOCTYPE R [<!ENTITY % p '<!-- " + large + " -->'>";
    std::string defaults = "<!DOCTYPE R [<!ENTITY e '" + large + "'><!ATTLIST R a CDATA \"";
    for (int i = 0; i < 900; ++i) {
        parameters += "%p;";
        defaults += "&e;";
    }
    for (const std::string& text : {parameters + "]><R/>", defaults + "\">]><R/>"}) {
        Clear();
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_FALSE(parser.ParseFile(folder.Write("declarations.xml", text).c_str()));
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10) * VelkTest::kBuildSlowdown);
        EXPECT_EQ(log.CountContaining(0, "document type declaration: "), 1);
        EXPECT_TRUE(parser.events.empty());
    }
}

// An attribute that entities make longer than an attribute may be is
// refused before the reader builds any of it: nothing of it is put in (the
// text account stays untouched), in the document's own markup or in markup
// an entity brings.
TEST_F(SkinLoadBudgetTest, AnAttributeItsEntitiesMakeTooLongIsRefusedBeforeItIsBuilt)
{
    const size_t limit = ContentBudgets::kMaxAttributeBytes;
    const std::string entity(limit / 16, 'e');
    std::string refs;
    for (int i = 0; i < 16; ++i)
        refs += "&e;";
    const std::string declarations = "<!DOCTYPE R [<!ENTITY e \"" + entity + "\"><!ENTITY m \"<B v='" + refs +
                                     "x'/>\"><!ENTITY n \"&m;\">]>\n";
    const struct
    {
        const char* name;
        std::string text;
        std::vector<std::string> events;
        std::string error;
    } cases[] = {
        {"at the limit", declarations + "<R><B v=\"" + refs + "\"/></R>", {"+R", "+B v=" + std::string(limit, 'e'), "-B", "-R"},
         ""},
        {"one byte past it", declarations + "<R><A/><B v=\"" + refs + "x\"/></R>", {"+R", "+A", "-A"},
         "line 2: attribute 'v' of <B> is longer than 1048576 bytes as read, its entities expanded"},
        {"in the root", declarations + "<R v=\"x" + refs + "\"/>", {},
         "line 2: attribute 'v' of <R> is longer than 1048576 bytes as read, its entities expanded"},
        {"in an entity's markup", declarations + "<R><A/>&n;</R>", {"+R", "+A", "-A"},
         "line 2: an attribute in entity 'n' is longer than 1048576 bytes as read, its entities expanded"},
    };
    for (const auto& c : cases) {
        Clear();
        const bool parsed = ParseWithin(folder.Write("entities.xml", c.text), CContentLoadBudget::kSubstitutedBytes,
                                        size_t(256) << 20);
        EXPECT_EQ(parsed, c.error.empty()) << c.name;
        EXPECT_EQ(parser.events, c.events) << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(log.CountContaining(0, c.error), 1) << c.name;
            EXPECT_EQ(used, 0u) << c.name;
        }
    }
}

TEST_F(SkinLoadBudgetTest, TextFilesOfASkinAreReadConfined)
{
    const std::string inside = folder.Write("script.as", "void main() {}");
    const std::string secret = outside.Write("secret.as", "TOPSECRET");
    CLog textLog;
    CContentLoadScope scope;
    scope.GetBudget().SetReadableFolders({folder.Path()});
    char* text = nullptr;
    ASSERT_TRUE(LoadTextFile(inside.c_str(), text, &textLog));
    EXPECT_STREQ(text, "void main() {}");
    delete[] text;
    EXPECT_FALSE(LoadTextFile(secret.c_str(), text, &textLog));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(textLog.Has(0, "Failed to open file '" + secret + "': it is outside the folders a skin may read"));
    std::filesystem::create_symlink(secret, folder.Path() + "/link.as");
    EXPECT_FALSE(LoadTextFile((folder.Path() + "/link.as").c_str(), text, &textLog));
    EXPECT_EQ(textLog.Count(0), 2);
    folder.Write("empty.as", "");
    EXPECT_TRUE(LoadTextFile((folder.Path() + "/empty.as").c_str(), text, &textLog));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(scope.GetBudget().GetUsed(CContentLoadBudget::kDocuments), 4u);
    // A link says so, also one that stays inside.
    std::filesystem::create_symlink(inside, folder.Path() + "/near.as");
    EXPECT_FALSE(LoadTextFile((folder.Path() + "/near.as").c_str(), text, &textLog));
    EXPECT_TRUE(textLog.Has(0, "Failed to open file '" + folder.Path() +
                                   "/near.as': it is reached through a link, which a skin's files may not be"));
}

// What a skin writes into a message stays one line of the report.
TEST_F(SkinLoadBudgetTest, ReportLinesCannotBeForged)
{
    Velk::CoreUtilities::CMemMessageLog memory;
    memory.Log(0, "Line 1:'x\nerror: forged line\r' is an invalid formula.", 0);
    const std::string text = BuildLoadReportFileText(memory, true, true, "/s/sk\nin.xml");
    EXPECT_EQ(text, "There were errors while loading sk\\x0Ain.xml:\n"
                    "Line 1:'x\\x0Aerror: forged line\\x0D' is an invalid formula.\n");
    const SLoadReport box = BuildLoadReport(memory, true, true, nullptr);
    EXPECT_EQ(box.text, "There were errors while loading the skin:\n"
                        "- error: Line 1:'x\\x0Aerror: forged line\\x0D' is an invalid formula.");
}
