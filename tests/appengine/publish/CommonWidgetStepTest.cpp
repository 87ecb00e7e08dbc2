#include "PublishTestSupport.h"

#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/CGUISkinData.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"

#include <memory>

using namespace PublishTest;

namespace {

// The handler's common step on a skin UI of its own; the skin refers to the
// identifiers given.
class CommonWidgetStepTest : public ::testing::Test
{
protected:
    CommonWidgetStepTest()
        : parser(&log)
        , skinUI(std::make_unique<CGUISkinData>(nullptr, nullptr, nullptr, nullptr, &log))
        , handler(std::make_unique<CSkinUIElementsHandler>(&log, &parser, skinUI.get(), nullptr, nullptr))
    {
    }
    ~CommonWidgetStepTest() override
    {
        handler.reset();
        skinUI.reset();
    }
    void Refer(const char* list) { handler->GetModelFactory().AddIdentifiers(list); }
    bool ApplyLight(std::initializer_list<std::pair<const char*, const char*>> values, bool mouseSensitive = false)
    {
        const CNamedAttributes attributes = CModelFixtureAttributes(values);
        return handler->ApplyLightWidgetAttributes(widget, attributes, mouseSensitive);
    }
    bool ApplyNative(Velk::GUI::IWidget& native, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        const CNamedAttributes attributes = CModelFixtureAttributes(values);
        return handler->ApplyNativeWidgetAttributes(native, attributes, false);
    }
    static CNamedAttributes CModelFixtureAttributes(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        CNamedAttributes attributes;
        for (const auto& [name, value] : values)
            attributes.SetValue(name, value);
        return attributes;
    }
    Velk::Core::IEventProvider* Event(const char* id)
    {
        return FindTypedObject<Velk::Core::IEventProvider>(skinUI->GetSkinModel().GetObjectsDictionary(), id, false);
    }

    AppEngineTest::CRecordingLog log;
    CSkinParser parser;
    CTestLightWidget widget;
    std::unique_ptr<CGUISkinData> skinUI;
    std::unique_ptr<CSkinUIElementsHandler> handler;
};

TEST_F(CommonWidgetStepTest, BufferedWinsOverAntiFlickerOnLightWidgets)
{
    const struct
    {
        const char* buffered;
        const char* antiFlicker;
        bool expected;
    } cases[] = {{nullptr, nullptr, false}, {nullptr, "true", true}, {"false", "true", false},
                 {"1", "false", true},      {nullptr, "yes", false}};
    for (const auto& c : cases) {
        CTestLightWidget light;
        CNamedAttributes attributes;
        if (c.buffered)
            attributes.SetValue("buffered", c.buffered);
        if (c.antiFlicker)
            attributes.SetValue("anti_flicker", c.antiFlicker);
        EXPECT_TRUE(handler->ApplyLightWidgetAttributes(light, attributes, false));
        EXPECT_EQ(light.IsBuffered(), c.expected) << (c.buffered ? c.buffered : "-") << " "
                                                  << (c.antiFlicker ? c.antiFlicker : "-");
    }
}

TEST_F(CommonWidgetStepTest, NativeWidgetsTakeOffscreenTypeAndRedrawPriority)
{
    const struct
    {
        const char* offscreen;
        const char* antiFlicker;
        const char* buffered;
        int expected;
    } cases[] = {{nullptr, nullptr, nullptr, 2}, {"card", nullptr, nullptr, 1}, {"none", nullptr, nullptr, 0},
                 {"Card", nullptr, nullptr, 2},  {"card", "false", nullptr, 0}, {"card", "true", nullptr, 1},
                 {"card", nullptr, "0", 0}};
    for (const auto& c : cases) {
        Velk::GUI::CLightWidgetAdapter adapter(&widget, false);
        CNamedAttributes attributes;
        if (c.offscreen)
            attributes.SetValue("offscreen_type", c.offscreen);
        if (c.antiFlicker)
            attributes.SetValue("anti_flicker", c.antiFlicker);
        if (c.buffered)
            attributes.SetValue("buffered", c.buffered);
        EXPECT_TRUE(handler->ApplyNativeWidgetAttributes(adapter, attributes, false));
        EXPECT_EQ(adapter.GetOffscreenType(), c.expected) << (c.offscreen ? c.offscreen : "-");
    }

    Velk::GUI::CLightWidgetAdapter adapter(&widget, false);
    ASSERT_TRUE(ApplyNative(adapter, {{"redraw_priority", "high"}}));
    EXPECT_TRUE(adapter.HasHighRedrawPriority());
    ASSERT_TRUE(ApplyNative(adapter, {{"redraw_priority", "normal"}}));
    EXPECT_FALSE(adapter.HasHighRedrawPriority());
    // Without the attribute a high refresh priority of the skin decides;
    // a lower one leaves the widget as it is.
    skinUI->SetRefreshPriority(1);
    ASSERT_TRUE(ApplyNative(adapter, {}));
    EXPECT_FALSE(adapter.HasHighRedrawPriority());
    skinUI->SetRefreshPriority(2);
    ASSERT_TRUE(ApplyNative(adapter, {}));
    EXPECT_TRUE(adapter.HasHighRedrawPriority());
}

TEST_F(CommonWidgetStepTest, ClearingTheSkinStopsThePublishersBeforeTheyGo)
{
    Refer("w.key_pressed;w.mouse_down;w.mouse_wheel_down;w.mouse_position.x");
    ASSERT_TRUE(ApplyLight({{"id", "w"}, {"handled_keys", "all"}}));
    int pressed = 0;
    {
        CCounter counter(Event("w.key_pressed"));
        widget.KeyDown(CKeyEvent(1));
        pressed = counter.Take();
    }
    EXPECT_EQ(pressed, 1);
    skinUI->Clear();
    EXPECT_EQ(Event("w.key_pressed"), nullptr);
    // The widget outlives the publishers; its events reach nobody (ASan).
    widget.KeyDown(CKeyEvent(1));
    widget.Enter();
    widget.Down(1);
    widget.Leave();
    widget.Wheel(-1);
    widget.Move(3, 4);
}

TEST_F(CommonWidgetStepTest, PublishingFailureSkipsTheRestAndFails)
{
    Refer("w.mouse_over;w.mouse_down;w.focus");
    ASSERT_TRUE(ApplyLight({{"id", "w"}}));
    // The same identifiers again are refused: the step fails.
    CTestLightWidget other;
    CNamedAttributes attributes = CModelFixtureAttributes({{"id", "w"}});
    EXPECT_FALSE(handler->ApplyLightWidgetAttributes(other, attributes, false));
}

} // namespace
