#include "audio/dsp/info/CFilterProductInfo.h"
#include "core/events/TCommand.h"

#include <gtest/gtest.h>

using Velk::Audio::DSP::CFilterProductInfo;

namespace {

struct CCounter
{
    int count = 0;
    void Count() { ++count; }
};

} // namespace

TEST(DspFilterProductInfo, CopyAndNotifications)
{
    CFilterProductInfo gain("Corvanel Audio", "Gain", "2.0", "notice", "", 13, "");
    EXPECT_STREQ(gain.GetShortName(), "Gain");
    CFilterProductInfo copy(gain);
    EXPECT_STREQ(copy.GetShortName(), "Gain");
    EXPECT_STREQ(copy.GetName(), "Gain");
    EXPECT_EQ(copy.GetCategory(), 13);

    CFilterProductInfo target("M", "N", "1.0", "c", "", 12, "S");
    CCounter counter;
    Velk::Core::TCommand<CCounter> listener(&counter, &CCounter::Count);
    target.GetEventProvider()->AddListener(&listener);
    target.SetVersion("1.0");
    EXPECT_EQ(counter.count, 0);
    target.SetVersion("1.1");
    EXPECT_EQ(counter.count, 1);

    // Equal product fields: only the final notification beyond the object-info copy.
    CFilterProductInfo same("M", "N", "1.1", "c", "", 12, "S");
    counter.count = 0;
    target.CopyFrom(static_cast<const Velk::Audio::DSP::IConstFilterProductInfo&>(same));
    const int objectInfoNotifications = counter.count - 1;
    CFilterProductInfo differs("M", "N", "2.0", "c", "", 13, "S");
    counter.count = 0;
    target.CopyFrom(static_cast<const Velk::Audio::DSP::IConstFilterProductInfo&>(differs));
    EXPECT_EQ(counter.count - objectInfoNotifications, 3);
    EXPECT_STREQ(target.GetVersion(), "2.0");
    target.GetEventProvider()->RemoveListener(&listener);
}
