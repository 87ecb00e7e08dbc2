#include "AppEngineTestSupport.h"

#include "appengine/selectors/TCaptureObjectSelector.h"

using namespace AppEngineTest;

namespace {

struct CEvents
{
    explicit CEvents(IConstParam& object)
        : m_object(object)
    {
        object.GetValueChangedEventProvider().AddListener(&value);
        object.GetBeginCaptureEventProvider().AddListener(&begin);
        object.GetEndCaptureEventProvider().AddListener(&end);
    }
    ~CEvents()
    {
        m_object.GetValueChangedEventProvider().RemoveListener(&value);
        m_object.GetBeginCaptureEventProvider().RemoveListener(&begin);
        m_object.GetEndCaptureEventProvider().RemoveListener(&end);
    }
    struct CRecorder : Velk::Core::ICommand
    {
        CRecorder(std::string& log, const char* name)
            : log(log)
            , name(name)
        {
        }
        void Execute() override { log += name; }
        std::string& log;
        const char* name;
    };
    std::string log;
    CRecorder value {log, "v"};
    CRecorder begin {log, "b"};
    CRecorder end {log, "e"};

private:
    IConstParam& m_object;
};

class SelectorTest : public ::testing::Test
{
protected:
    SelectorTest()
    {
        for (int i = 0; i < 3; ++i) {
            params.emplace_back(MakeParam(("p" + std::to_string(i)).c_str(), 0, 10, i));
            params.back()->SetValue(i + 0.5);
        }
    }
    std::vector<std::unique_ptr<CCaptureParam>> params;
};

TEST_F(SelectorTest, IndexIsClampedToMinusOneAndTheCount)
{
    CParamSelector selector;
    for (auto& p : params)
        selector.AddObject(p.get());
    CEvents events(selector);
    struct SCase
    {
        int requested;
        int stored;
        bool valid;
    };
    for (const SCase& c : {SCase {7, 3, false}, SCase {9, 3, false}, SCase {-5, -1, false}, SCase {1, 1, true}}) {
        selector.SetSelectedIndex(c.requested);
        EXPECT_EQ(selector.GetSelectedIndex(), c.stored);
        EXPECT_EQ(selector.IsTargetValid(), c.valid);
    }
    // 7 then 9: the second changes nothing, so only three notifications.
    EXPECT_EQ(events.log, "vvv");
    EXPECT_EQ(selector.GetValue(), 1.5);
}

TEST_F(SelectorTest, CaptureNotificationsBracketTheSwitch)
{
    CParamSelector selector;
    for (auto& p : params)
        selector.AddObject(p.get());
    selector.SetSelectedIndex(0);
    CEvents events(selector);
    params[0]->BeginCapture();
    selector.SetSelectedIndex(1);
    selector.SetSelectedIndex(0);
    EXPECT_EQ(events.log, "bve" "bv");
    params[0]->EndCapture();
}

TEST_F(SelectorTest, WithoutTargetReadsTheDefaultAndIgnoresWrites)
{
    CParamSelector selector;
    EXPECT_EQ(selector.GetValue(), 0.0);
    for (auto& p : params)
        selector.AddObject(p.get());
    selector.SetSelectedIndex(2);
    EXPECT_EQ(selector.GetInfo().GetDefault(), 2.0);
    selector.SetSelectedIndex(-1);
    EXPECT_EQ(selector.GetValue(), 0.0);
    CEvents events(selector);
    selector.SetValue(4.0);
    selector.BeginCapture();
    EXPECT_EQ(events.log, "");
    EXPECT_EQ(selector.GetValueAsText(), nullptr);
}

TEST_F(SelectorTest, DescriptionFollowsOnlyTheSelectedObject)
{
    CParamSelector selector;
    for (auto& p : params)
        selector.AddObject(p.get());
    selector.SetSelectedIndex(0);
    params[0]->GetWritableInfo().SetUnit("dB");
    EXPECT_STREQ(selector.GetInfo().GetUnit(), "dB");
    params[1]->GetWritableInfo().SetUnit("Hz");
    EXPECT_STREQ(selector.GetInfo().GetUnit(), "dB");
    selector.SetValue(7.0);
    EXPECT_EQ(params[0]->GetValue(), 7.0);
}

TEST_F(SelectorTest, DisconnectForgetsEverythingButTheDescription)
{
    CParamSelector selector;
    for (auto& p : params)
        selector.AddObject(p.get());
    selector.SetSelectedIndex(2);
    CEvents events(selector);
    selector.Disconnect();
    EXPECT_EQ(selector.GetObjectCount(), 0);
    EXPECT_EQ(selector.GetSelectedIndex(), -1);
    EXPECT_EQ(selector.GetValue(), 2.0);
    params[2]->SetValue(9.0);
    params[2]->GetWritableInfo().SetUnit("x");
    EXPECT_EQ(events.log, "");
    EXPECT_STREQ(selector.GetInfo().GetUnit(), "");
}

TEST_F(SelectorTest, IndexThatBecomesValidFollowsTheNewObject)
{
    CConstParamSelector selector;
    selector.AddObject(params[0].get());
    selector.SetSelectedIndex(5);
    EXPECT_EQ(selector.GetSelectedIndex(), 1);
    CEvents events(selector);
    selector.AddObject(params[1].get());
    EXPECT_TRUE(selector.IsTargetValid());
    EXPECT_EQ(events.log, "v");
    EXPECT_EQ(selector.GetInfo().GetDefault(), 1.0);
    params[1]->SetValue(6.0);
    EXPECT_EQ(events.log, "vv");
    EXPECT_EQ(selector.GetValue(), 6.0);
}

// A place is what a followed binding fills: the object of a collection item
// that goes empties it (told while the object still lives), the one that
// comes under the name fills it again, at the index it took first.
TEST_F(SelectorTest, APlaceEmptiedAndRefilledKeepsItsIndex)
{
    CParamSelector selector;
    auto& first = selector.AddPlace();
    auto& second = selector.AddPlace();
    auto& missing = selector.AddPlace();
    // In the order they find an object; one that finds none takes no index.
    missing.Follow(nullptr);
    second.Follow(params[1].get());
    first.Follow(params[0].get());
    ASSERT_EQ(selector.GetObjectCount(), 2);
    selector.SetSelectedIndex(0);
    params[1]->BeginCapture();
    CEvents events(selector);
    std::string targets;
    CEvents::CRecorder target {targets, "t"};
    selector.GetTargetChangedEventProvider().AddListener(&target);

    // The selected object goes: the selector lets go of it and ends its capture.
    second.Follow(nullptr);
    EXPECT_EQ(events.log, "ve");
    EXPECT_EQ(targets, "t");
    EXPECT_EQ(selector.GetSelectedIndex(), 0);
    EXPECT_FALSE(selector.IsTargetValid());
    EXPECT_EQ(selector.GetValue(), 0.0);
    EXPECT_EQ(selector.GetInfo().GetDefault(), 0.0);
    EXPECT_EQ(selector.GetValueAsText(), nullptr);
    selector.SetValue(4.0);
    selector.BeginCapture();
    EXPECT_EQ(params[1]->GetValue(), 1.5);
    params[1]->EndCapture();
    params[1]->GetWritableInfo().SetUnit("Hz");
    params[1].reset();
    // Another place emptied and filled again: nothing to tell.
    first.Follow(nullptr);
    first.Follow(params[0].get());
    EXPECT_EQ(events.log, "ve");
    EXPECT_EQ(targets, "t");

    // The new object of the name takes the same index and is followed.
    std::unique_ptr<CCaptureParam> again(MakeParam("p1", 0, 10, 1));
    again->SetValue(3.0);
    again->BeginCapture();
    second.Follow(again.get());
    EXPECT_EQ(events.log, "ve" "bv");
    EXPECT_EQ(targets, "tt");
    EXPECT_EQ(selector.GetValue(), 3.0);
    EXPECT_EQ(selector.GetInfo().GetDefault(), 1.0);
    again->EndCapture();
    selector.SetValue(6.0);
    EXPECT_EQ(again->GetValue(), 6.0);
    EXPECT_EQ(events.log, "ve" "bv" "ev");
    selector.SetSelectedIndex(1);
    EXPECT_EQ(selector.GetValue(), 0.5);
    selector.GetTargetChangedEventProvider().RemoveListener(&target);
}

} // namespace
