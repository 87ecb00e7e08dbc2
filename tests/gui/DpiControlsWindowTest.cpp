// The window of native controls at 96, 144 and 192 DPI: the stand-in's
// controls draw at the window's DPI, a child's frame stays inside the
// scroll pane, and moves between monitors leave every child where it was.
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureString.h"
#include "graphics/fonts/SystemFonts.h"
#include "gui/controls/CScrollablePane.h"
#include "gui/controls/CTabWidget.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/Win32Windows.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/WinControls.h"
#include "platform/win32/WinDpi.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/gui/TestWidgets.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/native/CGUISysControls.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

bool IsInk(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 110 && ((pixel >> 8) & 0xFF) < 110 && (pixel & 0xFF) < 110;
}

int Scaled(int value96, int dpi)
{
    return MulDiv(value96, dpi, 96);
}

// A light panel in one colour that holds text labels and native controls.
class CPanel : public CLightWidgetAdapter
{
public:
    CPanel(const Velk::Graphics::CColor3& color, const C2DSize& size)
        : CLightWidgetAdapter(new CGraphicsLightWidget(new Velk::Graphics::CColorDrawer(color, true), true), true)
    {
        GetLightWidget()->SetSize(size);
    }
    ~CPanel() override { DestroySystemObject(); }

    void AddLabel(const char* text, int x, int y)
    {
        auto* label = new CTextLightWidget(true, true);
        label->m_text.SetValue(text);
        label->SetPosition(C2DPoint(x, y));
        GetLightWidget()->AddChild(label, true, nullptr);
    }
};

// The window of `velk-host controls`: edit boxes, a check box, a button and
// a drop-down list over a light panel, and tabs whose first page scrolls a
// list of labelled edit boxes.
struct CControlsWindow
{
    static constexpr int kRows = 5;

    CControlsWindow()
    {
        reset.GetWritableInfo().SetName("Reset");
        for (int i = 0; i < kRows; ++i)
            texts.push_back(std::make_unique<Velk::DataModel::Objects::CCaptureString>("0.00"));
    }

    void Build(int x, int y)
    {
        frame.SetTitle("Velk controls");
        frame.SetPosition(C2DPoint(x, y));
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(content.CreateInWindow(&frame));
        content.AddLabel("Preset", 10, 14);
        Place(nameBox, content, 60, 10, 180, 23);
        Place(thruBox, content, 10, 46, 70, 20);
        thruBox.SetText("Thru");
        resetButton = std::make_unique<CGUISysActionButton>(&reset);
        Place(*resetButton, content, 160, 44, 80, 24);
        outList.GetControl().SetPositionsCount(5);
        Place(outList, content, 290, 44, 110, 23);
        Place(tabs, content, 10, 80, 420, 240);
        pane.SetPosition(C2DPoint(6, 28));
        pane.SetSize(C2DSize(406, 200));
        pane.SetVerticalScrollBar(true);
        pane.SetVerticalStep(20);
        other.SetPosition(C2DPoint(6, 28));
        other.AddLabel("Native controls", 10, 10);
        tabs.AddPage(&pane, "Parameters", false);
        tabs.AddPage(&other, "About", false);
        ASSERT_TRUE(pane.IsCreated());
        ASSERT_TRUE(list.CreateUnder(&pane));
        for (int i = 0; i < kRows; ++i) {
            boxes.push_back(std::make_unique<CGUISysStringEditBox>(texts[size_t(i)].get()));
            list.AddLabel("Gain", 10, 14 + i * 60);
            Place(*boxes.back(), list, 120, 10 + i * 60, 200, 23);
        }
        pane.SetContent(&list, false);
        StandIn::PumpMessages();
    }

    void Destroy()
    {
        for (auto& box : boxes)
            box->DestroySystemObject();
        pane.SetContent(nullptr, false);
        content.DestroySystemObject();
        frame.DestroySystemObject();
        StandIn::PumpMessages();
    }

    template <class T>
    static void Place(T& widget, IWidget& parent, int x, int y, int width, int height)
    {
        widget.SetPosition(C2DPoint(x, y));
        widget.SetSize(C2DSize(width, height));
        ASSERT_TRUE(widget.CreateUnder(&parent));
    }

    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> thru = MakeParam(kParamTypeContinuous, 0, 1, 0, 0);
    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> out = MakeParam(kParamTypeContinuous, -10, 10, 0, 0);
    Velk::DataModel::Objects::CCaptureString name{"Demo preset"};
    Velk::Test::CCountingCommand resets;
    Velk::DataModel::Objects::CAction reset{&resets};
    std::vector<std::unique_ptr<Velk::DataModel::Objects::CCaptureString>> texts;

    CFrameWindow frame;
    CPanel content{{236, 236, 236}, C2DSize(440, 330)};
    CGUISysStringEditBox nameBox{&name};
    CGUISysParamCheckBox thruBox{thru.get()};
    std::unique_ptr<CGUISysActionButton> resetButton;
    CGUISysParamDropDownList outList{out.get(), true};
    CTabWidget tabs;
    CScrollablePane pane;
    CPanel list{{250, 250, 250}, C2DSize(380, 12 + kRows * 60)};
    CPanel other{{220, 230, 245}, C2DSize(406, 200)};
    std::vector<std::unique_ptr<CGUISysStringEditBox>> boxes;
};

// Monitors and a per-monitor-aware thread for the test's time.
class DpiWindowTest : public Velk::Test::LightGuiTest
{
protected:
    void SetUp() override
    {
        Velk::Graphics::GetSystemMessageFont();
        LightGuiTest::SetUp();
    }

    void TearDown() override
    {
        window.reset();
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
        StandIn::ResetMonitors();
        GuiTest::TearDown();
    }

    void UseMonitors(std::vector<StandIn::MonitorSpec> monitors)
    {
        StandIn::SetMonitors(monitors.data(), int(monitors.size()));
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }

    void Build(int x = 120, int y = 80)
    {
        window.reset(new CControlsWindow);
        window->Build(x, y);
    }

    // A file name of the test's own (parameterised names hold a '/').
    std::string Output(const std::string& name) const
    {
        std::string path = OutputPath(name);
        const size_t folder = path.rfind("velk-gui-tests");
        for (size_t i = path.find('/', folder + 15); i != std::string::npos; i = path.find('/', i + 1))
            path[i] = '-';
        return path;
    }

    // The window's client area as the screen shows it: captured to a PNG
    // (pending paints first), read back as 0xAARRGGBB.
    std::vector<uint32_t> Pixels(HWND window, int& width, int& height, const std::string& name,
                                 bool clientOnly = true)
    {
        const std::string path = Output(name);
        width = height = 0;
        std::vector<uint32_t> pixels;
        if (!StandIn::CaptureWindow(window, path.c_str(), clientOnly)) {
            ADD_FAILURE() << "no capture of " << name;
            return pixels;
        }
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            width = cairo_image_surface_get_width(image);
            height = cairo_image_surface_get_height(image);
            const int stride = cairo_image_surface_get_stride(image);
            const unsigned char* data = cairo_image_surface_get_data(image);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels.push_back(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x]);
        }
        cairo_surface_destroy(image);
        return pixels;
    }

    struct SDestroyer
    {
        void operator()(CControlsWindow* w) const
        {
            w->Destroy();
            delete w;
        }
    };
    std::unique_ptr<CControlsWindow, SDestroyer> window;
};

class DpiControlsTest : public DpiWindowTest, public testing::WithParamInterface<int>
{
};

TEST_P(DpiControlsTest, ControlsDrawAtTheWindowDpi)
{
    const int dpi = GetParam();
    UseMonitors({{RECT{0, 0, 1920, 1080}, UINT(dpi)}});
    Build();
    CControlsWindow& w = *window;
    ASSERT_EQ(GetDpiForWindow(w.thruBox.GetHandle()), UINT(dpi));
    ASSERT_TRUE(StandIn::CaptureWindow(w.frame.GetHandle(), Output(std::to_string(dpi) + ".png").c_str()));

    // The check box: its box scales, and the focus box stays clear of the label's glyphs.
    int width = 0, height = 0;
    const HWND check = w.thruBox.GetHandle();
    const std::vector<uint32_t> plain = Pixels(check, width, height, "check.png");
    const uint32_t boxFrame = 0xFF333333u;
    int boxTop = -1;
    for (int y = 0; y < height && boxTop < 0; ++y)
        if (plain[size_t(y * width + 1)] == boxFrame)
            boxTop = y;
    ASSERT_GE(boxTop, 0);
    int boxSize = 0;
    while (boxSize < width && plain[size_t(boxTop * width + boxSize)] == boxFrame)
        ++boxSize;
    EXPECT_EQ(boxSize, Scaled(13, dpi)) << "the check box";
    const int labelLeft = boxSize + Scaled(4, dpi);
    int inkTop = height, inkBottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = labelLeft; x < width; ++x)
            if (IsInk(plain[size_t(y * width + x)])) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    ASSERT_LE(inkTop, inkBottom) << "the label shows";
    w.thruBox.SetFocus(true);
    const std::vector<uint32_t> focused = Pixels(check, width, height, "check-focused.png");
    int focusTop = height, focusBottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = labelLeft - 1; x < width; ++x)
            if (focused[size_t(y * width + x)] != plain[size_t(y * width + x)]) {
                focusTop = std::min(focusTop, y);
                focusBottom = std::max(focusBottom, y);
            }
    ASSERT_LE(focusTop, focusBottom) << "the focus box shows";
    EXPECT_LT(focusTop, inkTop) << "the focus box's top line crosses no glyph";
    EXPECT_GT(focusBottom, inkBottom) << "nor does its bottom line";
    ASSERT_TRUE(StandIn::CaptureWindow(w.frame.GetHandle(), Output(std::to_string(dpi) + "-focus.png").c_str()));

    // The tab strip: its height scales and the labels keep clear of the tab tops.
    const HWND tabs = w.tabs.GetHandle();
    const std::vector<uint32_t> strip = Pixels(tabs, width, height, "tabs.png");
    const uint32_t shadow = Argb(GetSysColor(COLOR_BTNSHADOW));
    int bodyTop = -1;
    for (int y = 0; y < height && bodyTop < 0; ++y)
        if (strip[size_t(y * width + width - 4)] == shadow)
            bodyTop = y;
    EXPECT_EQ(bodyTop, Scaled(22, dpi) - Scaled(1, dpi)) << "the page frame under the strip";
    RECT item{};
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.bottom, Scaled(22, dpi));
    int tabInkTop = height, tabInkBottom = -1;
    for (int y = item.top; y < item.bottom; ++y)
        for (int x = item.left + Scaled(2, dpi); x < item.right - Scaled(2, dpi); ++x)
            if (IsInk(strip[size_t(y * width + x)])) {
                tabInkTop = std::min(tabInkTop, y);
                tabInkBottom = std::max(tabInkBottom, y);
            }
    ASSERT_LE(tabInkTop, tabInkBottom) << "the second tab's label shows";
    EXPECT_GT(tabInkTop, item.top + Scaled(1, dpi)) << "a gap under the tab's top line";
    EXPECT_LT(tabInkBottom, item.bottom - Scaled(1, dpi)) << "and above the page";

    // The drop-down button: the face between its 1-pixel edges, in the box
    // as it prints itself (frame and client in place).
    const HWND list = w.outList.GetHandle();
    HBITMAP printed = StandIn::PrintWindowToBitmap(list);
    ASSERT_TRUE(printed);
    RECT outer{}, client{};
    GetWindowRect(list, &outer);
    GetClientRect(list, &client);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    const int left = origin.x - outer.left, top = origin.y - outer.top;
    const uint32_t face = Argb(GetSysColor(COLOR_BTNFACE));
    const int row = top + client.bottom - 1 - Scaled(3, dpi);
    int faceRun = 0;
    for (int x = left + client.right - 1; x >= left; --x)
        faceRun += StandIn::GetBitmapPixel(printed, x, row) == face;
    DeleteObject(printed);
    EXPECT_EQ(faceRun, Scaled(17, dpi) - 2) << "the arrow button's face";

    // And as the screen shows it (the list paints its client area over a
    // light panel): one frame, the non-client one, and the arrow button
    // whole, its right and bottom edges the last client column and row.
    const uint32_t buttonEdge = Argb(GetSysColor(COLOR_BTNSHADOW));
    const uint32_t field = Argb(GetSysColor(COLOR_WINDOW));
    const std::vector<uint32_t> shown = Pixels(list, width, height, "list.png");
    ASSERT_EQ(width, client.right);
    ASSERT_EQ(height, client.bottom);
    const int arrowLeft = width - Scaled(17, dpi);
    for (int y = 1; y < height - 1; ++y)
        ASSERT_EQ(shown[size_t(y * width + width - 1)], buttonEdge) << "the arrow's right edge, row " << y;
    for (int x = arrowLeft + 1; x < width - 1; ++x)
        ASSERT_EQ(shown[size_t((height - 1) * width + x)], buttonEdge) << "the arrow's bottom edge, column " << x;
    EXPECT_EQ(shown[size_t(height / 2 * width)], field) << "no frame inside the client area (left)";
    EXPECT_EQ(shown[size_t(width / 4)], field) << "nor at its top";
    const std::vector<uint32_t> whole = Pixels(list, width, height, "list-window.png", false);
    ASSERT_EQ(width, outer.right - outer.left);
    int frameRun = 0;
    while (frameRun < width && whole[size_t((height / 2) * width + frameRun)] != field)
        ++frameRun;
    EXPECT_EQ(frameRun, left) << "the frame is drawn once, as thick as the client edge";
    EXPECT_EQ(whole[size_t((height / 2) * width)], buttonEdge) << "the frame's outer dark line";
}

TEST_P(DpiControlsTest, ChildFramesStayInsideTheScrollPane)
{
    const int dpi = GetParam();
    UseMonitors({{RECT{0, 0, 1920, 1080}, UINT(dpi)}});
    Build();
    CControlsWindow& w = *window;
    const HWND tabs = w.tabs.GetHandle();
    auto mapped = [&](HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const RECT pane = mapped(w.pane.GetHandle());
    const RECT box = mapped(w.boxes[0]->GetHandle());
    // Scrolled by a step, the first edit box reaches above the pane's top:
    // what the tabs show there must stay as it was.
    const int step = Scaled(20, dpi);
    const int top = std::max(int(box.top) - step, 0);
    int width = 0, height = 0;
    const std::vector<uint32_t> before = Pixels(tabs, width, height, "tabs.png");
    w.pane.ScrollVertically(1);
    StandIn::PumpMessages();
    ASSERT_TRUE(StandIn::CaptureWindow(w.frame.GetHandle(), Output(std::to_string(dpi) + ".png").c_str()));
    const std::vector<uint32_t> after = Pixels(tabs, width, height, "tabs-scrolled.png");
    ASSERT_EQ(after.size(), before.size());
    const RECT scrolled = mapped(w.boxes[0]->GetHandle());
    ASSERT_LT(scrolled.top, pane.top) << "the box reaches above the pane";
    ASSERT_GT(scrolled.bottom, pane.top);
    int changed = 0;
    for (int y = top; y < pane.top; ++y)
        for (int x = box.left; x < box.right; ++x)
            changed += after[size_t(y * width + x)] != before[size_t(y * width + x)];
    EXPECT_EQ(changed, 0) << "pixels of the tabs above the pane taken by the edit box's frame";
    // Inside the pane the frame shows.
    const int y = pane.top + 1;
    EXPECT_NE(after[size_t(y * width + scrolled.left)], after[size_t(y * width + scrolled.left - 3)]);
}

INSTANTIATE_TEST_SUITE_P(Dpi, DpiControlsTest, testing::Values(96, 144, 192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// Where every child sits (relative to the frame's client area, in the
// frame's pixels) and how the pane's scroll bar stands.
struct SLayout
{
    std::map<HWND, RECT> children;
    bool bar = false;
    SCROLLINFO scroll{};
    int paneClientWidth = 0;

    bool operator==(const SLayout& o) const
    {
        if (children.size() != o.children.size() || bar != o.bar || scroll.nMin != o.scroll.nMin ||
            scroll.nMax != o.scroll.nMax || scroll.nPage != o.scroll.nPage || scroll.nPos != o.scroll.nPos ||
            paneClientWidth != o.paneClientWidth)
            return false;
        for (const auto& [window, r] : children) {
            auto it = o.children.find(window);
            if (it == o.children.end() || it->second.left != r.left || it->second.top != r.top ||
                it->second.right != r.right || it->second.bottom != r.bottom)
                return false;
        }
        return true;
    }
};

std::ostream& operator<<(std::ostream& os, const SLayout& layout)
{
    os << "bar " << layout.bar << " range " << layout.scroll.nMin << ".." << layout.scroll.nMax << " page "
       << layout.scroll.nPage << " pos " << layout.scroll.nPos << " pane client width " << layout.paneClientWidth;
    for (const auto& [window, r] : layout.children)
        os << "\n  " << window << ": " << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
    return os;
}

SLayout LayoutOf(CControlsWindow& w)
{
    SLayout layout;
    const HWND frame = w.frame.GetHandle();
    std::function<void(HWND)> walk = [&](HWND parent) {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!(GetWindowLongW(child, GWL_STYLE) & WS_CHILD))
                continue;
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
            layout.children[child] = r;
            walk(child);
        }
    };
    walk(frame);
    const HWND pane = w.pane.GetHandle();
    layout.bar = (GetWindowLongW(pane, GWL_STYLE) & WS_VSCROLL) != 0;
    layout.scroll.cbSize = sizeof(SCROLLINFO);
    layout.scroll.fMask = SIF_ALL;
    GetScrollInfo(pane, SB_VERT, &layout.scroll);
    RECT client{};
    GetClientRect(pane, &client);
    layout.paneClientWidth = client.right;
    return layout;
}

int CountMessages(const std::vector<StandIn::SpyEntry>& log, UINT message)
{
    return int(std::count_if(log.begin(), log.end(), [&](const StandIn::SpyEntry& e) { return e.message == message; }));
}

TEST_F(DpiWindowTest, RoundTripsBetweenMonitorsLeaveEveryChildInPlace)
{
    UseMonitors({{RECT{0, 0, 1920, 1080}, 144}, {RECT{1920, 0, 3840, 1080}, 96}, {RECT{3840, 0, 5760, 1080}, 96}});
    Build();
    CControlsWindow& w = *window;
    w.pane.ScrollVertically(1);
    StandIn::PumpMessages();
    const SLayout at144 = LayoutOf(w);
    EXPECT_TRUE(at144.bar) << "content of 312 in a view of 200";
    EXPECT_EQ(at144.scroll.nPos, 20);
    int width = 0, height = 0;
    const std::vector<uint32_t> picture144 = Pixels(w.frame.GetHandle(), width, height, "144-before.png");

    StandIn::MoveToMonitor(w.frame.GetHandle(), 1);
    StandIn::PumpMessages();
    ASSERT_EQ(GetDpiForWindow(w.frame.GetHandle()), 96u);
    const SLayout at96 = LayoutOf(w);
    EXPECT_TRUE(at96.bar) << "the scroll bar stays at 96 DPI";
    EXPECT_EQ(at96.scroll.nPos, 20);
    ASSERT_TRUE(StandIn::CaptureWindow(w.frame.GetHandle(), Output("96.png").c_str()));
    for (int trip = 0; trip < 3; ++trip) {
        StandIn::MoveToMonitor(w.frame.GetHandle(), 0);
        StandIn::PumpMessages();
        EXPECT_EQ(LayoutOf(w), at144) << "back at 144 DPI, trip " << trip;
        StandIn::MoveToMonitor(w.frame.GetHandle(), 1);
        StandIn::PumpMessages();
        EXPECT_EQ(LayoutOf(w), at96) << "back at 96 DPI, trip " << trip;
    }
    ASSERT_TRUE(StandIn::CaptureWindow(w.frame.GetHandle(), Output("96-after.png").c_str()));

    // A move to another monitor of the same DPI tells nothing of DPI and changes nothing.
    StandIn::StartSpy();
    StandIn::MoveToMonitor(w.frame.GetHandle(), 2);
    StandIn::PumpMessages();
    const std::vector<StandIn::SpyEntry> log = StandIn::StopSpy();
    EXPECT_EQ(CountMessages(log, WM_DPICHANGED), 0);
    EXPECT_EQ(CountMessages(log, WM_DPICHANGED_AFTERPARENT), 0);
    RECT frame{};
    GetWindowRect(w.frame.GetHandle(), &frame);
    EXPECT_GE(frame.left, 3840) << "the window is on the third monitor";
    EXPECT_EQ(LayoutOf(w), at96);
    StandIn::MoveToMonitor(w.frame.GetHandle(), 0);
    StandIn::PumpMessages();
    EXPECT_EQ(LayoutOf(w), at144);
    // The window looks as it did before the moves, scroll bar and frames
    // painted again at the new DPI, not only kept in the windows' state.
    const std::vector<uint32_t> after = Pixels(w.frame.GetHandle(), width, height, "144-after.png");
    ASSERT_EQ(after.size(), picture144.size());
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        changed += after[i] != picture144[i];
    EXPECT_EQ(changed, 0) << "pixels that differ after the round trips";
    RECT pane{};
    GetWindowRect(w.pane.GetHandle(), &pane);
    POINT arrow{pane.right - 4, pane.bottom - 4};
    ScreenToClient(w.frame.GetHandle(), &arrow);
    EXPECT_EQ(after[size_t(arrow.y * width + arrow.x)], Argb(GetSysColor(COLOR_BTNFACE))) << "the scroll bar's arrow";
}

} // namespace
