// Light widgets on their own: state, opacity, invalidation up the tree, the
// child list, drag-and-drop registration, removal from the input manager,
// and the recursive drawer's direct, faded and buffered drawing.
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/surface/IDrawSurface.h"
#include "tests/gui/LightTestWidgets.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Velk::Test::CNamedTarget;
using Velk::Test::CTestLightWidget;
namespace StandIn = Velk::Platform::Test;

namespace {

// A child widget that records what is invalidated on it.
class CRecordingHost : public Velk::Test::CColorWidget
{
public:
    CRecordingHost() : CColorWidget({0, 0, 0}) {}
    void Invalidate(const C2DRectangle& area) override { areas.push_back(area); }
    std::vector<C2DRectangle> areas;
};

class LightWidgetTest : public Velk::Test::GuiTest
{
protected:
    Velk::Test::CLog log;
};

// The 0xAARRGGBB pixel of a 32-bit bitmap.
uint32_t PixelOf(const Velk::Graphics::CDIBBitmap& bitmap, int x, int y)
{
    return StandIn::GetBitmapPixel(bitmap.GetNativeHandle(), x, y);
}

} // namespace

TEST_F(LightWidgetTest, StateFollowsItsPriorities)
{
    struct Case
    {
        bool enabled, over, focused;
        IWidgetBase::EWidgetState state;
    };
    const Case cases[] = {
        {true, false, false, IWidgetBase::Normal},  {true, false, true, IWidgetBase::Focused},
        {true, true, false, IWidgetBase::MouseOver}, {true, true, true, IWidgetBase::MouseOver},
        {false, true, true, IWidgetBase::Disabled},  {false, false, false, IWidgetBase::Disabled},
    };
    for (const Case& c : cases) {
        Velk::Test::CStubInputManager manager;
        CTestLightWidget w("w", &log, C2DSize(10, 10));
        w.SetHost(nullptr, &manager);
        Velk::Test::CCountingCommand changes;
        w.GetStateValue().GetValueChangedEventProvider().AddListener(&changes);
        if (c.over)
            w.GetMouseTarget().OnMouseEnter(Velk::Test::MouseAt(1, 1));
        if (c.focused)
            w.SetFocus(true);
        w.Enable(c.enabled);
        EXPECT_EQ(w.GetStateValue().GetValue(), c.state) << c.enabled << c.over << c.focused;
        EXPECT_EQ(changes.runs > 0, c.state != IWidgetBase::Normal) << "only changes are told";
        w.GetStateValue().GetValueChangedEventProvider().RemoveListener(&changes);
        w.SetHost(nullptr, nullptr);
    }
}

TEST_F(LightWidgetTest, OpacityIsClampedAndToldOncePerChange)
{
    CTestLightWidget w("w", &log, C2DSize(10, 10));
    Velk::Test::CCountingCommand told;
    w.GetOpacityChangedEvent()->AddListener(&told);
    w.SetOpacity(1.5f);
    EXPECT_EQ(w.GetOpacity(), 1.0f);
    EXPECT_EQ(told.runs, 0) << "1 is where it was";
    w.SetOpacity(-1.0f);
    EXPECT_EQ(w.GetOpacity(), 0.0f);
    w.SetOpacity(0.25f);
    w.SetOpacity(0.25f);
    EXPECT_EQ(told.runs, 2);
    w.GetOpacityChangedEvent()->RemoveListener(&told);
}

TEST_F(LightWidgetTest, TransparencyTakesDrawerOpacityAndOperator)
{
    CTestLightWidget w("w", &log, C2DSize(10, 10));
    EXPECT_FALSE(w.IsTransparent());
    w.SetOperator(Velk::Graphics::kOperatorClear);
    EXPECT_TRUE(w.IsTransparent()) << "an opaque drawer drawn with clear";
    w.SetOperator(Velk::Graphics::kOperatorOver);
    w.SetOpacity(0.99f);
    EXPECT_TRUE(w.IsTransparent());
}

TEST_F(LightWidgetTest, BlendModeIsTheOperator)
{
    CTestLightWidget w("w", &log, C2DSize(10, 10));
    EXPECT_EQ(w.GetBlendMode(), Velk::Graphics::kOperatorOver);
    w.SetBlendMode(14);
    EXPECT_EQ(w.GetOperator(), 14);
    EXPECT_EQ(w.GetBlendMode(), 14);
}

TEST_F(LightWidgetTest, HitTestsStayInsideTheSize)
{
    CTestLightWidget w("w", &log, C2DSize(20, 10));
    EXPECT_TRUE(w.HitTest(C2DPoint(0, 0)));
    EXPECT_TRUE(w.HitTest(C2DPoint(19, 9)));
    EXPECT_FALSE(w.HitTest(C2DPoint(20, 5))) << "(width, y) is outside whatever the drawer says";
    EXPECT_FALSE(w.HitTest(C2DPoint(-1, 5)));
}

TEST_F(LightWidgetTest, InvalidationClimbsToTheHostAtTheRightPlace)
{
    CRecordingHost host;
    Velk::Test::CStubInputManager manager;
    CTestLightWidget root("root", &log, C2DSize(50, 40));
    root.SetPosition(C2DPoint(10, 10));
    root.SetHost(&host, &manager);
    auto* child = new CTestLightWidget("child", &log, C2DSize(20, 20));
    child->SetPosition(C2DPoint(10, 10));
    root.AddChild(child, true, nullptr);
    host.areas.clear();

    root.InvalidateAll();
    child->InvalidateAll();
    child->SetPosition(C2DPoint(40, 30)); // old area, then the new one cut to the root
    const std::vector<C2DRectangle> expected{
        {0, 0, 50, 40},  // a root invalidates at its own coordinates
        {10, 10, 20, 20}, // a child at its position in the root
        {10, 10, 20, 20},
        {40, 30, 10, 10},
    };
    EXPECT_EQ(host.areas, expected);

    host.areas.clear();
    Velk::Test::CCountingCommand redraws;
    child->GetRedrawEvent()->AddListener(&redraws);
    child->Show(false);
    child->InvalidateAll();
    EXPECT_EQ(host.areas.size(), 1u) << "hiding repaints the old area; a hidden widget invalidates nothing";
    EXPECT_EQ(redraws.runs, 1) << "notified invalidations are still told";
    child->Show(true);
    EXPECT_EQ(host.areas.size(), 2u);
    child->GetRedrawEvent()->RemoveListener(&redraws);
    root.SetHost(nullptr, nullptr);
}

TEST_F(LightWidgetTest, ChildListKeepsItsOrderAndOwnership)
{
    CTestLightWidget parent("parent", &log, C2DSize(100, 100));
    CTestLightWidget a("a", &log, C2DSize(10, 10));
    CTestLightWidget b("b", &log, C2DSize(10, 10));
    CTestLightWidget c("c", &log, C2DSize(10, 10));
    CTestLightWidget stranger("stranger", &log, C2DSize(10, 10));
    parent.AddChild(&a, false, nullptr);
    parent.AddChild(&b, false, nullptr);
    parent.AddChild(&c, false, &a); // right behind a
    EXPECT_EQ(Velk::Test::ChildrenOf(parent), (std::vector<ILightWidget*>{&a, &c, &b}));
    parent.AddChild(&a, false, &b); // already a child: only its flag changes
    EXPECT_EQ(Velk::Test::ChildrenOf(parent), (std::vector<ILightWidget*>{&a, &c, &b}));
    a.BringToFront();
    EXPECT_EQ(Velk::Test::ChildrenOf(parent), (std::vector<ILightWidget*>{&c, &b, &a}));
    EXPECT_FALSE(parent.RemoveChild(&stranger));
    EXPECT_EQ(a.GetParent(), &parent);
    EXPECT_FALSE(parent.RemoveChild(&a)) << "a was not owned";
    EXPECT_EQ(a.GetParent(), nullptr);
    parent.AddChild(&a, false, &stranger); // an after that is no child: the end
    EXPECT_EQ(Velk::Test::ChildrenOf(parent), (std::vector<ILightWidget*>{&c, &b, &a}));
    parent.RemoveAllChildren();
    EXPECT_TRUE(Velk::Test::ChildrenOf(parent).empty());
    EXPECT_EQ(c.GetParent(), nullptr) << "a child that lives on keeps no parent";
}

TEST_F(LightWidgetTest, OwnedChildrenGoWithTheirParentAndOthersAreLetGo)
{
    CTestLightWidget kept("kept", &log, C2DSize(10, 10));
    bool ownedGone = false;
    struct CWatched : CTestLightWidget
    {
        CWatched(Velk::Test::CLog* l, bool* flag) : CTestLightWidget("owned", l, C2DSize(5, 5)), gone(flag) {}
        ~CWatched() override { *gone = true; }
        bool* gone;
    };
    {
        CTestLightWidget parent("parent", &log, C2DSize(100, 100));
        parent.AddChild(new CWatched(&log, &ownedGone), true, nullptr);
        parent.AddChild(&kept, false, nullptr);
        EXPECT_EQ(kept.GetParent(), &parent);
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_EQ(kept.GetParent(), nullptr);
}

TEST_F(LightWidgetTest, FocusNeedsTakesFocusAndAManager)
{
    Velk::Test::CStubInputManager manager;
    CTestLightWidget w("w", &log, C2DSize(10, 10));
    w.SetFocus(true);
    EXPECT_FALSE(w.HasFocus()) << "an unhosted tree keeps focus to itself";
    w.SetHost(nullptr, &manager);
    w.SetTakesFocus(false);
    w.SetFocus(true);
    EXPECT_EQ(manager.focus, nullptr);
    w.SetTakesFocus(true);
    w.SetFocus(true);
    EXPECT_TRUE(w.HasFocus());
    w.SetFocus(false);
    EXPECT_FALSE(w.HasFocus());
    w.SetHost(nullptr, nullptr);
}

TEST_F(LightWidgetTest, DragAndDropRegistrationsFollowTheTree)
{
    Velk::Test::CStubInputManager manager;
    CTestLightWidget root("root", &log, C2DSize(100, 100));
    root.SetHost(nullptr, &manager);
    CTestLightWidget child("child", &log, C2DSize(10, 10));
    CNamedTarget target({"text", "files"});
    CDragDropSourceBase source;
    child.AddDragDropTarget(&target);
    child.AddDragDropSource(&source);
    EXPECT_TRUE(manager.dropTypes.empty()) << "unhosted: nothing registered";
    root.AddChild(&child, false, nullptr);
    EXPECT_EQ(manager.dropTypes["text"], 1);
    EXPECT_EQ(manager.dragSources, 1);
    child.BringToFront();
    EXPECT_EQ(manager.dropTypes["files"], 1) << "moving within the tree keeps the counts";
    root.RemoveChild(&child);
    EXPECT_EQ(manager.dropTypes["text"], 0);
    EXPECT_EQ(manager.dragSources, 0);
    EXPECT_TRUE(child.RemoveDragDropTarget(&target));
    EXPECT_FALSE(child.RemoveDragDropTarget(&target));
    root.SetHost(nullptr, nullptr);
}

TEST_F(LightWidgetTest, DrawsFadedDirectlyOrThroughAnImage)
{
    Velk::Graphics::CDIBBitmap target(C2DSize(40, 20), 32);
    std::unique_ptr<Velk::Graphics::IDrawSurface> surface(target.CreateDrawSurface());
    // A drawer that fades itself is drawn straight onto the surface.
    CTestLightWidget fading("fading", &log, C2DSize(20, 20), {0, 0, 255}, true);
    fading.SetOpacity(0.5f);
    fading.GetWidgetGraphics()->Draw(*surface);
    EXPECT_FALSE(fading.HasCachedImage());
    // One that cannot is composed through an image at alpha 0.5.
    CTestLightWidget refusing("refusing", &log, C2DSize(20, 20), {0, 0, 255}, false);
    refusing.SetOpacity(0.5f);
    surface->GetTransform().Translate(20, 0);
    refusing.GetWidgetGraphics()->Draw(*surface);
    EXPECT_TRUE(refusing.HasCachedImage());
    surface->Flush();
    EXPECT_NEAR(int(PixelOf(target, 5, 5) >> 24), 128, 1);
    EXPECT_TRUE(Velk::Test::NearPixel(PixelOf(target, 5, 5), PixelOf(target, 25, 5))) << "both give the same picture";

    CTestLightWidget invisible("invisible", &log, C2DSize(20, 20), {0, 0, 255}, false);
    invisible.SetOpacity(0.0f);
    invisible.GetWidgetGraphics()->Draw(*surface);
    EXPECT_EQ(invisible.Fill().draws, 0);
    EXPECT_FALSE(invisible.HasCachedImage());
}

TEST_F(LightWidgetTest, ChildrenDrawOverTheirParentAndBufferedTreesRedrawWhenAsked)
{
    Velk::Graphics::CDIBBitmap target(C2DSize(30, 30), 32);
    std::unique_ptr<Velk::Graphics::IDrawSurface> surface(target.CreateDrawSurface());
    CTestLightWidget parent("parent", &log, C2DSize(30, 30), {255, 0, 0});
    auto* child = new CTestLightWidget("child", &log, C2DSize(10, 10), {0, 255, 0});
    child->SetPosition(C2DPoint(5, 5));
    parent.AddChild(child, true, nullptr);
    auto* hidden = new CTestLightWidget("hidden", &log, C2DSize(10, 10), {0, 0, 255});
    hidden->Show(false);
    parent.AddChild(hidden, true, nullptr);
    parent.SetBuffered(true);
    parent.GetWidgetGraphics()->Draw(*surface);
    surface->Flush();
    EXPECT_EQ(PixelOf(target, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(target, 7, 7), 0xFF00FF00u);
    EXPECT_EQ(hidden->Fill().draws, 0);
    EXPECT_EQ(child->Fill().draws, 1);

    parent.GetWidgetGraphics()->Draw(*surface);
    EXPECT_EQ(child->Fill().draws, 1) << "the cached image serves";
    child->InvalidateAll();
    parent.GetWidgetGraphics()->Draw(*surface);
    EXPECT_EQ(child->Fill().draws, 2) << "a notified invalidation makes it dirty";
    parent.SetBuffered(false);
    EXPECT_FALSE(parent.HasCachedImage());
}

// The ready-made light widgets

namespace {

class ReadyMadeLightWidgetTest : public Velk::Test::LightGuiTest
{
};

// A drawer that says when it goes.
class CWatchedFill : public Velk::Test::CTestFill
{
public:
    explicit CWatchedFill(bool* gone) : CTestFill({1, 2, 3}, true), m_gone(gone) {}
    ~CWatchedFill() override { *m_gone = true; }

private:
    bool* m_gone;
};

} // namespace

TEST_F(ReadyMadeLightWidgetTest, GraphicsWidgetsOwnTheirDrawerOnlyWhenTold)
{
    bool ownedGone = false;
    bool keptGone = false;
    CWatchedFill kept(&keptGone);
    {
        LightWidgets::CGraphicsLightWidget owning(new CWatchedFill(&ownedGone), true);
        LightWidgets::CGraphicsLightWidget borrowing(&kept, false);
        kept.SetSize(C2DSize(7, 3));
        C2DSize size;
        borrowing.GetSize(size);
        EXPECT_EQ(size, C2DSize(7, 3)) << "the widget's size is its drawer's";
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(keptGone);
}

TEST_F(ReadyMadeLightWidgetTest, TextWidgetsFollowTheirTextAndRepaintOldAndNewAreas)
{
    CRecordingHost host;
    LightWidgets::CTextLightWidget text(false, true);
    EXPECT_STREQ(text.m_text.GetValue(), "");
    EXPECT_EQ(text.m_textDrawer.GetTextColor(), GetSystemColor(0));
    EXPECT_EQ(text.m_textDrawer.GetBackgroundColor(), GetSystemColor(3));
    EXPECT_FALSE(text.IsTransparent());
    EXPECT_TRUE(LightWidgets::CTextLightWidget(true, false).IsTransparent()) << "no background";
    text.SetHost(&host, nullptr);
    text.m_text.SetValue("short");
    C2DSize shortSize;
    text.GetSize(shortSize);
    host.areas.clear();
    text.m_text.SetValue("a much longer text");
    C2DSize longSize;
    text.GetSize(longSize);
    EXPECT_GT(longSize.width, shortSize.width) << "fit: the size follows the text";
    EXPECT_NE(std::find(host.areas.begin(), host.areas.end(), C2DRectangle(C2DPoint(), shortSize)), host.areas.end());
    EXPECT_NE(std::find(host.areas.begin(), host.areas.end(), C2DRectangle(C2DPoint(), longSize)), host.areas.end());
    text.SetHost(nullptr, nullptr);
}

TEST_F(ReadyMadeLightWidgetTest, BitmapWidgetsDrawNothingUntilTheyHaveAnImage)
{
    LightWidgets::CBitmapLightWidget bitmap;
    bitmap.SetSize(C2DSize(10, 10));
    Velk::Graphics::CDIBBitmap target(C2DSize(10, 10), 32);
    std::unique_ptr<Velk::Graphics::IDrawSurface> surface(target.CreateDrawSurface());
    bitmap.GetWidgetGraphics()->Draw(*surface);
    surface->Flush();
    EXPECT_EQ(PixelOf(target, 5, 5), 0u);
}
