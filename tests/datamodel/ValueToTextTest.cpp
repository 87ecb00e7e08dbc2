#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/events/INotify.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CLinearPositionMapper.h"
#include "datamodel/objects/CParamValueToText.h"
#include "datamodel/objects/ParamValueFunctions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

using namespace Velk::DataModel;
using namespace Velk::DataModel::Objects;

namespace {

std::string Text(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, &text);
    EXPECT_NE(text, nullptr);
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

struct CountingListener : Velk::Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

} // namespace

TEST(ValueToText, SuffixModePrintsMetricPrefixes)
{
    CParamValueToText converter("%.2f", true, "{value}");
    const struct {
        double value;
        const char* text;
    } cases[] = {{1500, "1.50k"},    {0.0005, "0.50m"},  {0.05, "0.05"},      {5e-10, "0.50p"},
                 {-1500, "-1500.00"}, {999, "999.00"},    {2.5e6, "2.50M"},    {3e9, "3.00G"},
                 {4e12, "4.00T"},     {5e-7, "0.50u"},    {2e-6, "0.00m"}, {0, "0.00"}, {1e20, "100000000000000000000.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(converter, c.value), c.text) << c.value;

    converter.SetAddSpaceAfterValue(true);
    EXPECT_EQ(Text(converter, 1500), "1.50 k");
}

TEST(ValueToText, NonFiniteValuesPrintWithoutPrefixOrCrash)
{
    CParamValueToText converter("%.2f", true, "{value}");
    converter.SetSignificantDigits(3);
    converter.SetDropTrailingZeros(true);
    EXPECT_EQ(Text(converter, std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(Text(converter, -std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(Text(converter, std::nan("")), "nan");
    // Far beyond the prefixes: printed whole, bounded, without a prefix.
    const std::string huge = Text(converter, 1e308);
    EXPECT_LT(huge.size(), 512u);
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(huge.back(), '6');
}

TEST(ValueToText, TemplatesKeepTextAroundTheValue)
{
    const struct {
        const char* textTemplate;
        const char* text;
    } cases[] = {{"Gain: {value} dB", "Gain: 1.50 dB"},
                 {"{{value}", "{value}"},
                 {"{{{value}", "{1.50"},
                 {"a {other} b", "a {other} b"},
                 {"lone { brace", "lone { brace"},
                 {"{value} and {value", "1.50 and {value"},
                 {"", ""}};
    for (const auto& c : cases) {
        CParamValueToText converter("%.2f", false, c.textTemplate);
        EXPECT_EQ(Text(converter, 1.5), c.text) << c.textTemplate;
    }
}

TEST(ValueToText, PrintsDecimalPointUnderCommaLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is missing (package locales-all)";
    CParamValueToText converter("%.2f", false, "{value}");
    const std::string text = Text(converter, 1.25);
    double value = 0;
    const bool parsed = converter.TextToValue("2.5", &value);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1.25");
    EXPECT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(value, 2.5);
}

TEST(ValueToText, SignificantDigitsAndTrailingZeros)
{
    CParamValueToText converter("%.4f", false, "{value}");
    converter.SetSignificantDigits(3);
    converter.SetDropTrailingZeros(true);
    EXPECT_EQ(Text(converter, 1.23456), "1.23");
    EXPECT_EQ(Text(converter, 2), "2.00");

    converter.SetSignificantDigits(-1);
    EXPECT_EQ(Text(converter, 2), "2");
    EXPECT_EQ(Text(converter, 12.5), "12.5");
    EXPECT_EQ(Text(converter, 0), "0");

    // An exponent keeps its zeros.
    converter.SetFormat("%.1e");
    EXPECT_EQ(Text(converter, 1e10), "1.0e+10");

    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(123.456, 4), 123.5);
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(12345, 2), 12000);
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(0.0123, 2), 0.01);
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(-123.456, 4), -123.5);
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(2.5, 0), 3);
    // Scales a double cannot hold leave the value alone.
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(1e-300, 20), 1e-300);
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(5e307, 400), 5e307);
    EXPECT_TRUE(std::isinf(RoundToSignificantDigits(std::numeric_limits<double>::infinity(), 3)));
}

TEST(ValueToText, HugeSignificantDigitsStayDefined)
{
    CParamValueToText converter("%.2f", false, "{value}");
    converter.SetSignificantDigits(std::numeric_limits<int>::max());
    converter.SetDropTrailingZeros(true);
    EXPECT_EQ(Text(converter, 1.5), "1.50");
}

TEST(ValueToText, TextToValueAppliesSuffixFactors)
{
    CParamValueToText converter("%.2f", true, "{value}");
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1.5 k", 1500}, {"2 MHz", 2e6}, {"1e3", 1000}, {"3 m", 0.003}, {"4p", 4e-9}, {"7 dB", 7}, {"12", 12}};
    for (const auto& c : cases) {
        double value = 0;
        EXPECT_TRUE(converter.TextToValue(c.text, &value)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    double value = 42;
    EXPECT_FALSE(converter.TextToValue("abc", &value));
    EXPECT_FALSE(converter.TextToValue(nullptr, &value));

    CParamValueToText plain("%.2f", false, "{value}");
    EXPECT_TRUE(plain.TextToValue("1.5 k", &value));
    EXPECT_DOUBLE_EQ(value, 1.5);
}

// Value formats come from downloaded skins: anything but one bounded numeric
// conversion falls back to the default format.
TEST(ValueToText, HostileFormatsFallBackToTheDefault)
{
    const char* rejected[] = {"%s",     "%n",     "%.2f%n", "%d",      "%.2f %s", "abc",   "",
                              "%",      "%%",     "%*f",    "%.*f",    "%999f",   "%.999f", "%1$f",
                              "%.2f%.2f", "%Lf",    "%-+ #0-f", "%llf", "%hf", "%.2f%",  "%% %%",
                              "%.2f%%%s", "x%d%%",  "100%",   "%.2f %n"};
    for (const char* format : rejected) {
        EXPECT_FALSE(CParamValueToText::IsValidFormat(format)) << format;
        CParamValueToText converter(format, false, "{value}");
        EXPECT_STREQ(converter.GetFormat(), CParamValueToText::kDefaultFormat) << format;
        EXPECT_EQ(Text(converter, 1.25), "1.2") << format; // %.1f, round-half-even of 1.25
    }
    const char* accepted[] = {"%.2f", "%f",    "%10.3e", "%+.0f",    "%#g",     "%-5.1f",   "%99.99f",
                              "%a",   "%.2lf", "%lf x",  "%.2fx",    "x%.2f",   "%.0f%%",   "%+.1f dB",
                              "%.2f dB", "%% %.1f %%"};
    for (const char* format : accepted)
        EXPECT_TRUE(CParamValueToText::IsValidFormat(format)) << format;

    // Literal text and "%%" around the one conversion are kept and printed.
    const std::pair<const char*, const char*> printed[] = {
        {"%.0f%%", "12%"}, {"%+.1f dB", "+1.5 dB"}, {"%.2f dB", "1.50 dB"}, {"gain %.1f", "gain 1.5"}};
    for (const auto& [format, expected] : printed) {
        CParamValueToText converter(format, false, "{value}");
        EXPECT_STREQ(converter.GetFormat(), format);
        EXPECT_EQ(Text(converter, format[2] == '0' ? 12.3 : 1.5), expected) << format;
    }

    // The widest accepted format still fits the bounded output.
    CParamValueToText wide("%99.99f", false, "{value}");
    EXPECT_LT(Text(wide, 1e308).size(), 512u);
}

TEST(ValueToText, ValueFormatSettersAndNotifications)
{
    CParamValueToText converter("%.2f", false, "{value}");
    EXPECT_STREQ(converter.GetValueFormat(), ".2");
    CountingListener listener;
    converter.GetEventProvider()->AddListener(&listener);

    converter.SetFormat("%.2f"); // unchanged
    converter.SetValueSuffix(false);
    converter.SetSignificantDigits(-1);
    EXPECT_EQ(listener.count, 0);

    converter.SetValueFormat(".3");
    EXPECT_STREQ(converter.GetFormat(), "%.3f");
    EXPECT_EQ(listener.count, 1);
    converter.SetValueFormat(".3");
    EXPECT_EQ(listener.count, 1);

    converter.SetValueFormat("x");
    EXPECT_STREQ(converter.GetFormat(), "%.1f");
    EXPECT_STREQ(converter.GetValueFormat(), "");
    EXPECT_EQ(listener.count, 2);

    converter.SetValueFormat(".2f%n"); // would make "%.2f%nf"
    EXPECT_STREQ(converter.GetFormat(), "%.1f");
    EXPECT_EQ(listener.count, 2);

    converter.SetFormat("%e");
    EXPECT_STREQ(converter.GetValueFormat(), "");
    converter.SetFormat("%#.3g");
    EXPECT_STREQ(converter.GetValueFormat(), "#.3");
    EXPECT_EQ(listener.count, 4);

    EXPECT_TRUE(CParamValueToText::IsValidValueFormat(""));
    EXPECT_TRUE(CParamValueToText::IsValidValueFormat(".2"));
    EXPECT_TRUE(CParamValueToText::IsValidValueFormat("+08.3"));
    EXPECT_FALSE(CParamValueToText::IsValidValueFormat("l"));
    EXPECT_FALSE(CParamValueToText::IsValidValueFormat("x"));
    // These start like value formats, but would not print safely: the setter
    // still refuses them.
    for (const char* unsafe : {".2f%s", "1000"}) {
        EXPECT_TRUE(CParamValueToText::IsValidValueFormat(unsafe)) << unsafe;
        CParamValueToText probe("%.2f", false, "{value}");
        probe.SetValueFormat(unsafe);
        EXPECT_STREQ(probe.GetFormat(), CParamValueToText::kDefaultFormat) << unsafe;
        EXPECT_STREQ(probe.GetValueFormat(), "") << unsafe;
    }

    // A clone keeps the settings but not the listeners.
    std::unique_ptr<IParamValueToText> clone(converter.Clone());
    auto* typed = static_cast<CParamValueToText*>(clone.get());
    EXPECT_STREQ(typed->GetFormat(), "%#.3g");
    typed->SetValueSuffix(true);
    EXPECT_EQ(listener.count, 4);
    Velk::Core::INotify* registered = &listener;
    converter.GetEventProvider()->RemoveListener(registered, false);
}

TEST(ValueToText, OffCeilingAndThreshold)
{
    CParamValueToTextWithOffCeiling ceiling(101.0, "%.0f", "100+");
    EXPECT_EQ(Text(ceiling, 101), "100+");
    EXPECT_EQ(Text(ceiling, 150), "100+");
    EXPECT_EQ(Text(ceiling, 100), "100");
    double value = 0;
    EXPECT_TRUE(ceiling.TextToValue("100+", &value));
    EXPECT_DOUBLE_EQ(value, 101);
    EXPECT_TRUE(ceiling.TextToValue("42", &value));
    EXPECT_DOUBLE_EQ(value, 42);

    CParamValueToTextWithOffThreshold threshold(-0.1, "%.1f", "Unknown");
    EXPECT_EQ(Text(threshold, -0.1), "Unknown");
    EXPECT_EQ(Text(threshold, 0.5), "0.5");
    EXPECT_TRUE(threshold.TextToValue("Unknown", &value));
    EXPECT_DOUBLE_EQ(value, -0.1);
    EXPECT_FALSE(threshold.TextToValue("unknown", &value));

    std::unique_ptr<IParamValueToText> clone(threshold.Clone());
    EXPECT_EQ(Text(*clone, -5), "Unknown");
}

TEST(ValueToText, EnumToText)
{
    CEnumToText converter("Off;On", 0, false);
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.4, "Off"},
                 {0.6, "On"},
                 {2, "Out Of Bounds"},
                 {-0.6, "Out Of Bounds"},
                 {std::nan(""), "Out Of Bounds"},
                 {1e300, "Out Of Bounds"},
                 {-std::numeric_limits<double>::infinity(), "Out Of Bounds"}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(converter, c.value), c.text) << c.value;

    double value = -1;
    EXPECT_TRUE(converter.TextToValue("on", &value));
    EXPECT_DOUBLE_EQ(value, 1);
    EXPECT_TRUE(converter.TextToValue("1", &value));
    EXPECT_DOUBLE_EQ(value, 1);
    value = -1;
    EXPECT_FALSE(converter.TextToValue("maybe", &value));
    EXPECT_DOUBLE_EQ(value, -1);

    converter.SetItems("a;;c", 10);
    EXPECT_EQ(converter.GetItemsCount(), 3);
    EXPECT_EQ(Text(converter, 11), "");
    EXPECT_EQ(Text(converter, 12), "c");
    EXPECT_TRUE(converter.TextToValue("C", &value));
    EXPECT_DOUBLE_EQ(value, 12);
    converter.SetItems("", 0);
    EXPECT_EQ(converter.GetItemsCount(), 0);
    EXPECT_TRUE(converter.TextToValue("3.7", &value));
    EXPECT_DOUBLE_EQ(value, 3);

    CEnumToText real("x", 0, true);
    real.SetOutOfBoundsText("?");
    EXPECT_TRUE(real.TextToValue("3.7", &value));
    EXPECT_DOUBLE_EQ(value, 3.7);
    std::unique_ptr<IParamValueToText> clone(real.Clone());
    EXPECT_EQ(Text(*clone, 5), "?");
    EXPECT_EQ(Text(*clone, 0), "x");
}

TEST(ValueToText, QuantizeByType)
{
    const struct {
        double value, min, max;
        int type;
        double expected;
    } cases[] = {{0.5, 0, 1, 0, 0},   {0.51, 0, 1, 0, 1},  {0.5, 0, 1, 3, 0},   {0.51, 0, 1, 3, 1},
                 {-2.5, 0, 1, 1, -3}, {2.5, 0, 1, 1, 3},   {2.4, 0, 1, 1, 2},   {7.3, 0, 1, 2, 7.3},
                 {7.3, 0, 1, 42, 7.3}, {7.3, 0, 1, -1, 7.3}, {5, 0, 1, 1, 5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(QuantizeParamValue(c.value, c.min, c.max, c.type), c.expected)
            << c.value << " type " << c.type;
    EXPECT_TRUE(std::signbit(QuantizeParamValue(-0.0, 0, 1, 1)));
    EXPECT_TRUE(std::isnan(QuantizeParamValue(std::nan(""), 0, 1, 1)));
    EXPECT_TRUE(std::isinf(QuantizeParamValue(std::numeric_limits<double>::infinity(), 0, 1, 1)));
}

TEST(ValueToText, LinearMapperPerType)
{
    CLinearPositionMapper continuous(2, 0, 10);
    EXPECT_DOUBLE_EQ(continuous.ValueToPosition(5), 0.5);
    EXPECT_DOUBLE_EQ(continuous.PositionToValue(0.25), 2.5);
    EXPECT_DOUBLE_EQ(continuous.PositionToValue(1.5), 15); // not clamped

    CLinearPositionMapper integer(1, 0, 10);
    EXPECT_DOUBLE_EQ(integer.PositionToValue(0.26), 3);
    EXPECT_DOUBLE_EQ(integer.ValueToPosition(2.6), 0.3);

    CLinearPositionMapper boolean(0, 0, 1);
    EXPECT_DOUBLE_EQ(boolean.PositionToValue(0.5), 0);
    EXPECT_DOUBLE_EQ(boolean.PositionToValue(0.51), 1);

    CLinearPositionMapper flat(2, 5, 5);
    EXPECT_DOUBLE_EQ(flat.PositionToValue(0.3), 5);
    EXPECT_DOUBLE_EQ(flat.PositionToValue(7), 5);
    EXPECT_DOUBLE_EQ(flat.ValueToPosition(7), 2);

    flat.SetMax(15);
    EXPECT_DOUBLE_EQ(flat.ValueToPosition(10), 0.5);
    std::unique_ptr<IParamPositionMapper> clone(flat.Clone());
    EXPECT_DOUBLE_EQ(clone->PositionToValue(1), 15);
}

TEST(ValueToText, ParseValueTextByKind)
{
    const struct {
        const char* text;
        int kind;
        bool ok;
        double value;
    } cases[] = {{"no", 0, true, 0},     {"yes", 0, true, 1},   {"true", 3, true, 1},   {"false", 0, true, 0},
                 {"2", 0, true, 2},      {"Yes", 0, false, -7}, {"1.7", 1, true, 1},    {"  -4x", 1, true, -4},
                 {"1.7", 2, true, 1.7},  {"1.7", 9, true, 1.7}, {"abc", 2, false, -7},  {"", 1, false, -7},
                 {"1e3", 2, true, 1000}, {"1.7", -1, true, 1.7}};
    for (const auto& c : cases) {
        double value = -7;
        EXPECT_EQ(ParseValueText(c.text, &value, c.kind), c.ok) << c.text << " kind " << c.kind;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text << " kind " << c.kind;
    }
    double value = -7;
    EXPECT_FALSE(ParseValueText(nullptr, &value, 2));
}

TEST(ValueToText, FormatValueByType)
{
    const struct {
        double value;
        int type;
        const char* text;
    } cases[] = {{3.6, 1, "4"}, {3.6, 0, "4"}, {3.6, 3, "4"}, {3.6, 2, "3.60"}, {3.6, -5, "3.60"}, {3.6, 7, "3.60"}};
    for (const auto& c : cases) {
        char* text = nullptr;
        FormatValueByType(c.value, &text, c.type);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        delete[] text;
    }
}
