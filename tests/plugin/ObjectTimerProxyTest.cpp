#include "audio/plugin/gui/publishing/TCaptureObjectTimerProxy.h"
#include "core/events/CEventProvider.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "math/functions/CConstantFunction.h"
#include "tests/plugin/DrivenTimers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Velk::DataModel;
using Velk::DataModel::Objects::IConstStringInfo;

namespace {

// A string owned by "another thread": it notifies and counts the copies it hands out.
class CStringSource : public TICaptureObjectFactory<const char*, IConstStringInfo>
{
public:
    std::string value = "first";
    mutable int fetches = 0;
    bool captured = false;
    Velk::DataModel::Objects::CStringInfo info;
    mutable Velk::Core::CEventProvider changed, begun, ended;

    char* CreateValue() const override
    {
        ++fetches;
        char* copy = new char[value.size() + 1];
        std::memcpy(copy, value.c_str(), value.size() + 1);
        return copy;
    }
    void SetValue(const char* text) override { Change(text ? text : ""); }
    void SetValueFromText(const char* text) override { Change(std::string("text:") + (text ? text : "")); }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return changed; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return begun; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return ended; }
    bool IsCaptured() const override { return captured; }
    void BeginCapture() override
    {
        captured = true;
        begun.Notify();
    }
    void EndCapture() override
    {
        captured = false;
        ended.Notify();
    }
    const IConstStringInfo& GetInfo() const override { return info; }
    const IConstStringInfo& GetConstInfo() const override { return info; }
    char* GetValueAsText() const override { return CreateValue(); }
    void Change(const std::string& text)
    {
        value = text;
        changed.Notify();
    }
};

// Records the order in which the proxy's three events arrive.
struct CJournal
{
    std::vector<char> events;
    struct CEntry : Velk::Core::ICommand
    {
        CEntry(CJournal* j, char t) : journal(j), tag(t) {}
        CJournal* journal;
        char tag;
        void Execute() override { journal->events.push_back(tag); }
    } value {this, 'v'}, begin {this, 'b'}, end {this, 'e'};
    template <class P>
    void Listen(P& proxy)
    {
        proxy.GetValueChangedEventProvider().AddListener(&value);
        proxy.GetBeginCaptureEventProvider().AddListener(&begin);
        proxy.GetEndCaptureEventProvider().AddListener(&end);
    }
    template <class P>
    void Leave(P& proxy)
    {
        proxy.GetValueChangedEventProvider().RemoveListener(&value);
        proxy.GetBeginCaptureEventProvider().RemoveListener(&begin);
        proxy.GetEndCaptureEventProvider().RemoveListener(&end);
    }
    std::string Text() const { return std::string(events.begin(), events.end()); }
};

using CStringProxy = TCaptureObjectTimerProxy<const char*, IConstStringInfo>;

} // namespace

TEST(ObjectTimerProxy, TenChangesInOnePeriodGiveOneEventAndOneFetch)
{
    CStringSource source;
    VelkPluginTest::CDrivenTimers timers;
    CStringProxy proxy(&source, &timers);
    CJournal journal;
    journal.Listen(proxy);
    EXPECT_EQ(source.fetches, 0); // nothing is read at construction
    for (int i = 0; i < 10; ++i)
        source.Change("value " + std::to_string(i));
    EXPECT_EQ(journal.Text(), "");
    timers.Advance(50);
    EXPECT_EQ(journal.Text(), "v");
    EXPECT_EQ(source.fetches, 0); // the tick only drops the copy
    EXPECT_STREQ(proxy.GetValue(), "value 9");
    EXPECT_STREQ(proxy.GetValue(), "value 9");
    EXPECT_EQ(source.fetches, 1);
    timers.Advance(50);
    EXPECT_EQ(journal.Text(), "v");
    journal.Leave(proxy);
}

TEST(ObjectTimerProxy, CapturesAreAnnouncedAroundTheTicksValueChange)
{
    CStringSource source;
    VelkPluginTest::CDrivenTimers timers;
    CStringProxy proxy(&source, &timers);
    CJournal journal;
    journal.Listen(proxy);
    // Begun and ended within one period: neither is seen.
    source.BeginCapture();
    source.EndCapture();
    timers.Advance(50);
    EXPECT_EQ(journal.Text(), "");
    source.BeginCapture();
    source.Change("moving");
    timers.Advance(50);
    EXPECT_EQ(journal.Text(), "bv");
    EXPECT_TRUE(proxy.IsCaptured());
    source.Change("still");
    source.EndCapture();
    timers.Advance(50);
    EXPECT_EQ(journal.Text(), "bvve");
    journal.Leave(proxy);

    // Created while captured: captured at once, no begin event.
    source.BeginCapture();
    CStringProxy late(&source, &timers);
    EXPECT_TRUE(late.IsCaptured());
}

TEST(ObjectTimerProxy, WritesPausesAndHoldsBehaveAsTheSourceSees)
{
    CStringSource source;
    VelkPluginTest::CDrivenTimers timers;
    CStringProxy proxy(&source, &timers);
    CJournal journal;
    journal.Listen(proxy);
    // A write goes to the source and is seen at once, without a tick.
    proxy.SetValue("written");
    EXPECT_EQ(source.value, "written");
    EXPECT_EQ(journal.Text(), "v");
    EXPECT_STREQ(proxy.GetValue(), "written");
    timers.Advance(50);
    EXPECT_EQ(journal.Text(), "v"); // the source's own notice was absorbed
    proxy.SetValueFromText("t");
    EXPECT_STREQ(proxy.GetValue(), "text:t");
    proxy.BeginCapture();
    proxy.BeginCapture();
    proxy.EndCapture();
    EXPECT_EQ(journal.Text(), "vvbe");

    // Paused: nothing until the pause ends.
    proxy.SetPaused(true);
    EXPECT_TRUE(proxy.IsPaused());
    source.Change("while paused");
    timers.Advance(100);
    EXPECT_EQ(journal.Text(), "vvbe");
    proxy.SetPaused(false);
    timers.Advance(50);
    EXPECT_EQ(journal.Text(), "vvbev");
    EXPECT_STREQ(proxy.GetValue(), "while paused");

    // Held back: the old copy stays until updates are enabled again.
    proxy.SetAttached(false);
    source.Change("held");
    timers.Advance(50);
    EXPECT_STREQ(proxy.GetValue(), "while paused");
    proxy.SetAttached(true);
    timers.Advance(50);
    EXPECT_STREQ(proxy.GetValue(), "held");
    EXPECT_EQ(journal.Text(), "vvbevv");

    proxy.SetRefreshTime(200);
    EXPECT_EQ(proxy.GetRefreshTime(), 200);
    ASSERT_EQ(timers.Count(), 1);
    EXPECT_EQ(timers.PeriodOf(0), 200);
    journal.Leave(proxy);
}

namespace {

// A curve owned elsewhere: every copy it hands out is a new object the proxy frees.
class CCurveSource : public TIConstCaptureObjectFactory<const Velk::Math::IFunction&, Velk::DataModel::Objects::IConstCurveInfo>
{
public:
    double level = 1.0;
    mutable int fetches = 0;
    Velk::DataModel::Objects::CCurveInfo info;
    mutable Velk::Core::CEventProvider changed, begun, ended;
    const Velk::Math::IFunction& CreateValue() const override
    {
        ++fetches;
        return *new Velk::Math::CConstantFunction(level);
    }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return changed; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return begun; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return ended; }
    bool IsCaptured() const override { return false; }
    const Velk::DataModel::Objects::IConstCurveInfo& GetInfo() const override { return info; }
    const Velk::DataModel::Objects::IConstCurveInfo& GetConstInfo() const override { return info; }
    char* GetValueAsText() const override { return nullptr; }
};

} // namespace

TEST(ObjectTimerProxy, CurveCopiesAreOwnedAndReplacedAfterAChange)
{
    CCurveSource source;
    VelkPluginTest::CDrivenTimers timers;
    TConstCaptureObjectTimerProxy<const Velk::Math::IFunction&, Velk::DataModel::Objects::IConstCurveInfo> proxy(
        &source, &timers);
    EXPECT_EQ(proxy.GetValue().Evaluate(0.5), 1.0);
    source.level = 2.0;
    source.changed.Notify();
    EXPECT_EQ(proxy.GetValue().Evaluate(0.5), 1.0); // the copy stays until the tick
    timers.Advance(50);
    EXPECT_EQ(proxy.GetValue().Evaluate(0.5), 2.0);
    EXPECT_EQ(source.fetches, 2);
}
