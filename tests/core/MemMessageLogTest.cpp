// A bounded message log keeps the latest messages within its count and its
// bytes, the newest always, and counts what it dropped until it is cleared.
#include "core/serialization/CMemMessageLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Velk::CoreUtilities::CMemMessageLog;

std::string Texts(const CMemMessageLog& log)
{
    std::string all;
    for (const auto& entry : log.GetEntries())
        all += std::string(entry.GetText()) + ",";
    return all;
}

TEST(MemMessageLogTest, ABoundedLogKeepsTheLatestAndCountsTheRest)
{
    const struct
    {
        const char* name;
        size_t messages;
        size_t bytes;
        std::string texts[4];
        std::string kept;
        size_t dropped;
    } cases[] = {
        {"unbounded", 0, 0, {"a", "b", "c", "d"}, "a,b,c,d,", 0},
        {"by count", 2, 0, {"a", "b", "c", "d"}, "c,d,", 2},
        {"by bytes", 0, 4, {"aa", "bb", "cc", "d"}, "cc,d,", 2},
        {"the newest however long", 0, 4, {"a", "b", "c", "dddddd"}, "dddddd,", 3},
    };
    for (const auto& c : cases) {
        CMemMessageLog log;
        log.SetBounds(c.messages, c.bytes);
        for (const std::string& text : c.texts)
            log.Log(1, text.c_str(), 0);
        EXPECT_EQ(Texts(log), c.kept) << c.name;
        EXPECT_EQ(log.GetDroppedCount(), c.dropped) << c.name;
        log.Clear();
        EXPECT_EQ(log.GetDroppedCount(), 0u) << c.name;
        log.Log(1, "e", 0);
        EXPECT_EQ(Texts(log), "e,") << c.name;
    }

    // A full log drops in batches: it never holds more than its bound, and
    // what it holds and dropped add up to all.
    CMemMessageLog log;
    log.SetBounds(1000, 0);
    for (int i = 0; i < 5000; ++i) {
        log.Log(1, std::to_string(i).c_str(), 0);
        ASSERT_LE(log.GetEntries().size(), 1000u);
    }
    EXPECT_EQ(log.GetEntries().size() + log.GetDroppedCount(), 5000u);
    EXPECT_STREQ(log.GetEntries().back().GetText(), "4999");
    EXPECT_GE(log.GetEntries().size(), 900u);
}

} // namespace
