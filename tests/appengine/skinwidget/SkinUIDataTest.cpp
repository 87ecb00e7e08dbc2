#include "appengine/skinwidget/CGUISkinData.h"
#include "appengine/skinwidget/CWidgetOpenList.h"
#include "core/events/CEventProvider.h"
#include "datamodel/capture/CCapture.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "tests/appengine/skinwidget/SkinWidgetTestSupport.h"
#include "widgets/composition/C2DEmptyGraphics.h"

#include <gtest/gtest.h>

using namespace Velk;
using namespace SkinWidgetTest;
using AppEngine::CGUISkinData;
using AppEngine::CWidgetOpenList;
using Journal = std::vector<std::string>;

namespace {

struct CEventCount : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

TEST(WidgetOpenList, RunsPendingEntriesUntilTheySucceedAndOnlyWhileOpen)
{
    Journal journal;
    {
        CWidgetOpenList list;
        auto* failing = new COpenCommand(journal, "b", false);
        list.AddCommand(new COpenCommand(journal, "a"));
        list.AddCommand(failing);
        EXPECT_FALSE(list.Execute());
        failing->result = true;
        EXPECT_TRUE(list.Execute());
        EXPECT_EQ(journal, (Journal{"a", "b", "b"}));

        list.SetOpen(false);
        journal.clear();
        list.Close();
        EXPECT_FALSE(list.Execute());
        EXPECT_TRUE(journal.empty());
        list.SetOpen(true);
        EXPECT_TRUE(list.Execute());
        EXPECT_EQ(journal, (Journal{"a", "b"}));
        journal.clear();
    }
    // The list owns its commands.
    EXPECT_EQ(journal, (Journal{"~a", "~b"}));
}

TEST(WidgetOpenList, ChildListRunsAtOnceOnlyInAnOpenListAndFollowsItsState)
{
    Journal journal;
    CWidgetOpenList parent;
    CWidgetOpenList child;
    child.AddCommand(new COpenCommand(journal, "child"));
    parent.SetOpen(false);
    parent.AddChildList(&child);
    EXPECT_TRUE(journal.empty());
    parent.SetOpen(true);
    EXPECT_TRUE(parent.Execute());
    EXPECT_EQ(journal, (Journal{"child"}));
    parent.Close();
    EXPECT_TRUE(parent.Execute());
    EXPECT_EQ(journal, (Journal{"child", "child"}));
    parent.RemoveChildList(&child);
    parent.AddChildList(&parent); // a list among its own entries never loops
    EXPECT_FALSE(parent.Execute());
    child.Clear();
}

// Two capture sources and a child skin UI feeding the parent's capture.
TEST(SkinUIData, CapturesOfSeveralSourcesAggregateToOneBracket)
{
    CGUISkinData ui(nullptr, nullptr);
    CEventCount begins, ends;
    ui.GetBeginCaptureEventProvider().AddListener(&begins);
    ui.GetEndCaptureEventProvider().AddListener(&ends);
    Core::CCapture a, b;
    ui.AddCaptureSource(&a);
    ui.AddCaptureSource(&b);

    ui.EndCapture(); // nothing to end
    EXPECT_EQ(ends.count, 0);
    a.BeginCapture();
    b.BeginCapture();
    EXPECT_TRUE(ui.IsCaptured());
    a.EndCapture();
    b.EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(ui.IsCaptured());

    ui.RemoveCaptureSource(&a);
    a.BeginCapture();
    EXPECT_FALSE(ui.IsCaptured());
    a.EndCapture();
    EXPECT_EQ(ui.GetCaptureSourceCount(), 1);
    ui.Disconnect();
    b.BeginCapture();
    EXPECT_FALSE(ui.IsCaptured());
    b.EndCapture();
}

TEST(SkinUIData, ChildIsActiveOnlyWithItsParentAndClosesWithIt)
{
    Journal journal;
    CGUISkinData parent(nullptr, nullptr);
    parent.SetZoom(1.5);
    CEventCount childChanges;
    {
        CGUISkinData child(nullptr, nullptr, &parent);
        EXPECT_EQ(child.GetZoom(), 1.5);
        child.GetActiveChangedEvent().AddListener(&childChanges);
        child.SetActive(true);
        EXPECT_FALSE(child.IsActive());
        parent.SetActive(true);
        EXPECT_TRUE(child.IsActive());
        EXPECT_EQ(childChanges.count, 1);
        parent.SetActive(false);
        EXPECT_FALSE(child.IsActive());
        EXPECT_EQ(childChanges.count, 2);

        child.AddTopLevelObject(new CNativeObject(journal, "child window"));
        parent.CloseAll();
        EXPECT_EQ(journal, (Journal{"close child window"}));
        parent.AddCaptureSource(&child);
        child.BeginCapture();
        EXPECT_TRUE(parent.IsCaptured());
        child.EndCapture();
        parent.RemoveCaptureSource(&child);
    }
    // The child left the parent's close commands.
    journal.clear();
    parent.CloseAll();
    EXPECT_TRUE(journal.empty());
}

// The order of teardown: windows closed, commands of the disconnection run
// once, the model's objects go before the cells and widgets, fonts last; a
// second Clear finds nothing.
TEST(SkinUIData, ClearTakesTheSkinDownInOrderAndOnce)
{
    Journal journal;
    CGUISkinData ui(nullptr, nullptr);
    ui.AddTopLevelObject(new CNativeObject(journal, "window"));
    ui.AddNativeWidget(new CNativeObject(journal, "native"));
    CJournalCommand close(journal, "close"); // not owned
    ui.AddCloseCommand(&close);
    ui.AddDisconnectCommand(new CJournalCommand(journal, "disconnect"));
    CJournalCommand kept(journal, "kept");
    ui.AddOwnedCommand(&kept, false);
    ui.GetModel().AddDestroy(new CNativeObject(journal, "model object"));
    ui.AddOwnedObject(new CNativeObject(journal, "owned"));
    ui.GetOpenList().AddCommand(new COpenCommand(journal, "open"));

    ui.Clear();
    const Journal expected{"close window", "close native", "close", "~open", "disconnect", "kept", "~disconnect",
                           "~model object", "~owned", "~window", "~native"};
    EXPECT_EQ(journal, expected);
    journal.clear();
    ui.Clear();
    EXPECT_EQ(journal, (Journal{"close"}));
    ui.RemoveCloseCommand(&close);
}

TEST(SkinUIData, CellsAndLightWidgetsLeaveTheirParentsBeforeTheyAreDestroyed)
{
    GUI::LightWidgets::CGraphicsLightWidget root(new Graphics::C2DEmptyGraphics(), true);
    Layout::CGroupLayoutCell row(-1, -1, 0, 0, 0, Layout::kLayoutHorizontal);
    {
        CGUISkinData ui(nullptr, nullptr);
        auto* cell = new Layout::CGroupLayoutCell(20, 10, 0, 0, 0, Layout::kLayoutHorizontal);
        cell->SetAutoSize(false);
        row.AddCell(cell, Layout::CLayoutOptions(), true);
        ui.AddLayoutCell(cell);
        auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::C2DEmptyGraphics(), true);
        root.AddChild(widget, true, nullptr);
        ui.AddLightWidget(widget);
        row.SetOrigin(Core::C2DDoublePoint());
        Core::C2DSize size;
        row.GetSize(size);
        EXPECT_EQ(size.width, 20);
    }
    Core::C2DSize size;
    row.GetSize(size);
    EXPECT_EQ(size.width, 0);
    EXPECT_TRUE(row.IsAutoUpdate());
    std::unique_ptr<GUI::LightWidgetIterator> children(root.CreateChildrenIterator());
    ASSERT_TRUE(children);
    children->First();
    EXPECT_TRUE(children->IsDone());
}

// Widget event publishers live in the model and keep raw widget pointers:
// events that arrive while the skin is taken down reach live objects only,
// and the publishers go while their widgets still exist (ASan checks it).
TEST(SkinUIData, WidgetEventsDuringUnloadReachOnlyLiveObjects)
{
    GUI::LightWidgets::CGraphicsLightWidget root(new Graphics::C2DEmptyGraphics(), true);
    int events = 0;
    auto ui = std::make_unique<CGUISkinData>(nullptr, nullptr);
    auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::C2DEmptyGraphics(), true);
    root.AddChild(widget, true, nullptr);
    ui->AddLightWidget(widget);
    ui->GetModel().AddDestroy(new CMousePublisher(widget, events));
    Journal journal;
    const CMouseEvent click;
    // Input in the middle of the teardown: at close and at disconnection.
    CJournalCommand close(journal, "close", [&] { widget->GetMouseTarget().OnButtonDown(click); });
    ui->AddCloseCommand(&close);
    ui->AddDisconnectCommand(new CJournalCommand(journal, "disconnect",
                                                 [&] { widget->GetMouseTarget().OnButtonDown(click); }));
    widget->GetMouseTarget().OnButtonDown(click);
    EXPECT_EQ(events, 1);
    ui->Clear();
    EXPECT_EQ(events, 3);
    ui->RemoveCloseCommand(&close);
    ui.reset();
}

} // namespace
