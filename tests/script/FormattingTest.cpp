// formatInt, formatUInt and formatFloat: what the C library gives for the
// same options, at a cost bounded by what is made.

#include "tests/script/ScriptTestSupport.h"
#include "tests/support/BuildSpeed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

using namespace ScriptTest;

namespace {

class FormattingTest : public CEngineFixture
{
};

std::string C(const char* spec, ...) __attribute__((format(printf, 1, 2)));
std::string C(const char* spec, ...)
{
    va_list args;
    va_start(args, spec);
    char text[2048];
    std::vsnprintf(text, sizeof text, spec, args);
    va_end(args);
    return text;
}

TEST_F(FormattingTest, GivesWhatTheCLibraryGives)
{
    // Computed as the script computes them (a NaN's sign, a subnormal).
    volatile double negative = -1.0;
    double tiny = 1e-300;
    for (int i = 0; i < 23; ++i)
        tiny /= 10;
    const struct
    {
        std::string call;
        std::string expected;
    } cases[] = {
        {"formatInt(-42)", C("%lld", -42LL)},
        {"formatInt(-42, \"0\", 8)", C("%0*lld", 8, -42LL)},
        {"formatInt(42, \"+0\", 6)", C("%+0*lld", 6, 42LL)},
        {"formatInt(42, \" \", 6)", C("% *lld", 6, 42LL)},
        // Left wins over zeros, as in the C library.
        {"formatInt(-42, \"l0\", 6)", C("%-*lld", 6, -42LL)},
        {"formatInt(255, \"h\", 6)", C("%*llx", 6, 255LL)},
        {"formatInt(-1, \"H0\", 20)", C("%0*llX", 20, -1LL)},
        {"formatInt(7, \"\", 1)", C("%*lld", 1, 7LL)},
        {"formatUInt(18446744073709551615, \"l\", 24)", C("%-*llu", 24, 18446744073709551615ULL)},
        {"formatUInt(3000000000, \"+\")", "3000000000"},
        {"formatFloat(3.14159, \"\", 10, 3)", C("%*.*f", 10, 3, 3.14159)},
        {"formatFloat(-3.14159, \"0\", 10, 2)", C("%0*.*f", 10, 2, -3.14159)},
        {"formatFloat(3.14159, \"+e\", 14, 4)", C("%+*.*e", 14, 4, 3.14159)},
        {"formatFloat(-0.000123, \"E0\", 16, 3)", C("%0*.*E", 16, 3, -0.000123)},
        {"formatFloat(2.5, \"l \", 8, 1)", C("%- *.*f", 8, 1, 2.5)},
        {"formatFloat(1e308)", C("%.*f", 0, 1e308)},
        {"formatFloat(1e308, \"e\", 0, 20)", C("%.*e", 20, 1e308)},
        {"formatFloat(1e308 * 10.0, \"0\", 9, 3)", C("%0*.*f", 9, 3, HUGE_VAL)},
        {"formatFloat(-1e308 * 10.0, \"l\", 9, 1200)", C("%-*.*f", 9, 1200, -HUGE_VAL)},
        {"formatFloat(sqrt(-1.0), \"0\", 6, 2)", C("%0*.*f", 6, 2, std::sqrt(negative))},
        // Past a double's exact digits the C library gives zeros.
        {"formatFloat(0.1, \"\", 0, 1500)", C("%.*f", 1500, 0.1)},
        {"formatFloat(tiny, \"\", 0, 1100)", C("%.*f", 1100, tiny)},
        {"formatFloat(0.1, \"e\", 1600, 1200)", C("%*.*e", 1600, 1200, 0.1)},
        {"formatFloat(-1.5, \"0\", 1600, 1300)", C("%0*.*f", 1600, 1300, -1.5)},
    };
    const std::string made = "double tiny = 1e-300; for (int i = 0; i < 23; i++) tiny /= 10; ";
    for (const auto& c : cases)
        EXPECT_EQ(Eval<std::string>(made + "return " + c.call + ";"), c.expected) << c.call;
}

// One call asks for tens of megabytes of digits or padding: it ends in a
// time that follows what it makes, or stops at the limits with one line.
TEST_F(FormattingTest, LargeWidthsAndPrecisionsAreBounded)
{
    const auto took = [&](const std::string& body) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Eval<int>(body), 1) << body;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Seconds: the C library took 9 to 18 for the largest of these alone.
    const double bound = 5 * VelkTest::kBuildSlowdown;
    EXPECT_LT(took("string s = formatFloat(1e308, \"\", 0, 30000000);"
                   " return s.length() == 30000310 && s.substr(30000300) == \"0000000000\" ? 1 : 0;"),
              bound);
    EXPECT_LT(took("string s = formatInt(1, \"\", 30000000); return s.length() == 30000000 && s[29999999] == 49 ? 1 : 0;"),
              bound);
    EXPECT_LT(took("string s = formatFloat(-2, \"e0\", 30000000, 40); return s.length() == 30000000 && s[0] == 45 ? 1 : 0;"),
              bound);

    engine.SetMaxObjectBytes(size_t(1) << 20);
    for (const char* call : {"formatFloat(1e308, \"\", 0, 67000000)", "formatInt(1, \"\", 60000000)",
                             "formatUInt(1, \"l\", 2000000)", "formatFloat(1, \"e\", 2000000, 0)"}) {
        log.Clear();
        EXPECT_FALSE(Exec(std::string("string s = ") + call + ";")) << call;
        EXPECT_NE(log.All().find("Exception: String size limit exceeded"), std::string::npos) << call << log.All();
    }
}

} // namespace
