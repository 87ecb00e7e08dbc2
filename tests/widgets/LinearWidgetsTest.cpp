// The linear meter and slider: the track cut at the value (caps, reverse,
// disabled pictures), the thumb placed by the anchors, the areas a value
// change redraws, the slider's jump to a press and its pixel range.
#include "widgets/invisible/CGUIInvisibleParamKnob.h"
#include "widgets/linear/CGUIImageParamLinearMeter.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Velk::DataModel::GUIWidgets;
using namespace VelkWidgetsTest;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;

namespace {

constexpr uint32_t kEmpty = 0x2040C0;
constexpr uint32_t kFull = 0xE03020;
constexpr uint32_t kEmptyOff = 0x404040;
constexpr uint32_t kFullOff = 0xA0A0A0;
constexpr uint32_t kThumb = 0x20C040;

using Rects = std::vector<C2DRectangle>;

// Track pictures of a size (and a thumb when given) on a fresh meter.
template <class TGraphics>
void SetPictures(TGraphics& graphics, C2DSize track, C2DSize thumb = {})
{
    for (int32_t index : {0, 1}) {
        graphics.GetTrack().GetEmptyImages().SetElement(index, new CFillImage(track, index ? kEmpty : kEmptyOff),
                                                        nullptr);
        graphics.GetTrack().GetFullImages().SetElement(index, new CFillImage(track, index ? kFull : kFullOff),
                                                       nullptr);
        if (thumb.width > 0)
            graphics.GetThumb().GetCatalog().SetElement(index, new CFillImage(thumb, kThumb), nullptr);
    }
    FitLinearGraphicsToImages(graphics);
}

class LinearMeterTest : public ::testing::Test
{
protected:
    void SetUp() override { param = MakeParam(2, 0.0, 1.0, 0.0, 0.0); }
    CGUIImageParamLinearMeterGraphics& Graphics() { return meter->GetMeterGraphics(); }
    void MakeMeter(bool horizontal, C2DSize track, C2DSize thumb = {})
    {
        meter = std::make_unique<CGUIImageParamLinearMeter>(param.get());
        meter->GetViewer().SetPositionsCount(-1);
        meter->SetHorizontal(horizontal);
        SetPictures(Graphics(), track, thumb);
    }

    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> param;
    std::unique_ptr<CGUIImageParamLinearMeter> meter;
};

TEST_F(LinearMeterTest, HorizontalTrackShowsEmptyHalfAndFull)
{
    MakeMeter(true, C2DSize(100, 10));
    EXPECT_FALSE(meter->IsMouseSensitive()) << "a meter takes no input";
    struct Case
    {
        double value;
        uint32_t at10, at45, at55, at90;
    };
    const Case cases[] = {{0.0, kEmpty, kEmpty, kEmpty, kEmpty},
                          {0.5, kFull, kFull, kEmpty, kEmpty},
                          {1.0, kFull, kFull, kFull, kFull}};
    for (const Case& c : cases) {
        param->SetValue(c.value);
        const CDrawnPixels pixels(Graphics());
        EXPECT_EQ(pixels.At(10, 5), c.at10) << c.value;
        EXPECT_EQ(pixels.At(45, 5), c.at45) << c.value;
        EXPECT_EQ(pixels.At(55, 5), c.at55) << c.value;
        EXPECT_EQ(pixels.At(90, 5), c.at90) << c.value;
    }
}

TEST_F(LinearMeterTest, CapsReverseDisabledAndVertical)
{
    MakeMeter(true, C2DSize(100, 10));
    Graphics().GetTrack().SetStartMargin(5);
    Graphics().GetTrack().SetEndMargin(5);
    struct Case
    {
        double value;
        uint32_t leftCap, rightCap;
    };
    for (const Case& c : {Case{0.0, kEmpty, kEmpty}, Case{0.01, kFull, kEmpty}, Case{0.99, kFull, kEmpty},
                          Case{1.0, kFull, kFull}}) {
        param->SetValue(c.value);
        const CDrawnPixels pixels(Graphics());
        EXPECT_EQ(pixels.At(2, 5), c.leftCap) << c.value;
        EXPECT_EQ(pixels.At(97, 5), c.rightCap) << c.value;
    }

    param->SetValue(0.25);
    Graphics().GetTrack().SetStartMargin(0);
    Graphics().GetTrack().SetEndMargin(0);
    meter->GetViewer().SetReverse(true);
    {
        const CDrawnPixels pixels(Graphics());
        EXPECT_EQ(pixels.At(90, 5), kFull) << "reversed: filled from the value to the maximum end";
        EXPECT_EQ(pixels.At(10, 5), kEmpty);
    }
    meter->GetViewer().SetReverse(false);
    meter->Enable(false);
    {
        const CDrawnPixels pixels(Graphics());
        EXPECT_EQ(pixels.At(10, 5), kFullOff) << "a disabled meter draws the disabled pictures";
        EXPECT_EQ(pixels.At(90, 5), kEmptyOff);
    }

    MakeMeter(false, C2DSize(10, 100));
    param->SetValue(0.25);
    const CDrawnPixels pixels(Graphics());
    EXPECT_EQ(pixels.At(5, 90), kFull) << "vertical: filled from the bottom";
    EXPECT_EQ(pixels.At(5, 70), kEmpty);
}

TEST_F(LinearMeterTest, ThumbWidensTheMeterAndAValueChangeRedrawsOnlyWhatMoved)
{
    param->SetValue(0.25);
    MakeMeter(true, C2DSize(100, 10), C2DSize(11, 20));
    C2DSize size;
    Graphics().GetSize(size);
    EXPECT_EQ(size, C2DSize(110, 20)) << "the thumb sticks out 5 pixels at either end";
    EXPECT_EQ(Graphics().GetTrackOrigin(), C2DPoint(5, 5));
    EXPECT_EQ(Graphics().GetThumbPosition(), C2DPoint(25, 0));
    EXPECT_TRUE(Graphics().IsTransparent()) << "the thumb is wider than the track";

    CRedrawWatch watch(Graphics());
    param->SetValue(0.5);
    EXPECT_EQ(watch.Take(), (Rects{C2DRectangle(25, 0, 11, 20), C2DRectangle(50, 0, 11, 20),
                                   C2DRectangle(30, 5, 25, 10)}))
        << "old thumb, new thumb, the band between the values";
    param->SetValue(0.25);
    EXPECT_EQ(watch.Take(), (Rects{C2DRectangle(50, 0, 11, 20), C2DRectangle(25, 0, 11, 20),
                                   C2DRectangle(30, 5, 25, 10)}));
    meter->GetViewer().SetReverse(true);
    const Rects reversed = watch.Take();
    EXPECT_NE(std::find(reversed.begin(), reversed.end(), C2DRectangle(5, 5, 100, 10)), reversed.end())
        << "a reverse change redraws the whole track";

    const CDrawnPixels pixels(Graphics());
    const C2DPoint thumb = Graphics().GetThumbPosition();
    EXPECT_EQ(pixels.At(thumb.x + 5, 1), kThumb);
    EXPECT_EQ(pixels.At(thumb.x + 5, 18), kThumb);
    EXPECT_EQ(pixels.At(0, 10), 0u) << "nothing outside the track and thumb";
}

class SliderTest : public ::testing::Test
{
protected:
    void Make(bool horizontal, C2DSize track, C2DSize thumb, int margin)
    {
        if (slider)
            slider->SetHost(nullptr, nullptr);
        slider = std::make_unique<CSkinLinearParamSlider>(param.get(), nullptr);
        slider->GetParamControl().SetPositionsCount(-1);
        slider->SetHorizontal(horizontal);
        slider->GetSliderGraphics().GetTrack().SetStartMargin(margin);
        slider->GetSliderGraphics().GetTrack().SetEndMargin(margin);
        SetPictures(slider->GetSliderGraphics(), track, thumb);
        slider->SetHost(nullptr, &manager);
        recorder.Watch(param->GetBeginCaptureEventProvider(), "begin");
        recorder.Watch(param->GetEndCaptureEventProvider(), "end");
    }
    void TearDown() override
    {
        if (slider)
            slider->SetHost(nullptr, nullptr);
    }
    Velk::GUI::IMouseTarget& Mouse() { return slider->GetUserMouseTarget(); }
    double Position() { return slider->GetParamControl().GetPosition(); }

    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> param = MakeParam(2, 0.0, 1.0, 0.2, 0.0);
    Velk::Test::CStubInputManager manager;
    std::unique_ptr<CSkinLinearParamSlider> slider;
    CEventRecorder recorder;
};

TEST_F(SliderTest, PressOnTheTrackJumpsThenDragsOnePixelPerPixel)
{
    Make(true, C2DSize(110, 10), C2DSize(9, 10), 5);
    EXPECT_EQ(slider->GetSliderGraphics().GetTrackOrigin(), C2DPoint(0, 0));
    EXPECT_DOUBLE_EQ(slider->GetMouseControl().GetPixelRange(), 100.0) << "track 110, margins 5 and 5";
    EXPECT_DOUBLE_EQ(slider->GetKeyboardControl().GetPixelRange(), 100.0);
    Mouse().OnButtonDown(CTestMouseEvent(55, 5));
    EXPECT_DOUBLE_EQ(Position(), 0.5);
    Mouse().KeepsMouseDrag(CTestMouseEvent(65, 5));
    EXPECT_NEAR(Position(), 0.6, 1e-12);
    Mouse().OnButtonUp(CTestMouseEvent(65, 5));
    EXPECT_EQ(recorder.Take(), (Events{"begin", "end"})) << "jump and drag are one capture";

    param->SetValue(0.3);
    const C2DPoint thumb = slider->GetSliderGraphics().GetThumbPosition();
    Mouse().OnButtonDown(CTestMouseEvent(thumb.x + 4, 5));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.3) << "a press on the thumb does not jump";
    Mouse().OnButtonUp(CTestMouseEvent(thumb.x + 4, 5));
    Mouse().OnButtonDown(CTestMouseEvent(90, 5, kAlt));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.2) << "the reset modifier resets instead of jumping";
    Mouse().OnButtonUp(CTestMouseEvent(90, 5));
    EXPECT_EQ(recorder.Take(), (Events{"begin", "end", "begin", "end"}));

    param->SetValue(0.5);
    const CTestKeyEvent arrow(9);
    slider->GetUserKeyboardTarget().OnKeyDown(arrow);
    slider->GetUserKeyboardTarget().OnKeyUp(arrow);
    EXPECT_NEAR(param->GetValue(), 0.51, 1e-12) << "a key moves one pixel of track";

    slider->SetSize(C2DSize(210, 10));
    EXPECT_DOUBLE_EQ(slider->GetMouseControl().GetPixelRange(), 200.0) << "resizing recomputes the range";
}

TEST_F(SliderTest, VerticalEndsAndShortTracks)
{
    Make(false, C2DSize(10, 110), C2DSize(10, 9), 5);
    struct Case
    {
        int y;
        double position;
    };
    for (const Case& c : {Case{5, 1.0}, Case{105, 0.0}, Case{55, 0.5}}) {
        param->SetValue(c.position > 0.4 && c.position < 0.6 ? 0.0 : 0.5);
        Mouse().OnButtonDown(CTestMouseEvent(5, c.y));
        EXPECT_DOUBLE_EQ(Position(), c.position) << c.y;
        Mouse().OnButtonUp(CTestMouseEvent(5, c.y));
    }

    Make(true, C2DSize(8, 10), C2DSize(), 5);
    param->SetValue(0.5);
    Mouse().OnButtonDown(CTestMouseEvent(4, 5));
    EXPECT_DOUBLE_EQ(Position(), 0.0) << "a track shorter than its margins";
    Mouse().OnButtonUp(CTestMouseEvent(4, 5));
}

TEST(InvisibleSliderTest, JumpsWithinItsOwnSize)
{
    Velk::Test::CStubInputManager manager;
    auto param = MakeParam(2, 0.0, 1.0, 0.0, 0.0);
    CGUIInvisibleParamLinearSlider slider(param.get());
    slider.GetParamControl().SetPositionsCount(-1);
    slider.SetHorizontal(true);
    slider.SetSize(C2DSize(200, 20));
    slider.SetHost(nullptr, &manager);
    EXPECT_TRUE(slider.GetGraphics()->IsTransparent());
    EXPECT_TRUE(slider.GetGraphics()->HitTest(C2DPoint(199, 19)));
    EXPECT_FALSE(slider.GetGraphics()->HitTest(C2DPoint(200, 0)));
    Velk::GUI::IMouseTarget& mouse = slider.GetUserMouseTarget();
    mouse.OnButtonDown(CTestMouseEvent(50, 5));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.25);
    mouse.KeepsMouseDrag(CTestMouseEvent(150, 5));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.75) << "100 pixels of 200";
    mouse.OnButtonUp(CTestMouseEvent(150, 5));
    slider.SetSize(C2DSize(100, 20));
    EXPECT_DOUBLE_EQ(slider.GetMouseControl().GetPixelRange(), 100.0);

    slider.SetHorizontal(false);
    slider.SetSize(C2DSize(20, 100));
    mouse.OnButtonDown(CTestMouseEvent(5, 0));
    EXPECT_DOUBLE_EQ(param->GetValue(), 1.0) << "the top edge";
    mouse.OnButtonUp(CTestMouseEvent(5, 0));
    slider.SetHost(nullptr, nullptr);
}

TEST(InvisibleKnobTest, DragsContinuouslyOnAContinuousParameter)
{
    Velk::Test::CStubInputManager manager;
    auto param = MakeParam(2, 0.0, 1.0, 0.0, 0.0);
    CGUIInvisibleParamKnob knob(param.get());
    knob.SetSize(C2DSize(30, 30));
    knob.SetHost(nullptr, &manager);
    EXPECT_TRUE(knob.IsFocusOnHover());
    Velk::GUI::IMouseTarget& mouse = knob.GetUserMouseTarget();
    mouse.OnButtonDown(CTestMouseEvent(10, 10));
    mouse.KeepsMouseDrag(CTestMouseEvent(10, 1));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.15) << "9 of 60 pixels: no steps without a positions count";
    mouse.OnButtonUp(CTestMouseEvent(10, 1));
    knob.SetHost(nullptr, nullptr);
}

} // namespace
