#include "datamodel/templates/CCaptureParamToStringLink.h"
#include "datamodel/templates/CParamDataToText.h"

#include "core/attributes/CNamedAttributes.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/objects/ResponseCurveAttribute.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velk::DataModel::Objects;
using VelkLinkTest::MakeParam;

namespace {

std::string Render(const CParamDataToText& maker, const CCaptureParam& param)
{
    char* text = reinterpret_cast<char*>(1);
    maker.ToText(param, &text);
    std::string result = text ? text : "<null>";
    delete[] text;
    return result;
}

struct TemplateCase
{
    const char* format;
    const char* pattern;
    const char* expected;
};

} // namespace

TEST(TextTemplate, RendersPlaceholders)
{
    auto gain = MakeParam(-10.0, 10.0, 3.24, "Gain");
    gain->GetWritableInfo().SetUnit("dB");
    const TemplateCase cases[] = {
        {"%.1f", "{name}: {value} {unit}", "Gain: 3.2 dB"},
        {"%.0f", "{name}: {value} {unit}", "Gain: 3 dB"},
        {"%.1f", "{{value}", "{value}"},
        {"%.1f", "{foo} and {value", "{foo} and {value"},
        {"%.1f", "[{min}..{max}] def {default}", "[-10.0..10.0] def 0.0"},
        {"%.1f", "{display_name}}", "Gain}"},
        {"%.1f", "", ""},
        {"%.1f", "x{{{value}}", "x{3.2}"},
    };
    for (const auto& c : cases) {
        CParamDataToText maker(c.format, false, c.pattern);
        EXPECT_EQ(Render(maker, *gain), c.expected) << c.pattern;
    }
}

TEST(TextTemplate, AsStringWithoutUnitHasNoTrailingBlank)
{
    auto param = MakeParam(0.0, 10.0, 2.0, "P");
    CParamDataToText maker("%.1f", false, "<{as_string}>");
    const std::string text = Render(maker, *param);
    ASSERT_GE(text.size(), 3u);
    EXPECT_NE(text[text.size() - 2], ' ');
}

TEST(TextTemplate, ChangesOfTemplateAndConverterNotify)
{
    VelkLinkTest::CCounter changes;
    CParamDataToText maker("%.1f", false, "{value}");
    maker.GetEventProvider().AddListener(&changes);
    maker.SetTemplate("{value}");
    EXPECT_EQ(changes.count, 0);
    maker.SetTemplate("{name}");
    EXPECT_EQ(changes.count, 1);
    maker.m_converter.SetFormat("%.3f");
    EXPECT_EQ(changes.count, 2);
    maker.GetEventProvider().RemoveListener(&changes);
}

TEST(TextTemplate, ParamToStringLinkFollowsValueDescriptionAndTemplate)
{
    auto gain = MakeParam(0.0, 10.0, 1.0, "Gain");
    CCaptureString text("");
    CCaptureParamToStringLink link(gain.get(), &text);
    link.m_textMaker.SetTemplate("{name}={value}");
    link.SetEnabled(true);
    EXPECT_STREQ(text.GetValue(), "Gain=1.0");
    gain->SetValue(2.0);
    EXPECT_STREQ(text.GetValue(), "Gain=2.0");
    gain->GetWritableInfo().SetName("Level");
    EXPECT_STREQ(text.GetValue(), "Level=2.0");
    link.m_textMaker.SetTemplate("{value}!");
    EXPECT_STREQ(text.GetValue(), "2.0!");

    link.SetOnlyOnModify(true);
    gain->GetWritableInfo().SetName("Other");
    link.m_textMaker.SetTemplate("{name}");
    EXPECT_STREQ(text.GetValue(), "2.0!");
    gain->SetValue(3.0);
    EXPECT_STREQ(text.GetValue(), "Other");
}

TEST(TextTemplate, AttributeParsers)
{
    Velk::Containers::CNamedAttributes attributes;
    attributes.SetValue("a", "Exp");
    attributes.SetValue("b", "square");
    attributes.SetValue("c", "square_root");
    attributes.SetValue("d", "exp3");
    EXPECT_EQ(Velk::DataModel::ParseResponseCurveAttribute(attributes, "a"), 6u);
    EXPECT_EQ(Velk::DataModel::ParseResponseCurveAttribute(attributes, "b"), 8u);
    EXPECT_EQ(Velk::DataModel::ParseResponseCurveAttribute(attributes, "c"), 4u);
    EXPECT_EQ(Velk::DataModel::ParseResponseCurveAttribute(attributes, "d"), 12u);
    EXPECT_EQ(Velk::DataModel::ParseResponseCurveAttribute(attributes, "missing"), 6u);

    attributes.SetValue("t1", "enumeration");
    attributes.SetValue("t2", "Boolean");
    attributes.SetValue("t3", "boolean");
    EXPECT_EQ(ParseParamTypeAttribute(attributes, "t1", 2), 1);
    EXPECT_EQ(ParseParamTypeAttribute(attributes, "t2", 2), 2);
    EXPECT_EQ(ParseParamTypeAttribute(attributes, "t3", 2), 0);
    EXPECT_EQ(ParseParamTypeAttribute(attributes, "missing", 1), 1);
}
