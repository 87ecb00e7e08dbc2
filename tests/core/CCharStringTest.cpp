#include "core/containers/CCharString.h"
#include "core/utilities/StringFunctions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <vector>

using Velk::Core::CCharString;
namespace CU = Velk::CoreUtilities;

TEST(CCharString, EmptyFormsReadAlike)
{
    CCharString fromNull(nullptr);
    CCharString fromEmpty("");
    EXPECT_EQ(fromNull.GetCount(), 0);
    EXPECT_EQ(fromNull.GetBuffer(), nullptr);
    EXPECT_EQ(fromEmpty.GetCount(), 1);
    EXPECT_EQ(fromEmpty.GetCapacity(), 4);
    EXPECT_STREQ(fromNull.GetString(), "");
    EXPECT_TRUE(fromNull == fromEmpty);
    EXPECT_EQ(fromNull.GetLength(), 0);
    EXPECT_EQ(fromEmpty.GetLength(), 0);
    CCharString copy(fromNull);
    EXPECT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetCapacity(), 4);
    EXPECT_EQ(CCharString("abc").GetCapacity(), 4);
    EXPECT_EQ(CCharString("abcd").GetCapacity(), 8);
}

TEST(CCharString, CapacityGrowthAndShrink)
{
    CCharString s;
    std::vector<int> seen;
    for (int i = 0; i < 60; ++i) {
        s.Append("x", 1, false);
        if (seen.empty() || seen.back() != s.GetCapacity())
            seen.push_back(s.GetCapacity());
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 8, 12, 20, 32, 48, 72}));

    CCharString big;
    big.Reserve(99, true);
    EXPECT_EQ(big.GetCapacity(), 100);
    big.Assign("abc", false);
    EXPECT_EQ(big.GetCapacity(), 100);
    big = "abc";
    EXPECT_EQ(big.GetCapacity(), 4);
    EXPECT_STREQ(big.GetString(), "abc");
}

TEST(CCharString, SubStringAssignLeftInsertTruncate)
{
    const CCharString s("abcdef");
    CCharString out;
    s.SubString(0, 2, out);
    EXPECT_STREQ(out, "abc");
    s.SubString(3, -1, out);
    EXPECT_STREQ(out, "def");
    EXPECT_EQ(out.GetLength(), 3);
    s.SubString(6, -1, out);
    EXPECT_STREQ(out, "");

    CCharString left;
    left.AssignLeft(CCharString("abc"), 10, true);
    EXPECT_STREQ(left, "abc");
    EXPECT_EQ(left.GetLength(), 3);

    struct { int at; const char* expected; } inserts[] = {{1, "aXYbc"}, {3, "abcXY"}, {4, "abc"}, {-1, "abc"}};
    for (auto& c : inserts) {
        CCharString t("abc");
        t.Insert("XY", c.at);
        EXPECT_STREQ(t, c.expected) << c.at;
    }
    struct { int at; const char* expected; } truncs[] = {{2, "ab"}, {10, "abcd"}, {-5, ""}};
    for (auto& c : truncs) {
        CCharString t("abcd");
        t.Truncate(c.at);
        EXPECT_STREQ(t, c.expected) << c.at;
    }
}

TEST(CCharString, ReplaceFindAndFindLast)
{
    CCharString a("ababab");
    EXPECT_EQ(a.Replace("ab", "x"), 3);
    EXPECT_STREQ(a, "xxx");
    EXPECT_EQ(a.GetCapacity(), 4);
    CCharString b("aaa");
    EXPECT_EQ(b.Replace("aa", "b"), 1);
    EXPECT_STREQ(b, "ba");
    CCharString c("abc");
    EXPECT_EQ(c.Replace("abc", ""), 1);
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.Replace("", "z"), 0);
    EXPECT_EQ(c.Replace("q", "z"), 0);

    CCharString d("abc");
    EXPECT_EQ(d.Find('c'), 2);
    EXPECT_EQ(d.Find('\0'), 3);
    EXPECT_EQ(d.Find("bc"), 1);
    EXPECT_EQ(d.Find("", 1), 1);
    EXPECT_EQ(d.Find("a", 3), -1);
    CCharString e("abca");
    EXPECT_EQ(e.FindLast('a', -1), 3);
    EXPECT_EQ(e.FindLast('a', 0), 0);
    EXPECT_EQ(CU::FindLastChar("abca", 'a', 0), 3);
    EXPECT_EQ(e.CountOccurrences("a"), 2);
}

TEST(CCharString, SelfAppendAssignAndCopies)
{
    CCharString s("ab");
    s.Append(s);
    EXPECT_STREQ(s, "abab");
    // A pointer into its own text leaves the string as it was.
    s = s.GetString() + 2;
    EXPECT_STREQ(s, "abab");
    s = s;
    EXPECT_STREQ(s, "abab");
    s.Clear();
    char* copy = s.CreateCopy();
    EXPECT_STREQ(copy, "");
    delete[] copy;
    CCharString t("xyz");
    char* detached = t.Detach();
    EXPECT_STREQ(detached, "xyz");
    EXPECT_EQ(t.GetCount(), 0);
    CCharString adopted(detached, true);
    EXPECT_EQ(adopted.GetCapacity(), 4);
    EXPECT_STREQ(adopted, "xyz");
}

TEST(CCharString, OrderingIsUnsignedBytewise)
{
    EXPECT_TRUE(CCharString("a") < CCharString("b"));
    EXPECT_TRUE(CCharString("ab") < CCharString("abc"));
    EXPECT_TRUE(CCharString("") < CCharString("a"));
    EXPECT_TRUE(CCharString("z") < CCharString("\xC3"));
    EXPECT_TRUE(CCharString(nullptr) == nullptr);
}

TEST(StringFunctions, WildcardTokenAndFind)
{
    EXPECT_TRUE(CU::WildcardMatch("Gain 12", "gain*", false));
    EXPECT_FALSE(CU::WildcardMatch("Gain 12", "gain*", true));
    EXPECT_TRUE(CU::WildcardMatch("abc;def", "abc", true, ';'));
    EXPECT_TRUE(CU::WildcardMatch("aaab", "*aab"));
    EXPECT_FALSE(CU::WildcardMatch("ab", "a?c"));
    EXPECT_TRUE(CU::WildcardMatch("abc", "a?c"));
    EXPECT_TRUE(CU::WildcardMatch("", "*"));
    EXPECT_FALSE(CU::WildcardMatch("abc", "*d"));
    EXPECT_TRUE(CU::ContainsToken("b", "a,b,c", ','));
    EXPECT_FALSE(CU::ContainsToken("b", "a,bb,c", ','));
    EXPECT_FALSE(CU::ContainsToken("c", "a,bc", ','));
    EXPECT_TRUE(CU::ContainsToken("bb", "b,bb", ','));
    EXPECT_EQ(CU::FindFirstOf("abc", "xyz", 0), 3);
    EXPECT_EQ(CU::FindFirstOf("abc", "xyz", 3), -1);
    EXPECT_EQ(CU::CommonPrefixLength("abcd", "abxd"), 2);
    EXPECT_TRUE(CU::StringEquals(nullptr, nullptr));
    EXPECT_FALSE(CU::StringEquals(nullptr, ""));
}

TEST(StringFunctions, NumbersUseCConventionsUnderCommaLocale)
{
    locale_t de = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    ASSERT_NE(de, static_cast<locale_t>(nullptr)) << "de_DE.UTF-8 is missing (package locales-all)";
    locale_t before = uselocale(de);
    double v = 0;
    EXPECT_EQ(CU::ParseDouble("1.5", v), 3);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), de);
    CCharString f;
    f.Format("%.2f", 2.5);
    EXPECT_STREQ(f, "2.50");
    CCharString n;
    Velk::Core::IntToString(1234567, n);
    EXPECT_STREQ(n, "1234567");
    Velk::Core::IntToString(-42, n);
    EXPECT_STREQ(n, "-42");
    uselocale(before);
    freelocale(de);

    int i = 0;
    EXPECT_TRUE(CCharString("99999999999").ToInt(i));
    EXPECT_EQ(i, 2147483647);
    EXPECT_FALSE(CCharString("x").ToInt(i));
    EXPECT_FALSE(CCharString(nullptr).ToDouble(v));
}
