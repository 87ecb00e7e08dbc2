// Buttons: the action button with its push, release and leave rules, the
// param button that steps through positions, the momentary toggle switch,
// their invisible forms, and an action that destroys its own button.
#include "datamodel/actions/CAction.h"
#include "widgets/buttons/CGUIImageActionButton.h"
#include "widgets/buttons/CGUIImageParamButton.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Velk::DataModel::GUIWidgets;
using namespace VelkWidgetsTest;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::DataModel::Objects::CAction;

namespace {

class CCallCommand : public Velk::Core::ICommand
{
public:
    void Execute() override
    {
        ++runs;
        if (then)
            then();
    }
    int runs = 0;
    std::function<void()> then;
};

// Input through the light widget's own target, as a host gives it: the
// pointer is over the widget from its first button down.
struct CPointer
{
    Velk::GUI::ILightWidget& widget;
    Velk::Test::CStubInputManager& manager;

    Velk::GUI::IMouseTarget& Target() { return widget.GetMouseTarget(); }
    void Down(int modifiers = 0) { Target().OnButtonDown(CTestMouseEvent(2, 2, modifiers)); }
    void Up() { Target().OnButtonUp(CTestMouseEvent(2, 2)); }
    void Click()
    {
        Down();
        Up();
    }
    void RightDown() { Target().OnRightButtonDown(CTestMouseEvent(2, 2)); }
    void RightUp() { Target().OnRightButtonUp(CTestMouseEvent(2, 2)); }
    // Leaving while the button is held keeps the mouse captured.
    void Leave(bool captured = true)
    {
        manager.capture = captured ? &widget : nullptr;
        Target().OnMouseLeave(CTestEvent());
    }
    void Enter() { Target().OnMouseEnter(CTestMouseEvent(2, 2)); }
    void UpOutside()
    {
        Target().OnButtonUp(CTestMouseEvent(-5, -5));
        manager.capture = nullptr;
    }
};

void Key(Velk::GUI::IKeyboardTarget& keys, int32_t code, char c = 0)
{
    const CTestKeyEvent event(code, c);
    keys.OnKeyDown(event);
    keys.OnKeyUp(event);
}

constexpr int32_t kEnter = 1;
constexpr int32_t kArrowUp = 9;
constexpr int32_t kPageDown = 14;

template <class TButton>
class ActionButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button = std::make_unique<TButton>(&main, &right);
        button->SetSize(C2DSize(20, 20));
        button->SetHost(nullptr, &manager);
        recorder.Watch(button->GetActionControl().GetBeginCaptureEventProvider(), "begin");
        recorder.Watch(button->GetActionControl().GetEndCaptureEventProvider(), "end");
    }
    void TearDown() override
    {
        if (button)
            button->SetHost(nullptr, nullptr);
    }
    int Value() const { return int(button->GetPushableState().GetValue()); }

    CCallCommand mainRuns;
    CCallCommand rightRuns;
    CAction main{&mainRuns};
    CAction right{&rightRuns};
    Velk::Test::CStubInputManager manager;
    std::unique_ptr<TButton> button;
    CEventRecorder recorder;
};

using ActionButtons = ::testing::Types<CGUIImageActionButton, CGUIInvisibleActionButton>;
TYPED_TEST_SUITE(ActionButtonTest, ActionButtons);

TYPED_TEST(ActionButtonTest, ClickRunsTheActionOnceOnRelease)
{
    CPointer pointer{*this->button, this->manager};
    pointer.Down();
    EXPECT_EQ(this->Value(), PushableWidget::Pushed);
    EXPECT_EQ(this->mainRuns.runs, 0);
    pointer.Up();
    EXPECT_EQ(this->mainRuns.runs, 1);
    EXPECT_EQ(this->rightRuns.runs, 0);
    EXPECT_NE(this->Value(), PushableWidget::Pushed);
    EXPECT_EQ(this->recorder.Take(), (Events{"begin", "end"}));

    pointer.RightDown();
    pointer.RightUp();
    EXPECT_EQ(this->mainRuns.runs, 1) << "the right button runs only its own action";
    EXPECT_EQ(this->rightRuns.runs, 1);
    EXPECT_EQ(this->recorder.Take(), (Events{"begin", "end"}));

    this->button->GetMouseTarget().OnDoubleClick(CTestMouseEvent(2, 2));
    EXPECT_EQ(this->mainRuns.runs, 2) << "a double click runs it again";

    this->button->SetExecuteOnMouseDown(true);
    pointer.Down();
    EXPECT_EQ(this->mainRuns.runs, 3) << "the press runs it";
    pointer.Up();
    EXPECT_EQ(this->mainRuns.runs, 3) << "and the release does not";
}

TYPED_TEST(ActionButtonTest, LeavingAHeldButtonReleasesItAndReturningPushesAgain)
{
    CPointer pointer{*this->button, this->manager};
    pointer.Down();
    pointer.Leave();
    EXPECT_NE(this->Value(), PushableWidget::Pushed);
    pointer.UpOutside();
    EXPECT_EQ(this->mainRuns.runs, 0) << "press, leave, release outside: nothing runs";
    EXPECT_NE(this->Value(), PushableWidget::Pushed);
    EXPECT_EQ(this->recorder.Take(), (Events{"begin", "end"}));

    pointer.Down();
    pointer.Leave();
    pointer.Enter();
    EXPECT_EQ(this->Value(), PushableWidget::Pushed) << "back in while held";
    pointer.Up();
    EXPECT_EQ(this->mainRuns.runs, 1);
    EXPECT_EQ(this->recorder.Take(), (Events{"begin", "end", "begin", "end"}));
}

TYPED_TEST(ActionButtonTest, EnterRunsOnKeyUpUnlessTheKeysAreOff)
{
    Velk::GUI::IKeyboardTarget& keys = this->button->GetUserKeyboardTarget();
    EXPECT_TRUE(keys.WantsKey(CTestKeyEvent(kEnter)));
    keys.OnKeyDown(CTestKeyEvent(kEnter));
    EXPECT_EQ(this->mainRuns.runs, 0);
    keys.OnKeyUp(CTestKeyEvent(kEnter));
    EXPECT_EQ(this->mainRuns.runs, 1) << "Enter needs no pointer over the button";

    this->button->GetUserControl().Enable(false);
    EXPECT_FALSE(keys.WantsKey(CTestKeyEvent(kEnter)));
    Key(keys, kEnter);
    EXPECT_EQ(this->mainRuns.runs, 1);
}

TYPED_TEST(ActionButtonTest, TheButtonFollowsItsActionsEnabledState)
{
    EXPECT_TRUE(this->button->IsEnabled());
    this->main.SetEnabled(false);
    EXPECT_FALSE(this->button->IsEnabled());
    EXPECT_EQ(this->Value(), PushableWidget::Disabled);
    this->main.SetEnabled(true);
    EXPECT_TRUE(this->button->IsEnabled());

    TypeParam bare;
    EXPECT_FALSE(bare.IsEnabled()) << "no action: disabled";
    bare.GetActionControl().Connect(&this->main);
    EXPECT_TRUE(bare.IsEnabled()) << "connecting one enables it at once";
}

TEST(ActionButtonLifetimeTest, AnActionThatDestroysItsButtonLeavesItAlone)
{
    Velk::Test::CStubInputManager manager;
    CCallCommand command;
    CAction action(&command);
    auto* button = new CGUIInvisibleActionButton(&action);
    button->SetSize(C2DSize(10, 10));
    button->SetHost(nullptr, &manager);
    // As a skin unloaded from inside a modal menu would.
    command.then = [&] {
        button->SetHost(nullptr, nullptr);
        delete button;
        button = nullptr;
    };
    Velk::GUI::IMouseTarget& target = button->GetUserMouseTarget();
    button->Velk::GUI::CLightWidget::GetMouseTarget().OnMouseEnter(CTestMouseEvent(1, 1));
    target.OnButtonDown(CTestMouseEvent(1, 1));
    EXPECT_FALSE(target.OnButtonUp(CTestMouseEvent(1, 1))) << "the handler stops where its widget went";
    EXPECT_EQ(command.runs, 1);
    EXPECT_EQ(button, nullptr);
}

// A parameter of n positions at position 0 (n values 0..n-1).
std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> SteppedParam(int n)
{
    return MakeParam(1, 0.0, double(n - 1), 0.0, 0.0);
}

template <class TButton>
class ParamButtonTest : public ::testing::Test
{
protected:
    void Make(std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> made)
    {
        param = std::move(made);
        button = std::make_unique<TButton>(param.get());
        button->SetSize(C2DSize(20, 20));
        button->SetHost(nullptr, &manager);
        recorder.Watch(param->GetBeginCaptureEventProvider(), "begin");
        recorder.Watch(param->GetEndCaptureEventProvider(), "end");
    }
    void TearDown() override
    {
        if (button)
            button->SetHost(nullptr, nullptr);
    }

    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> param;
    Velk::Test::CStubInputManager manager;
    std::unique_ptr<TButton> button;
    CEventRecorder recorder;
};

using ParamButtons = ::testing::Types<CGUIImageParamButton, CGUIInvisibleParamButton>;
TYPED_TEST_SUITE(ParamButtonTest, ParamButtons);

TYPED_TEST(ParamButtonTest, ClicksStepThroughThePositionsAndLoop)
{
    this->Make(SteppedParam(3));
    this->button->GetParamControl().SetPositionsCount(3);
    CPointer pointer{*this->button, this->manager};
    const double loop[] = {0.5, 1.0, 0.0, 0.5};
    for (double expected : loop) {
        pointer.Click();
        EXPECT_DOUBLE_EQ(this->button->GetParamControl().GetPosition(), expected);
    }
    EXPECT_EQ(this->recorder.Count("begin"), 4);
    EXPECT_EQ(this->recorder.Count("end"), 4);

    this->button->SetLoop(false);
    pointer.Click();
    pointer.Click();
    EXPECT_DOUBLE_EQ(this->button->GetParamControl().GetPosition(), 1.0) << "without looping it stays at 1";
}

TYPED_TEST(ParamButtonTest, ReleaseOutsideWritesNothingAndResetsWriteTheDefault)
{
    this->Make(MakeParam(1, 0.0, 4.0, 2.0, 0.0));
    auto& param = this->param;
    this->button->GetParamControl().SetPositionsCount(5);
    CPointer pointer{*this->button, this->manager};
    pointer.Down();
    pointer.Leave();
    pointer.UpOutside();
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    pointer.Down();
    pointer.Leave();
    pointer.Enter();
    pointer.Up();
    EXPECT_DOUBLE_EQ(param->GetValue(), 1.0) << "leave and return while held, then release: one step";
    EXPECT_EQ(this->recorder.Take(), (Events{"begin", "end", "begin", "end", "begin", "end"}));

    pointer.Down(kAlt);
    EXPECT_DOUBLE_EQ(param->GetValue(), 2.0) << "Alt: the default";
    pointer.Up();
    EXPECT_DOUBLE_EQ(param->GetValue(), 2.0) << "and the release writes nothing";
    param->SetValue(4.0);
    pointer.RightDown();
    pointer.RightUp();
    EXPECT_DOUBLE_EQ(param->GetValue(), 2.0);

    Velk::GUI::IKeyboardTarget& keys = this->button->GetUserKeyboardTarget();
    for (int32_t code : {kEnter, kArrowUp, kPageDown})
        Key(keys, code);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0) << "each key advances once (2 -> 3 -> 4 -> 0)";
    Key(keys, 0, 'd');
    EXPECT_DOUBLE_EQ(param->GetValue(), 2.0);
}

TEST(ParamButtonPositionsTest, ImagesCountAndNaturalPositions)
{
    Velk::Test::CStubInputManager manager;
    auto param = MakeParam(2, 0.0, 1.0, 0.0, 0.0);
    CGUIImageParamButton image(param.get());
    image.SetHost(nullptr, &manager);
    CPointer pointer{image, manager};
    pointer.Click();
    EXPECT_DOUBLE_EQ(param->GetValue(), 1.0) << "two frames: two positions";
    pointer.Click();
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    image.SetHost(nullptr, nullptr);

    CGUIInvisibleParamButton invisible(param.get());
    invisible.GetParamControl().SetPositionsCount(-1);
    invisible.SetHost(nullptr, &manager);
    CPointer bare{invisible, manager};
    bare.Click();
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0) << "a continuous parameter has no steps";
    invisible.GetParamControl().SetPositionsCount(1);
    bare.Click();
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0) << "nor has a single position";
    invisible.SetHost(nullptr, nullptr);
}

template <class TSwitch>
class ToggleSwitchTest : public ParamButtonTest<TSwitch>
{
};

using ToggleSwitches = ::testing::Types<CGUIImageParamToggleSwitch, CGUIInvisibleParamToggleSwitch>;
TYPED_TEST_SUITE(ToggleSwitchTest, ToggleSwitches);

TYPED_TEST(ToggleSwitchTest, HoldsOneWhilePressed)
{
    this->Make(MakeParam(1, 0.0, 10.0, 0.0, 0.0));
    auto& param = this->param;
    EXPECT_EQ(this->button->GetParamControl().GetPositionsCount(), 2) << "two positions whatever the parameter";
    CPointer pointer{*this->button, this->manager};
    pointer.Down();
    EXPECT_DOUBLE_EQ(param->GetValue(), 10.0);
    EXPECT_EQ(this->button->GetPushableState().GetValue(), PushableWidget::Pushed);
    pointer.Up();
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);

    pointer.Down();
    pointer.Leave();
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0) << "leaving while held";
    pointer.Enter();
    EXPECT_DOUBLE_EQ(param->GetValue(), 10.0) << "back in while held";
    pointer.UpOutside();
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    EXPECT_EQ(this->recorder.Take(), (Events{"begin", "end", "begin", "end", "begin", "end"}));

    Velk::GUI::IKeyboardTarget& keys = this->button->GetUserKeyboardTarget();
    keys.OnKeyDown(CTestKeyEvent(kEnter));
    EXPECT_DOUBLE_EQ(param->GetValue(), 10.0);
    keys.OnKillFocus(CTestEvent());
    EXPECT_DOUBLE_EQ(param->GetValue(), 10.0) << "losing the focus does not release a key";
    keys.OnKeyUp(CTestKeyEvent(kEnter));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
}

} // namespace
