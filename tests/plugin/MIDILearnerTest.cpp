#include "audio/plugin/core/CMIDILastMessage.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "audio/plugin/gui/dialogs/CMIDIActionTriggerSetting.h"
#include "audio/plugin/gui/dialogs/CMIDICCSetting.h"
#include "audio/plugin/gui/dialogs/CMIDILearner.h"
#include "audio/plugin/gui/dialogs/CMIDITriggerLearner.h"
#include "core/events/ICommand.h"
#include "tests/plugin/DrivenTimers.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velk::Audio::Plugin;

namespace {

struct CCounter : Velk::Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// Records the order in which a learner writes the trigger's fields.
class CRecordingTrigger : public CMIDIActionTriggerSetting
{
public:
    void SetType(int type) override
    {
        log += "type" + std::to_string(type) + " ";
        CMIDIActionTriggerSetting::SetType(type);
    }
    void SetNumber(int number) override
    {
        log += "number" + std::to_string(number) + " ";
        CMIDIActionTriggerSetting::SetNumber(number);
    }
    void SetChannel(int channel) override
    {
        log += "channel" + std::to_string(channel) + " ";
        CMIDIActionTriggerSetting::SetChannel(channel);
    }
    std::string log;
};

// The audio side writes the message; the GUI sees it through the proxy's tick.
struct MIDILearner : ::testing::Test
{
    void Send(int channel, int number, int value)
    {
        source.Write(channel, number, value);
        source.Deliver();
        timers.Advance(CConstMIDICCMessageTimerProxy::kDefaultRefreshTime);
    }

    CMIDILastMessage source;
    VelkPluginTest::CDrivenTimers timers;
    CConstMIDICCMessageTimerProxy proxy {&source, &timers};
};

} // namespace

TEST_F(MIDILearner, EnabledLearnerFollowsEveryMessageAndStopsWhenDisabledOrDestroyed)
{
    CMIDICCSetting setting(false);
    setting.SetType(2);
    CCounter enableChanges;
    {
        CMIDILearner learner(&proxy, &setting);
        learner.GetEnabledEventProvider()->AddListener(&enableChanges);
        EXPECT_FALSE(learner.IsEnabled());
        Send(3, 20, 1);
        EXPECT_EQ(setting.GetNumber(), 0) << "a disabled learner writes nothing";
        EXPECT_EQ(setting.GetType(), 2);

        learner.Enable(true);
        learner.Enable(true);
        EXPECT_EQ(enableChanges.count, 1);
        Send(4, 20, 2);
        Send(5, 21, 3);
        EXPECT_EQ(setting.GetType(), 0) << "a learnt Note setting becomes CC";
        EXPECT_EQ(setting.GetNumber(), 21);
        EXPECT_EQ(setting.GetChannel(), 5);
        EXPECT_FALSE(setting.IsMIDIEnabled()) << "the learner leaves midiEnabled to its owner";

        learner.Enable(false);
        EXPECT_EQ(enableChanges.count, 2);
        Send(6, 30, 4);
        EXPECT_EQ(setting.GetNumber(), 21);
        learner.Enable(true);
        learner.GetEnabledEventProvider()->RemoveListener(&enableChanges);
    }
    Send(7, 40, 5);
    EXPECT_EQ(setting.GetNumber(), 21) << "a destroyed learner no longer listens";
    EXPECT_EQ(setting.GetChannel(), 5);
}

TEST_F(MIDILearner, TriggerLearnerWritesTypeNumberChannelInThatOrder)
{
    CRecordingTrigger trigger;
    trigger.SetType(2);
    trigger.log.clear();
    CMIDITriggerLearner learner(&proxy, &trigger, true);
    EXPECT_TRUE(learner.IsEnabled());
    Send(9, 64, 127);
    EXPECT_EQ(trigger.log, "type0 number64 channel9 ");
    EXPECT_EQ(trigger.GetType(), 0);
    // The same message again is no change: the proxy raises nothing, nothing is written.
    trigger.log.clear();
    Send(9, 64, 127);
    EXPECT_EQ(trigger.log, "");
    // Several messages within one period: the learner sees the last.
    source.Write(1, 10, 1);
    source.Deliver();
    source.Write(2, 11, 1);
    source.Deliver();
    timers.Advance(CConstMIDICCMessageTimerProxy::kDefaultRefreshTime);
    EXPECT_EQ(trigger.GetNumber(), 11);
    EXPECT_EQ(trigger.GetChannel(), 2);
}
