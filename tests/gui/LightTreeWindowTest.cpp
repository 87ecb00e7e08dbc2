// A window whose content is one tree of light widgets: a text, a bitmap, a
// table of fills with a custom widget drawing with GDI, and a nested group,
// laid out by group, table and widget cells; input injected into it, and the
// picture captured.
#include "graphics/images/CGraphicResourcesManager.h"
#include "gui/custom/CCustomWidgetWrapper.h"
#include "gui/layout/CTableLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/gui/TestCustomWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velk::GUI;
using namespace Velk::Layout;
using Velk::Core::C2DDoublePoint;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::GUI::LightWidgets::CBitmapLightWidget;
using Velk::GUI::LightWidgets::CTextLightWidget;
using Velk::Test::CLog;
using Velk::Test::CTestLightWidget;
namespace StandIn = Velk::Platform::Test;

namespace {

constexpr uint32_t kPanel = 0xFFEBEBE1;
constexpr uint32_t kRed = 0xFFC83C3C;
constexpr uint32_t kBlue = 0xFF3C50C8;
constexpr uint32_t kGreen = 0xFF3CB450;
constexpr uint32_t kGroup = 0xFFB4B4C8;
constexpr uint32_t kOrange = 0xFFF0A028;
constexpr uint32_t kPurple = 0xFF8C3CB4;
constexpr uint32_t kCustom = 0xFF14A03C;

CLayoutOptions Left(float flex = 0)
{
    CLayoutOptions options;
    options.SetHAlign(Velk::Core::Align::Left);
    options.SetFlex(flex);
    return options;
}

class LightTreeWindowTest : public Velk::Test::LightGuiTest
{
protected:
    void SetUp() override
    {
        LightGuiTest::SetUp();
        panel = new CTestLightWidget("panel", &log, C2DSize(10, 10), {235, 235, 225});
        adapter = std::make_unique<CLightWidgetAdapter>(panel, true);

        // The column of the panel: a header row, a table, a nested group.
        rootCell = std::make_unique<CLightWidgetLayoutCell>(panel, 10, 10, 8, kLayoutVertical);
        rootCell->SetAutoSize(true);
        auto* header = new CGroupLayoutCell(0, 0, 0, 0, 8, kLayoutHorizontal);
        rootCell->AddCell(header, Left(), true);
        text = Own(new CTextLightWidget(false, true));
        text->m_text.SetValue("Light widgets");
        header->AddCell(new CLightWidgetLayoutCell(text, 0, 0, 0, kLayoutVertical), CLayoutOptions(), true);
        bitmap = Own(new CBitmapLightWidget());
        bitmap->m_imageDrawer.SetImage(
            cache->CreateImageResource((std::string(VELK_TEST_DATA_DIR) + "/gui/badge.png").c_str(), 1.0));
        bitmap->m_imageDrawer.FitToImage();
        header->AddCell(new CLightWidgetLayoutCell(bitmap, 0, 0, 0, kLayoutVertical), CLayoutOptions(), true);

        auto* table = new CTableLayoutCell(0, 0, 0, 0, 4, 4);
        rootCell->AddCell(table, Left(), true);
        table->AddRow(CTableLayoutCell::CRowOptions());
        red = Cell(*table, "red", C2DSize(30, 20), {200, 60, 60});
        custom = new Velk::Test::CTestCustomWidget(&log, true, false, true);
        wrapper = Own(new Velk::AppEngine::CCustomWidgetWrapper(custom));
        wrapper->SetSize(C2DSize(50, 20));
        table->AddCell(new CLightWidgetLayoutCell(wrapper, 0, 0, 0, kLayoutVertical), CLayoutOptions(), true);
        table->AddRow(CTableLayoutCell::CRowOptions());
        blue = Cell(*table, "blue", C2DSize(40, 20), {60, 80, 200});
        green = Cell(*table, "green", C2DSize(20, 20), {60, 180, 80}, 1);

        group = Own(new CTestLightWidget("group", &log, C2DSize(10, 10), {180, 180, 200}));
        auto* groupCell = new CLightWidgetLayoutCell(group, 6, 6, 4, kLayoutHorizontal);
        groupCell->SetAutoSize(true);
        rootCell->AddCell(groupCell, Left(), true);
        for (auto [name, color] : {std::pair{"g1", Velk::Graphics::CColor3{240, 160, 40}},
                                   std::pair{"g2", Velk::Graphics::CColor3{140, 60, 180}}}) {
            auto* g = new CTestLightWidget(name, &log, C2DSize(20, 20), color);
            group->AddChild(g, true, nullptr);
            groupCell->AddCell(new CLightWidgetLayoutCell(g, 0, 0, 0, kLayoutVertical), CLayoutOptions(), true);
            (g1 ? g2 : g1) = g;
        }
        rootCell->SetOrigin(C2DDoublePoint());

        frame.SetPosition(C2DPoint(200, 150));
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(adapter->CreateInWindow(&frame));
        StandIn::PumpMessages();
        log.clear();
    }

    void TearDown() override
    {
        adapter->DestroySystemObject();
        frame.DestroySystemObject();
        rootCell.reset();
        adapter.reset();
        cache.reset();
        GuiTest::TearDown();
    }

    template <class T>
    T* Own(T* widget)
    {
        panel->AddChild(widget, true, nullptr);
        return widget;
    }

    CTestLightWidget* Cell(CTableLayoutCell& table, const char* name, const C2DSize& size,
                           const Velk::Graphics::CColor3& color, float flex = 0)
    {
        auto* w = Own(new CTestLightWidget(name, &log, size, color));
        CLayoutOptions options;
        options.SetFlex(flex);
        table.AddCell(new CLightWidgetLayoutCell(w, 0, 0, 0, kLayoutVertical), options, true);
        return w;
    }

    // A pixel of the window at a point of a widget.
    uint32_t PixelAt(ILightWidget* widget, int x, int y)
    {
        const C2DPoint p = widget->GetPositionInRoot();
        return StandIn::GetWindowPixel(adapter->GetHandle(), p.x + x, p.y + y);
    }

    void ClickAt(ILightWidget* widget, int x, int y)
    {
        const C2DPoint p = widget->GetPositionInRoot();
        StandIn::Click(adapter->GetHandle(), p.x + x, p.y + y);
        StandIn::PumpMessages();
    }

    C2DSize SizeOf(const Velk::Graphics::IConst2DSize& object)
    {
        C2DSize size;
        object.GetSize(size);
        return size;
    }

    CLog log;
    // Before the leak count ends, the images it holds go.
    std::unique_ptr<Velk::Graphics::CGraphicResourcesManager> cache =
        std::make_unique<Velk::Graphics::CGraphicResourcesManager>();
    CTestLightWidget* panel = nullptr;
    CTextLightWidget* text = nullptr;
    CBitmapLightWidget* bitmap = nullptr;
    CTestLightWidget* red = nullptr;
    CTestLightWidget* blue = nullptr;
    CTestLightWidget* green = nullptr;
    CTestLightWidget* group = nullptr;
    CTestLightWidget* g1 = nullptr;
    CTestLightWidget* g2 = nullptr;
    Velk::Test::CTestCustomWidget* custom = nullptr;
    Velk::AppEngine::CCustomWidgetWrapper* wrapper = nullptr;
    std::unique_ptr<CLightWidgetAdapter> adapter;
    std::unique_ptr<CLightWidgetLayoutCell> rootCell;
    CFrameWindow frame;
};

} // namespace

TEST_F(LightTreeWindowTest, CellsLayTheTreeOutAndTheWindowShowsIt)
{
    const C2DSize textSize = SizeOf(*text);
    ASSERT_GT(textSize.width, 40) << "the text fits its size to the text";
    // The header row: the text, then the 24 x 24 bitmap 8 further right.
    EXPECT_EQ(text->GetPosition(), C2DPoint(10, 10 + (std::max(textSize.height, 24) - textSize.height) / 2));
    EXPECT_EQ(bitmap->GetPosition().x, 10 + textSize.width + 8);
    const int tableTop = 10 + std::max(textSize.height, 24) + 8;
    // The table: columns 40 and 50 wide with 4 between; the flexible green
    // cell takes its column's width.
    EXPECT_EQ(red->GetPosition(), C2DPoint(10 + 5, tableTop));
    EXPECT_EQ(wrapper->GetPosition(), C2DPoint(10 + 44, tableTop));
    EXPECT_EQ(blue->GetPosition(), C2DPoint(10, tableTop + 24));
    EXPECT_EQ(SizeOf(*green), C2DSize(50, 20));
    // The nested group sizes itself around its children, which sit in its
    // own coordinates.
    EXPECT_EQ(group->GetPosition(), C2DPoint(10, tableTop + 44 + 8));
    EXPECT_EQ(SizeOf(*group), C2DSize(6 + 20 + 4 + 20 + 6, 32));
    EXPECT_EQ(g2->GetPosition(), C2DPoint(30, 6));
    EXPECT_EQ(g2->GetPositionInRoot(), C2DPoint(10 + 30, tableTop + 52 + 6));
    const C2DSize panelSize = SizeOf(*panel);
    C2DSize adapterSize;
    adapter->GetSize(adapterSize);
    EXPECT_EQ(adapterSize, panelSize) << "the adapter follows the laid-out root";
    EXPECT_EQ(frame.GetClientSize(), panelSize);

    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("tree.png").c_str(), false));
    EXPECT_EQ(PixelAt(panel, 2, 2), kPanel);
    EXPECT_EQ(PixelAt(red, 3, 3), kRed);
    EXPECT_EQ(PixelAt(blue, 3, 3), kBlue);
    EXPECT_EQ(PixelAt(green, 45, 3), kGreen);
    EXPECT_EQ(PixelAt(group, 2, 2), kGroup);
    EXPECT_EQ(PixelAt(g1, 3, 3), kOrange);
    EXPECT_EQ(PixelAt(g2, 3, 3), kPurple);
    EXPECT_EQ(PixelAt(wrapper, 3, 3) | 0xFF000000u, kCustom) << "drawn with GDI on the surface's DC";
    EXPECT_EQ(PixelAt(wrapper, 49, 19) | 0xFF000000u, kCustom);
    EXPECT_EQ(PixelAt(bitmap, 3, 3), 0xFFDC2828u);
    EXPECT_EQ(PixelAt(bitmap, 20, 3), 0xFF28B43Cu);
    EXPECT_EQ(PixelAt(text, 1, 1), 0xFFFFFFFFu) << "the window background behind the text";
    int dark = 0;
    for (int x = 0; x < textSize.width; ++x)
        for (int y = 0; y < textSize.height; ++y)
            dark += (PixelAt(text, x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 20) << "the text is drawn in the window text colour";
}

TEST_F(LightTreeWindowTest, InputReachesTheWidgetUnderTheMouseInItsCoordinates)
{
    ClickAt(g2, 5, 7);
    EXPECT_EQ(log, (CLog{"g2 enter 5,7", "g2 move 5,7", "g2 setfocus", "g2 down 5,7", "g2 up 5,7", "g2 click 5,7"}));
    EXPECT_TRUE(g2->HasFocus());
    log.clear();
    const C2DPoint g1At = g1->GetPositionInRoot();
    StandIn::MouseMoveTo(adapter->GetHandle(), g1At.x + 4, g1At.y + 4);
    StandIn::PumpMessages();
    EXPECT_EQ(log, (CLog{"g2 leave", "g1 enter 4,4"})) << "siblings inside the nested group";

    // The custom widget's mouse target answers presses itself; the release
    // goes on to the light widget (whose own target logs nothing here).
    log.clear();
    ClickAt(wrapper, 10, 10);
    EXPECT_EQ(log, (CLog{"g1 leave", "custom enter 10,10", "g2 killfocus", "custom down 10,10", "custom up 10,10",
                         "custom click 10,10"}))
        << "the first move over a widget only enters it";
    log.clear();
    const C2DPoint blueAt = blue->GetPositionInRoot();
    StandIn::MouseMoveTo(adapter->GetHandle(), blueAt.x + 2, blueAt.y + 2);
    StandIn::Wheel(-240);
    StandIn::PumpMessages();
    EXPECT_EQ(log.back(), "custom wheel -2") << "the wheel goes to the focused widget, not the one under the mouse";
    ClickAt(red, 2, 2);
    StandIn::Wheel(-240);
    StandIn::PumpMessages();
    EXPECT_EQ(log.back(), "red wheel -2");
}

TEST_F(LightTreeWindowTest, AWidgetThatResizesItselfIsFollowedByItsCell)
{
    const C2DPoint before = bitmap->GetPositionInRoot();
    const int width = SizeOf(*text).width;
    text->m_text.SetValue("Light widgets, laid out by cells");
    const int grown = SizeOf(*text).width - width;
    ASSERT_GT(grown, 0);
    EXPECT_EQ(bitmap->GetPosition().x, before.x + grown) << "the row laid itself out again";
    C2DSize adapterSize;
    adapter->GetSize(adapterSize);
    EXPECT_EQ(adapterSize, SizeOf(*panel));
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("grown.png").c_str(), false));
    EXPECT_EQ(PixelAt(bitmap, 3, 3), 0xFFDC2828u) << "the bitmap was repainted where it went";
    EXPECT_NE(StandIn::GetWindowPixel(adapter->GetHandle(), before.x + 3, before.y + 3), 0xFFDC2828u)
        << "its old place was repainted";
}
