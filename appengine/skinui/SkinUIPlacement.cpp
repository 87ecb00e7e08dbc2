// Placement of widgets and windows in the build context, and the queue of
// commands that open them once the skin is complete.
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/TOpenWidgetCommand.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/skinwidget/ISkinWidgetOpenList.h"
#include "core/ownership/TDestroyAdapter.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/layout/ILayoutCell.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;

namespace {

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
    const bool inRoot = !container || container == m_rootState.container;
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

} // namespace Velk::AppEngine
