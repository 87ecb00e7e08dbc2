// Layout cells: sizes and limits, the update protocol, rows, columns and
// stacks with flex, relative sizes, alignment and reflow, tables, and the
// cells that carry widgets.
#include "gui/layout/CTableLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/windows/WindowClasses.h"
#include "tests/gui/LightTestWidgets.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velk::Layout;
using Velk::Core::C2DDoublePoint;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::Core::C2DVector;
using Velk::GUI::CLightWidgetLayoutCell;
using Velk::GUI::CWidgetLayoutCell;
using Velk::Test::CTestLightWidget;

namespace {

// A leaf of a fixed size that counts its placements.
class CBox : public CGroupLayoutCell
{
public:
    CBox(int width, int height) : CGroupLayoutCell(width, height, 0, 0, 0, kLayoutVertical)
    {
        SetAutoSize(false);
    }
    void Place(const C2DDoublePoint& origin, const C2DPoint& position) override
    {
        ++placements;
        lastOrigin = origin;
        CGroupLayoutCell::Place(origin, position);
    }
    int placements = 0;
    C2DDoublePoint lastOrigin;
};

C2DSize SizeOf(const ILayoutCell& cell)
{
    C2DSize size;
    cell.GetSize(size);
    return size;
}

CLayoutOptions Flex(float flex)
{
    CLayoutOptions options;
    options.SetFlex(flex);
    return options;
}

// A group of boxes; the group is laid out at the origin.
struct CRow
{
    explicit CRow(ELayoutType type = kLayoutHorizontal, int hMargin = 0, int vMargin = 0, int spacing = 0)
        : group(0, 0, hMargin, vMargin, spacing, type)
    {
    }
    CBox* Add(int width, int height, const CLayoutOptions& options = CLayoutOptions())
    {
        auto* box = new CBox(width, height);
        group.AddCell(box, options, true);
        boxes.push_back(box);
        return box;
    }
    // A fixed size: the group no longer sizes itself from its content.
    void Fix(int width, int height)
    {
        group.SetAutoSize(false);
        group.SetFixedSize(C2DSize(width, height));
    }
    void Layout() { group.SetOrigin(C2DDoublePoint()); }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (CBox* box : boxes)
            widths.push_back(SizeOf(*box).width);
        return widths;
    }
    std::vector<int> Xs() const
    {
        std::vector<int> xs;
        for (CBox* box : boxes)
            xs.push_back(box->GetPosition().x);
        return xs;
    }

    CGroupLayoutCell group;
    std::vector<CBox*> boxes;
};

} // namespace

TEST(LayoutCellTest, LimitsClampProposedSizes)
{
    struct Case
    {
        C2DSize minimum, maximum, proposed, result;
    };
    const Case cases[] = {
        {{-1, -1}, {-1, -1}, {500, 7}, {500, 7}},  // no limits
        {{-1, -1}, {100, 5}, {500, 7}, {100, 5}},
        {{20, 20}, {-1, -1}, {10, 30}, {20, 30}},
        {{50, 50}, {30, 30}, {40, 40}, {50, 50}}, // the minimum wins a conflict
    };
    for (const Case& c : cases) {
        CBox cell(0, 0);
        cell.SetAutoUpdate(false, false);
        cell.SetMinSize(c.minimum);
        cell.SetMaxSize(c.maximum);
        cell.SetSize(c.proposed);
        EXPECT_EQ(SizeOf(cell), c.result);
    }
}

TEST(LayoutCellTest, ExplicitSizesResistProposals)
{
    CBox cell(10, 10);
    cell.SetOrigin(C2DDoublePoint());
    ASSERT_EQ(SizeOf(cell), C2DSize(10, 10));
    cell.SetExplicitSize(C2DSize(10, 10)); // the current size: still explicit from now on
    cell.SetSize(C2DSize(30, 40));
    EXPECT_EQ(SizeOf(cell), C2DSize(10, 10));
    CBox wide(10, 10);
    wide.SetOrigin(C2DDoublePoint());
    wide.SetExplicitWidth(C2DSize(25, 99));
    wide.SetSize(C2DSize(30, 40));
    EXPECT_EQ(SizeOf(wide), C2DSize(25, 40)) << "only the width is explicit";
}

TEST(LayoutCellTest, UnchangedValuesCauseNoUpdateAndTheOffsetOnlyReplaces)
{
    CRow row;
    CBox* box = row.Add(10, 10);
    row.Layout();
    Velk::Test::CCountingCommand sizeEvents;
    row.group.GetSizeChangedEvent()->AddListener(&sizeEvents);
    const int before = box->placements;
    box->SetScale(1.0);
    box->Show(true);
    box->SetMinSize(C2DSize(-1, -1));
    row.group.GetCellCount();
    EXPECT_EQ(box->placements, before);
    // An offset moves the content, not the slot: the parent does not lay out.
    box->SetOffset(C2DVector(3, 4));
    EXPECT_EQ(box->placements, before + 1);
    EXPECT_EQ(sizeEvents.runs, 0);
    row.group.GetSizeChangedEvent()->RemoveListener(&sizeEvents);
}

TEST(LayoutCellTest, NestedChangeBracketsUpdateOnceAtTheOuterEnd)
{
    CRow row;
    CBox* box = row.Add(10, 10);
    row.Layout();
    const int before = box->placements;
    row.group.BeginLayoutChange();
    row.group.BeginLayoutChange();
    box->SetExplicitSize(C2DSize(20, 20));
    row.group.SetSpacing(4);
    row.group.EndLayoutChange();
    EXPECT_EQ(box->placements, before);
    EXPECT_EQ(SizeOf(row.group), C2DSize(10, 10)) << "only marked dirty";
    row.group.EndLayoutChange();
    EXPECT_EQ(box->placements, before + 1);
    EXPECT_EQ(SizeOf(row.group), C2DSize(20, 20));
    EXPECT_TRUE(row.group.IsAutoUpdate());
}

TEST(LayoutCellTest, InheritedScaleAndVisibilityFollowEveryAncestorChange)
{
    CGroupLayoutCell root(0, 0, 0, 0, 0, kLayoutVertical);
    root.SetScale(2.0);
    auto* middle = new CGroupLayoutCell(0, 0, 0, 0, 0, kLayoutVertical);
    middle->SetScale(1.5);
    root.AddCell(middle, CLayoutOptions(), true);
    CBox leaf(4, 4);
    leaf.SetScale(0.5);
    middle->AddCell(&leaf, CLayoutOptions(), false);
    // Each step is read once before the change, so a kept copy would show.
    EXPECT_DOUBLE_EQ(leaf.GetGlobalScale(), 1.5);
    EXPECT_TRUE(leaf.IsVisible());
    root.SetScale(4.0);
    EXPECT_DOUBLE_EQ(leaf.GetGlobalScale(), 3.0);
    middle->Show(false);
    EXPECT_FALSE(leaf.IsVisible());
    middle->Show(true);
    EXPECT_TRUE(leaf.IsVisible());
    CGroupLayoutCell other(0, 0, 0, 0, 0, kLayoutVertical);
    other.SetScale(3.0);
    other.Show(false);
    leaf.Detach();
    EXPECT_DOUBLE_EQ(leaf.GetGlobalScale(), 0.5) << "a root has its own factor";
    EXPECT_TRUE(leaf.IsVisible());
    other.AddCell(&leaf, CLayoutOptions(), false);
    EXPECT_DOUBLE_EQ(leaf.GetGlobalScale(), 1.5);
    EXPECT_FALSE(leaf.IsVisible());
    leaf.SetScale(1.0);
    EXPECT_DOUBLE_EQ(leaf.GetGlobalScale(), 3.0);
    other.RemoveCell(&leaf, false);
    EXPECT_DOUBLE_EQ(leaf.GetGlobalScale(), 1.0);
}

TEST(LayoutCellTest, ADeepChainIsPlacedOnceAtItsScale)
{
    // Rows in rows, each with a margin of 1, around one box, built with
    // their updates off as a skin builds them, then laid out in one go.
    constexpr int kDepth = 400;
    CGroupLayoutCell root(0, 0, 1, 1, 0, kLayoutHorizontal);
    root.SetAutoUpdate(false, false);
    root.SetScale(2.0);
    CGroupLayoutCell* inner = &root;
    for (int i = 1; i < kDepth; ++i) {
        auto* row = new CGroupLayoutCell(0, 0, 1, 1, 0, kLayoutHorizontal);
        row->SetAutoUpdate(false, false);
        inner->AddCell(row, CLayoutOptions(), true);
        inner = row;
    }
    CBox* box = new CBox(10, 10);
    box->SetAutoUpdate(false, false);
    box->placements = 0;
    inner->AddCell(box, CLayoutOptions(), true);
    EXPECT_EQ(box->placements, 0);
    root.SetAutoUpdate(true, true);
    EXPECT_EQ(box->placements, 1);
    EXPECT_EQ(SizeOf(root), C2DSize(10 + 2 * kDepth, 10 + 2 * kDepth));
    EXPECT_DOUBLE_EQ(box->lastOrigin.x, 2.0 * kDepth);
    EXPECT_DOUBLE_EQ(box->lastOrigin.y, 2.0 * kDepth);
}

TEST(GroupLayoutTest, EmptyRowHasItsMarginsOnly)
{
    CRow row(kLayoutHorizontal, 7, 5);
    row.Layout();
    EXPECT_EQ(row.group.GetContentSize(), C2DSize(14, 0));
}

TEST(GroupLayoutTest, ContentSizesAddChildrenMarginsAndSpacing)
{
    struct Case
    {
        ELayoutType type;
        C2DSize content;
    };
    // Children 10 x 20 and 30 x 5, margins 2 / 3, spacing 4.
    const Case cases[] = {
        {kLayoutHorizontal, {2 + 10 + 4 + 30 + 2, 20 + 6}},
        {kLayoutVertical, {30 + 4, 3 + 20 + 4 + 5 + 3}},
        {kLayoutStack, {30 + 4, 20 + 6}},
    };
    for (const Case& c : cases) {
        CRow row(c.type, 2, 3, 4);
        row.Add(10, 20);
        row.Add(30, 5);
        row.Layout();
        EXPECT_EQ(row.group.GetContentSize(), c.content) << c.type;
        EXPECT_EQ(SizeOf(row.group), c.content);
    }
}

TEST(GroupLayoutTest, FlexSharesFreeSpaceWithTheResidualCarried)
{
    struct Case
    {
        int width;
        std::vector<int> widths, xs;
    };
    const Case cases[] = {
        {40, {13, 14, 13}, {0, 13, 27}}, // 3.33 -> 3, 3.67 -> 4, 3.0 -> 3
        {24, {8, 8, 8}, {0, 8, 16}},     // smaller than the content: children shrink
    };
    for (const Case& c : cases) {
        CRow row;
        for (int i = 0; i < 3; ++i)
            row.Add(10, 10, Flex(1));
        row.Fix(c.width, 10);
        row.Layout();
        EXPECT_EQ(row.Widths(), c.widths);
        EXPECT_EQ(row.Xs(), c.xs);
    }
}

TEST(GroupLayoutTest, SpacingFlexWidensTheGaps)
{
    CRow row;
    row.Add(10, 10, Flex(1));
    row.Add(10, 10, Flex(1));
    row.group.SetSpacingFlex(1.0);
    row.Fix(29, 10);
    row.Layout();
    EXPECT_EQ(row.Widths(), (std::vector<int>{13, 13}));
    EXPECT_EQ(row.Xs(), (std::vector<int>{0, 16})) << "the gap grew by 3 too";
    EXPECT_DOUBLE_EQ(row.group.GetEffectiveSpacing(), 3.0);
}

TEST(GroupLayoutTest, RelativeSizesTakeAFractionOfTheInnerArea)
{
    CRow row(kLayoutHorizontal, 2, 0);
    CLayoutOptions half;
    half.SetRelativeWidth(0.5f);
    CBox* box = row.Add(10, 10, half);
    row.Fix(105, 10); // inner width 101
    row.Layout();
    EXPECT_EQ(SizeOf(*box).width, 50) << "0.5 x 101, truncated";
}

TEST(GroupLayoutTest, StackFlexGrowsTowardTheInnerSize)
{
    CRow stack(kLayoutStack, 5, 5);
    CBox* full = stack.Add(10, 10, Flex(2));
    CBox* half = stack.Add(20, 30, Flex(1));
    stack.Fix(110, 70); // inner 100 x 60
    stack.Layout();
    EXPECT_EQ(SizeOf(*full), C2DSize(100, 60));
    EXPECT_EQ(SizeOf(*half), C2DSize(60, 45)) << "halfway from its own size";
    EXPECT_EQ(full->GetPosition(), C2DPoint(0, 0));
    EXPECT_EQ(half->GetPosition(), C2DPoint(20, 7)) << "centred in the inner area";
}

TEST(GroupLayoutTest, ChildrenAlignAcrossTheRowAndPositionsWin)
{
    CRow row(kLayoutHorizontal, 0, 2);
    CLayoutOptions top, bottom, placed;
    top.SetVAlign(Velk::Core::Align::Top);
    bottom.SetVAlign(Velk::Core::Align::Bottom);
    placed.SetHPosition(50);
    placed.SetVPosition(6);
    CBox* a = row.Add(10, 10, top);
    CBox* b = row.Add(10, 10);
    CBox* c = row.Add(10, 10, bottom);
    CBox* d = row.Add(10, 10, placed);
    row.Fix(100, 30);
    row.group.SetInternalHAlign(1);
    row.Layout();
    // The positioned child ends the content at 50 + 10: the block of width
    // 60 starts at 20.
    EXPECT_EQ(a->GetPosition(), C2DPoint(20, 0));
    EXPECT_EQ(b->GetPosition(), C2DPoint(30, 8)); // (30 - 10) / 2 - 2
    EXPECT_EQ(c->GetPosition(), C2DPoint(40, 16)); // 30 - 4 - 10
    EXPECT_EQ(d->GetPosition(), C2DPoint(50, 4)) << "measured from the outer edges";
    EXPECT_DOUBLE_EQ(d->lastOrigin.x, 50.0);
    EXPECT_DOUBLE_EQ(d->lastOrigin.y, 6.0);
}

TEST(GroupLayoutTest, FlipReversesAndHiddenChildrenTakeNoSpace)
{
    CRow row(kLayoutHorizontal, 0, 0, 5);
    CBox* a = row.Add(10, 10);
    CBox* hidden = row.Add(40, 10);
    CBox* c = row.Add(20, 10);
    hidden->Show(false);
    row.group.SetFlip(true);
    row.Layout();
    EXPECT_EQ(c->GetPosition(), C2DPoint(0, 0));
    EXPECT_EQ(a->GetPosition(), C2DPoint(25, 0));
    EXPECT_EQ(hidden->lastOrigin.x, 0.0) << "a hidden child is placed at the origin";
    EXPECT_EQ(row.group.GetContentSize(), C2DSize(35, 10));
}

TEST(GroupLayoutTest, ReflowWrapsLinesSeparatedByTheMargin)
{
    CRow row(kLayoutHorizontal, 0, 3, 2);
    row.group.SetReflow(true);
    CBox* wide = row.Add(80, 10);
    CBox* a = row.Add(20, 10);
    CBox* b = row.Add(20, 12);
    CBox* c = row.Add(20, 10);
    row.group.SetMaxSize(C2DSize(50, -1));
    row.Layout();
    // The over-wide first child has a line of its own; a and b share one,
    // centred across it; lines are 3 apart.
    EXPECT_EQ(wide->GetPosition(), C2DPoint(0, 0));
    EXPECT_DOUBLE_EQ(wide->lastOrigin.y, 3.0);
    EXPECT_EQ(a->GetPosition(), C2DPoint(0, 10 + 3 + 1));
    EXPECT_EQ(b->GetPosition(), C2DPoint(22, 13));
    EXPECT_EQ(c->GetPosition(), C2DPoint(0, 13 + 12 + 3));
    EXPECT_EQ(SizeOf(row.group), C2DSize(50, 44)) << "the lines' width is kept to the maximum";
}

TEST(GroupLayoutTest, RemovingACellLetsItGoAndInsertionPointsPlaceNewOnes)
{
    CRow row;
    CBox* a = row.Add(10, 10);
    CBox* c = row.Add(10, 10);
    row.group.SetInsertionPoint(a);
    auto* b = new CBox(10, 10);
    row.group.AddCell(b, CLayoutOptions(), true);
    EXPECT_EQ(row.group.GetInsertionPoint(), b);
    row.Layout();
    EXPECT_EQ(b->GetPosition().x, 10);
    EXPECT_EQ(c->GetPosition().x, 20);
    row.group.RemoveCell(b, false);
    EXPECT_EQ(b->GetParent(), nullptr) << "a cell that lives on keeps no parent";
    EXPECT_EQ(b->GetOptions(), nullptr);
    b->Update(); // safe: it is a root now
    delete b;
    EXPECT_EQ(c->GetPosition().x, 10);
    EXPECT_EQ(row.group.AddCell(nullptr, CLayoutOptions(), true), nullptr);
}

// Tables

namespace {

struct CTable
{
    CTable() : table(0, 0, 0, 0, 0, 0) {}
    void Row(int height = -1, double flex = 0.0, double relative = -1.0)
    {
        CTableLayoutCell::CRowOptions options;
        options.height = height;
        options.flex = flex;
        options.relativeHeight = relative;
        table.AddRow(options);
    }
    CBox* Cell(int width, int height, const CLayoutOptions& options = CLayoutOptions())
    {
        auto* box = new CBox(width, height);
        table.AddCell(box, options, true);
        return box;
    }
    CTableLayoutCell table;
};

} // namespace

TEST(TableLayoutTest, ColumnsTakeTheWidestCellAndHiddenCellsGiveWayLeft)
{
    CTable t;
    CBox stray(1, 1);
    EXPECT_EQ(t.table.AddCell(&stray, CLayoutOptions(), false), nullptr) << "no row yet";
    t.Row();
    CBox* a = t.Cell(10, 10);
    CBox* hidden = t.Cell(50, 10);
    CBox* b = t.Cell(20, 10);
    t.Row();
    CBox* c = t.Cell(30, 15);
    hidden->Show(false);
    t.table.SetOrigin(C2DDoublePoint());
    EXPECT_EQ(t.table.GetColumnCount(), 3) << "the longest row";
    EXPECT_EQ(t.table.GetColumnWidths(), (std::vector<int>{30, 20, 0}));
    EXPECT_EQ(b->GetPosition(), C2DPoint(30, 0)) << "b moved into the hidden cell's column";
    EXPECT_EQ(c->GetPosition(), C2DPoint(0, 0)) << "y is measured from the top of the row";
    EXPECT_DOUBLE_EQ(c->lastOrigin.y, 10.0);
    EXPECT_EQ(a->GetPosition(), C2DPoint(10, 0)) << "centred in its column";
}

TEST(TableLayoutTest, RowsShareSpareHeightByFlexAndFixTheirHeights)
{
    CTable t;
    t.Row(-1, 1);
    CBox* a = t.Cell(10, 10, [] {
        CLayoutOptions top;
        top.SetVAlign(Velk::Core::Align::Top);
        return top;
    }());
    t.Row(-1, 2);
    CBox* b = t.Cell(10, 10);
    t.Row(30);
    t.Cell(10, 5);
    t.table.SetAutoSize(false);
    t.table.SetFixedSize(C2DSize(10, 80)); // content 10 + 10 + 30: 30 spare
    t.table.SetOrigin(C2DDoublePoint());
    EXPECT_EQ(t.table.GetRowHeights(), (std::vector<int>{20, 30, 30}));
    EXPECT_EQ(a->GetPosition().y, 0);
    EXPECT_DOUBLE_EQ(b->lastOrigin.y, 20 + 10.0) << "centred in its 30 pixels";
}

TEST(TableLayoutTest, RelativeRowsAndFlexibleCells)
{
    CTable t;
    t.Row(-1, 0, 0.5);
    CLayoutOptions filling;
    filling.SetRelativeHeight(1.0f);
    CBox* tall = t.Cell(10, 10, filling);
    t.Row();
    CBox* flexible = t.Cell(10, 10, Flex(1));
    CBox* other = t.Cell(20, 10);
    t.table.SetAutoSize(false);
    t.table.SetFixedSize(C2DSize(50, 100));
    t.table.SetOrigin(C2DDoublePoint());
    EXPECT_EQ(t.table.GetRowHeights()[0], 50) << "half of the inner height";
    EXPECT_EQ(SizeOf(*tall).height, 50);
    // Columns 10 and 20 in a table 50 wide: the flexible cell takes its
    // column's width and all the spare 20.
    EXPECT_EQ(SizeOf(*flexible).width, 30);
    EXPECT_EQ(other->GetPosition().x, 30);
}

TEST(TableLayoutTest, RemovingRowsAndCellsKeepsTheCounts)
{
    CTable t;
    t.Row();
    t.Cell(10, 10);
    t.Cell(10, 10);
    t.Cell(10, 10);
    t.Row();
    CBox* only = t.Cell(40, 20);
    t.table.SetOrigin(C2DDoublePoint());
    const C2DSize before = t.table.GetContentSize();
    t.table.RemoveRow(t.table.GetRowInsertionPoint()); // the last row
    EXPECT_EQ(t.table.GetRowCount(), 1);
    EXPECT_EQ(t.table.GetContentSize(), C2DSize(30, 10));
    (void)only;
    t.table.SetRowInsertionPoint(nullptr);
    EXPECT_EQ(t.table.GetRowInsertionPoint(), nullptr);
    CTable other;
    other.Row();
    t.table.SetRowInsertionPoint(other.table.GetRowInsertionPoint()); // no row of it: the end
    ASSERT_NE(t.table.GetRowInsertionPoint(), nullptr);
    t.table.Clear();
    EXPECT_EQ(t.table.GetColumnCount(), 0);
    EXPECT_EQ(t.table.GetContentSize(), C2DSize(30, 10)) << "a table without cells keeps its content size";
    EXPECT_NE(before, C2DSize());
}

// Widget cells

class WidgetLayoutTest : public Velk::Test::LightGuiTest
{
protected:
    Velk::Test::CLog log;
};

TEST_F(WidgetLayoutTest, LightCellsPlaceTheirWidgetsAndFollowThem)
{
    CTestLightWidget first("first", &log, C2DSize(20, 10));
    CTestLightWidget second("second", &log, C2DSize(30, 10));
    CGroupLayoutCell row(0, 0, 4, 4, 2, kLayoutHorizontal);
    auto* a = new CLightWidgetLayoutCell(&first, 0, 0, 0, kLayoutVertical);
    auto* b = new CLightWidgetLayoutCell(&second, 0, 0, 0, kLayoutVertical);
    row.AddCell(a, CLayoutOptions(), true);
    row.AddCell(b, CLayoutOptions(), true);
    row.SetOrigin(C2DDoublePoint(100, 50));
    EXPECT_EQ(first.GetPosition(), C2DPoint(104, 54));
    EXPECT_EQ(second.GetPosition(), C2DPoint(126, 54));
    // The first widget grows by itself: its cell follows, the row lays out
    // again and the second widget moves.
    first.SetSize(C2DSize(35, 10));
    EXPECT_EQ(SizeOf(*a), C2DSize(35, 10));
    EXPECT_EQ(second.GetPosition(), C2DPoint(141, 54));
    C2DSize size;
    first.GetSize(size);
    EXPECT_EQ(size, C2DSize(35, 10));

    // A width the layout fixed stays; the height still follows.
    a->SetFixedWidth(25);
    first.SetSize(C2DSize(60, 14));
    EXPECT_EQ(SizeOf(*a), C2DSize(25, 14));
    first.GetSize(size);
    EXPECT_EQ(size, C2DSize(25, 14)) << "the widget ends at the size the layout gives it";

    // Hidden groups hide their widgets.
    row.Show(false);
    EXPECT_FALSE(first.IsShown());
    b->ShowWidget(false);
    row.Show(true);
    EXPECT_TRUE(first.IsShown());
    EXPECT_FALSE(second.IsShown()) << "its widget-shown flag is clear";
}

TEST_F(WidgetLayoutTest, ScaleAndLimitsReachTheWidget)
{
    CTestLightWidget widget("w", &log, C2DSize(20, 10));
    CGroupLayoutCell root(0, 0, 0, 0, 0, kLayoutHorizontal);
    auto* cell = new CLightWidgetLayoutCell(&widget, 0, 0, 0, kLayoutVertical);
    root.AddCell(cell, CLayoutOptions(), true);
    root.SetScale(2.0);
    root.SetOrigin(C2DDoublePoint());
    C2DSize size;
    widget.GetSize(size);
    EXPECT_EQ(SizeOf(*cell), C2DSize(10, 5)) << "the cell is in unscaled units";
    EXPECT_EQ(size, C2DSize(20, 10));
    root.SetScale(0.0);
    root.SetOrigin(C2DDoublePoint());
    EXPECT_EQ(SizeOf(*cell), C2DSize(0, 0)) << "global scale 0";

    // Following the user: a size below the minimum is pushed back.
    root.SetScale(1.0);
    cell->SetFollowsUserResize(true);
    cell->SetMinSize(C2DSize(15, 15));
    widget.SetSize(C2DSize(5, 5));
    widget.GetSize(size);
    EXPECT_EQ(size, C2DSize(15, 15));
    EXPECT_EQ(SizeOf(*cell), C2DSize(15, 15));
}

TEST_F(WidgetLayoutTest, NativeCellsMoveAndSizeTheirWindows)
{
    Velk::GUI::CFrameWindow frame;
    Velk::Test::CColorWidget content({255, 255, 255});
    Velk::Test::CColorWidget child({0, 0, 255});
    frame.SetPosition(C2DPoint(100, 100));
    content.SetSize(C2DSize(300, 200));
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(content.CreateInWindow(&frame));
    child.SetSize(C2DSize(40, 30));
    ASSERT_TRUE(child.CreateUnder(&content));
    {
        CGroupLayoutCell column(0, 0, 10, 10, 0, kLayoutVertical);
        auto* cell = new CWidgetLayoutCell(&child, 0, 0, 0, kLayoutVertical);
        CLayoutOptions flexible = Flex(1);
        column.AddCell(cell, flexible, true);
        column.SetAutoSize(false);
        column.SetFixedSize(C2DSize(300, 200));
        column.SetOrigin(C2DDoublePoint());
        EXPECT_EQ(child.GetPosition(), C2DPoint(130, 10));
        C2DSize size;
        child.GetSize(size);
        EXPECT_EQ(size, C2DSize(40, 180)) << "the flexible cell takes the free height";
        column.Show(false);
        EXPECT_FALSE(child.IsShown());
        column.Show(true);
        EXPECT_TRUE(child.IsShown());
        // A negative size never reaches the widget.
        cell->SetExplicitSize(C2DSize(-5, 20));
        child.GetSize(size);
        EXPECT_EQ(size.width, 0);
    }
    child.DestroySystemObject();
    content.DestroySystemObject();
    frame.DestroySystemObject();
}
