#include "PublishTestSupport.h"

#include "appengine/publish/CommonWidgetAttributes.h"
#include "core/events/ICommand.h"
#include "datamodel/runtime/CollectNames.h"
#include "platform/win32/WinUser.h"

#include <memory>
#include <set>
#include <vector>

using namespace PublishTest;

namespace {

class WidgetEventsTest : public CModelFixture
{
protected:
    ~WidgetEventsTest() override { StopAll(); }

    bool Publish(std::initializer_list<std::pair<const char*, const char*>> values, double scale = 1.0)
    {
        const CNamedAttributes attributes = Attributes(values);
        return PublishWidgetEvents(factory, widget, attributes, scale,
                                   [this](Velk::Core::ICommand* stop) { stops.emplace_back(stop); });
    }
    void StopAll()
    {
        for (auto& stop : stops)
            stop->Execute();
        stops.clear();
    }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const std::string& name : Velk::Runtime::CollectNames(model.GetObjectsDictionary().GetNames()))
            names.insert(name);
        return names;
    }
    double Value(const char* id)
    {
        IConstParam* param = ConstParam(id);
        return param ? param->GetValue() : -12345.0;
    }

    CTestLightWidget widget;
    std::vector<std::unique_ptr<Velk::Core::ICommand>> stops;
};

TEST_F(WidgetEventsTest, WithoutIdOrReferenceNothingIsMadeOrPublished)
{
    Refer("w.mouse_down;w.key_pressed;w.focus");
    const std::set<std::string> before = Names();
    EXPECT_TRUE(Publish({{"handled_keys", "all"}}));
    EXPECT_TRUE(Publish({{"id", ""}}));
    EXPECT_TRUE(Publish({{"id", "other"}}));
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(stops.empty());
}

TEST_F(WidgetEventsTest, OnlyTheReferencedPositionIsPublishedWithOneListener)
{
    Refer("w.mouse_position.y");
    ASSERT_TRUE(Publish({{"id", "w"}}));
    EXPECT_EQ(ConstParam("w.mouse_position.x"), nullptr);
    EXPECT_EQ(ConstParam("w.mouse_screen_position.y"), nullptr);
    ASSERT_NE(ConstParam("w.mouse_position.y"), nullptr);
    EXPECT_STREQ(ConstParam("w.mouse_position.y")->GetInfo().GetName(), "w.mouse_position.y");
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(WidgetEventsTest, PositionIsScaledAndTheScreenPositionAddsTheWidgetsScreenOrigin)
{
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 200, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    widget.owner = window;
    widget.SetPosition(Velk::Core::C2DPoint(10, 20));
    Refer("w.mouse_position.x;w.mouse_position.y;w.mouse_screen_position.x;w.mouse_screen_position.y");
    ASSERT_TRUE(Publish({{"id", "w"}}, 2.0));
    CCounter x(&ConstParam("w.mouse_position.x")->GetValueChangedEventProvider());
    CCounter y(&ConstParam("w.mouse_position.y")->GetValueChangedEventProvider());
    EXPECT_EQ(Value("w.mouse_position.x"), 0.0);

    widget.Move(101, 7);
    EXPECT_DOUBLE_EQ(Value("w.mouse_position.x"), 50.5);
    EXPECT_DOUBLE_EQ(Value("w.mouse_position.y"), 3.5);
    POINT origin {10, 20};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 210);
    EXPECT_EQ(Value("w.mouse_screen_position.x"), origin.x + 101);
    EXPECT_EQ(Value("w.mouse_screen_position.y"), origin.y + 7);
    EXPECT_EQ(x.Take(), 1);
    EXPECT_EQ(y.Take(), 1);
    // Only the coordinate that moved notifies.
    widget.Move(101, 9);
    EXPECT_EQ(x.Take(), 0);
    EXPECT_EQ(y.Take(), 1);
    StopAll();
    DestroyWindow(window);
}

TEST_F(WidgetEventsTest, MouseDownSumsTheButtonsAndLeavingWithoutCaptureClearsIt)
{
    Refer("w.mouse_down");
    ASSERT_TRUE(Publish({{"id", "w"}}));
    IConstParam* down = ConstParam("w.mouse_down");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->GetInfo().GetMax(), 4.0);
    CCounter changes(&down->GetValueChangedEventProvider());

    widget.Enter();
    widget.Down(1 | 2);
    EXPECT_EQ(down->GetValue(), 3.0);
    widget.Down(1 | 2 | 4);
    EXPECT_EQ(down->GetValue(), 7.0);
    widget.Down(1 | 2 | 4);
    EXPECT_EQ(changes.Take(), 2);

    // With the capture the release still comes: the value stays.
    widget.capture = true;
    widget.Leave();
    EXPECT_EQ(down->GetValue(), 7.0);
    widget.capture = false;
    widget.Enter();
    widget.Leave();
    EXPECT_EQ(down->GetValue(), 0.0);
    EXPECT_EQ(changes.Take(), 1);
    widget.Leave();
    EXPECT_EQ(changes.Take(), 0);
}

TEST_F(WidgetEventsTest, WheelStepsFireOnePerStepAndDoubleClicksOneEach)
{
    Refer("w.mouse_wheel_up;w.mouse_wheel_down;w.mouse_double_clicked;w.mouse_over");
    ASSERT_TRUE(Publish({{"id", "w"}}));
    ASSERT_NE(Event("w.mouse_wheel_up"), nullptr);
    CCounter up(Event("w.mouse_wheel_up"));
    CCounter down(Event("w.mouse_wheel_down"));
    CCounter clicks(Event("w.mouse_double_clicked"));
    widget.Wheel(-2);
    EXPECT_EQ(up.Take(), 0);
    EXPECT_EQ(down.Take(), 2);
    widget.Wheel(3);
    widget.Wheel(0);
    EXPECT_EQ(up.Take(), 3);
    EXPECT_EQ(down.Take(), 0);
    widget.DoubleClick();
    EXPECT_EQ(clicks.Take(), 1);

    EXPECT_EQ(Value("w.mouse_over"), 0.0);
    widget.Enter();
    EXPECT_EQ(Value("w.mouse_over"), 1.0);
    widget.Leave();
    EXPECT_EQ(Value("w.mouse_over"), 0.0);
}

// Presses of a key list: how often the event fired and what .key and
// .characters read after.
struct SKeysCase
{
    const char* handledKeys; // null: attribute missing
    int enter, space, a, upperA, unknown;
};

TEST_F(WidgetEventsTest, HandledKeysChooseTheReportedKeys)
{
    const SKeysCase cases[] = {
        {nullptr, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
        {"all", 1, 1, 1, 1, 1},
        {"Enter;Space;a", 1, 1, 1, 0, 0},
        {"Enter", 1, 0, 0, 0, 0},
    };
    Refer("w.key_pressed.key;w.key_pressed.characters");
    for (const SKeysCase& c : cases) {
        SCOPED_TRACE(c.handledKeys ? c.handledKeys : "(missing)");
        StopAll();
        model.Clear();
        Refer("w.key_pressed.key;w.key_pressed.characters");
        if (c.handledKeys)
            ASSERT_TRUE(Publish({{"id", "w"}, {"handled_keys", c.handledKeys}}));
        else
            ASSERT_TRUE(Publish({{"id", "w"}}));
        ASSERT_NE(Event("w.key_pressed"), nullptr);
        CCounter fired(Event("w.key_pressed"));
        widget.KeyDown(CKeyEvent(1));
        EXPECT_EQ(fired.Take(), c.enter);
        widget.KeyDown(CKeyEvent(2));
        EXPECT_EQ(fired.Take(), c.space);
        widget.KeyDown(CKeyEvent(0, "a"));
        EXPECT_EQ(fired.Take(), c.a);
        widget.KeyDown(CKeyEvent(0, "A"));
        EXPECT_EQ(fired.Take(), c.upperA);
        widget.KeyDown(CKeyEvent(38));
        EXPECT_EQ(fired.Take(), c.unknown);
        if (c.enter + c.space + c.a + c.upperA + c.unknown == 0) {
            EXPECT_EQ(Value("w.key_pressed.key"), 38.0);
            EXPECT_STREQ(ConstString("w.key_pressed.characters")->GetValue(), "");
        }
    }
}

TEST_F(WidgetEventsTest, RepeatedCharacterFiresEachTimeAndNotifiesKeyAndCharactersOnce)
{
    Refer("w.key_pressed.key;w.key_pressed.characters;w.key_released.key");
    ASSERT_TRUE(Publish({{"id", "w"}, {"handled_keys", "Enter;Space;a"}}));
    IConstParam* key = ConstParam("w.key_pressed.key");
    IConstString* characters = ConstString("w.key_pressed.characters");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(characters, nullptr);
    EXPECT_EQ(key->GetInfo().GetMax(), 38.0);
    EXPECT_EQ(key->GetValue(), 38.0);
    EXPECT_STREQ(key->GetInfo().GetName(), "w.key_pressed.key");
    char* text = key->GetValueAsText();
    EXPECT_STREQ(text, "unknown");
    delete[] text;

    CCounter fired(Event("w.key_pressed"));
    CCounter keyChanges(&key->GetValueChangedEventProvider());
    CCounter characterChanges(&characters->GetValueChangedEventProvider());
    // Listeners of the event read the new values.
    double keyAtEvent = -1;
    struct CReader : Velk::Core::ICommand
    {
        IConstParam* key;
        double* seen;
        void Execute() override { *seen = key->GetValue(); }
    } reader;
    reader.key = key;
    reader.seen = &keyAtEvent;
    Event("w.key_pressed")->AddListener(&reader);

    for (int i = 0; i < 3; ++i)
        widget.KeyDown(CKeyEvent(0, "a"));
    EXPECT_EQ(fired.Take(), 3);
    EXPECT_EQ(keyChanges.Take(), 1);
    EXPECT_EQ(characterChanges.Take(), 1);
    EXPECT_EQ(key->GetValue(), 0.0);
    EXPECT_EQ(keyAtEvent, 0.0);
    EXPECT_STREQ(characters->GetValue(), "a");

    widget.KeyDown(CKeyEvent(1));
    EXPECT_EQ(keyChanges.Take(), 1);
    EXPECT_EQ(characterChanges.Take(), 1);
    EXPECT_EQ(key->GetValue(), 1.0);
    EXPECT_STREQ(characters->GetValue(), "");

    widget.KeyDown(CKeyEvent(2, nullptr, 3));
    EXPECT_EQ(fired.Take(), 4);
    widget.KeyDown(CKeyEvent(2, nullptr, 0));
    EXPECT_EQ(fired.Take(), 0);
    Event("w.key_pressed")->RemoveListener(&reader);

    // Key-up is its own publisher.
    EXPECT_EQ(Value("w.key_released.key"), 38.0);
    widget.KeyUp(CKeyEvent(1));
    EXPECT_EQ(Value("w.key_released.key"), 1.0);
    EXPECT_EQ(ConstString("w.key_released.characters"), nullptr);
}

TEST_F(WidgetEventsTest, FocusAndOpacityAreReadWrite)
{
    widget.SetOpacity(0.5f);
    Refer("w.focus;w.opacity");
    ASSERT_TRUE(Publish({{"id", "w"}, {"opacity.name", "Fade"}}));
    IParam* opacity = Param("w.opacity");
    IParam* focus = Param("w.focus");
    ASSERT_NE(opacity, nullptr);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(opacity->GetInfo().GetDefault(), 0.5);
    EXPECT_STREQ(opacity->GetInfo().GetName(), "Fade");
    CCounter changes(&opacity->GetValueChangedEventProvider());
    opacity->SetValue(0.25);
    EXPECT_FLOAT_EQ(widget.GetOpacity(), 0.25f);
    EXPECT_EQ(changes.Take(), 1);
    focus->SetValue(1);
    EXPECT_EQ(focus->GetValue(), widget.HasFocus() ? 1.0 : 0.0);
}

TEST_F(WidgetEventsTest, StoppedPublishersHearNothingAndOutliveNothing)
{
    Refer("w.mouse_down;w.mouse_position.x;w.mouse_wheel_up;w.mouse_double_clicked;w.key_pressed;w.key_released");
    ASSERT_TRUE(Publish({{"id", "w"}, {"handled_keys", "all"}}));
    EXPECT_EQ(stops.size(), 6u);
    {
        CCounter pressed(Event("w.key_pressed"));
        CCounter wheel(Event("w.mouse_wheel_up"));
        StopAll();
        widget.KeyDown(CKeyEvent(1));
        widget.Wheel(2);
        widget.Move(5, 5);
        widget.Down(1);
        EXPECT_EQ(pressed.Take(), 0);
        EXPECT_EQ(wheel.Take(), 0);
    }
    EXPECT_EQ(Value("w.mouse_down"), 0.0);
    EXPECT_EQ(Value("w.mouse_position.x"), 0.0);
    // The model goes first: the widget's events reach nobody (ASan checks).
    model.Clear();
    widget.KeyDown(CKeyEvent(1));
    widget.Wheel(2);
    widget.Enter();
    widget.Leave();
}

TEST_F(WidgetEventsTest, OpacityTextsReadAsTheirLeadingNumber)
{
    const struct
    {
        const char* text;
        bool set;
        float opacity;
    } cases[] = {
        {"50%", true, 0.5f}, {"0.5", true, 0.5f}, {"2", true, 1.0f},   {"-1", true, 0.0f},   {"150", true, 1.0f},
        {"%", true, 1.0f},   {"abc", true, 1.0f}, {"true", true, 1.0f}, {"false", true, 0.0f}, {"", false, 0.0f},
        {nullptr, false, 0.0f},
    };
    for (const auto& c : cases) {
        float opacity = 0.0f;
        EXPECT_EQ(ReadOpacityText(c.text, opacity), c.set) << (c.text ? c.text : "(null)");
        EXPECT_FLOAT_EQ(opacity, c.opacity) << (c.text ? c.text : "(null)");
    }
}

TEST_F(WidgetEventsTest, CommonAttributesSetTheWidgetAndPublishEnabled)
{
    Refer("w.enabled");
    widget.SetOpacity(0.3f);
    CNamedAttributes attributes = Attributes({{"id", "w"}, {"visible", "0"}, {"enabled", "false"}, {"opacity", ""}});
    EXPECT_TRUE(ApplyCommonWidgetAttributes(factory, widget, attributes, true));
    EXPECT_FALSE(widget.IsShown());
    EXPECT_FALSE(widget.IsEnabled());
    EXPECT_TRUE(widget.IsMouseSensitive());
    EXPECT_FLOAT_EQ(widget.GetOpacity(), 0.3f);
    IParam* enabled = Param("w.enabled");
    ASSERT_NE(enabled, nullptr);
    enabled->SetValue(1);
    EXPECT_TRUE(widget.IsEnabled());

    const struct
    {
        bool byDefault;
        const char* dragSources;
        const char* sensitive;
        bool expected;
    } cases[] = {
        {true, nullptr, nullptr, true},   {true, nullptr, "0", false},     {false, nullptr, nullptr, false},
        {false, nullptr, "true", true},   {false, "a", nullptr, true},     {false, "a", "false", false},
        {false, nullptr, "yes", false},
    };
    for (const auto& c : cases) {
        CNamedAttributes a = Attributes({{"opacity", "50%"}});
        if (c.dragSources)
            a.SetValue("drag_source_ids", c.dragSources);
        if (c.sensitive)
            a.SetValue("mouse_sensitive", c.sensitive);
        EXPECT_TRUE(ApplyCommonWidgetAttributes(factory, widget, a, c.byDefault));
        EXPECT_EQ(widget.IsMouseSensitive(), c.expected);
        EXPECT_TRUE(widget.IsShown());
        EXPECT_FLOAT_EQ(widget.GetOpacity(), 0.5f);
    }
}

} // namespace
