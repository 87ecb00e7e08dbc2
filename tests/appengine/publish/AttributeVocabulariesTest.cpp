#include "PublishTestSupport.h"

#include "appengine/publish/AttributeVocabularies.h"
#include "appengine/publish/CWidgetKeyEventsWrapper.h"

using namespace PublishTest;

namespace {

struct SWordCase
{
    const char* value; // null: attribute missing
    int32_t pen, graph, xyGraph, reset;
};

TEST(AttributeVocabulariesTest, WordsGiveTheirNumbersExactlyAndEverythingElseTheDefault)
{
    const SWordCase cases[] = {
        {nullptr, 0, 0, 0, 0},     {"", 0, 0, 0, 0},          {"dash", 1, 0, 0, 0},
        {"Dash", 0, 0, 0, 0},      {"dot", 2, 0, 0, 0},       {"dash_dot", 3, 0, 0, 0},
        {"dash_dot_dot", 4, 0, 0, 0}, {"bargraph", 0, 1, 0, 0}, {"filled", 0, 2, 0, 0},
        {"curve", 0, 0, 1, 0},     {"ctrl", 0, 0, 0, 3},      {"shift", 0, 0, 0, 0},
        {"Ctrl", 0, 0, 0, 0},
    };
    for (const SWordCase& c : cases) {
        CNamedAttributes attributes;
        if (c.value) {
            attributes.SetValue("pen_style", c.value);
            attributes.SetValue("graph_style", c.value);
            attributes.SetValue("reset_modifier_key", c.value);
        }
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        EXPECT_EQ(GetPenStyle(attributes, "pen_style"), c.pen);
        EXPECT_EQ(GetGraphStyle(attributes, "graph_style"), c.graph);
        EXPECT_EQ(GetXYGraphStyle(attributes, "graph_style"), c.xyGraph);
        EXPECT_EQ(GetResetModifierKey(attributes), c.reset);
    }
}

TEST(AttributeVocabulariesTest, ImportFlagsDropWhatIsFalse)
{
    const struct
    {
        const char* variables;
        const char* defines;
        const char* templates;
        int32_t flags;
    } cases[] = {
        {nullptr, nullptr, nullptr, 15}, {nullptr, "0", nullptr, 7}, {"false", nullptr, nullptr, 13},
        {nullptr, nullptr, "false", 11}, {"0", "false", "0", 1},     {"no", "", "true", 15},
    };
    for (const auto& c : cases) {
        CNamedAttributes attributes;
        if (c.variables)
            attributes.SetValue("import_variables", c.variables);
        if (c.defines)
            attributes.SetValue("import_defines", c.defines);
        if (c.templates)
            attributes.SetValue("import_templates", c.templates);
        EXPECT_EQ(GetImportFlags(attributes), c.flags);
    }
}

TEST(AttributeVocabulariesTest, KeyNamesFollowTheValueList)
{
    char buffer[kKeyNameBufferSize];
    EXPECT_STREQ(GetKeyName(CKeyEvent(1), buffer), "Enter");
    EXPECT_STREQ(GetKeyName(CKeyEvent(17), buffer), "Backspace");
    EXPECT_STREQ(GetKeyName(CKeyEvent(18), buffer), "F1");
    EXPECT_STREQ(GetKeyName(CKeyEvent(37), buffer), "F20");
    EXPECT_STREQ(GetKeyName(CKeyEvent(38), buffer), "");
    EXPECT_STREQ(GetKeyName(CKeyEvent(-1), buffer), "");
    EXPECT_STREQ(GetKeyName(CKeyEvent(0, "a"), buffer), "a");
    // One character, even of several bytes.
    EXPECT_STREQ(GetKeyName(CKeyEvent(0, "\xC3\xA9x"), buffer), "\xC3\xA9");
    // The list names the same codes in the same order.
    std::string list = kKeyNameList;
    for (int32_t code = 1; code < kKeyUnknown; ++code) {
        const size_t at = list.find(std::string(";") + GetKeyCodeName(code) + ";");
        ASSERT_NE(at, std::string::npos) << code;
        EXPECT_EQ(std::count(list.begin(), list.begin() + long(at) + 1, ';'), code);
    }
}

TEST(AttributeVocabulariesTest, KeysFilterTakesWholeItemsCaseSensitively)
{
    using Filter = CWidgetKeyEventsWrapper::CKeysFilter;
    const Filter some("Enter;Space;a");
    EXPECT_TRUE(some.Accepts(CKeyEvent(1)));
    EXPECT_TRUE(some.Accepts(CKeyEvent(2)));
    EXPECT_TRUE(some.Accepts(CKeyEvent(0, "a")));
    EXPECT_FALSE(some.Accepts(CKeyEvent(0, "A")));
    EXPECT_FALSE(some.Accepts(CKeyEvent(3)));
    EXPECT_FALSE(some.Accepts(CKeyEvent(38)));
    // "Ent" is no item of the list, and an item is no part of a name.
    EXPECT_FALSE(Filter("Ent").Accepts(CKeyEvent(1)));
    EXPECT_FALSE(Filter("F1").Accepts(CKeyEvent(27)));
    EXPECT_TRUE(Filter("F1").Accepts(CKeyEvent(18)));

    const Filter all("all");
    EXPECT_TRUE(all.Accepts(CKeyEvent(38)));
    EXPECT_TRUE(all.Accepts(CKeyEvent(0, "A")));
    const Filter none("");
    EXPECT_FALSE(none.Accepts(CKeyEvent(1)));
    EXPECT_FALSE(none.Accepts(CKeyEvent(38)));
    EXPECT_FALSE(none.Accepts(CKeyEvent(0, "")));
}

} // namespace
