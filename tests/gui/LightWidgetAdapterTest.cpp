// A tree of light widgets inside an adapter in a frame window, driven by
// injected input: routing, capture, hover, focus, the wheel, and the
// input manager's bookkeeping.
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "tests/gui/LightTestWidgets.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::Test::CNamedTarget;
using Velk::Test::CLog;
using Velk::Test::CTestLightWidget;
namespace StandIn = Velk::Platform::Test;

namespace {

// root 200 x 150 holding A (10, 10) and B (60, 10), both 40 x 40, and C at
// (10, 60), which takes no focus.
class LightWidgetAdapterTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        root = new CTestLightWidget("root", &log, C2DSize(200, 150), {200, 200, 200});
        a = Add("A", C2DPoint(10, 10));
        b = Add("B", C2DPoint(60, 10));
        c = Add("C", C2DPoint(10, 60));
        c->SetTakesFocus(false);
        adapter = std::make_unique<CLightWidgetAdapter>(root, true);
        frame.SetPosition(C2DPoint(100, 100));
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(adapter->CreateInWindow(&frame));
        StandIn::PumpMessages();
        log.clear();
    }

    void TearDown() override
    {
        // The frame listens to its content until its window goes.
        adapter->DestroySystemObject();
        frame.DestroySystemObject();
        adapter.reset();
        GuiTest::TearDown();
    }

    CTestLightWidget* Add(const char* name, const C2DPoint& position)
    {
        auto* w = new CTestLightWidget(name, &log, C2DSize(40, 40));
        w->SetPosition(position);
        root->AddChild(w, true, nullptr);
        return w;
    }

    void MoveTo(int x, int y)
    {
        StandIn::MouseMoveTo(adapter->GetHandle(), x, y);
        StandIn::PumpMessages();
    }

    CLog TakeLog()
    {
        CLog taken;
        taken.swap(log);
        return taken;
    }

    CLog log;
    CTestLightWidget* root = nullptr;
    CTestLightWidget* a = nullptr;
    CTestLightWidget* b = nullptr;
    CTestLightWidget* c = nullptr;
    std::unique_ptr<CLightWidgetAdapter> adapter;
    CFrameWindow frame;
};

} // namespace

TEST_F(LightWidgetAdapterTest, HostsTheTreeAtItsSize)
{
    EXPECT_EQ(adapter->GetLightWidget(), root);
    EXPECT_EQ(root->GetParentWidget(), adapter.get());
    EXPECT_EQ(a->GetParentWidget(), adapter.get()) << "every widget of the tree answers the host";
    EXPECT_EQ(a->GetInputManager(), &adapter->GetInputManager());
    C2DSize size;
    adapter->GetSize(size);
    EXPECT_EQ(size, C2DSize(200, 150));
    root->SetSize(C2DSize(220, 160));
    adapter->GetSize(size);
    EXPECT_EQ(size, C2DSize(220, 160)) << "the adapter follows its root";
    root->Enable(false);
    EXPECT_FALSE(adapter->IsEnabled());
    root->Enable(true);
    EXPECT_TRUE(a->IsVisible());
}

TEST_F(LightWidgetAdapterTest, PressesAndMovesFollowTheCaptureAndHover)
{
    MoveTo(20, 20);
    StandIn::MouseDown();
    StandIn::PumpMessages();
    MoveTo(5, 20);   // out of A while it holds the capture
    MoveTo(8, 20);
    MoveTo(20, 20);  // back in
    MoveTo(150, 120);
    StandIn::MouseUp();
    StandIn::PumpMessages();
    const CLog pressed{"A enter 10,10", "A move 10,10", "A setfocus",   "A down 10,10",  "A leave",
                       "A move -5,10",  "A move -2,10", "A enter 10,10", "A leave",       "A move 140,110",
                       "A up 140,110",  "A click 140,110"};
    EXPECT_EQ(TakeLog(), pressed);
    EXPECT_EQ(adapter->GetInputManager().GetCapture(), nullptr) << "no button is down any more";

    MoveTo(80, 30);
    MoveTo(85, 30);
    MoveTo(30, 30);
    const CLog moved{"B enter 20,20", "B move 25,20", "B leave", "A enter 20,20"};
    EXPECT_EQ(TakeLog(), moved) << "the first move over a widget enters it, the next ones move it";
    EXPECT_EQ(adapter->GetHoveredWidget(), a);
    EXPECT_EQ(a->GetStateValue().GetValue(), IWidgetBase::MouseOver) << "mouse over beats focus";
    EXPECT_EQ(b->GetStateValue().GetValue(), IWidgetBase::Normal);
}

TEST_F(LightWidgetAdapterTest, PointsOnAChildsLeftOrTopEdgeStayOutside)
{
    EXPECT_EQ(FindMouseWidgetAt(root, C2DPoint(10, 20)), root);
    EXPECT_EQ(FindMouseWidgetAt(root, C2DPoint(20, 10)), root);
    EXPECT_EQ(FindMouseWidgetAt(root, C2DPoint(11, 11)), a);
    EXPECT_EQ(FindMouseWidgetAt(root, C2DPoint(49, 49)), a);
    EXPECT_EQ(FindMouseWidgetAt(root, C2DPoint(50, 20)), root);
    EXPECT_EQ(FindFocusableWidgetAt(root, C2DPoint(20, 70)), root) << "C takes no focus";
    a->Enable(false);
    EXPECT_EQ(FindMouseWidgetAt(root, C2DPoint(20, 20)), root);
    a->Enable(true);
    a->Show(false);
    EXPECT_EQ(FindMouseWidgetAt(root, C2DPoint(20, 20)), root);
    a->Show(true);
    root->Show(false);
    EXPECT_EQ(FindMouseWidgetAt(root, C2DPoint(20, 20)), nullptr) << "an invisible tree finds nothing";
    root->Show(true);
}

TEST_F(LightWidgetAdapterTest, APressOnNothingDeliversNothingAndEndsTheCapture)
{
    root->SetMouseSensitive(false);
    adapter->GetInputManager().SetCapture(a);
    adapter->GetMouseTarget()->OnButtonDown(Velk::Test::MouseAt(150, 120));
    EXPECT_EQ(adapter->GetInputManager().GetCapture(), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(adapter->HitTestContent(C2DPoint(150, 120)));
    EXPECT_TRUE(adapter->HitTestContent(C2DPoint(20, 20)));
}

TEST_F(LightWidgetAdapterTest, KeysAndTheWheelGoToTheFocusedWidget)
{
    StandIn::Click(adapter->GetHandle(), 20, 20);
    StandIn::PumpMessages();
    ASSERT_TRUE(a->HasFocus());
    EXPECT_EQ(a->GetStateValue().GetValue(), IWidgetBase::MouseOver);
    MoveTo(80, 30);
    EXPECT_EQ(a->GetStateValue().GetValue(), IWidgetBase::Focused);
    log.clear();
    StandIn::Wheel(120);
    StandIn::TypeText(u"x");
    StandIn::PumpMessages();
    EXPECT_EQ(TakeLog(), (CLog{"A wheel 1", "A key 38", "A char x", "A keyup 38"})) << "the mouse is over B";

    a->SetFocus(true);
    EXPECT_EQ(TakeLog(), (CLog{"A setfocus"})) << "again, without a kill";

    // The window loses the keyboard focus: so does the light widget, and the
    // light capture ends.
    adapter->GetInputManager().SetCapture(b);
    ::SetFocus(frame.GetHandle());
    StandIn::PumpMessages();
    EXPECT_EQ(TakeLog(), (CLog{"A killfocus"}));
    EXPECT_EQ(adapter->GetInputManager().GetFocus(), nullptr);
    EXPECT_EQ(adapter->GetInputManager().GetCapture(), nullptr);
}

TEST_F(LightWidgetAdapterTest, AClickOnAWidgetWithoutFocusFocusesTheWidgetBeneath)
{
    StandIn::Click(adapter->GetHandle(), 20, 70);
    StandIn::PumpMessages();
    EXPECT_TRUE(root->HasFocus());
    EXPECT_FALSE(c->HasFocus());
    const CLog expected{"C enter 10,10", "C move 10,10", "C down 10,10", "root setfocus", "C up 10,10",
                        "C click 10,10"};
    EXPECT_EQ(log, expected);
}

TEST_F(LightWidgetAdapterTest, RemovedSubtreesLeaveNoTraceInTheInputManager)
{
    CLightWidgetAdapter::CInputManager& manager = adapter->GetInputManager();
    auto* leaf = new CTestLightWidget("leaf", &log, C2DSize(10, 10));
    leaf->SetPosition(C2DPoint(5, 5));
    b->AddChild(leaf, true, nullptr);
    MoveTo(70, 20);
    ASSERT_EQ(adapter->GetHoveredWidget(), leaf);
    manager.SetFocus(leaf);
    manager.SetCapture(leaf);
    root->RemoveChild(b); // b was owned: the caller has it now
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_EQ(adapter->GetHoveredWidget(), nullptr);
    EXPECT_EQ(b->GetInputManager(), nullptr);
    delete b;

    CTestLightWidget loose("loose", &log, C2DSize(10, 10));
    root->AddChild(&loose, false, nullptr);
    manager.SetFocus(&loose);
    root->RemoveAllChildren();
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(loose.GetParent(), nullptr);
}

TEST_F(LightWidgetAdapterTest, DropNamesStayWhileATargetAcceptsThem)
{
    CNamedTarget first({"text"});
    CNamedTarget second({"text", "files"});
    a->AddDragDropTarget(&first);
    b->AddDragDropTarget(&second);
    CLightWidgetAdapterDropTarget* tree = adapter->GetInputManager().GetDropTarget();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetNameCount("text"), 2);
    EXPECT_TRUE(tree->HitTest(C2DPoint(70, 20)));
    EXPECT_FALSE(tree->HitTest(C2DPoint(150, 120)));
    a->RemoveDragDropTarget(&first);
    EXPECT_EQ(tree->GetNameCount("text"), 1);
    b->RemoveDragDropTarget(&second);
    EXPECT_EQ(adapter->GetInputManager().GetDropTarget(), nullptr);

    CDragDropSourceBase source;
    a->AddDragDropSource(&source);
    ASSERT_NE(adapter->GetInputManager().GetDragSource(), nullptr);
    EXPECT_TRUE(adapter->GetInputManager().GetDragSource()->CanStartDrag(C2DPoint(20, 20)));
    EXPECT_FALSE(adapter->GetInputManager().GetDragSource()->CanStartDrag(C2DPoint(80, 20)));
    a->RemoveDragDropSource(&source);
    EXPECT_EQ(adapter->GetInputManager().GetDragSource(), nullptr);
}

TEST_F(LightWidgetAdapterTest, TheCursorIsTheHoveredWidgets)
{
    EXPECT_EQ(adapter->GetCursor(), nullptr);
    std::unique_ptr<ICursor> hand(CreateStandardCursor(1));
    b->SetCursor(hand.get());
    MoveTo(80, 30);
    MoveTo(85, 30); // the cursor is asked for before the move is handled
    ASSERT_NE(adapter->GetCursor(), nullptr);
    EXPECT_EQ(adapter->GetCursor()->GetHandle(), hand->GetHandle());
    EXPECT_EQ(::GetCursor(), hand->GetHandle());
}

TEST_F(LightWidgetAdapterTest, HoverAndFocusOnHoverFollowTheMouse)
{
    b->SetFocusOnHover(true);
    MoveTo(20, 20);
    StandIn::AdvanceTime(1000);
    StandIn::PumpMessages();
    EXPECT_EQ(TakeLog(), (CLog{"A enter 10,10", "A move 10,10", "A hover 10,10"}));
    MoveTo(80, 30);
    EXPECT_EQ(TakeLog(), (CLog{"A leave", "B setfocus", "B enter 20,20"}))
        << "the focus comes first; the window takes the keyboard focus for the light widget";
    EXPECT_TRUE(b->HasFocus());
    EXPECT_EQ(::GetFocus(), adapter->GetHandle());
}
