#include "tests/appengine/AppEngineTestSupport.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/publish/CLayoutCellPublisher.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/runtime/CollectNames.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "gui/layout/CTableLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"

#include <cmath>
#include <limits>
#include <set>

using namespace AppEngineTest;
using Velk::Core::C2DDoublePoint;
using Velk::Core::C2DSize;
using Velk::Core::C2DVector;
using Velk::Layout::CGroupLayoutCell;
using Velk::Layout::CLayoutOptions;
using Velk::Layout::CTableLayoutCell;
using Velk::Layout::kLayoutHorizontal;
using Velk::Layout::kLayoutVertical;

namespace {

class LayoutCellPublisherTest : public ::testing::Test
{
protected:
    LayoutCellPublisherTest()
        : model(nullptr, nullptr, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
        , publisher(factory)
    {
    }

    // Cells outlive the model: its rows listen to their events.
    template <class T, class... A>
    T& Make(A&&... arguments)
    {
        auto* cell = new T(std::forward<A>(arguments)...);
        cells.emplace_back(cell);
        return *cell;
    }
    void Require(const char* pattern) { model.GetRequiredIdSet().AddIdentifier(pattern); }
    static CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        CNamedAttributes attributes;
        for (const auto& [name, value] : values)
            attributes.SetValue(name, value);
        return attributes;
    }
    IConstParam* Const(const char* id) { return Query<IConstParam>(model.GetObjectsDictionary().GetObject(id)); }
    Velk::Core::ICommand* Action(const char* id)
    {
        return FindTypedObject<IConstAction>(model.GetObjectsDictionary(), id, false);
    }
    size_t Published(const std::string& prefix)
    {
        size_t count = 0;
        for (const char* key : {"h_margin", "v_margin", "internal_h_align", "internal_v_align", "display", "scaling",
                                "width", "height", "min_width", "min_height", "max_width", "max_height", "h_position",
                                "v_position", "h_offset", "v_offset", "BeginLayoutChange", "EndLayoutChange",
                                "layout_type", "spacing", "reflow", "h_align", "v_align", "flex", "visible"})
            count += model.GetObjectsDictionary().GetObject((prefix + "." + key).c_str()) ? 1 : 0;
        return count;
    }

    CRecordingLog log;
    std::unique_ptr<Velk::GUI::LightWidgets::CGraphicsLightWidget> widget;
    std::vector<std::unique_ptr<Velk::Layout::ILayoutCell>> cells;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
    CLayoutCellPublisher publisher;
};

std::string Text(const IConstParam& param)
{
    char* text = param.GetValueAsText();
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

TEST_F(LayoutCellPublisherTest, AttributesReachTheCellAndNoIdPublishesNothing)
{
    Require("*");
    auto& cell = Make<CGroupLayoutCell>(0, 0, 0, 0, 0, kLayoutVertical);
    const auto attributes = Attributes({{"internal_h_align", "middle"}, {"internal_v_align", "bottom"},
                                        {"display", "0"}, {"h_offset", "3"}, {"v_offset", "-4"},
                                        {"scaling", "1.5"}, {"min_width", "10"}, {"max_height", "80"},
                                        {"reflow", "true"}, {"spacing_flex", "true"}});
    EXPECT_TRUE(publisher.ApplyGroupAttributes(cell, attributes));
    EXPECT_EQ(cell.GetInternalHAlign(), 1) << "anything but left and right centres";
    EXPECT_EQ(cell.GetInternalVAlign(), 2);
    EXPECT_FALSE(cell.IsShown());
    EXPECT_EQ(cell.GetOffset(), C2DVector(3, -4));
    EXPECT_DOUBLE_EQ(cell.GetScale(), 1.5);
    EXPECT_EQ(cell.GetMinSize(), C2DSize(10, -1));
    EXPECT_EQ(cell.GetMaxSize(), C2DSize(-1, 80));
    EXPECT_TRUE(cell.GetReflow());
    EXPECT_TRUE(Velk::Runtime::CollectNames(model.GetObjectsDictionary().GetNames()).empty());
}

// Ranges, defaults and texts of the rows, as the element and the cell give them.
TEST_F(LayoutCellPublisherTest, RowsTakeTheirRangesFromTheElementAndTheCell)
{
    Require("*");
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        const char* row;
        double min, max, value;
        const char* text;
    };
    const std::vector<SCase> cases = {
        {{{"id", "c"}}, "c.h_margin", -100, 100, 6, "6"},
        {{{"id", "c"}, {"max_h_margin", "50"}, {"h_margin.max", "10"}}, "c.h_margin", -100, 10, 6, "6"},
        {{{"id", "c"}, {"min_v_margin", "-5"}}, "c.v_margin", -5, 100, 7, "7"},
        {{{"id", "c"}}, "c.width", 0, 2147483647, 12, "12"},
        {{{"id", "c"}, {"min_width", "20"}, {"max_width", "200"}}, "c.width", 20, 200, 20, "20"},
        {{{"id", "c"}, {"min_height", "-1"}}, "c.min_height", -1, 2147483647, -1, "-1"},
        {{{"id", "c"}, {"scaling", "2"}}, "c.scaling", 0, 100, 2, nullptr},
        {{{"id", "c"}, {"scaling", "250"}}, "c.scaling", 0, 250, 250, nullptr},
        {{{"id", "c"}, {"display.max", "7"}}, "c.display", 0, 1, 1, "true"},
        {{{"id", "c"}, {"internal_h_align", "left"}}, "c.internal_h_align", 0, 2, 0, "left"},
        {{{"id", "c"}, {"h_offset", "-8"}}, "c.h_offset", 0, 2147483647, -8, "-8"},
        {{{"id", "c"}, {"spacing", "3"}, {"max_spacing", "9"}}, "c.spacing", -100, 9, 2, "2"},
        {{{"id", "c"}}, "c.layout_type", 0, 2, 0, "horizontal"},
        {{{"id", "c"}}, "c.reflow", 0, 1, 0, "Off"},
    };
    for (const SCase& c : cases) {
        CGroupLayoutCell cell(0, 0, 6, 7, 2, kLayoutHorizontal);
        CSkinModel caseModel(nullptr, nullptr, nullptr, &log);
        caseModel.GetRequiredIdSet().AddIdentifier("*");
        CSkinModelFactory caseFactory(&log, &parser, &caseModel);
        CLayoutCellPublisher casePublisher(caseFactory);
        CNamedAttributes attributes;
        for (const auto& [name, value] : c.attributes)
            attributes.SetValue(name, value);
        if (c.row == std::string("c.width") && attributes.GetValue("min_width"))
            cell.SetMinSize(C2DSize(20, -1));
        ASSERT_TRUE(casePublisher.ApplyGroupAttributes(cell, attributes)) << c.row;
        cell.SetOrigin(C2DDoublePoint());
        auto* param = Query<IConstParam>(caseModel.GetObjectsDictionary().GetObject(c.row));
        ASSERT_NE(param, nullptr) << c.row;
        EXPECT_EQ(param->GetInfo().GetMin(), c.min) << c.row;
        EXPECT_EQ(param->GetInfo().GetMax(), c.max) << c.row;
        EXPECT_EQ(param->GetValue(), c.value) << c.row;
        if (c.text) {
            EXPECT_EQ(Text(*param), c.text) << c.row;
        }
    }
}

TEST_F(LayoutCellPublisherTest, WritesReachTheCellWithinItsOwnLimits)
{
    Require("c.*");
    auto& cell = Make<CGroupLayoutCell>(0, 0, 0, 0, 0, kLayoutVertical);
    ASSERT_TRUE(publisher.ApplyGroupAttributes(cell, Attributes({{"id", "c"}, {"max_width", "200"}})));
    IParam* width = ParamOf(model, "c.width");
    ASSERT_NE(width, nullptr);
    width->SetValue(300);
    EXPECT_EQ(width->GetValue(), 200) << "lowered to the maximum";
    ParamOf(model, "c.min_width")->SetValue(250);
    width->SetValue(300);
    EXPECT_EQ(width->GetValue(), 250) << "a minimum above the maximum wins";

    IParam* align = ParamOf(model, "c.internal_h_align");
    align->SetValue(2.7);
    EXPECT_EQ(cell.GetInternalHAlign(), 2);
    align->SetValue(9);
    EXPECT_EQ(cell.GetInternalHAlign(), 2) << "out of the list: the last item";

    // Values from anyone: NaN is ignored, huge values are bounded.
    IParam* scaling = ParamOf(model, "c.scaling");
    scaling->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(cell.GetScale(), 1.0);
    scaling->SetValue(1e300);
    EXPECT_LE(cell.GetScale(), 10000.0);
    ParamOf(model, "c.h_margin")->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(cell.GetHMargin(), 0);
    ParamOf(model, "c.h_margin")->SetValue(1e12);
    EXPECT_LE(cell.GetHMargin(), 1 << 20);
    ParamOf(model, "c.layout_type")->SetValue(0);
    EXPECT_EQ(cell.GetLayoutType(), kLayoutHorizontal);
    ParamOf(model, "c.spacing")->SetValue(5);
    EXPECT_EQ(cell.GetSpacing(), 5);

    // Positions cannot be written.
    EXPECT_EQ(ParamOf(model, "c.h_position"), nullptr);
    EXPECT_NE(Const("c.h_position"), nullptr);
}

TEST_F(LayoutCellPublisherTest, LayoutChangeActionsNestAndAnUnmatchedEndIsHarmless)
{
    Require("c.*");
    auto& cell = Make<CGroupLayoutCell>(0, 0, 0, 0, 0, kLayoutVertical);
    ASSERT_TRUE(publisher.ApplyCellAttributes(cell, Attributes({{"id", "c"}})));
    Velk::Core::ICommand* begin = Action("c.BeginLayoutChange");
    Velk::Core::ICommand* end = Action("c.EndLayoutChange");
    ASSERT_TRUE(begin && end);
    begin->Execute();
    begin->Execute();
    end->Execute();
    EXPECT_FALSE(cell.IsAutoUpdate()) << "still suspended";
    end->Execute();
    EXPECT_TRUE(cell.IsAutoUpdate());
    end->Execute();
    begin->Execute();
    EXPECT_FALSE(cell.IsAutoUpdate()) << "an extra end must not swallow the next begin";
    end->Execute();
    EXPECT_TRUE(cell.IsAutoUpdate());
}

TEST_F(LayoutCellPublisherTest, OnlyReferencedRowsAreMadeAndFailuresStopTheRest)
{
    Require("c.v_margin");
    auto& cell = Make<CGroupLayoutCell>(0, 0, 0, 0, 0, kLayoutVertical);
    EXPECT_TRUE(publisher.ApplyGroupAttributes(cell, Attributes({{"id", "c"}})));
    EXPECT_EQ(Published("c"), 1u);
    ASSERT_NE(ParamOf(model, "c.v_margin"), nullptr);

    // An invalid scaling formula: scaling 1, logged, nothing published.
    Require("d.*");
    auto& other = Make<CGroupLayoutCell>(0, 0, 0, 0, 0, kLayoutVertical);
    EXPECT_FALSE(publisher.ApplyGroupAttributes(other, Attributes({{"id", "d"}, {"scaling", "2*"}})));
    EXPECT_DOUBLE_EQ(other.GetScale(), 1.0);
    EXPECT_EQ(Published("d"), 0u);
    EXPECT_EQ(log.CountContaining(0, ":'2*' is an invalid formula."), 1);

    // A row the model refuses (its identifier is taken) stops the rest.
    Require("e.*");
    model.AddCaptureParam("e.v_margin", MakeParam("taken", 0, 1, 0), nullptr, true);
    auto& third = Make<CGroupLayoutCell>(0, 0, 0, 0, 0, kLayoutVertical);
    EXPECT_FALSE(publisher.ApplyGroupAttributes(third, Attributes({{"id", "e"}})));
    EXPECT_NE(ParamOf(model, "e.h_margin"), nullptr);
    EXPECT_EQ(model.GetObjectsDictionary().GetObject("e.display"), nullptr);
}

TEST_F(LayoutCellPublisherTest, TablesPublishCellRowsButNoGroupRows)
{
    Require("*");
    auto& table = Make<CTableLayoutCell>(0, 0, 1, 1, 4, 2);
    EXPECT_TRUE(publisher.ApplyCellAttributes(table, Attributes({{"id", "t"}})));
    EXPECT_EQ(Published("t"), 18u);
    EXPECT_EQ(model.GetObjectsDictionary().GetObject("t.spacing"), nullptr);
}

TEST_F(LayoutCellPublisherTest, OptionsTakeAlignmentsPercentagesAndFlex)
{
    Require("*");
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        int hAlign, vAlign;
        float width, height, flex;
        int hPosition;
    };
    const std::vector<SCase> cases = {
        {{{"h_align", "middle"}, {"v_align", "bottom"}}, 0, 2, -1, -1, 0, 0},
        {{{"h_align", "right"}, {"width", "50%"}, {"height", "50"}}, 2, 1, 0.5f, -1, 0, 0},
        {{{"width", "abc%"}, {"height", "25%"}, {"flex", "2.5"}}, 1, 1, -1, 0.25f, 2.5f, 0},
        // Bounded: a thousand times the parent at most.
        {{{"h_position", "12"}, {"flex", "nan"}, {"width", "1e300%"}}, 1, 1, 1000, -1, 0, 12},
        {{{"h_position", "x"}, {"flex", "-3"}}, 1, 1, -1, -1, 0, 0},
    };
    for (const SCase& c : cases) {
        CLayoutOptions options;
        options.SetHAlign(Velk::Core::Align::Left);
        CNamedAttributes attributes;
        for (const auto& [name, value] : c.attributes)
            attributes.SetValue(name, value);
        if (!attributes.GetValue("h_align"))
            options.SetHAlign(Velk::Core::Align::HCenter);
        EXPECT_TRUE(publisher.ApplyCellOptions(&options, attributes));
        EXPECT_EQ(int(options.GetHAlign()), c.hAlign);
        EXPECT_EQ(int(options.GetVAlign()), c.vAlign);
        EXPECT_FLOAT_EQ(options.GetRelativeWidth(), c.width);
        EXPECT_FLOAT_EQ(options.GetRelativeHeight(), c.height);
        EXPECT_FLOAT_EQ(options.GetFlex(), c.flex);
        EXPECT_EQ(options.GetHPosition(), c.hPosition);
    }
    EXPECT_TRUE(publisher.ApplyCellOptions(nullptr, Attributes({{"id", "x"}})));

    CLayoutOptions options;
    ASSERT_TRUE(publisher.ApplyCellOptions(&options, Attributes({{"id", "o"}, {"flex", "3"}, {"h_align", "left"}})));
    EXPECT_EQ(ParamOf(model, "o.h_align")->GetValue(), 0);
    EXPECT_EQ(Text(*ParamOf(model, "o.v_align")), "center");
    IParam* flex = ParamOf(model, "o.flex");
    EXPECT_EQ(flex->GetInfo().GetMax(), 100);
    EXPECT_EQ(Text(*flex), "3");
    flex->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FLOAT_EQ(options.GetFlex(), 3.0f);
}

// One margin write places the following cells again.
TEST_F(LayoutCellPublisherTest, AMarginWriteRelayoutsTheGroup)
{
    Require("*");
    auto& root = Make<CGroupLayoutCell>(0, 0, 0, 0, 0, kLayoutHorizontal);
    auto* row1 = new CGroupLayoutCell(10, 10, 0, 0, 0, kLayoutHorizontal);
    auto* next = new CGroupLayoutCell(10, 10, 0, 0, 0, kLayoutHorizontal);
    const auto attributes = Attributes({{"id", "row1"}});
    ASSERT_TRUE(publisher.ApplyGroupAttributes(*row1, attributes));
    ASSERT_TRUE(publisher.ApplyGroupAttributes(*next, Attributes({{"id", "next"}})));
    ASSERT_TRUE(publisher.ApplyCellOptions(root.AddCell(row1, CLayoutOptions(), true), attributes));
    root.AddCell(next, CLayoutOptions(), true);
    root.SetOrigin(C2DDoublePoint());
    IConstParam* position = Const("next.h_position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetValue(), 0) << "an empty group sizes to its margins";
    ParamOf(model, "row1.h_margin")->SetValue(5);
    EXPECT_EQ(position->GetValue(), 10);
}

TEST_F(LayoutCellPublisherTest, WidgetCellsTakeTheWidgetSizeAndPublishVisible)
{
    Require("*");
    const auto shape = CLayoutCellPublisher::ReadWidgetCellShape(
        Attributes({{"layout_type", "row"}, {"margin", "4"}, {"v_margin", "true"}}));
    EXPECT_EQ(shape.type, kLayoutHorizontal);
    EXPECT_EQ(shape.hMargin, 4);
    EXPECT_EQ(shape.vMargin, 1);
    EXPECT_EQ(CLayoutCellPublisher::ReadWidgetCellShape(Attributes({{"layout_type", "ROW"}})).type, kLayoutVertical);

    widget = std::make_unique<Velk::GUI::LightWidgets::CGraphicsLightWidget>(
        new Velk::Graphics::CColorDrawer(Velk::Graphics::CColor3{1, 2, 3}, true), true);
    widget->SetSize(C2DSize(101, 40));
    auto& root = Make<CGroupLayoutCell>(0, 0, 0, 0, 0, kLayoutVertical);
    auto* cell = new Velk::GUI::CLightWidgetLayoutCell(widget.get(), 0, 0, 0, kLayoutVertical);
    root.AddCell(cell, CLayoutOptions(), true);
    const auto attributes = Attributes({{"id", "w"}, {"height", "-1"}});
    CLayoutCellPublisher::ApplyWidgetCellSize(*cell, attributes, true, true, false, 2.0, C2DSize(101, 40));
    EXPECT_EQ(cell->GetFixedSize().width, 51) << "50.5 rounds away from zero";
    ASSERT_TRUE(publisher.ApplyGroupAttributes(*cell, attributes));
    ASSERT_TRUE(publisher.PublishWidgetVisible(*cell, attributes));
    root.SetOrigin(C2DDoublePoint());

    IParam* visible = ParamOf(model, "w.visible");
    ASSERT_NE(visible, nullptr);
    EXPECT_STREQ(visible->GetInfo().GetName(), "w.visible");
    EXPECT_EQ(Text(*visible), "Show");
    visible->SetValue(0);
    EXPECT_FALSE(widget->IsShown());
    ParamOf(model, "w.display")->SetValue(0);
    visible->SetValue(1);
    EXPECT_FALSE(widget->IsShown()) << "the cell is not displayed";
    ParamOf(model, "w.display")->SetValue(1);
    root.SetOrigin(C2DDoublePoint());
    EXPECT_TRUE(widget->IsShown());

    CLayoutCellPublisher::ApplyWidgetCellSize(*cell, attributes, false, true, false, 0.0, C2DSize(101, 40));
    EXPECT_EQ(cell->GetFixedSize().width, 0) << "no scale factor";
}

} // namespace
