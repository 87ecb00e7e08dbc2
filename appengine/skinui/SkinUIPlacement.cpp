// Placement of widgets and windows in the build context, and the queue of
// commands that open them once the skin is complete.
#include "appengine/access/ContentBudgets.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/TOpenWidgetCommand.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/skinwidget/ISkinWidgetOpenList.h"
#include "core/ownership/TDestroyAdapter.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/layout/ILayoutCell.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"

#include <string>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;

namespace {

// Cells from this one up to its tree's root, counted up to one past the budget.
size_t LayoutDepth(Velk::Layout::ILayoutCell* cell)
{
    size_t depth = 0;
    for (; cell && depth <= ContentBudgets::kMaxLayoutDepth; cell = cell->GetParent())
        ++depth;
    return depth;
}

// The open list does not own its commands: the skin UI keeps them.
void Queue(ISkinUI* skinUI, ISkinWidgetOpenList* list, Velk::Core::TIReturnCommand<bool>* command)
{
    if (skinUI)
        skinUI->AddOwnedObject(new Velk::CoreUtilities::TDestroyAdapter<Velk::Core::TIReturnCommand<bool>>(command));
    list->AddCommand(command);
}

} // namespace

void H::AddOpenWindowCommand(Velk::GUI::IWindow* window)
{
    ISkinWidgetOpenList* list = GetOpenList();
    if (IsPrototypeBuild() || !list || !window)
        return;
    if (Velk::GUI::ILightWidget* light = GetLightWidgetHost())
        Queue(m_skinUI, list, new TOpenWindowCommand<Velk::GUI::ILightWidget>(light, window));
    else if (Velk::GUI::IWidget* widget = GetWidgetHost())
        Queue(m_skinUI, list, new TOpenWindowCommand<Velk::GUI::IWidget>(widget, window));
    else if (Velk::GUI::IWindow* host = GetWindowHost())
        Queue(m_skinUI, list, new TOpenWindowCommand<Velk::GUI::IWindow>(host, window));
}

void H::AddOpenWidgetCommand(Velk::GUI::IWidget* widget)
{
    ISkinWidgetOpenList* list = GetOpenList();
    if (IsPrototypeBuild() || !list || !widget)
        return;
    Velk::GUI::IWidget* after = GetLastCreated().lastWidget;
    if (Velk::GUI::ILightWidget* light = GetLightWidgetHost())
        Queue(m_skinUI, list, new TOpenWidgetCommand<Velk::GUI::ILightWidget>(light, widget, after));
    else if (Velk::GUI::IWidget* parent = GetWidgetHost())
        Queue(m_skinUI, list, new TOpenWidgetCommand<Velk::GUI::IWidget>(parent, widget, after));
    else if (Velk::GUI::IWindow* window = GetWindowHost())
        Queue(m_skinUI, list, new TOpenWidgetCommand<Velk::GUI::IWindow>(window, widget, after));
}

bool H::AttachLightWidget(Velk::GUI::ILightWidget* widget, const Attributes& attributes, bool mouseSensitive,
                          bool resizable, bool layoutFlag1, bool layoutFlag2, bool registerWidget)
{
    if (!widget)
        return false;
    Velk::GUI::ILightWidget* parent = GetLightWidgetHost();
    if (!parent || !m_rootState.lightWidgets || IsAttributeTrue(attributes, "system_widget")) {
        auto* adapter = new Velk::GUI::CLightWidgetAdapter(widget, registerWidget);
        if (m_skinUI)
            m_skinUI->AddNativeWidget(adapter);
        const bool applied = ApplyNativeWidgetAttributes(*adapter, attributes, true);
        const bool attached =
            AttachWidget(adapter, widget, attributes, resizable, layoutFlag1, layoutFlag2, true, true);
        return applied && attached;
    }
    const bool applied = ApplyLightWidgetAttributes(*widget, attributes, mouseSensitive);
    Velk::GUI::CLightWidgetLayoutCell* cell =
        CreateLightWidgetCell(widget, attributes, resizable, layoutFlag1, layoutFlag2);
    SLayoutFrame frame = GetLastCreated();
    parent->AddChild(widget, false, frame.lastLightWidget);
    if (registerWidget && m_skinUI)
        m_skinUI->AddLightWidget(widget);
    SPlacementFrame placement{GetWindowHost(), GetWidgetHost(), widget, GetHostExtra()};
    frame.lastLightWidget = nullptr;
    PushPlacementContext(placement, frame);
    return applied && cell;
}

bool H::AttachWidget(Velk::GUI::IWidget* widget, Velk::GUI::ILightWidget* lightContent, const Attributes& attributes,
                     bool resizable, bool layoutFlag1, bool layoutFlag2, bool openBySkin, bool)
{
    if (!widget)
        return false;
    Velk::GUI::CWidgetLayoutCell* cell = CreateWidgetCell(widget, attributes, resizable, layoutFlag1, layoutFlag2);
    if (cell)
        cell->SetContext(GetLightWidgetHost());
    if (openBySkin && !widget->GetHandle())
        AddOpenWidgetCommand(widget);
    SLayoutFrame frame = GetLastCreated();
    frame.lastWidget = nullptr;
    frame.lastLightWidget = nullptr;
    PushPlacementContext(SPlacementFrame{GetWindowHost(), widget, lightContent, nullptr}, frame);
    return cell != nullptr;
}

bool H::AttachWindowWidget(Velk::GUI::IWidget* widget, const Attributes& attributes, bool resizable,
                           bool layoutFlag1, bool layoutFlag2, bool openBySkin, bool)
{
    if (!widget)
        return false;
    Velk::GUI::CWidgetLayoutCell* cell = CreateWidgetCell(widget, attributes, resizable, layoutFlag1, layoutFlag2);
    if (cell)
        cell->SetContext(GetLightWidgetHost());
    if (openBySkin && !widget->GetHandle()) {
        AddOpenWidgetCommand(widget);
        if (m_skinUI)
            if (auto* native = dynamic_cast<Velk::GUI::ISystemObjectDestroy*>(widget))
                m_skinUI->AddNativeWidget(native);
    }
    SLayoutFrame frame = GetLastCreated();
    frame.lastWidget = nullptr;
    frame.lastLightWidget = nullptr;
    PushPlacementContext(SPlacementFrame{GetWindowHost(), widget, nullptr, nullptr}, frame);
    return cell != nullptr;
}

bool H::AttachWindow(Velk::GUI::IWindow* window, const Attributes& attributes)
{
    // The controller's open list receives the window's own opening.
    const bool applied = ApplyWindowAttributes(window, attributes);
    AddLayoutCell(nullptr, attributes);
    if (window && !window->GetHandle()) {
        AddOpenWindowCommand(window);
        if (m_skinUI)
            m_skinUI->AddTopLevelObject(window);
    }
    PushPlacementContext(SPlacementFrame{window, nullptr, nullptr, nullptr}, SLayoutFrame{});
    return applied;
}

bool H::AddLayoutCell(Velk::Layout::IGroupLayoutCell* cell, const Attributes& attributes)
{
    Velk::Layout::IGroupLayoutCell* container = GetContainer();
    if (cell && container && LayoutDepth(container) >= ContentBudgets::kMaxLayoutDepth) {
        // The first refusal fails the load; the others, inside it or beside
        // it, add nothing to what the log says.
        const bool first = !m_layoutTooDeep;
        RefuseLayoutCell(cell);
        // What the element holds lands here too, and is refused the same way.
        m_containerStack.push_back(container);
        return !first;
    }
    const bool inRoot = !container || container == m_rootState.container;
    if (cell && !IsPrototypeBuild()) {
        // Laid out once, when the skin is complete: a cell added to a tree
        // that updates lays out and places again all that holds it.
        cell->SetAutoUpdate(false, false);
        // A cell added to one of this load's own is let go with it.
        if (!container || m_containerStack.empty())
            m_heldLayoutCells.push_back(cell);
    }
    bool result = true;
    if (container && cell) {
        // Cells directly under the root belong to the skin UI, the others
        // to their group.
        Velk::Layout::ILayoutOptions* options = container->AddCell(cell, Velk::Layout::CLayoutOptions(), !inRoot);
        result = ApplyCellOptions(options, attributes);
    }
    if (cell && inRoot && m_skinUI) {
        m_skinUI->AddLayoutCell(cell);
        if (!container) {
            cell->SetScale(cell->GetScale() * m_skinUI->GetScaleFactor());
            m_windows.push_back(cell);
        }
    }
    m_containerStack.push_back(cell);
    return result;
}

void H::RefuseLayoutCell(Velk::Layout::IGroupLayoutCell* cell)
{
    if (!m_layoutTooDeep) {
        m_layoutTooDeep = true;
        Log(0, ("Layout cells nested more than " + std::to_string(ContentBudgets::kMaxLayoutDepth) +
                " levels deep are not laid out")
                   .c_str());
    }
    // Outside every tree, but kept as long as the skin: the element may have
    // published the cell's values already.
    if (m_skinUI)
        m_skinUI->AddLayoutCell(cell);
    else
        m_refusedLayoutCells.emplace_back(cell);
}

void H::ReleaseLayoutCells()
{
    std::vector<Velk::Layout::ILayoutCell*> held;
    held.swap(m_heldLayoutCells);
    for (Velk::Layout::ILayoutCell* cell : held) {
        // Nothing held was laid out since it was added, and its widgets were
        // not listened to: every size is taken again.
        if (auto* own = dynamic_cast<Velk::Layout::CLayoutCell*>(cell))
            own->MarkLayoutDirty();
        cell->SetAutoUpdate(true, false);
    }
}

} // namespace Velk::AppEngine
