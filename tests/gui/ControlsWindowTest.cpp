// One window that holds every kind of native control over a tree of light
// widgets, with one tooltip shared by the light widgets.
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureString.h"
#include "widgets/native/CGUISysControls.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/fonts/SystemFonts.h"
#include "gui/controls/CScrollablePane.h"
#include "gui/controls/CTabWidget.h"
#include "gui/controls/CTooltip.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/Win32Windows.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/gui/TestWidgets.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velk::GUI;
using namespace Velk::GUI::Widgets;
using namespace Velk::DataModel::GUIWidgets;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::DataModel::Objects::kParamTypeContinuous;
using Velk::GUI::LightWidgets::CGraphicsLightWidget;
using Velk::GUI::LightWidgets::CTextLightWidget;
using VelkWidgetsTest::MakeParam;
namespace StandIn = Velk::Platform::Test;

namespace {

class ControlsWindowTest : public Velk::Test::LightGuiTest
{
protected:
    void SetUp() override
    {
        Velk::Graphics::GetSystemMessageFont();
        LightGuiTest::SetUp();
        panel = new CGraphicsLightWidget(new Velk::Graphics::CColorDrawer({235, 235, 228}, true), true);
        panel->SetSize(C2DSize(460, 360));
        adapter = std::make_unique<CLightWidgetAdapter>(panel, true);
        const char* names[3] = {"Name", "Send", "Out"};
        for (int i = 0; i < 3; ++i) {
            labels[i] = new CTextLightWidget(true, true);
            labels[i]->m_text.SetValue(names[i]);
            labels[i]->SetPosition(C2DPoint(10, 14 + 34 * i));
            panel->AddChild(labels[i], true, nullptr);
        }
        frame.SetPosition(C2DPoint(120, 80));
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(adapter->CreateInWindow(&frame));
        StandIn::PumpMessages();
    }

    void TearDown() override
    {
        tip.DestroySystemObject();
        adapter->DestroySystemObject();
        frame.DestroySystemObject();
        adapter.reset();
        GuiTest::TearDown();
    }

    template <class T>
    void Place(T& widget, IWidget& parent, int x, int y, int width, int height)
    {
        widget.SetPosition(C2DPoint(x, y));
        widget.SetSize(C2DSize(width, height));
        ASSERT_TRUE(widget.CreateUnder(&parent));
    }

    void MoveOver(ILightWidget* widget)
    {
        const C2DPoint p = widget->GetPositionInRoot();
        StandIn::MouseMoveTo(adapter->GetHandle(), p.x + 3, p.y + 3);
        StandIn::PumpMessages();
        StandIn::AdvanceTime(GetDoubleClickTime());
        StandIn::PumpMessages();
    }

    StandIn::TooltipState Tip()
    {
        StandIn::TooltipState state;
        EXPECT_TRUE(StandIn::GetTooltipState(tip.GetHandle(), state));
        return state;
    }

    void ShareTheTip()
    {
        tip.GetText().SetValue("Default tip");
        ASSERT_TRUE(tip.CreateInLightWidget(labels[0]));
        ASSERT_TRUE(tip.AddArea(labels[1], &sendTip, false));
        ASSERT_TRUE(tip.AddArea(labels[2], nullptr, false));
    }

    CFrameWindow frame;
    CGraphicsLightWidget* panel = nullptr;
    CTextLightWidget* labels[3] = {};
    std::unique_ptr<CLightWidgetAdapter> adapter;
    Velk::DataModel::CCaptureText sendTip{"Send level"};
    CTooltip tip{0};
};

TEST_F(ControlsWindowTest, OneTooltipFollowsTheLightWidgetUnderTheMouse)
{
    ShareTheTip();
    EXPECT_EQ(tip.GetAreaCount(), 3u);
    StandIn::TooltipState state = Tip();
    ASSERT_EQ(state.tools.size(), 1u) << "one tool covers the host window";
    EXPECT_EQ(state.tools[0].window, adapter->GetHandle());
    EXPECT_EQ(state.tools[0].flags, 0x101u);

    MoveOver(labels[1]);
    state = Tip();
    EXPECT_TRUE(state.showing);
    EXPECT_EQ(state.shownText, u"Send level");
    sendTip.SetValue("Send level, dB");
    EXPECT_EQ(Tip().shownText, u"Send level, dB") << "an active area's text shows its changes";

    MoveOver(labels[2]);
    EXPECT_EQ(Tip().shownText, u"Default tip") << "an area without text shows the default";
    MoveOver(labels[0]);
    EXPECT_EQ(Tip().shownText, u"Default tip");

    // Leaving the light widgets hides the tip and arms it again.
    StandIn::StartSpy();
    StandIn::MouseMoveTo(adapter->GetHandle(), 300, 300);
    StandIn::PumpMessages();
    std::vector<WPARAM> activations;
    for (const StandIn::SpyEntry& e : StandIn::StopSpy())
        if (e.message == TTM_ACTIVATE)
            activations.push_back(e.wParam);
    EXPECT_EQ(activations, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_FALSE(Tip().showing);
    sendTip.SetValue("not shown");
    EXPECT_EQ(Tip().tools[0].text, u"Default tip") << "an inactive area leaves the tip alone";

    // A button down over an area hides the tip; with show-on-click it shows.
    MoveOver(labels[1]);
    StandIn::MouseDown();
    StandIn::PumpMessages();
    EXPECT_FALSE(Tip().showing);
    StandIn::MouseUp();
    StandIn::PumpMessages();
    tip.SetShowOnClick(true);
    StandIn::AdvanceTime(GetDoubleClickTime() + 1); // a press, not a double click
    StandIn::MouseDown();
    StandIn::PumpMessages();
    EXPECT_FALSE(Tip().showing) << "the tip shows at the click after its delay";
    StandIn::AdvanceTime(GetDoubleClickTime());
    StandIn::PumpMessages();
    EXPECT_TRUE(Tip().showing);
    StandIn::MouseUp();
    StandIn::PumpMessages();
}

TEST_F(ControlsWindowTest, RecreatingTheTipKeepsItsAreasWithOneListenerEach)
{
    ShareTheTip();
    ASSERT_TRUE(tip.CreateInLightWidget(labels[0])) << "the light widget has its area already";
    EXPECT_EQ(tip.GetAreaCount(), 3u);
    StandIn::StartSpy();
    MoveOver(labels[1]);
    int updates = 0;
    for (const StandIn::SpyEntry& e : StandIn::StopSpy())
        updates += e.message == TTM_UPDATETIPTEXTW ? 1 : 0;
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(Tip().shownText, u"Send level");

    // A light widget without a host cannot carry a tip.
    CTextLightWidget loose(true, true);
    CTooltip other(1);
    EXPECT_FALSE(other.CreateInLightWidget(&loose));
    EXPECT_FALSE(other.IsCreated());
}

TEST_F(ControlsWindowTest, EveryControlInOneWindow)
{
    Velk::DataModel::Objects::CCaptureString name("Init");
    auto level = MakeParam(kParamTypeContinuous, 0, 1, 0, 0.8);
    auto gain = MakeParam(kParamTypeContinuous, -10, 10, 0, 0);
    gain->GetWritableInfo().SetUnit("dB");
    Velk::Test::CCountingCommand resets;
    Velk::DataModel::Objects::CAction reset(&resets);
    reset.GetWritableInfo().SetName("Reset");

    CGUISysStringEditBox nameBox(&name);
    Place(nameBox, *adapter, 60, 10, 180, 23);
    CGUISysParamCheckBox levelBox(level.get());
    Place(levelBox, *adapter, 60, 46, 100, 18);
    levelBox.SetText("Thru");
    CGUISysActionButton resetButton(&reset);
    Place(resetButton, *adapter, 170, 44, 70, 24);
    CGUISysParamDropDownList gainList(gain.get(), true);
    gainList.GetControl().SetPositionsCount(5);
    Place(gainList, *adapter, 60, 78, 120, 23);

    CTabWidget tabs;
    Place(tabs, *adapter, 10, 112, 440, 238);
    CScrollablePane pane;
    pane.SetPosition(C2DPoint(6, 28));
    pane.SetSize(C2DSize(426, 200));
    pane.SetVerticalScrollBar(true);
    pane.SetVerticalStep(20);
    Velk::Test::CColorWidget second{{60, 160, 90}}, third{{60, 90, 170}};
    for (auto* page : {&second, &third}) {
        page->SetPosition(C2DPoint(6, 28));
        page->SetSize(C2DSize(426, 200));
    }
    tabs.AddPage(&pane, "Pane", false);
    tabs.AddPage(&second, "Second", false);
    tabs.AddPage(&third, "Third", false);
    Velk::Test::CColorWidget inner{{250, 250, 250}};
    inner.SetSize(C2DSize(400, 600));
    ASSERT_TRUE(inner.CreateUnder(&pane));
    pane.SetContent(&inner, false);
    ShareTheTip();
    StandIn::PumpMessages();

    EXPECT_TRUE(pane.IsCreated());
    EXPECT_FALSE(second.IsCreated()) << "pages are made when first selected";
    EXPECT_FALSE(third.IsCreated());

    // Scripted input on every control.
    StandIn::Click(nameBox.GetHandle(), 4, 4);
    StandIn::PumpMessages();
    nameBox.SelectAll();
    StandIn::TypeText(u"Lead");
    StandIn::PumpMessages();
    EXPECT_STREQ(name.GetValue(), "Lead");
    StandIn::Click(levelBox.GetHandle(), 4, 4);
    StandIn::PumpMessages();
    EXPECT_EQ(level->GetValue(), 0.0);
    StandIn::Click(resetButton.GetHandle(), 4, 4);
    StandIn::PumpMessages();
    EXPECT_EQ(resets.runs, 1);
    ASSERT_TRUE(StandIn::ChooseComboItem(gainList.GetHandle(), 4));
    EXPECT_EQ(gain->GetValue(), 10.0);
    pane.ScrollVertically(3);
    EXPECT_EQ(Velk::GUI::Win32::GetPosition(inner.GetHandle()).y, -60);
    MoveOver(labels[1]);
    EXPECT_EQ(Tip().shownText, u"Send level");
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("controls.png").c_str()));
    EXPECT_EQ(StandIn::GetWindowPixel(adapter->GetHandle(), 300, 20), 0xFFEBEBE4u) << "the light panel behind";

    ASSERT_TRUE(StandIn::ClickTab(tabs.GetHandle(), 2));
    EXPECT_TRUE(third.IsVisible());
    EXPECT_FALSE(second.IsCreated());
    pane.SetContent(nullptr, false);
}

// A click on the selected tab, then one in a box outside the tab control:
// the tab bar's focus comes and goes, and the page over its area stays
// drawn (it once turned blank until something else repainted it).
TEST_F(ControlsWindowTest, ThePageStaysDrawnWhenTheTabBarTakesAndLosesTheFocus)
{
    Velk::DataModel::Objects::CCaptureString name("Init");
    CGUISysStringEditBox nameBox(&name);
    Place(nameBox, *adapter, 60, 10, 180, 23);
    CTabWidget tabs;
    Place(tabs, *adapter, 10, 112, 440, 238);
    // As in `velk-host controls`: a scrolling pane of rows, and another page.
    CScrollablePane page;
    page.SetPosition(C2DPoint(6, 28));
    page.SetSize(C2DSize(426, 200));
    page.SetVerticalScrollBar(true);
    page.SetVerticalStep(20);
    Velk::Test::CColorWidget other{{60, 90, 170}};
    other.SetPosition(C2DPoint(6, 28));
    other.SetSize(C2DSize(426, 200));
    tabs.AddPage(&page, "Parameters", false);
    tabs.AddPage(&other, "About", false);
    Velk::Test::CColorWidget rows{{60, 160, 90}};
    rows.SetSize(C2DSize(400, 600));
    ASSERT_TRUE(rows.CreateUnder(&page));
    page.SetContent(&rows, false);
    StandIn::PumpMessages();
    // The page's middle, in the panel's pixels.
    const C2DPoint at = Velk::GUI::Win32::GetPosition(tabs.GetHandle());
    const C2DPoint middle(at.x + 6 + 213, at.y + 28 + 100);
    constexpr uint32_t kPage = 0xFF3CA05Au;
    ASSERT_EQ(StandIn::GetWindowPixel(adapter->GetHandle(), middle.x, middle.y), kPage);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        StandIn::Click(tabs.GetHandle(), 20, 10); // the selected tab, "Parameters"
        StandIn::PumpMessages();
        EXPECT_EQ(GetFocus(), tabs.GetHandle());
        EXPECT_EQ(StandIn::GetWindowPixel(adapter->GetHandle(), middle.x, middle.y), kPage) << "the tab bar focused";
        StandIn::Click(nameBox.GetHandle(), 4, 4);
        StandIn::PumpMessages();
        EXPECT_EQ(GetFocus(), nameBox.GetHandle());
        EXPECT_EQ(StandIn::GetWindowPixel(adapter->GetHandle(), middle.x, middle.y), kPage) << "the tab bar left";
    }
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("tab-focus.png").c_str()));
    page.SetContent(nullptr, false);
}

} // namespace
