#include "audio/plugin/core/CMIDILastMessage.h"
#include "audio/plugin/core/MIDICurves.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "audio/plugin/gui/dialogs/CMIDIActionTriggerSetting.h"
#include "audio/plugin/gui/dialogs/CMIDICCSetting.h"
#include "core/events/TCommand.h"
#include "core/serialization/CXmlDataObject.h"
#include "tests/plugin/DrivenTimers.h"

#include <gtest/gtest.h>

#include "core/containers/IVector.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace Velk::Audio::Plugin;
using Velk::Serialization::CXmlDataObject;

namespace {

struct CCounter : Velk::Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

std::string Text(const CXmlDataObject& data)
{
    char* text = nullptr;
    EXPECT_TRUE(data.ToString(&text));
    std::string result(text ? text : "");
    delete[] text;
    return result;
}

CXmlDataObject Parsed(const char* xml)
{
    CXmlDataObject data;
    EXPECT_TRUE(data.Parse(xml, std::strlen(xml))) << xml;
    return data;
}

} // namespace

TEST(MIDICurves, EveryCurveIsMonotonicFromZeroToOneAndLogsInvertTheirExps)
{
    const char* names[] = {"Log3", "Log2", "Log1", "Log0", "Square Root", "Log", "Linear",
                           "Exp",  "Square", "Exp0", "Exp1", "Exp2", "Exp3"};
    for (int c = 0; c < kMIDICurvesCount; ++c) {
        EXPECT_STREQ(GetMIDICurveName(c), names[c]);
        EXPECT_EQ(FindMIDICurve(names[c]), c);
        EXPECT_DOUBLE_EQ(ApplyMIDICurve(c, 0.0), 0.0) << names[c];
        EXPECT_DOUBLE_EQ(ApplyMIDICurve(c, 1.0), 1.0) << names[c];
        double previous = 0.0;
        for (int i = 1; i <= 127; ++i) {
            const double x = i / 127.0;
            const double y = ApplyMIDICurve(c, x);
            EXPECT_GT(y, previous) << names[c] << " at " << i;
            previous = y;
            // Curve c and curve 12 - c undo each other.
            EXPECT_NEAR(ApplyMIDICurve(12 - c, y), x, 1e-12) << names[c];
            if (c == kMIDICurveLinear) {
                EXPECT_EQ(y, x);
            }
        }
    }
    // Log curves lie above the line, Exp curves below.
    EXPECT_GT(ApplyMIDICurve(0, 0.5), ApplyMIDICurve(5, 0.5));
    EXPECT_LT(ApplyMIDICurve(12, 0.5), ApplyMIDICurve(7, 0.5));
    EXPECT_EQ(kMIDICurveLinear, 6);
    EXPECT_EQ(GetMIDICurveName(13), nullptr);
    EXPECT_EQ(FindMIDICurve("linear"), -1);
    EXPECT_EQ(FindMIDIControlType("NoteOnOff"), 1);
}

TEST(MIDICCSetting, WritesItsKeysInOrderAndReadsBackEqualWithoutNotifying)
{
    CMIDICCSetting setting(true);
    EXPECT_TRUE(setting.IsAutomationEnabled());
    EXPECT_EQ(setting.GetCurve(), 6);
    CCounter changes;
    setting.GetChangeEventProvider().AddListener(&changes);
    setting.SetChannel(1);
    setting.SetNumber(7);
    setting.SetMIDIEnabled(true);
    setting.SetMin(-60.0);
    setting.SetMax(0.0); // unchanged: no notification
    setting.SetCurve(9);
    setting.SetType(2);
    EXPECT_EQ(changes.count, 6);
    setting.GetChangeEventProvider().RemoveListener(&changes);

    CXmlDataObject data("S");
    EXPECT_TRUE(setting.SerializeTo(data));
    EXPECT_NE(Text(data).find(R"(<S channel="1" version="3" number="7" midiEnabled="1" automationEnabled="1" )"
                              R"(curve="Exp0" min="-60" max="0" type="Note"/>)"),
              std::string::npos)
        << Text(data);

    CMIDICCSetting copy(setting);
    CCounter copyChanges;
    copy.GetChangeEventProvider().AddListener(&copyChanges);
    EXPECT_TRUE(copy.DeSerializeFrom(data));
    EXPECT_EQ(copy, setting);
    EXPECT_EQ(copyChanges.count, 0);
    copy.GetChangeEventProvider().RemoveListener(&copyChanges);

    // Out-of-range curve and type: those keys are left out and the write fails.
    CMIDICCSetting bad;
    bad.SetCurve(13);
    bad.SetType(-1);
    CXmlDataObject badData("S");
    EXPECT_FALSE(bad.SerializeTo(badData));
    EXPECT_EQ(Text(badData).find("curve="), std::string::npos);
    EXPECT_NE(Text(badData).find("max="), std::string::npos);
}

TEST(MIDICCSetting, ReadsOlderVersionsAndRejectsUnknownNames)
{
    struct SCase
    {
        const char* xml;
        bool ok;
        bool midiEnabled, automationEnabled;
        int curve, type;
    };
    // Starting point: automation default true, curve Exp, type NoteOnOff.
    const SCase cases[] = {
        // Version 1: "enabled", the automation default, and the type kept.
        {R"(<S version="1" channel="2" number="3" enabled="1" curve="Log" min="0" max="1" type="Note"/>)", true,
         true, true, 5, 1},
        // Version 2: "type" read, "midiEnabled" ignored for "enabled".
        {R"(<S version="2" channel="2" number="3" enabled="0" midiEnabled="1" curve="Log" min="0" max="1" type="Note"/>)",
         true, false, true, 5, 2},
        // No curve: "Linear", whatever it was; the read itself still fails.
        {R"(<S version="3" channel="2" number="3" midiEnabled="1" automationEnabled="0" min="0" max="1" type="CC"/>)",
         false, true, false, 6, 0},
        // An unknown curve name leaves "Linear" and fails.
        {R"(<S version="3" channel="2" number="3" midiEnabled="1" automationEnabled="0" curve="Steep" min="0" max="1" type="CC"/>)",
         false, true, false, 6, 0},
        // An unknown type keeps the type and fails.
        {R"(<S version="3" channel="2" number="3" midiEnabled="1" automationEnabled="1" curve="Exp" min="0" max="1" type="Pitch"/>)",
         false, true, true, 7, 1},
    };
    for (const SCase& c : cases) {
        CMIDICCSetting setting(true);
        setting.SetCurve(7);
        setting.SetType(1);
        setting.SetAutomationEnabled(false);
        EXPECT_EQ(setting.DeSerializeFrom(Parsed(c.xml)), c.ok) << c.xml;
        EXPECT_EQ(setting.IsMIDIEnabled(), c.midiEnabled) << c.xml;
        EXPECT_EQ(setting.IsAutomationEnabled(), c.automationEnabled) << c.xml;
        EXPECT_EQ(setting.GetCurve(), c.curve) << c.xml;
        EXPECT_EQ(setting.GetType(), c.type) << c.xml;
        EXPECT_EQ(setting.GetChannel(), 2);
    }
}

// Channel 0 (any) to 16 and numbers 0 to 127 are all a setting may hold: a
// stored value outside them is refused, and that field keeps its value.
TEST(MIDICCSetting, OutOfRangeChannelsAndNumbersAreRefusedAndKeepTheField)
{
    struct SCase
    {
        int channel, number;
    } const cases[] = {{99, 3}, {17, 3}, {-1, 3}, {2, 300}, {2, 128}, {2, -1}, {-2147483647, 2147483647}, {0, 0}, {16, 127}};
    for (const SCase& c : cases) {
        const bool channelOk = c.channel >= 0 && c.channel <= 16, numberOk = c.number >= 0 && c.number <= 127;
        const std::string fields = "channel=\"" + std::to_string(c.channel) + "\" number=\"" + std::to_string(c.number) + "\"";
        const std::string what = fields;
        CMIDICCSetting setting(false);
        setting.SetChannel(5);
        setting.SetNumber(9);
        const std::string cc = "<S version=\"3\" " + fields +
                               " midiEnabled=\"1\" automationEnabled=\"0\" curve=\"Log\" min=\"0\" max=\"1\" type=\"CC\"/>";
        EXPECT_EQ(setting.DeSerializeFrom(Parsed(cc.c_str())), channelOk && numberOk) << what;
        EXPECT_EQ(setting.GetChannel(), channelOk ? c.channel : 5) << what;
        EXPECT_EQ(setting.GetNumber(), numberOk ? c.number : 9) << what;

        CMIDIActionTriggerSetting trigger;
        trigger.SetChannel(5);
        trigger.SetNumber(9);
        const std::string t = "<T " + fields + " midiEnabled=\"1\" type=\"CC\"/>";
        EXPECT_EQ(trigger.DeSerializeFrom(Parsed(t.c_str())), channelOk && numberOk) << what;
        EXPECT_EQ(trigger.GetChannel(), channelOk ? c.channel : 5) << what;
        EXPECT_EQ(trigger.GetNumber(), numberOk ? c.number : 9) << what;
    }
}

TEST(MIDICCSetting, ListsFillAndWriteBackThroughTheSetters)
{
    class CList : public Velk::Containers::IVector<IMIDICCSetting>
    {
    public:
        CMIDICCSetting items[2];
        int32_t GetCount() const override { return 2; }
        const IMIDICCSetting* GetAt(int32_t i) const override { return &items[i]; }
        IMIDICCSetting* GetAt(int32_t i) override { return &items[i]; }
    } list;
    list.items[1].SetNumber(9);
    std::vector<CMIDICCSetting> copies;
    FillMIDICCSettings(copies, list);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].GetNumber(), 9);
    copies[0].SetMax(5.0);
    CCounter changes0, changes1;
    list.items[0].GetChangeEventProvider().AddListener(&changes0);
    list.items[1].GetChangeEventProvider().AddListener(&changes1);
    WriteBackMIDICCSettings(copies, list);
    EXPECT_EQ(list.items[0].GetMax(), 5.0);
    EXPECT_EQ(changes0.count, 1);
    EXPECT_EQ(changes1.count, 0);
    list.items[0].GetChangeEventProvider().RemoveListener(&changes0);
    list.items[1].GetChangeEventProvider().RemoveListener(&changes1);
}

TEST(MIDIActionTriggerSetting, HasNoVersionAndRoundTrips)
{
    CMIDIActionTriggerSetting trigger;
    trigger.SetChannel(3);
    trigger.SetNumber(64);
    trigger.SetMIDIEnabled(true);
    trigger.SetType(1);
    CXmlDataObject data("T");
    EXPECT_TRUE(trigger.SerializeTo(data));
    EXPECT_NE(Text(data).find(R"(<T channel="3" number="64" midiEnabled="1" type="NoteOnOff"/>)"), std::string::npos);
    CMIDIActionTriggerSetting copy;
    CCounter changes;
    copy.GetChangeEventProvider().AddListener(&changes);
    EXPECT_TRUE(copy.DeSerializeFrom(data));
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(copy.DeSerializeFrom(data));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(copy.GetNumber(), 64);
    EXPECT_FALSE(copy.DeSerializeFrom(Parsed(R"(<T channel="3" number="64" midiEnabled="1" type="Wheel"/>)")));
    EXPECT_EQ(copy.GetType(), 1);
    copy.GetChangeEventProvider().RemoveListener(&changes);
}

TEST(MIDIMessageTimerProxy, TwentyMessagesInOnePeriodGiveOneReceivedAndOneChanged)
{
    CMIDILastMessage source;
    VelkPluginTest::CDrivenTimers timers;
    CCounter received, changed;
    {
        CConstMIDICCMessageTimerProxy proxy(&source, &timers);
        proxy.GetReceivedEventProvider().AddListener(&received);
        proxy.GetChangedEventProvider().AddListener(&changed);
        for (int i = 0; i < 20; ++i) {
            source.Write(1, 7, i);
            source.Deliver();
            timers.Advance(2);
        }
        EXPECT_EQ(received.count, 0);
        timers.Advance(10);
        EXPECT_EQ(received.count, 1);
        EXPECT_EQ(changed.count, 1);
        EXPECT_EQ(proxy.GetChannel(), 1);
        EXPECT_EQ(proxy.GetNumber(), 7);
        EXPECT_EQ(proxy.GetValue(), 19);
        // The same message again: received, not changed.
        source.Write(1, 7, 19);
        source.Deliver();
        timers.Advance(50);
        EXPECT_EQ(received.count, 2);
        EXPECT_EQ(changed.count, 1);

        proxy.SetRefreshTime(200);
        EXPECT_EQ(proxy.GetRefreshTime(), 200);
        ASSERT_EQ(timers.Count(), 1);
        EXPECT_EQ(timers.PeriodOf(0), 200);
        source.Write(2, 7, 19);
        source.Deliver();
        timers.Advance(150);
        EXPECT_EQ(changed.count, 1);
        timers.Advance(50);
        EXPECT_EQ(changed.count, 2);
        proxy.GetReceivedEventProvider().RemoveListener(&received);
        proxy.GetChangedEventProvider().RemoveListener(&changed);
    }
    EXPECT_EQ(timers.Count(), 0);
}
