// Model-bound widgets in a window at 96, 144 and 192 DPI: the knob's and the
// meter's film-strip frames scale without taking rows of their neighbours,
// the slider's pieces meet without seams, and the value text scales with the
// window.
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/WinDpi.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/PanelWindowFixture.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/knob/CGUIImageParamKnob.h"
#include "widgets/linear/CGUIImageParamLinearMeter.h"
#include "widgets/meter/CGUIImageParamMeter.h"
#include "widgets/text/CGUIParamTextWidget.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <memory>
#include <string>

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
constexpr uint32_t kPanel = 0xEBEBE1;

// The normal knob strip's frame f (make_fixtures.py), and the meter's.
uint32_t KnobColour(int frame)
{
    return uint32_t(20 * frame + 30) << 16 | 100u << 8 | 200u;
}
uint32_t MeterColour(int frame)
{
    return uint32_t(4 * frame) << 16 | 200u << 8 | 60u;
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class ModelWidgetsDpiTest : public PanelWindowTest, public testing::WithParamInterface<int>
{
protected:
    ModelWidgetsDpiTest() { pixelMask = 0xFFFFFFu; }

    void SetUp() override
    {
        const StandIn::MonitorSpec monitor{RECT{0, 0, 1920, 1080}, UINT(GetParam())};
        StandIn::SetMonitors(&monitor, 1);
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        LightGuiTest::SetUp();
        panel = new Velk::Test::CTestLightWidget("panel", &log, C2DSize(240, 90), {235, 235, 225});
        adapter = std::make_unique<Velk::GUI::CLightWidgetAdapter>(panel, true);

        knob = Add(new CGUIImageParamKnob(knobParam.get(), adapter->GetTimerProvider()), C2DPoint(10, 10));
        knob->GetKnobGraphics().SetImagesCount(11);
        knob->GetKnobGraphics().SetImage(PushableWidget::Normal, images->Load("knob.png"));
        knob->GetKnobGraphics().FitSizeToFrames();

        text = Add(new CGUIParamTextWidget(knobParam.get()), C2DPoint(50, 14));
        text->SetSize(C2DSize(60, 16));

        meter = Add(new CGUIImageParamMeter(meterParam.get()), C2DPoint(130, 18));
        meter->GetMeterGraphics().SetImagesCount(64);
        meter->GetMeterGraphics().SetImage(InactiveWidget::Active, images->Load("meter.png"));
        meter->GetMeterGraphics().FitSizeToFrames();

        slider = Add(new CSkinLinearParamSlider(sliderParam.get(), nullptr), C2DPoint(10, 50));
        slider->GetParamControl().SetPositionsCount(-1);
        slider->SetHorizontal(true);
        slider->GetSliderGraphics().GetTrack().SetStartMargin(5);
        slider->GetSliderGraphics().GetTrack().SetEndMargin(5);
        for (int32_t index = 0; index < 4; ++index) {
            auto& graphics = slider->GetSliderGraphics();
            graphics.GetTrack().GetEmptyImages().SetElement(index, new CFillImage(C2DSize(110, 10), kEmpty), nullptr);
            graphics.GetTrack().GetFullImages().SetElement(index, new CFillImage(C2DSize(110, 10), kFull), nullptr);
            graphics.GetThumb().GetCatalog().SetElement(index, new CFillImage(C2DSize(9, 16), kThumb), nullptr);
        }
        FitLinearGraphicsToImages(slider->GetSliderGraphics());
        slider->SetSize(slider->GetSliderGraphics().GetNaturalSize());

        frame.SetPosition(C2DPoint(200, 150));
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(adapter->CreateInWindow(&frame));
        StandIn::PumpMessages();
    }

    void TearDown() override
    {
        adapter->DestroySystemObject();
        frame.DestroySystemObject();
        adapter.reset();
        images.reset();
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
        StandIn::ResetMonitors();
        GuiTest::TearDown();
    }

    double Scale() const { return GetParam() / 96.0; }
    int Device(double logical) const { return int(std::floor(logical * Scale())); }

    // The window as the screen shows it, captured to a PNG of the test's own.
    void Capture()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name() + ".png";
        for (char& c : name)
            if (c == '/')
                c = '-';
        const std::string path = (std::filesystem::temp_directory_path() / "velk-gui-tests" / name).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(StandIn::CaptureWindow(adapter->GetHandle(), path.c_str()));
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        m_width = cairo_image_surface_get_width(image);
        m_height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        m_pixels.clear();
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                m_pixels.push_back(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x] & 0xFFFFFFu);
        cairo_surface_destroy(image);
    }
    uint32_t Pixel(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height ? m_pixels[size_t(y * m_width + x)] : 0;
    }
    // The captured pixel at a widget's logical point plus a device offset.
    uint32_t At(Velk::GUI::ILightWidget* widget, double x, double y, int dx = 0, int dy = 0) const
    {
        const C2DPoint p = widget->GetPositionInRoot();
        return Pixel(Device(p.x + x) + dx, Device(p.y + y) + dy);
    }

    std::vector<uint32_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    Velk::Test::CLog log;
    std::unique_ptr<CFixtureImages> images = std::make_unique<CFixtureImages>();
    std::unique_ptr<CCaptureParam> knobParam = MakeParam(1, 0.0, 10.0, 5.0, 2.0);
    std::unique_ptr<CCaptureParam> meterParam = MakeParam(2, 0.0, 1.0, 0.0, 0.25);
    std::unique_ptr<CCaptureParam> sliderParam = MakeParam(2, 0.0, 1.0, 0.0, 0.25);
    CGUIImageParamKnob* knob = nullptr;
    CGUIParamTextWidget* text = nullptr;
    CGUIImageParamMeter* meter = nullptr;
    CSkinLinearParamSlider* slider = nullptr;
};

TEST_P(ModelWidgetsDpiTest, FramesPiecesAndTextScaleWithTheWindow)
{
    const int dpi = GetParam();
    Capture();
    ASSERT_EQ(GetDpiForWindow(adapter->GetHandle()), UINT(dpi));

    // The knob shows frame 2 over its whole scaled area; its last row is its
    // own, not the dark bar of frame 3, and nothing shows below or beside it.
    const int side = int(std::lround(24 * Scale()));
    EXPECT_EQ(At(knob, 12, 12), KnobColour(2));
    EXPECT_TRUE(Near(At(knob, 12, 0, 0, side - 1), KnobColour(2), 2)) << std::hex << At(knob, 12, 0, 0, side - 1);
    EXPECT_EQ(At(knob, 12, 0, 0, side), kPanel) << "below the knob";
    EXPECT_EQ(At(knob, 0, 12, side, 0), kPanel) << "right of the knob";

    // The meter shows frame 16 from its first row to its last.
    const int rows = int(std::lround(8 * Scale()));
    EXPECT_TRUE(Near(At(meter, 8, 0), MeterColour(16), 1)) << std::hex << At(meter, 8, 0);
    EXPECT_TRUE(Near(At(meter, 8, 0, 0, rows - 1), MeterColour(16), 1)) << std::hex << At(meter, 8, 0, 0, rows - 1);
    EXPECT_EQ(At(meter, 8, 4), MeterColour(16));

    // The slider: full track to 0.25, empty beyond, the thumb above the track.
    EXPECT_EQ(At(slider, 10, 8), kFull);
    EXPECT_EQ(At(slider, 60, 8), kEmpty);
    const C2DPoint thumb = slider->GetSliderGraphics().GetThumbPosition();
    EXPECT_EQ(At(slider, thumb.x + 4, 1), kThumb);
    // Its pieces meet without a seam, also where they meet inside a device pixel.
    int seams = 0;
    for (int dx = 0; dx < int(std::lround(110 * Scale())); ++dx) {
        if (dx >= Device(thumb.x) - 1 && dx <= Device(thumb.x + 9) + 1)
            continue; // the thumb's own edges may fall inside a pixel
        const uint32_t p = At(slider, 0, 8, dx, 0);
        seams += p != kFull && p != kEmpty && p != kThumb;
    }
    EXPECT_EQ(seams, 0) << "pixels of the track in neither piece's colour";

    // The value's text: ink whose height grows with the DPI.
    const C2DPoint p = text->GetPositionInRoot();
    int top = 1 << 20, bottom = -1;
    for (int y = Device(p.y); y < Device(p.y + 16); ++y)
        for (int x = Device(p.x); x < Device(p.x + 60); ++x)
            if ((Pixel(x, y) & 0xFF) < 0x60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LE(top, bottom) << "the value shows";
    EXPECT_GE(bottom - top + 1, int(7 * Scale())) << "glyph height at " << dpi << " DPI";
    EXPECT_LE(bottom - top + 1, int(std::ceil(12 * Scale()))) << "glyph height at " << dpi << " DPI";
}

INSTANTIATE_TEST_SUITE_P(Dpi, ModelWidgetsDpiTest, testing::Values(96, 144, 192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

} // namespace
