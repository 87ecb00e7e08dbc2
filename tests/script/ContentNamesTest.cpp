// Names content gives that the product declares to the script library (the
// classes a skin names for its objects, its objects' ids): checked as the
// library's identifiers with a length bound, refused with one line, and never
// taken for a name the product generates.

#include "appengine/access/ContentBudgets.h"
#include "appengine/access/ScriptNames.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

constexpr size_t kBound = Velk::AppEngine::ContentBudgets::kMaxScriptDeclaredNameBytes;

TEST(ScriptNames, IdentifiersOfBoundedLengthThatAreNoWordOfTheLanguage)
{
    const struct
    {
        std::string name;
        const char* refusal;
    } cases[] = {
        {"Knob", ""},
        {"_ObjectClass3", ""},
        {"get", ""},
        {std::string(kBound, 'k'), ""},
        {std::string(kBound + 1, 'k'), "is longer than 80 bytes"},
        {std::string(120, 'K'), "is longer than 80 bytes"},
        {"", "is empty"},
        {"9lives", "starts with a digit"},
        {"class", "is a word of the script language"},
        {"int64", "is a word of the script language"},
        {"Kn\xC3\xB6" "b", "is not an identifier (letters, digits and '_')"},
        {"Vk::Param", "is not an identifier (letters, digits and '_')"},
        {"a b", "is not an identifier (letters, digits and '_')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Velk::AppEngine::GetScriptNameRefusal(c.name), c.refusal) << c.name;
    EXPECT_EQ(Velk::AppEngine::PrintableScriptName("Kn\xC3\xB6" "b\n"), "Kn\\xC3\\xB6b\\x0A");
    EXPECT_EQ(Velk::AppEngine::PrintableScriptName(std::string(120, 'K')), std::string(48, 'K') + "... (120 bytes)");
}

// A model whose objects "a.knob" and "c.knob" are given one class by name,
// with objects beside them of other shapes, so that the product's own
// classes are generated around the skin's ("Vk::_ObjectClass1", ...): an
// action sets and reads them through that class when it is one, else through
// the objects' own classes.
std::string WriteModel(const VelkTest::CTemporaryFolder& folder, const std::string& className, bool usable)
{
    const std::string script = usable ? className + "@ k = c.knob; k.gain = 3; a.knob.gain = 2; "
                                                     "result = c.knob.gain * 10 + a.knob.gain + (b.t == \"t\" ? 50 : 0);"
                                      : "c.knob.gain = 3; a.knob.gain = 2; "
                                        "result = c.knob.gain * 10 + a.knob.gain + (b.t == \"t\" ? 50 : 0);";
    std::string escaped;
    for (const char c : script)
        escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
    const std::string path = folder / "model.xml";
    std::ofstream(path) << "<MODEL>\n"
                           "  <PARAM id=\"a.knob.gain\" max=\"10\"/>\n"
                           "  <STRING id=\"b.t\" default=\"t\"/>\n"
                           "  <PARAM id=\"c.knob.gain\" max=\"10\"/>\n"
                           "  <PARAM id=\"c.z\" max=\"10\"/>\n"
                           "  <PARAM id=\"d.e.f\" max=\"10\"/>\n"
                           "  <PARAM id=\"result\" max=\"100\"/>\n"
                           "  <SCRIPT_OBJECT_CLASS object_id=\"a.knob\" class_name=\""
                        << className << "\"/>\n  <SCRIPT_OBJECT_CLASS object_id=\"c.knob\" class_name=\"" << className
                        << "\"/>\n  <ACTION id=\"go\" type=\"Script\" requires=\"a.knob.gain;b.t;c.knob.gain;c.z;d.e.f;result\" script=\"" << escaped
                        << "\"/>\n</MODEL>\n";
    return path;
}

// Each name through a model's load: a name the library cannot take is
// refused with one line per element and the objects keep their own classes;
// a name spelled as one the product generates is the skin's own class, never
// taken for the product's (ours live in "Vk", the skin's are named from the
// global namespace; one spelled as a namespace is refused). Before, a class name of 100 bytes stopped the
// process on the library's assertion, and "_ObjectClass3" ended it on a
// segmentation fault.
TEST(ScriptNames, ClassNamesASkinGivesReachTheLibraryOnlyChecked)
{
    const char* const kRefused = "SCRIPT_OBJECT_CLASS: the class name '";
    const struct
    {
        std::string name;
        bool usable;
        const char* line; // once per element
    } cases[] = {
        {"Knob", true, nullptr},
        {"_ObjectClass1", true, nullptr},
        {"_ObjectClass2", true, nullptr},
        {"_ObjectClass3", true, nullptr},
        {"_ObjectClass4", true, nullptr},
        {"_ObjectClass5", true, nullptr},
        {std::string(kBound, 'K'), true, nullptr},
        {std::string(120, 'K'), false, "' is longer than 80 bytes: the objects keep their own class."},
        {"class", false, "' is a word of the script language: the objects keep their own class."},
        {"9lives", false, "' starts with a digit: the objects keep their own class."},
        {"Kn\xC3\xB6" "b", false, "Kn\\xC3\\xB6b' is not an identifier (letters, digits and '_')"},
        {"Param", true, nullptr},
        {"Vk", false, "Vk: not a class name scripts can use"},
        {"string", false, "string: not a class name scripts can use"},
    };
    for (const auto& c : cases) {
        VelkTest::CTemporaryFolder folder;
        const auto run = VelkTest::RunHost({"model", WriteModel(folder, c.name, c.usable), "--exec", "go", "--get",
                                            "result"});
        const std::string all = run.out + run.err;
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << all;
        EXPECT_EQ(run.signal, 0) << c.name;
        EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << c.name << "\n" << all;
        EXPECT_EQ(all.find("runtime error"), std::string::npos) << c.name << "\n" << all;
        EXPECT_NE(run.out.find("result = 82"), std::string::npos) << c.name << "\n" << all;
        if (c.line) {
            EXPECT_EQ(Occurrences(all, c.line), 2u) << c.name << "\n" << all;
        } else {
            EXPECT_EQ(all.find(kRefused), std::string::npos) << c.name << "\n" << all;
            EXPECT_EQ(all.find("not a class name"), std::string::npos) << c.name << "\n" << all;
        }
    }
}

// An empty class name is a missing attribute, as before: one line, and the
// load fails cleanly.
TEST(ScriptNames, AnEmptyClassNameIsAMissingAttribute)
{
    VelkTest::CTemporaryFolder folder;
    const auto run = VelkTest::RunHost({"model", WriteModel(folder, "", false), "--exec", "go", "--get", "result"});
    const std::string all = run.out + run.err;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(Occurrences(all, "SCRIPT_OBJECT_CLASS: missing object_id or class_name attribute."), 2u) << all;
    EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << all;
}

// Objects' ids become members and globals of the script model: a piece
// longer than the bound is left out with one line, the rest works.
TEST(ScriptNames, ObjectIdsBeyondTheBoundAreLeftOut)
{
    VelkTest::CTemporaryFolder folder;
    const std::string longest(kBound, 'p');
    const std::string tooLong(120, 'q');
    std::ofstream(folder / "model.xml") << "<MODEL>\n  <PARAM id=\"" << longest << ".gain\" max=\"10\"/>\n  <PARAM id=\""
                                        << tooLong << ".gain\" max=\"10\"/>\n  <PARAM id=\"w." << tooLong
                                        << "\" max=\"10\"/>\n  <PARAM id=\"result\" max=\"100\"/>\n"
                                        << "  <ACTION id=\"go\" type=\"Script\" requires=\"result;" << longest << ".gain;" << tooLong
                                        << ".gain;w." << tooLong << "\" script=\"" << longest
                                        << ".gain = 4; result = " << longest << ".gain + 1;\"/>\n</MODEL>\n";
    const auto run = VelkTest::RunHost({"model", folder / "model.xml", "--exec", "go", "--get", "result"});
    const std::string all = run.out + run.err;
    EXPECT_EQ(run.exitCode, 0) << all;
    EXPECT_NE(run.out.find("result = 5"), std::string::npos) << all;
    EXPECT_EQ(Occurrences(all, tooLong + ": not a name scripts can use"), 2u) << all;
    EXPECT_EQ(Occurrences(all, "w." + tooLong + ": not a name scripts can use"), 1u) << all;
    EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << all;
}

} // namespace
