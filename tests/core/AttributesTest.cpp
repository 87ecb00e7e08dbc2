#include "core/attributes/CNamedAttributes.h"
#include "core/attributes/CXMLNamedAttributes.h"
#include "core/containers/IConstValueIterator.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using Velk::Containers::CNamedAttributes;
using Velk::Containers::IConstValueIterator;

namespace {

std::map<std::string, std::string> Pairs(const Velk::Containers::IConstNamedAttributes& set)
{
    std::map<std::string, std::string> result;
    std::unique_ptr<IConstValueIterator<const char*>> names(set.GetNames());
    std::unique_ptr<IConstValueIterator<const char*>> values(set.GetValues());
    names->Start();
    values->Start();
    while (!names->IsDone() && !values->IsDone()) {
        result[names->GetValue()] = values->GetValue() ? values->GetValue() : "<null>";
        names->Next();
        values->Next();
    }
    EXPECT_TRUE(names->IsDone());
    EXPECT_TRUE(values->IsDone());
    return result;
}

} // namespace

TEST(AttributesTest, SetReplaceRemoveAndNulls)
{
    CNamedAttributes set;
    set.SetValue("a", "1");
    set.SetValue("b", "2");
    set.SetValue("a", "3");
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_STREQ(set.GetValue("a"), "3");

    set.SetValue("n", nullptr);
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.GetValue("n"), nullptr);

    set.SetValue("", "x");
    set.SetValue(nullptr, "x");
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.GetValue(""), nullptr);
    EXPECT_EQ(set.GetValue(nullptr), nullptr);

    set.Remove("absent");
    set.Remove(nullptr);
    EXPECT_EQ(set.GetCount(), 3);
    set.Remove("b");
    EXPECT_EQ(set.GetValue("b"), nullptr);
    EXPECT_EQ(set.GetCount(), 2);

    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(AttributesTest, StoresItsOwnCopies)
{
    CNamedAttributes set;
    std::string name = "key", value = "value";
    set.SetValue(name.c_str(), value.c_str());
    name[0] = 'X';
    value[0] = 'X';
    EXPECT_STREQ(set.GetValue("key"), "value");
}

TEST(AttributesTest, IteratorsPairNamesWithValues)
{
    CNamedAttributes set;
    for (int i = 0; i < 50; ++i)
        set.SetValue(("n" + std::to_string(i)).c_str(), ("v" + std::to_string(i)).c_str());
    set.SetValue("null", nullptr);
    const auto pairs = Pairs(set);
    ASSERT_EQ(pairs.size(), 51u);
    EXPECT_EQ(pairs.at("n17"), "v17");
    EXPECT_EQ(pairs.at("null"), "<null>");
}

TEST(AttributesTest, CopiesSurviveTheSource)
{
    auto source = std::make_unique<CNamedAttributes>();
    source->SetValue("x", "1");
    source->SetValue("y", nullptr);
    CNamedAttributes copy(*source);
    CNamedAttributes fromInterface(static_cast<const Velk::Containers::IConstNamedAttributes&>(*source));
    CNamedAttributes assigned;
    assigned.SetValue("old", "gone");
    assigned = *source;
    source->Clear();
    source.reset();
    for (const CNamedAttributes* set : {&copy, &fromInterface, &assigned}) {
        EXPECT_EQ(set->GetCount(), 2);
        EXPECT_STREQ(set->GetValue("x"), "1");
        EXPECT_EQ(set->GetValue("old"), nullptr);
    }
    assigned = assigned; // self-assignment keeps the content
    EXPECT_STREQ(assigned.GetValue("x"), "1");
}

TEST(AttributesTest, WideValuesAreStoredAsUtf8)
{
    Velk::AppEngine::CXMLNamedAttributes set;
    set.SetWideValue(u"caf\u00E9", u"\u65E5");
    EXPECT_STREQ(set.GetValue("caf\xC3\xA9"), "\xE6\x97\xA5");
    set.SetWideValue(u"caf\u00E9", u"second");
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_STREQ(set.GetValue("caf\xC3\xA9"), "second");

    set.SetWideValue(u"n", nullptr);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetValue("n"), nullptr);
    set.SetWideValue(u"", u"x");
    set.SetWideValue(nullptr, u"x");
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetValue(""), nullptr);
}
