#include "core/utilities/CCharEquals.h"
#include "core/utilities/CCharStringHash.h"
#include "core/utilities/CStringTokenizer.h"
#include "core/utilities/StringUtilities.h"
#include "core/utilities/TCharKeyMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Velk::Core::CCharString;
using Velk::Core::CStringTokenizer;
using namespace Velk::CoreUtilities;

namespace {

std::vector<std::string> Tokens(const char* text, char separator, bool reverse)
{
    const CCharString source(text);
    CStringTokenizer tokenizer(source, separator);
    std::vector<std::string> out;
    if (reverse)
        for (tokenizer.StartReverse(); !tokenizer.IsDone(); tokenizer.NextReverse())
            out.push_back(tokenizer.GetToken().GetString());
    else
        for (tokenizer.Start(); !tokenizer.IsDone(); tokenizer.Next())
            out.push_back(tokenizer.GetToken().GetString());
    return out;
}

using Strings = std::vector<std::string>;

TEST(StringTokenizer, SplitsBothWays)
{
    struct Case
    {
        const char* text;
        Strings forwards;
    } cases[] = {
        {"a,,b", {"a", "", "b"}},
        {",", {"", ""}},
        {"", {}},
        {"abc", {"abc"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"one,two,three", {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.text, ',', false), c.forwards) << c.text;
        Strings backwards(c.forwards.rbegin(), c.forwards.rend());
        EXPECT_EQ(Tokens(c.text, ',', true), backwards) << c.text;
    }
}

TEST(StringTokenizer, EmptySourceIsDoneAtOnceAndStopResets)
{
    const CCharString empty;
    CStringTokenizer tokenizer(empty, ',');
    tokenizer.Start();
    EXPECT_TRUE(tokenizer.IsDone());
    EXPECT_EQ(tokenizer.GetPosition(), 1);

    const CCharString source("a,b");
    CStringTokenizer t(source, ',');
    t.Start();
    EXPECT_EQ(t.GetDirection(), 1);
    t.Stop();
    EXPECT_TRUE(t.IsDone());
    EXPECT_EQ(t.GetDirection(), 0);
    EXPECT_STREQ(t.GetToken().GetString(), "");
    EXPECT_EQ(t.GetPosition(), 4);
    t.Start(); // restartable
    EXPECT_STREQ(t.GetToken().GetString(), "a");
}

TEST(StringHash, Fnv1a)
{
    EXPECT_EQ(ComputeStringHash("a"), 3826002220u);
    EXPECT_EQ(ComputeStringHash(""), 2166136261u);
    EXPECT_EQ(ComputeStringHash(nullptr), 2166136261u);
    // Bytes count as unsigned values.
    EXPECT_EQ(ComputeStringHash("\xC3"), (2166136261u ^ 0xC3u) * 16777619u);
    CCharStringHash hash;
    EXPECT_EQ(hash(CCharString("foobar")), hash("foobar"));
    EXPECT_EQ(hash(CCharString()), 2166136261u);

    CCharEquals equals;
    std::string a = "key", b = "key";
    EXPECT_TRUE(equals(a.c_str(), b.c_str()));
    EXPECT_FALSE(equals("key", "keys"));
    EXPECT_TRUE(equals(CCharString(), CCharString("")));
}

TEST(InsertCharKeyCopy, MapOwnsItsKeyCopies)
{
    TCharKeyMap<std::unique_ptr<int>> map;
    EXPECT_FLOAT_EQ(map.max_load_factor(), 1.0f);

    std::string key = "gain";
    auto inserted = InsertCharKeyCopy(map, key.c_str(), std::make_unique<int>(1));
    ASSERT_TRUE(inserted.second);
    EXPECT_NE(inserted.first->first, key.c_str()); // a copy
    key[0] = 'p';
    key = "x"; // the caller's text may change or go
    EXPECT_EQ(map.count("gain"), 1u);

    auto again = InsertCharKeyCopy(map, "gain", std::make_unique<int>(2));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(*again.first->second, 1); // the existing entry stays

    EXPECT_FALSE(InsertCharKeyCopy(map, nullptr, std::make_unique<int>(3)).second);
    EXPECT_FALSE(InsertCharKeyCopy(map, "", std::make_unique<int>(3)).first != map.end());
    EXPECT_EQ(map.size(), 1u);

    InsertCharKeyCopy(map, "pan", std::make_unique<int>(4));
    InsertCharKeyCopy(map, "mix", std::make_unique<int>(5));
    EXPECT_EQ(map.erase("pan"), 1u);
    EXPECT_EQ(map.erase("pan"), 0u);
    map.erase(map.find("mix"));
    EXPECT_EQ(map.size(), 1u);

    TCharKeyMap<std::unique_ptr<int>> moved(std::move(map));
    EXPECT_EQ(moved.size(), 1u);
    TCharKeyMap<int> ints;
    InsertCharKeyCopy(ints, "a", 1);
    TCharKeyMap<int> copy(ints);
    ints.clear();
    EXPECT_EQ(copy.find("a")->second, 1);
    // Remaining keys are freed by the destructors; ASan reports any leak.
}

TEST(AbbreviateString, Examples)
{
    struct Case
    {
        const char* text;
        int maxLength;
        bool allowPunctuation;
        const char* expected;
    } cases[] = {
        {"Gain", 8, true, "Gain"},
        {"Dry Wet Mix", 10, true, "Dry WetMix"},
        {"Dry Wet Mix", 9, true, "DryWetMix"},
        {"Dry Wet Mix", 11, true, "Dry Wet Mix"},
        {"Frequency", 6, true, "Freqnc"},
        {"Frequency", 4, true, "Frqc"},
        {"Output Gain", 8, true, "OutputGn"},
        {"Low Cut (Hz)", 8, true, "LwCt(Hz)"},
        {"Feedback", 4, true, "Fdbk"},
        {"AAA BBB", 4, true, "AAAB"},
        {"Hello World", 5, false, "HlWrd"},
        {"Hi-Pass", 5, true, "HiPss"},
        {"Hi-Pass", 5, false, "H-Pss"},
        {"", 4, true, ""},
        {"Gain", 0, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(AbbreviateString(c.text, c.maxLength, c.allowPunctuation).GetString(), c.expected)
            << c.text << " / " << c.maxLength;
}

TEST(TranslateWildcardName, Examples)
{
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"Gain1", "Gain*", "Level*", "Level1"},
        {"a_x_b", "a_*_b", "c*d", "cxd"},
        {"Band2Gain", "Band*Gain", "EQ*Level", "EQ2Level"},
        {"anything", "", "fixed*name", "fixedname"},
        {"L1R2", "L*R*", "*-*", "1-2"},
        {"Gain", "Gain", "Level", "Level"},
        // A text that does not match never reads outside itself.
        {"x", "Gain*", "Level*", "Level"},
    };
    for (const Case& c : cases) {
        CCharString result("stale");
        TranslateWildcardName(result, c.text, c.from, c.to, '*', false);
        EXPECT_STREQ(result.GetString(), c.expected) << c.text << " " << c.from << " " << c.to;
    }

    CCharString result;
    TranslateWildcardName(result, "x", "Gain*", "Level*", '*', true);
    EXPECT_STREQ(result.GetString(), "Level");
}

TEST(IntToFourCharCode, LastFourDigits)
{
    EXPECT_EQ(IntToFourCharCode(12), 808464690u);
    EXPECT_EQ(IntToFourCharCode(7), 0x30303037u);
    EXPECT_EQ(IntToFourCharCode(1234), 0x31323334u);
    EXPECT_EQ(IntToFourCharCode(123456), 0x33343536u);
    EXPECT_EQ(IntToFourCharCode(-5), 0x30302D35u);
}

} // namespace
