// Image widgets hosted headless in a light-widget window: the linear meter,
// the slider, the joystick and the group box painted and captured to PNG,
// their pieces probed on screen and following value changes; the param
// drop-down buttons opening the stand-in's pop-up menu on their centre, a
// scripted choice writing its position, and a menu during which the button
// goes away.
#include "widgets/buttons/ModalLoopGuard.h"
#include "widgets/dropdown/CGUIImageParamDropDownList.h"
#include "widgets/native/CGUISysControls.h"
#include "widgets/groupbox/CGUIImageGroupBox.h"
#include "widgets/joystick/CGUIImageParamJoystick.h"
#include "widgets/linear/CGUIImageParamLinearMeter.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/WinMenus.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/PanelWindowFixture.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

using namespace Velk::DataModel::GUIWidgets;
using namespace VelkWidgetsTest;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::DataModel::Objects::CCaptureParam;
namespace StandIn = Velk::Platform::Test;

namespace {

constexpr uint32_t kEmpty = 0x2040C0;
constexpr uint32_t kFull = 0xE03020;
constexpr uint32_t kThumb = 0x20C040;
const char* const kPieceNames[9] = {"top_left", "top",         "top_right", "left",        "center",
                                    "right",    "bottom_left", "bottom",    "bottom_right"};

// The colour of the group box fixture piece i (make_fixtures.py).
uint32_t PieceColour(int i)
{
    return uint32_t(16 * (i + 1)) << 16 | 40u << 8 | uint32_t(100 + 10 * i);
}

class ImageWidgetsWindowTest : public PanelWindowTest
{
protected:
    ImageWidgetsWindowTest() { pixelMask = 0xFFFFFFu; }

    void SetUp() override
    {
        LightGuiTest::SetUp();
        panel = new Velk::Test::CTestLightWidget("panel", &log, C2DSize(320, 200), {235, 235, 225});
        adapter = std::make_unique<Velk::GUI::CLightWidgetAdapter>(panel, true);

        meter = Add(new CGUIImageParamLinearMeter(meterParam.get()), C2DPoint(10, 10));
        meter->GetViewer().SetPositionsCount(-1);
        meter->SetHorizontal(true);
        SetTrack(meter->GetMeterGraphics(), C2DSize(100, 10), {});
        meter->SetSize(meter->GetMeterGraphics().GetNaturalSize());

        slider = Add(new CSkinLinearParamSlider(sliderParam.get(), nullptr), C2DPoint(10, 30));
        slider->GetParamControl().SetPositionsCount(-1);
        slider->SetHorizontal(true);
        slider->GetSliderGraphics().GetTrack().SetStartMargin(5);
        slider->GetSliderGraphics().GetTrack().SetEndMargin(5);
        SetTrack(slider->GetSliderGraphics(), C2DSize(110, 10), C2DSize(9, 16));
        slider->SetSize(slider->GetSliderGraphics().GetNaturalSize());

        joystick = Add(new CGUIImageParamJoystick(xParam.get(), yParam.get(), nullptr), C2DPoint(130, 10));
        joystick->EnableZ(false);
        for (int32_t state = 0; state < PushableWidget::kStateCount; ++state)
            joystick->GetJoystickGraphics().SetThumbImage(state, new CFillImage(C2DSize(11, 11), kThumb));
        joystick->GetJoystickGraphics().SetXMargin(5);
        joystick->GetJoystickGraphics().SetYMargin(5);
        joystick->SetSize(C2DSize(60, 60));

        box = Add(new CGUIImageGroupBox(), C2DPoint(200, 10));
        for (int32_t i = 0; i < 9; ++i)
            box->GetGroupBoxGraphics().SetImage(i, images->Load(std::string("box_") + kPieceNames[i] + ".png"));
        box->SetSize(C2DSize(100, 80));

        dropDown = Add(new CGUIImageParamDropDownList(menuParam.get(), nullptr), C2DPoint(10, 100));
        for (int32_t state = 0; state < PushableWidget::kStateCount; ++state)
            dropDown->GetDrawer().SetImage(state, new CFillImage(C2DSize(40, 20), 0x9090F0 - 0x101010 * state));
        dropDown->GetDrawer().FitSizeToImages();
        dropDown->GetParamControl().SetPositionsCount(5);
        invisibleDropDown = Add(new CGUIInvisibleParamDropDownList(menuParam.get(), nullptr), C2DPoint(60, 100));
        invisibleDropDown->GetParamControl().SetPositionsCount(5);
        invisibleDropDown->SetSize(C2DSize(30, 30));

        frame.SetPosition(C2DPoint(200, 150));
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(adapter->CreateInWindow(&frame));
        StandIn::PumpMessages();
        captures.Watch(menuParam->GetBeginCaptureEventProvider(), "begin");
        captures.Watch(menuParam->GetEndCaptureEventProvider(), "end");
    }

    void TearDown() override
    {
        StandIn::SetMenuResponder(nullptr);
        adapter->DestroySystemObject();
        frame.DestroySystemObject();
        adapter.reset();
        images.reset();
        GuiTest::TearDown();
    }

    template <class TGraphics>
    void SetTrack(TGraphics& graphics, C2DSize track, C2DSize thumb)
    {
        for (int32_t index = 0; index < 4; ++index) {
            graphics.GetTrack().GetEmptyImages().SetElement(index, new CFillImage(track, kEmpty), nullptr);
            graphics.GetTrack().GetFullImages().SetElement(index, new CFillImage(track, kFull), nullptr);
            if (thumb.width > 0)
                graphics.GetThumb().GetCatalog().SetElement(index, new CFillImage(thumb, kThumb), nullptr);
        }
        FitLinearGraphicsToImages(graphics);
    }

    C2DPoint ScreenCentre(Velk::GUI::ILightWidget* widget)
    {
        const C2DPoint p = widget->GetPositionInRoot();
        const Velk::Core::C2DRectangle r = widget->GetRect();
        POINT point{p.x + r.width / 2, p.y + r.height / 2};
        ClientToScreen(adapter->GetHandle(), &point);
        return C2DPoint(point.x, point.y);
    }
    // A left click as the host gives it.
    static void Click(Velk::GUI::ILightWidget* widget)
    {
        widget->GetMouseTarget().OnButtonDown(CTestMouseEvent(3, 3));
        widget->GetMouseTarget().OnButtonUp(CTestMouseEvent(3, 3));
    }

    Velk::Test::CLog log;
    std::unique_ptr<CFixtureImages> images = std::make_unique<CFixtureImages>();
    std::unique_ptr<CCaptureParam> meterParam = MakeParam(2, 0.0, 1.0, 0.0, 0.5);
    std::unique_ptr<CCaptureParam> sliderParam = MakeParam(2, 0.0, 1.0, 0.0, 0.25);
    std::unique_ptr<CCaptureParam> xParam = MakeParam(2, 0.0, 1.0, 0.0, 0.5);
    std::unique_ptr<CCaptureParam> yParam = MakeParam(2, 0.0, 1.0, 0.0, 0.5);
    std::unique_ptr<CCaptureParam> menuParam = MakeParam(1, 0.0, 4.0, 0.0, 1.0);
    CEventRecorder captures;
    CGUIImageParamLinearMeter* meter = nullptr;
    CSkinLinearParamSlider* slider = nullptr;
    CGUIImageParamJoystick* joystick = nullptr;
    CGUIImageGroupBox* box = nullptr;
    CGUIImageParamDropDownList* dropDown = nullptr;
    CGUIInvisibleParamDropDownList* invisibleDropDown = nullptr;
};

TEST_F(ImageWidgetsWindowTest, MeterSliderJoystickAndGroupBoxPaintTheirPieces)
{
    EXPECT_EQ(Capture("image-widgets.png", meter, 20, 5), kFull);
    EXPECT_EQ(PixelAt(meter, 80, 5), kEmpty);
    EXPECT_EQ(PixelAt(slider, 10, 8), kFull) << "the slider's track up to 0.25";
    EXPECT_EQ(PixelAt(slider, 60, 8), kEmpty);
    const C2DPoint thumb = slider->GetSliderGraphics().GetThumbPosition();
    EXPECT_EQ(PixelAt(slider, thumb.x + 4, 1), kThumb) << "the thumb sticks out above the track";
    EXPECT_EQ(PixelAt(joystick, 30, 30), kThumb);
    EXPECT_EQ(PixelAt(joystick, 5, 5), 0xEBEBE1u) << "the panel shows through the joystick";
    const C2DPoint probes[9] = {{5, 5}, {50, 5}, {95, 5}, {5, 40}, {50, 40}, {95, 40}, {5, 75}, {50, 75}, {95, 75}};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(PixelAt(box, probes[i].x, probes[i].y), PieceColour(i)) << "piece " << i;
    EXPECT_FALSE(box->IsMouseSensitive());

    meterParam->SetValue(0.9);
    xParam->SetValue(0.0);
    sliderParam->SetValue(1.0);
    StandIn::PumpMessages();
    EXPECT_EQ(Capture("image-widgets-moved.png", meter, 80, 5), kFull);
    EXPECT_EQ(PixelAt(meter, 95, 5), kEmpty);
    EXPECT_EQ(PixelAt(joystick, 30, 30), 0xEBEBE1u) << "the old thumb is gone";
    EXPECT_EQ(PixelAt(joystick, 6, 30), kThumb);
    EXPECT_EQ(PixelAt(slider, 90, 8), kFull);
    EXPECT_EQ(PixelAt(slider, 104, 1), kThumb) << "the thumb at the end";
}

TEST_F(ImageWidgetsWindowTest, DropDownListsItemsOnItsCentreAndWritesTheChoice)
{
    int calls = 0;
    C2DPoint shownAt;
    int items = 0;
    int checked = -1;
    bool guarded = false;
    StandIn::SetMenuResponder([&](HMENU menu, HWND, POINT screen) {
        ++calls;
        shownAt = C2DPoint(screen.x, screen.y);
        items = GetMenuItemCount(menu);
        for (int i = 0; i < items; ++i) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_STATE;
            GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
            if (info.fState & MFS_CHECKED)
                checked = i;
        }
        guarded = CModalLoopGuard::IsRunning();
        return std::vector<int>{3};
    });
    Click(dropDown);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shownAt, ScreenCentre(dropDown));
    EXPECT_EQ(items, 5);
    EXPECT_EQ(checked, 1) << "the current value";
    EXPECT_TRUE(guarded) << "no skin unloads under the menu";
    EXPECT_FALSE(CModalLoopGuard::IsRunning());
    EXPECT_DOUBLE_EQ(menuParam->GetValue(), 3.0) << "the fourth item: position 0.75";
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"}));

    StandIn::SetMenuResponder([&](HMENU, HWND, POINT screen) {
        shownAt = C2DPoint(screen.x, screen.y);
        return std::vector<int>{};
    });
    Click(invisibleDropDown);
    EXPECT_EQ(shownAt, ScreenCentre(invisibleDropDown));
    EXPECT_DOUBLE_EQ(menuParam->GetValue(), 3.0) << "a dismissed menu writes nothing";
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"}));

    menuParam->SetValue(2.0);
    dropDown->GetParamControl().SetPositionsCount(1);
    StandIn::SetMenuResponder([&](HMENU menu, HWND, POINT) {
        items = GetMenuItemCount(menu);
        return std::vector<int>{0};
    });
    Click(dropDown);
    EXPECT_EQ(items, 1);
    EXPECT_DOUBLE_EQ(menuParam->GetValue(), 0.0) << "a single item stands at position 0";
}

TEST_F(ImageWidgetsWindowTest, ADropDownOverHugeCountsListsTheCeilingOverTheWholeRange)
{
    for (double max : {1e9, 1e300}) {
        menuParam->GetWritableInfo().SetMax(max);
        dropDown->GetParamControl().SetPositionsCount(-1);
        int items = 0;
        StandIn::SetMenuResponder([&](HMENU menu, HWND, POINT) {
            items = GetMenuItemCount(menu);
            return std::vector<int>{items - 1};
        });
        Click(dropDown);
        EXPECT_EQ(items, CGUISysParamDropDownList::kMaxListedPositions) << max;
        EXPECT_DOUBLE_EQ(menuParam->GetValue(), max) << "the last item is the end of the range";
    }
}

TEST_F(ImageWidgetsWindowTest, TheButtonMayGoAwayWhileItsMenuRuns)
{
    StandIn::SetMenuResponder([&](HMENU, HWND, POINT) {
        panel->RemoveChild(dropDown);
        delete dropDown;
        dropDown = nullptr;
        return std::vector<int>{2};
    });
    Velk::GUI::IMouseTarget& user = dropDown->GetUserMouseTarget();
    dropDown->GetMouseTarget().OnButtonDown(CTestMouseEvent(3, 3));
    EXPECT_FALSE(user.OnButtonUp(CTestMouseEvent(3, 3)));
    EXPECT_EQ(dropDown, nullptr);
    EXPECT_DOUBLE_EQ(menuParam->GetValue(), 1.0) << "nothing is written for a button that went";
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"})) << "the menu's capture ends with the button";
}

TEST_F(ImageWidgetsWindowTest, DropDownWheelKeysAndRightClickStepWithoutTheMenu)
{
    int calls = 0;
    StandIn::SetMenuResponder([&](HMENU, HWND, POINT) {
        ++calls;
        return std::vector<int>{};
    });
    Velk::GUI::IMouseTarget& mouse = invisibleDropDown->GetUserMouseTarget();
    mouse.OnMouseWheel(CTestWheelEvent(1));
    EXPECT_DOUBLE_EQ(menuParam->GetValue(), 2.0) << "one notch: one item";
    invisibleDropDown->GetDropDownControl().SetReverseMouseWheel(true);
    mouse.OnMouseWheel(CTestWheelEvent(1));
    EXPECT_DOUBLE_EQ(menuParam->GetValue(), 1.0);
    EXPECT_EQ(captures.Take(), (Events{"begin", "end", "begin", "end"})) << "without timers each notch ends";

    Velk::GUI::IKeyboardTarget& keys = invisibleDropDown->GetUserKeyboardTarget();
    for (auto [code, c, expected] : {std::tuple{10, '\0', 2.0}, std::tuple{9, '\0', 1.0}, std::tuple{0, '+', 2.0},
                                     std::tuple{0, 'd', 0.0}}) {
        const CTestKeyEvent event(code, c);
        EXPECT_TRUE(keys.WantsKey(event));
        keys.OnKeyDown(event);
        keys.OnKeyUp(event);
        EXPECT_DOUBLE_EQ(menuParam->GetValue(), expected) << code << c;
    }
    menuParam->SetValue(3.0);
    mouse.OnRightClick(CTestMouseEvent(2, 2));
    EXPECT_DOUBLE_EQ(menuParam->GetValue(), 0.0) << "a right click restores the default";
    EXPECT_EQ(calls, 0);
    const Events seen = captures.Take();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "begin"), std::count(seen.begin(), seen.end(), "end"));

    invisibleDropDown->GetUserControl().Enable(false);
    EXPECT_FALSE(keys.WantsKey(CTestKeyEvent(1))) << "the keys option switches Enter off";
    EXPECT_TRUE(keys.WantsKey(CTestKeyEvent(0, '+'))) << "but not the drop-down's own keys";
}

} // namespace
