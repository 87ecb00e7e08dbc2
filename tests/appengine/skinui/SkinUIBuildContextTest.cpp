#include "core/attributes/CNamedAttributes.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"

#include <gtest/gtest.h>

using namespace SkinUITest;
using Velk::AppEngine::CSkinUIElementsHandler;
using Velk::Containers::CNamedAttributes;

namespace {

using Frame = CSkinUIElementsHandler::SPlacementFrame;
using Layout = CSkinUIElementsHandler::SLayoutFrame;

// Placement only compares the pointers it carries.
template <class T>
T* Fake(uintptr_t n)
{
    return reinterpret_cast<T*>(n * 64);
}

class BuildContextTest : public ::testing::Test
{
protected:
    BuildContextTest() : parser(&log), host(&log), handler(&log, &parser, &host.ui, nullptr, nullptr)
    {
        handler.SetHandlerState(CSkinUIElementsHandler::CHandlerState());
    }

    CRecordingLog log;
    Velk::AppEngine::CSkinParser parser;
    CFakeSkinWidget host;
    CSkinUIElementsHandler handler;
};

TEST_F(BuildContextTest, AClosedNativeWidgetBecomesItsLevelsInsertionPoint)
{
    auto* parent = Fake<Velk::GUI::IWidget>(1);
    auto* child = Fake<Velk::GUI::IWidget>(2);
    auto* content = Fake<Velk::GUI::ILightWidget>(3);
    handler.PushPlacementContext(Frame{nullptr, parent, nullptr, nullptr}, Layout{});
    handler.PushPlacementContext(Frame{nullptr, child, content, nullptr}, Layout{});
    handler.PopPlacementContext();
    EXPECT_EQ(child, handler.GetLastCreated().lastWidget);
    EXPECT_EQ(content, handler.GetLastCreated().lastLightWidget);

    // A layout level without a native widget of its own passes on the last
    // native widget created inside it.
    auto* inner = Fake<Velk::GUI::IWidget>(4);
    handler.PushPlacementContext(Frame{nullptr, parent, nullptr, nullptr}, Layout{});
    handler.PushPlacementContext(Frame{nullptr, inner, nullptr, nullptr}, Layout{});
    handler.PopPlacementContext();
    handler.PopPlacementContext();
    EXPECT_EQ(inner, handler.GetLastCreated().lastWidget);

    // ... and leaves the point alone when it created none.
    handler.PushPlacementContext(Frame{nullptr, parent, nullptr, nullptr}, Layout{});
    handler.PopPlacementContext();
    EXPECT_EQ(inner, handler.GetLastCreated().lastWidget);
}

TEST_F(BuildContextTest, ALightInsertionPointNeedsANativeParent)
{
    auto* content = Fake<Velk::GUI::ILightWidget>(5);
    handler.PushPlacementContext(Frame{nullptr, nullptr, content, nullptr}, Layout{});
    handler.PopPlacementContext();
    EXPECT_EQ(nullptr, handler.GetLastCreated().lastLightWidget);
}

TEST_F(BuildContextTest, EmptyStacksFallBackToTheRootState)
{
    handler.PopPlacementContext();
    handler.PopStyleContext();
    handler.Pop3DContext();
    EXPECT_EQ(handler.GetRootState().font.get(), handler.GetCurrentFont());
    EXPECT_EQ(handler.GetRootState().textColor, handler.GetTextColor());
    EXPECT_EQ(&host.ui.GetOpenList(), handler.GetOpenList());
    EXPECT_EQ(nullptr, handler.GetWidgetHost());
}

TEST_F(BuildContextTest, SnapshotsOwnTheirFontAndCarryNoOpenListInAPrototype)
{
    handler.PushStyleContext(CNamedAttributes(), false);
    handler.GetCurrentFont()->GetDescription().SetSize(23, 1);
    CSkinUIElementsHandler::CHandlerState state = handler.GetHandlerState();
    EXPECT_EQ(23, state.font->GetDescription().GetSize());
    EXPECT_NE(handler.GetCurrentFont(), state.font.get());
    EXPECT_EQ(&host.ui.GetOpenList(), state.openList);
    handler.GetModelFactory().SetPrototypeBuild(true);
    EXPECT_EQ(nullptr, handler.GetHandlerState().openList);
    handler.GetModelFactory().SetPrototypeBuild(false);
    // A copy of a snapshot is a snapshot of its own.
    CSkinUIElementsHandler::CHandlerState copy = state;
    state.font.reset();
    EXPECT_EQ(23, copy.font->GetDescription().GetSize());
}

TEST_F(BuildContextTest, ACellOutsideAnyContainerIsATopLevelCellOfTheSkin)
{
    host.ui.SetScaleFactor(2.0);
    auto* top = new Velk::Layout::CGroupLayoutCell(10, 10, 0, 0, 0, Velk::Layout::kLayoutVertical);
    top->Show(false);
    ASSERT_TRUE(handler.AddLayoutCell(top, CNamedAttributes()));
    EXPECT_DOUBLE_EQ(2.0, top->GetScale());
    EXPECT_EQ(top, handler.GetContainer());
    // Nested cells belong to their group.
    auto* inner = new Velk::Layout::CGroupLayoutCell(5, 5, 0, 0, 0, Velk::Layout::kLayoutVertical);
    ASSERT_TRUE(handler.AddLayoutCell(inner, CNamedAttributes()));
    EXPECT_EQ(top, inner->GetParent());
    EXPECT_DOUBLE_EQ(2.0, inner->GetGlobalScale());
    handler.PopStyleContext();
    handler.PopStyleContext();
    EXPECT_TRUE(handler.CompleteSkin());
    EXPECT_TRUE(top->IsShown());
    EXPECT_TRUE(log.Has(2, "Building widgets..."));
}

TEST_F(BuildContextTest, EndCommandsBalanceTheirStarts)
{
    const size_t fonts = handler.GetFontDepth();
    handler.PushStyleContext(CNamedAttributes(), false);
    EXPECT_TRUE(handler.EndTableRow());
    EXPECT_EQ(fonts, handler.GetFontDepth());
    handler.PushStyleContext(CNamedAttributes(), false);
    handler.PushPlacementContext(Frame{}, Layout{});
    EXPECT_TRUE(handler.EndWidget());
    EXPECT_EQ(0u, handler.GetPlacementDepth());
    EXPECT_EQ(fonts, handler.GetFontDepth());
    // Leftovers of an unbalanced skin go with the reset.
    handler.PushStyleContext(CNamedAttributes(), false);
    handler.PushPlacementContext(Frame{}, Layout{});
    handler.ClearBuildContext();
    EXPECT_EQ(0u, handler.GetPlacementDepth());
    EXPECT_EQ(0u, handler.GetFontDepth());
}

TEST_F(BuildContextTest, WindowContentAttributes)
{
    CNamedAttributes window;
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position", "width"})
        window.SetValue(name, "1");
    window.SetValue("id", "w");
    CNamedAttributes content;
    CSkinUIElementsHandler::MakeWindowContentAttributes(content, window);
    EXPECT_STREQ("w.content", content.GetValue("id"));
    EXPECT_STREQ("true", content.GetValue("mouse_sensitive"));
    EXPECT_STREQ("1", content.GetValue("width"));
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
        EXPECT_EQ(nullptr, content.GetValue(name)) << name;
    window.Remove("id");
    CNamedAttributes anonymous;
    CSkinUIElementsHandler::MakeWindowContentAttributes(anonymous, window);
    EXPECT_EQ(nullptr, anonymous.GetValue("id"));
}

TEST_F(BuildContextTest, PreParseCollectsDragAndDropIdentifiers)
{
    CNamedAttributes attributes;
    attributes.SetValue("drag_source_ids", "a;b");
    attributes.SetValue("drop_target_ids", "");
    attributes.SetValue("dropped_file_path_string_ids", "p");
    handler.CollectDragDropIds(attributes);
    auto& factory = handler.GetModelFactory();
    for (const char* id : {"a", "b", "alive", "p"})
        EXPECT_TRUE(factory.IsRequired(id)) << id;
    EXPECT_FALSE(factory.IsRequired("c"));
}

} // namespace
