// Controls that write a parameter's lowest value write 0, never -0: every
// control kind that ticks, clicks or steps by keys, over an integer, a
// continuous, a boolean and an enumeration parameter, played through
// velk-host skin as a user would, the value and its text read back.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Four parameters, one of each kind, each with a control of the same kind in
// a row of 30-pixel cells (centres at x = 15, 45, 75, 105; y = 15).
std::string Skin(const std::string& control, double min, double max, double initial)
{
    const auto number = [](double v) { return std::to_string(v); };
    std::string skin = "<SKIN background_color=\"#202028\" show_messages=\"false\">"
                       "<PARAM id=\"i\" type=\"integer\" min=\"" + number(min) + "\" max=\"" + number(max) +
                       "\" default=\"" + number(initial) + "\"/>"
                       "<PARAM id=\"c\" min=\"" + number(min) + "\" max=\"" + number(max) + "\" default=\"" +
                       number(initial) + "\"/>"
                       "<PARAM id=\"b\" type=\"boolean\" default=\"" + number(initial > 0 ? 1 : 0) + "\"/>"
                       "<PARAM id=\"e\" type=\"enumeration\" enum_values=\"Off;On\" default=\"" +
                       number(initial > 0 ? 1 : 0) + "\"/>"
                       "<ROW spacing=\"0\">";
    for (const char* id : {"i", "c", "b", "e"})
        skin += "<" + control + " id=\"w" + id + "\" param_id=\"" + id + "\" width=\"30\" height=\"30\"/>";
    return skin + "</ROW></SKIN>";
}

TEST(SkinControlZeroCommandTest, NoControlWritesMinusZero)
{
    VelkTest::CTemporaryFolder folder;
    const std::vector<std::string> centres = {"15,15", "45,15", "75,15", "105,15"};
    const auto clicks = [&](int count) {
        std::vector<std::string> steps;
        for (const std::string& centre : centres)
            for (int n = 0; n < count; ++n)
                steps.push_back("click " + centre);
        return steps;
    };
    // Each control's keys step the focused control down: from the middle of
    // -2..2 (integer and continuous) to its zero, booleans to off.
    const auto keys = [&](const char* key) {
        std::vector<std::string> steps;
        for (const std::string& centre : centres) {
            steps.push_back("click " + centre);
            steps.push_back(std::string("key ") + key);
        }
        return steps;
    };
    const struct
    {
        const char* what;
        std::string control;
        double min, max, initial;
        std::vector<std::string> steps;
        // Value lines expected for i, c, b and e.
        std::vector<std::string> expected;
    } cases[] = {
        {"a checkbox ticked", "SYSTEM_PARAM_CHECKBOX", 0, 1, 0, clicks(1),
         {"i = 1 ", "c = 1 ", "b = 1 ", "e = 1 "}},
        {"a checkbox unticked", "SYSTEM_PARAM_CHECKBOX", 0, 1, 0, clicks(2),
         {"i = 0 ", "c = 0 ", "b = 0 ", "e = 0 "}},
        // On while held: a click writes 1, then 0.
        {"a toggle switch clicked", "INVISIBLE_PARAM_TOGGLE_SWITCH", 0, 1, 1, clicks(1),
         {"i = 0 ", "c = 0 ", "b = 0 ", "e = 0 "}},
        {"a toggle switch pressed by a key", "INVISIBLE_PARAM_TOGGLE_SWITCH", 0, 1, 1, keys("space"),
         {"i = 0 ", "c = 0 ", "b = 0 ", "e = 0 "}},
        {"a knob stepped down by a key", "INVISIBLE_PARAM_KNOB", -2, 2, 1, keys("down"),
         {"i = 0 ", "c = 0", "b = 0 ", "e = 0 "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string skin = folder / "controls.xml";
        std::ofstream(skin) << Skin(c.control, c.min, c.max, c.initial);
        std::vector<std::string> arguments = {"skin", skin, folder / "out.png"};
        for (const std::string& step : c.steps) {
            arguments.push_back("--input");
            arguments.push_back(step);
        }
        for (const char* id : {"i", "c", "b", "e"}) {
            arguments.push_back("--get");
            arguments.push_back(id);
        }
        const auto run = VelkTest::RunHost(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        // Only the value lines: the temporary folder's name may hold "-0".
        EXPECT_EQ(run.out.find("= -0"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("(-0"), std::string::npos) << run.out;
        for (const std::string& line : c.expected)
            EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
}

// Text typed into an edit box, a value set from the command line and a
// formula's negated zero give 0, never -0 (1 / i shows which zero i holds),
// and an integer parameter holds integers whatever text sets it.
TEST(SkinControlZeroCommandTest, NoTextSetOrFormulaGivesMinusZero)
{
    VelkTest::CTemporaryFolder folder;
    const std::string skin = folder / "zero.xml";
    std::ofstream(skin) << "<SKIN width=\"100\" height=\"40\" show_messages=\"false\">"
                           "<PARAM id=\"i\" min=\"-8\" max=\"8\" type=\"integer\"/><PARAM id=\"k\" min=\"-5\" max=\"5\"/>"
                           "<FORMULA_PARAM id=\"neg\" formula=\"-k\" k_id=\"k\"/>"
                           "<FORMULA_PARAM id=\"r\" formula=\"1/i\" i_id=\"i\" min=\"-1e308\" max=\"1e308\"/>"
                           "<COLUMN><PARAM_TEXT_EDIT_BOX param_id=\"i\" width=\"100\" height=\"20\"/>"
                           "<PARAM_TEXT param_id=\"neg\" width=\"100\" height=\"20\"/></COLUMN></SKIN>";
    const auto typed = [](const std::string& text) {
        return std::vector<std::string> {"--input", "click 50,10", "--input", "key end",       "--input",
                                         "key backspace", "--input", "key backspace", "--input", "key backspace",
                                         "--input", "key backspace", "--input", "type " + text, "--input",
                                         "key enter"};
    };
    const struct
    {
        const char* what;
        std::vector<std::string> steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"-0 set", {"--set", "i=-0"}, {"i = 0 (0.0)", "r = inf (inf)"}},
        {"-0.4 set", {"--set", "i=-0.4"}, {"i = 0 (0.0)", "r = inf (inf)"}},
        {"-2.6 set", {"--set", "i=-2.6"}, {"i = -3 (-3.0)"}},
        {"-0 typed", typed("-0"), {"i = 0 (0.0)", "r = inf (inf)"}},
        {"-0.4 typed", typed("-0.4"), {"i = 0 (0.0)", "r = inf (inf)"}},
        {"-k at k = 0", {}, {"neg = 0 (0.0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"skin", skin, folder / "out.png", "--set", "i=3"};
        arguments.insert(arguments.end(), c.steps.begin(), c.steps.end());
        for (const char* id : {"i", "r", "neg"}) {
            arguments.push_back("--get");
            arguments.push_back(id);
        }
        const auto run = VelkTest::RunHost(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        for (const char* zero : {"= -0 (", "(-0)", "(-0.0)"})
            EXPECT_EQ(run.out.find(zero), std::string::npos) << zero << "\n" << run.out;
        for (const std::string& line : c.expected)
            EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
}

} // namespace
