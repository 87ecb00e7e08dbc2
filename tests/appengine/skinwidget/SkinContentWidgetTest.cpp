#include "appengine/skinwidget/CInternalSkinLightWidget.h"
#include "tests/appengine/skinwidget/SkinWidgetTestSupport.h"
#include "widgets/composition/C2DEmptyGraphics.h"

#include <gtest/gtest.h>

using namespace Velk;
using namespace SkinWidgetTest;
using AppEngine::GraphicsWrapper;
using Journal = std::vector<std::string>;

namespace {

struct CRedraws : Core::TIArgCommand<const Core::C2DRectangle&>
{
    void Execute(const Core::C2DRectangle&) override { ++count; }
    int count = 0;
};

struct CCount : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// A drawer that asks for redraws on request.
class CDrawer : public Graphics::C2DEmptyGraphics
{
public:
    CDrawer() : Graphics::C2DEmptyGraphics(false, true) {}
    void AskRedraw() { InvalidateAll(); }
};

TEST(BackgroundWrapper, WithoutDrawerItDrawsNothingAndHasNoSize)
{
    GraphicsWrapper wrapper;
    wrapper.SetSize(Core::C2DSize(10, 10));
    Core::C2DSize size(5, 5);
    wrapper.GetSize(size);
    EXPECT_EQ(size, Core::C2DSize(0, 0));
    EXPECT_FALSE(wrapper.HitTest(Core::C2DPoint(0, 0)));
    EXPECT_TRUE(wrapper.IsTransparent());
    EXPECT_TRUE(wrapper.SetOpacity(0.5));
}

TEST(BackgroundWrapper, ListenersFollowTheCurrentDrawerOnly)
{
    GraphicsWrapper wrapper;
    CRedraws redraws;
    CCount sizes;
    wrapper.GetInvalidateEvent()->AddListener(&redraws);
    wrapper.GetSizeChangedEvent()->AddListener(&sizes);
    CDrawer first, second;
    EXPECT_EQ(wrapper.SetDrawer(&first), nullptr);
    wrapper.SetSize(Core::C2DSize(30, 20));
    Core::C2DSize size;
    first.GetSize(size);
    EXPECT_EQ(size, Core::C2DSize(30, 20));
    EXPECT_EQ(sizes.count, 1);
    EXPECT_FALSE(wrapper.IsTransparent());
    first.AskRedraw();
    EXPECT_EQ(redraws.count, 1);

    EXPECT_EQ(wrapper.SetDrawer(&second), &first);
    first.AskRedraw();
    first.SetSize(Core::C2DSize(1, 1));
    EXPECT_EQ(redraws.count, 1);
    EXPECT_EQ(sizes.count, 1);
    second.AskRedraw();
    second.SetSize(Core::C2DSize(2, 2));
    EXPECT_EQ(redraws.count, 2);
    EXPECT_EQ(sizes.count, 2);
    EXPECT_EQ(wrapper.SetDrawer(nullptr), &second);
}

// The inner target of the content widget records what reaches it.
class CRecordingTarget : public GUI::CMouseTarget
{
public:
    bool OnButtonDown(const GUI::IMouseEvent&) override { return ++downs, true; }
    bool OnClick(const GUI::IMouseEvent&) override { return ++clicks, true; }
    int downs = 0;
    int clicks = 0;
};

TEST(RightClickTarget, RightClickOrCtrlClickRunsTheSkinsActionElseTheDefault)
{
    Journal journal;
    CRecordingTarget inner;
    AppEngine::CSkinWidgetMouseTarget target(&inner);
    const CMouseEvent plain, ctrl(true);
    EXPECT_FALSE(target.OnRightClick(plain)); // nothing set: nothing runs

    target.SetDefaultAction(new CJournalCommand(journal, "default"), true);
    EXPECT_TRUE(target.OnClick(ctrl));
    target.SetRightClickAction(new CJournalCommand(journal, "skin"), true);
    EXPECT_TRUE(target.OnRightClick(plain));
    EXPECT_TRUE(target.OnClick(ctrl));
    // A plain click is not the root's, and not passed on; other events are.
    EXPECT_FALSE(target.OnClick(plain));
    EXPECT_TRUE(target.OnButtonDown(plain));
    EXPECT_EQ(inner.clicks, 0);
    EXPECT_EQ(inner.downs, 1);
    target.SetRightClickAction(nullptr, true);
    EXPECT_EQ(journal, (Journal{"default", "skin", "skin", "~skin"}));
}

TEST(SkinContentWidget, PaintsTheExchangeableBackgroundAndAnswersRightClicks)
{
    Journal journal;
    AppEngine::CInternalSkinLightWidget content;
    EXPECT_EQ(content.GetGraphics(), &content.GetBackgroundWrapper());
    EXPECT_EQ(&content.GetMouseTarget(), &content.GetRightClickTarget());
    content.ReplaceBackground(new Graphics::C2DEmptyGraphics(false, true));
    content.SetSize(Core::C2DSize(40, 30));
    content.ReplaceBackground(new Graphics::C2DEmptyGraphics(true, true)); // the first is destroyed (ASan)
    Core::C2DSize size;
    content.GetBackgroundWrapper().GetSize(size);
    EXPECT_EQ(size, Core::C2DSize(0, 0)) << "a new drawer comes with its own size";
    content.GetRightClickTarget().SetRightClickAction(new CJournalCommand(journal, "menu"), true);
    content.GetMouseTarget().OnClick(CMouseEvent(true));
    EXPECT_EQ(journal, (Journal{"menu"}));
}

} // namespace
