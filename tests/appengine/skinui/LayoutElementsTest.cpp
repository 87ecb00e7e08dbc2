#include "tests/appengine/AppEngineTestSupport.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/ParamInfoLookup.h"
#include "appengine/skinwidget/CGUISkinData.h"
#include "datamodel/actions/CAction.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "gui/layout/CTableLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "widgets/controls/CActionControl.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/controls/CStringControl.h"

#include <memory>

using namespace AppEngineTest;
using Velk::Core::C2DDoublePoint;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::Layout::CGroupLayoutCell;
using Velk::Layout::CTableLayoutCell;

namespace {

CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    CNamedAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.SetValue(name, value);
    return attributes;
}

C2DSize SizeOf(const Velk::Layout::ILayoutCell& cell)
{
    C2DSize size;
    cell.GetSize(size);
    return size;
}

class LayoutElementsTest : public ::testing::Test
{
protected:
    LayoutElementsTest()
        : parser(&log)
        , ui(std::make_unique<CGUISkinData>(nullptr, nullptr, nullptr, nullptr, &log))
        , handler(std::make_unique<CSkinUIElementsHandler>(&log, &parser, ui.get(), nullptr, nullptr))
    {
        ui->GetSkinModel().GetRequiredIdSet().AddIdentifier("*");
    }

    CSkinModel& Model() { return dynamic_cast<CSkinModel&>(ui->GetSkinModel()); }
    CGroupLayoutCell* Group() { return dynamic_cast<CGroupLayoutCell*>(handler->GetContainer()); }
    // Ends the load's hold on layout, as a complete skin does, and lays out
    // the skin's first top cell at the origin.
    void Place(Velk::Layout::ILayoutCell& top)
    {
        handler->ReleaseLayoutCells();
        top.SetOrigin(C2DDoublePoint());
    }

    CRecordingLog log;
    CSkinParser parser;
    // Widgets outlive the skin UI that holds their cells.
    std::vector<std::unique_ptr<Velk::GUI::LightWidgets::CGraphicsLightWidget>> widgets;
    std::unique_ptr<CGUISkinData> ui;
    std::unique_ptr<CSkinUIElementsHandler> handler;
};

TEST_F(LayoutElementsTest, GroupsTakeTheirTypeSizeAndMargins)
{
    struct SCase
    {
        const char* element;
        const char* layoutType;
        Velk::Layout::ELayoutType expected;
    };
    for (const SCase& c : {SCase{"CELL", "row", Velk::Layout::kLayoutHorizontal},
                           SCase{"CELL", "layer_stack", Velk::Layout::kLayoutStack},
                           SCase{"CELL", "ROW", Velk::Layout::kLayoutVertical},
                           SCase{"CELL", nullptr, Velk::Layout::kLayoutVertical},
                           SCase{"ROW", "layer_stack", Velk::Layout::kLayoutHorizontal},
                           SCase{"COLUMN", nullptr, Velk::Layout::kLayoutVertical},
                           SCase{"LAYER_STACK", nullptr, Velk::Layout::kLayoutStack}}) {
        CNamedAttributes attributes;
        if (c.layoutType)
            attributes.SetValue("layout_type", c.layoutType);
        const std::string element = c.element;
        const bool started = element == "CELL"     ? handler->StartCell(attributes)
                             : element == "ROW"    ? handler->StartRow(attributes)
                             : element == "COLUMN" ? handler->StartColumn(attributes)
                                                   : handler->StartLayerStack(attributes);
        ASSERT_TRUE(started) << element;
        ASSERT_NE(Group(), nullptr);
        EXPECT_EQ(Group()->GetLayoutType(), c.expected) << element << " " << (c.layoutType ? c.layoutType : "-");
        handler->EndLayout();
    }

    // A width keeps the group's width; a missing height sizes it from the
    // children; a width that is not a whole number counts as given but is 0.
    ASSERT_TRUE(handler->StartRow(Attributes({{"width", "200"}, {"margin", "3"}, {"v_margin", "5"}})));
    CGroupLayoutCell* row = Group();
    ASSERT_TRUE(handler->StartColumn(Attributes({{"width", "200px"}, {"height", "40"}})));
    CGroupLayoutCell* column = Group();
    handler->EndLayout();
    handler->EndLayout();
    Place(*row);
    EXPECT_EQ(row->GetHMargin(), 3);
    EXPECT_EQ(row->GetVMargin(), 5);
    EXPECT_EQ(SizeOf(*column), C2DSize(0, 40));
    EXPECT_EQ(SizeOf(*row), C2DSize(200, 50));
}

TEST_F(LayoutElementsTest, TablesSpaceTheirCellsAndRowsTakeTheirHeights)
{
    ASSERT_TRUE(handler->StartTable(Attributes({{"spacing", "4"}, {"v_spacing", "2"}})));
    auto* table = dynamic_cast<CTableLayoutCell*>(handler->GetContainer());
    ASSERT_NE(table, nullptr);
    std::vector<Velk::Layout::ILayoutCell*> cells;
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(handler->StartTableRow(Attributes({})));
        for (int column = 0; column < 2; ++column) {
            ASSERT_TRUE(handler->StartColumn(Attributes({{"width", "10"}, {"height", "10"}})));
            cells.push_back(handler->GetContainer());
            handler->EndLayout();
        }
        handler->EndTableRow();
    }
    handler->EndTable();
    Place(*table);
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(table->GetColumnCount(), 2);
    EXPECT_EQ(cells[1]->GetPosition(), C2DPoint(14, 0)) << "horizontal spacing 4";
    EXPECT_EQ(SizeOf(*table), C2DSize(24, 22)) << "vertical spacing 2";

    struct SCase
    {
        const char* height;
        double ratio;
        int fixed;
    };
    ASSERT_TRUE(handler->StartTable(Attributes({{"width", "100"}})));
    auto* second = dynamic_cast<CTableLayoutCell*>(handler->GetContainer());
    for (const SCase& c : {SCase{"50%", 0.5, -1}, SCase{"30", -1.0, 30}, SCase{"abc", -1.0, -1},
                           SCase{"-7", -1.0, -1}, SCase{"1e300%", 1000.0, -1}, SCase{"1e400%", -1.0, -1}}) {
        ASSERT_TRUE(handler->StartTableRow(Attributes({{"height", c.height}, {"flex", "2"}})));
        auto* row = static_cast<CTableLayoutCell::CRow*>(second->GetRowInsertionPoint());
        ASSERT_NE(row, nullptr);
        EXPECT_DOUBLE_EQ(row->m_relativeHeight, c.ratio) << c.height;
        EXPECT_EQ(row->m_height, c.fixed) << c.height;
        EXPECT_DOUBLE_EQ(row->m_flex, 2.0);
        handler->EndTableRow();
    }
    handler->EndTable();
    Place(*second);
    EXPECT_EQ(SizeOf(*second).width, 100);
}

TEST_F(LayoutElementsTest, ATableRowOutsideATableIsAnError)
{
    const size_t fonts = handler->GetFontDepth();
    EXPECT_FALSE(handler->StartTableRow(Attributes({{"height", "10"}})));
    EXPECT_TRUE(log.Has(0, "Cannot TABLE_ROW element outside a TABLE element."));
    handler->EndTableRow();
    EXPECT_EQ(handler->GetFontDepth(), fonts) << "the end command balances the start";
}

TEST_F(LayoutElementsTest, AMarginWriteRelayoutsTheRow)
{
    ASSERT_TRUE(handler->StartRow(Attributes({})));
    CGroupLayoutCell* outer = Group();
    ASSERT_TRUE(handler->StartRow(Attributes({{"id", "row1"}})));
    CGroupLayoutCell* row = Group();
    for (const char* id : {"a", "b"}) {
        ASSERT_TRUE(handler->StartColumn(Attributes({{"id", id}, {"width", "10"}, {"height", "10"}})));
        handler->EndLayout();
    }
    handler->EndLayout();
    ASSERT_TRUE(handler->StartColumn(Attributes({{"id", "c"}, {"width", "10"}, {"height", "10"}})));
    handler->EndLayout();
    handler->EndLayout();
    Place(*outer);
    IConstParam* b = Query<IConstParam>(Model().GetObjectsDictionary().GetObject("b.h_position"));
    IConstParam* c = Query<IConstParam>(Model().GetObjectsDictionary().GetObject("c.h_position"));
    ASSERT_TRUE(b && c);
    EXPECT_EQ(b->GetValue(), 10);
    EXPECT_EQ(c->GetValue(), 20);
    ParamOf(Model(), "row1.h_margin")->SetValue(6);
    EXPECT_EQ(SizeOf(*row).width, 32);
    EXPECT_EQ(c->GetValue(), 32) << "the sibling moves with the wider row";
    EXPECT_EQ(b->GetValue(), 10) << "positions are inside the row's margins";
    EXPECT_NE(ParamOf(Model(), "a.flex"), nullptr) << "the options of a cell in its group";
}

TEST_F(LayoutElementsTest, WidgetCellsMeasureTheWidgetAtThePixelScale)
{
    ASSERT_TRUE(handler->StartColumn(Attributes({{"scaling", "2"}})));
    CGroupLayoutCell* column = Group();
    const auto attributes = Attributes({{"id", "w"}, {"layout_type", "row"}, {"margin", "4"}});
    handler->PushStyleContext(attributes, false);
    widgets.push_back(std::make_unique<Velk::GUI::LightWidgets::CGraphicsLightWidget>(
        new Velk::Graphics::CColorDrawer(Velk::Graphics::CColor3{1, 2, 3}, true), true));
    auto* widget = widgets.back().get();
    widget->SetSize(C2DSize(101, 40));
    EXPECT_DOUBLE_EQ(handler->PixelScaleFactor(), 2.0);
    Velk::GUI::CLightWidgetLayoutCell* cell = handler->CreateLightWidgetCell(widget, attributes, true, true, true);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetFixedSize(), C2DSize(51, 20)) << "101 / 2 rounds away from zero";
    EXPECT_EQ(cell->GetLayoutType(), Velk::Layout::kLayoutHorizontal);
    EXPECT_EQ(cell->GetHMargin(), 4);
    EXPECT_EQ(handler->GetContainer(), cell) << "the widget's children go into its cell";
    handler->PopStyleContext();
    handler->EndLayout();
    Place(*column);

    IParam* visible = ParamOf(Model(), "w.visible");
    ASSERT_NE(visible, nullptr);
    char* text = visible->GetValueAsText();
    EXPECT_STREQ(text, "Show");
    delete[] text;
    visible->SetValue(0);
    EXPECT_FALSE(widget->IsShown());
    visible->SetValue(1);
    EXPECT_TRUE(widget->IsShown());
    EXPECT_NE(ParamOf(Model(), "w.h_align"), nullptr);
}

TEST_F(LayoutElementsTest, CellsAreLaidOutOnceTheLoadCompletesWithTheWidgetSizesOfThen)
{
    ASSERT_TRUE(handler->StartRow(Attributes({{"margin", "2"}})));
    CGroupLayoutCell* row = Group();
    ASSERT_TRUE(handler->StartColumn(Attributes({{"width", "10"}, {"height", "10"}})));
    handler->EndLayout();
    const auto attributes = Attributes({{"id", "w"}});
    handler->PushStyleContext(attributes, false);
    widgets.push_back(std::make_unique<Velk::GUI::LightWidgets::CGraphicsLightWidget>(
        new Velk::Graphics::CColorDrawer(Velk::Graphics::CColor3{1, 2, 3}, true), true));
    auto* widget = widgets.back().get();
    widget->SetSize(C2DSize(20, 8));
    Velk::GUI::CLightWidgetLayoutCell* cell = handler->CreateLightWidgetCell(widget, attributes, false, false, false);
    ASSERT_NE(cell, nullptr);
    handler->PopStyleContext();
    // Measured while the load runs, then the widget grows (a text set by the
    // model as it is built): nobody listens to it yet.
    cell->UpdateSize();
    widget->SetSize(C2DSize(30, 12));
    handler->EndLayout();
    EXPECT_EQ(SizeOf(*row), C2DSize(4, 0)) << "the size of the empty row: nothing is laid out before the load completes";
    Place(*row);
    EXPECT_EQ(SizeOf(*row), C2DSize(2 + 10 + 30 + 2, 2 + 12 + 2));
    EXPECT_EQ(cell->GetPosition(), C2DPoint(10, 0));
    widget->SetSize(C2DSize(40, 12));
    EXPECT_EQ(SizeOf(*row).width, 2 + 10 + 40 + 2) << "once complete, the cells follow their widgets";
}

TEST_F(LayoutElementsTest, ControlsConnectAtLinkTimeAndDisconnectWithTheSkin)
{
    Velk::DataModel::Controls::CStringViewer later;
    Velk::DataModel::Controls::CStringViewer missing;
    Velk::DataModel::Controls::CActionControl both;
    Velk::DataModel::Controls::CActionControl prefixed;
    Velk::DataModel::Controls::CParamControl wrongType;
    handler->BindString("string_id", later, Attributes({{"string_id", "title"}}));
    handler->BindString("string_id", missing, Attributes({}));
    handler->BindAction("action_id", both, Attributes({{"action", "go"}, {"action_id", "stop"}}));
    handler->BindAction("action_id", prefixed, Attributes({{"right_action_id", "stop"}}), "right_");
    handler->BindParam("param_id", wrongType, Attributes({{"x_param_id", "title"}}), "x_");
    // Declared after the elements that name them.
    Model().AddString("title", MakeString("hello"), nullptr, true);
    auto* go = new CAction();
    auto* stop = new CAction();
    Model().AddAction("go", go, nullptr, true);
    Model().AddAction("stop", stop, nullptr, true);

    EXPECT_FALSE(handler->GetModelFactory().LinkObjects()) << "one connection failed";
    EXPECT_STREQ(later.GetValue(), "hello");
    EXPECT_EQ(missing.GetString(), nullptr);
    EXPECT_TRUE(log.Has(0, ": Unknown identifier (object does not exist)."));
    EXPECT_EQ(both.GetAction(), go) << "\"action\" wins over \"action_id\"";
    EXPECT_EQ(prefixed.GetAction(), stop);
    EXPECT_TRUE(log.Has(0, "title: Unknown parameter identifier (wrong object type)."));
    EXPECT_EQ(wrongType.GetWritableParam(), nullptr);

    ui->Disconnect();
    EXPECT_EQ(later.GetString(), nullptr);
    EXPECT_EQ(both.GetAction(), nullptr);
}

TEST_F(LayoutElementsTest, ParameterDescriptionsAreFoundByIdentifier)
{
    Model().AddCaptureParam("gain", MakeParam("Gain", 0, 1, 0.5), nullptr, true);
    const auto& dictionary = Model().GetObjectsDictionary();
    const auto* info = GetParamInfoById(dictionary, "gain.info", true);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetName(), "Gain");
    EXPECT_EQ(GetParamInfoById(dictionary, "nothing", true), nullptr);
    EXPECT_TRUE(log.Has(0, "nothing: Unknown identifier (object does not exist)."));
    EXPECT_EQ(GetParamInfoById(dictionary, "gain.name", true), nullptr);
    EXPECT_TRUE(log.Has(0, "gain.name: Unknown parameter info identifier (wrong object type)."));
    EXPECT_EQ(GetParamInfoById(dictionary, nullptr, false), nullptr);
}

} // namespace
