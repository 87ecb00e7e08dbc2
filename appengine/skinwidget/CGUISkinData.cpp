#include "appengine/skinwidget/CGUISkinData.h"

#include "core/ownership/IDestroy.h"
#include "gui/core/IWidget.h"
#include "gui/layout/ILayoutCell.h"
#include "gui/lightwidgets/ILightWidget.h"
#include "widgets/fonts/PrivateFontFiles.h"

#include <algorithm>
#include <vector>

namespace Velk::AppEngine {

CGUISkinData::CGUISkinData(Velk::System::ITimerProvider* timerProvider, Velk::System::IThreadInvoker* threadInvoker,
                           ISkinUI* parent, ISkinModel::CustomPropertyContext* context, Velk::Core::IMessageLog* log)
    : m_model(timerProvider, threadInvoker, context, log)
    , m_parentActiveRelay(this, &CGUISkinData::OnParentActiveChanged)
    , m_captureBeginRelay(this, &CGUISkinData::BeginCapture)
    , m_captureEndRelay(this, &CGUISkinData::EndCapture)
    , m_closeRelay(this, &CGUISkinData::CloseAll)
    , m_parent(parent)
{
    if (m_parent) {
        // One window, one run budget: a sub-skin's or item's timers and
        // triggers spend the window's.
        m_model.SetRunBudget(m_parent->GetSkinModel().GetRunBudget());
        m_parent->GetActiveChangedEvent().AddListener(&m_parentActiveRelay);
        m_parent->AddCloseCommand(&m_closeRelay);
        m_guiInvoker = m_parent->GetGUIThreadInvoker();
        m_zoom = m_parent->GetZoom();
        m_scaleFactor = m_zoom > 0 ? m_parent->GetScaleFactor() / m_zoom : m_parent->GetScaleFactor();
    }
}

CGUISkinData::~CGUISkinData()
{
    if (m_parent) {
        m_parent->GetActiveChangedEvent().RemoveListener(&m_parentActiveRelay);
        m_parent->RemoveCloseCommand(&m_closeRelay);
    }
    Clear();
}

void CGUISkinData::AddFontFile(const char* path)
{
    m_fontFiles.emplace_back(path ? path : "");
}

void CGUISkinData::AddTopLevelObject(Velk::GUI::ISystemObjectDestroy* object)
{
    if (object)
        m_topLevelObjects.push_back(object);
}

void CGUISkinData::AddNativeWidget(Velk::GUI::ISystemObjectDestroy* widget)
{
    if (widget)
        m_nativeWidgets.push_back(widget);
}

void CGUISkinData::AddLightWidget(Velk::GUI::ILightWidget* widget)
{
    if (widget)
        m_lightWidgets.push_back(widget);
}

void CGUISkinData::AddLayoutCell(Velk::Layout::ILayoutCell* cell)
{
    if (cell)
        m_layoutCells.push_back(cell);
}

void CGUISkinData::AddOwnedObject(Velk::Core::IDestroy* object)
{
    if (object)
        m_ownedObjects.push_back(object);
}

void CGUISkinData::AddOwnedCommand(Velk::Core::ICommand* command, bool owned)
{
    if (command)
        m_disconnectCommands.emplace_back(command, owned);
}

void CGUISkinData::AddCaptureSource(Velk::Core::IConstCapture* source)
{
    AddCaptureSourceBegin(source);
    AddCaptureSourceEnd(source);
}

void CGUISkinData::AddCaptureSourceBegin(Velk::Core::IConstCapture* source)
{
    if (!source)
        return;
    m_captureSources.push_back(source);
    source->GetBeginCaptureEventProvider().AddListener(&m_captureBeginRelay);
}

void CGUISkinData::AddCaptureSourceEnd(Velk::Core::IConstCapture* source)
{
    if (source)
        source->GetEndCaptureEventProvider().AddListener(&m_captureEndRelay);
}

void CGUISkinData::RemoveCaptureSource(Velk::Core::IConstCapture* source)
{
    if (!source)
        return;
    const auto count = std::count(m_captureSources.begin(), m_captureSources.end(), source);
    m_captureSources.remove(source);
    // One subscription per registration; at least one, for a source whose
    // end half alone was added.
    for (long i = 0; i < std::max<long>(count, 1); ++i) {
        source->GetBeginCaptureEventProvider().RemoveListener(&m_captureBeginRelay);
        source->GetEndCaptureEventProvider().RemoveListener(&m_captureEndRelay);
    }
}

void CGUISkinData::BeginCapture()
{
    if (m_captureCount++ == 0)
        m_captureBegin.Notify();
}

void CGUISkinData::EndCapture()
{
    if (m_captureCount <= 0)
        return;
    if (--m_captureCount == 0)
        m_captureEnd.Notify();
}

void CGUISkinData::SetOpenListSource(ISkinWidgetOpenList* source)
{
    if (m_openListSource) {
        m_openListSource->RemoveChildList(&m_openList);
        m_openListSource = nullptr;
    }
    if (source && source != &m_openList) {
        m_openList.SetOpen(source->IsOpen());
        m_openListSource = source;
        source->AddChildList(&m_openList);
    } else {
        m_openList.Execute();
    }
}

void CGUISkinData::AddCloseCommand(Velk::Core::ICommand* command)
{
    if (command)
        m_closeCommands.push_back(command);
}

void CGUISkinData::RemoveCloseCommand(Velk::Core::ICommand* command)
{
    m_closeCommands.remove(command);
}

bool CGUISkinData::IsActive() const
{
    return m_active && (!m_parent || m_parent->IsActive());
}

void CGUISkinData::ChangeActive(bool active)
{
    const bool before = IsActive();
    m_active = active;
    if (IsActive() != before)
        m_activeChanged.Notify();
}

void CGUISkinData::SetActive(bool active)
{
    // Shown again: what opens now is closed again at the next close.
    if (active)
        m_closed = false;
    ChangeActive(active);
}

void CGUISkinData::OnParentActiveChanged()
{
    if (IsActive())
        m_closed = false;
    if (m_active)
        m_activeChanged.Notify();
}

void CGUISkinData::CloseAll()
{
    // An unload closes, then clears: the close commands run once.
    if (m_closed)
        return;
    m_closed = true;
    for (Velk::GUI::ISystemObjectDestroy* object : m_topLevelObjects)
        object->DestroySystemObject();
    for (Velk::GUI::ISystemObjectDestroy* widget : m_nativeWidgets)
        widget->DestroySystemObject();
    // A close command may remove itself (a child skin that goes).
    const std::vector<Velk::Core::ICommand*> commands(m_closeCommands.begin(), m_closeCommands.end());
    for (Velk::Core::ICommand* command : commands) {
        if (std::find(m_closeCommands.begin(), m_closeCommands.end(), command) != m_closeCommands.end())
            command->Execute();
    }
}

void CGUISkinData::Disconnect()
{
    for (Velk::Core::IConstCapture* source : m_captureSources) {
        source->GetBeginCaptureEventProvider().RemoveListener(&m_captureBeginRelay);
        source->GetEndCaptureEventProvider().RemoveListener(&m_captureEndRelay);
    }
    m_captureSources.clear();

    if (m_openListSource) {
        m_openListSource->RemoveChildList(&m_openList);
        m_openListSource = nullptr;
    }
    m_openList.Clear();

    m_model.DisconnectAll();

    if (m_active)
        ChangeActive(false);

    if (!m_layoutCells.empty()) {
        for (Velk::Layout::ILayoutCell* cell : m_layoutCells)
            cell->SetAutoUpdate(false, false);
        Velk::Layout::ILayoutCell* parent = m_layoutCells.front()->GetParent();
        const bool parentUpdates = parent && parent->IsAutoUpdate();
        if (parent)
            parent->SetAutoUpdate(false, false);
        for (Velk::Layout::ILayoutCell* cell : m_layoutCells)
            cell->Detach();
        if (parent && parentUpdates)
            parent->SetAutoUpdate(true, true);
    }

    // Out of the tree and out of the input manager: no more input reaches
    // the skin's widgets (their event publishers die with the model).
    for (Velk::GUI::ILightWidget* widget : m_lightWidgets)
        widget->SetParent(nullptr, false, nullptr);

    std::list<Velk::Core::TOwnership<Velk::Core::ICommand>> commands;
    commands.swap(m_disconnectCommands);
    for (auto& command : commands) {
        if (command)
            command->Execute();
    }
}

void CGUISkinData::Clear()
{
    if (m_clearing)
        return;
    m_clearing = true;
    CloseAll();
    Disconnect();
    // The model's adopted objects (event publishers among them) keep raw
    // pointers to widgets: they go while the widgets still exist.
    m_model.Clear();

    auto take = [](auto& list) {
        std::remove_reference_t<decltype(list)> taken;
        taken.swap(list);
        return taken;
    };
    for (Velk::Layout::ILayoutCell* cell : take(m_layoutCells))
        delete cell;
    for (Velk::Core::IDestroy* object : take(m_ownedObjects))
        delete object;
    for (Velk::GUI::ISystemObjectDestroy* object : take(m_topLevelObjects))
        delete object;
    for (Velk::GUI::ISystemObjectDestroy* widget : take(m_nativeWidgets))
        delete widget;
    for (Velk::GUI::ILightWidget* widget : take(m_lightWidgets))
        delete widget;
    for (const std::string& path : take(m_fontFiles))
        Velk::GUI::RemovePrivateFontFile(path.c_str());
    m_closed = false;
    m_clearing = false;
}

} // namespace Velk::AppEngine
