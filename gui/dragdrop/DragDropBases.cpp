#include "gui/dragdrop/DragDropBases.h"

#include "core/containers/TStdConstValueIterator.h"
#include "gui/core/Events.h"

#include <memory>

namespace Velk::GUI {

int ChooseOperation(const IMouseEvent& event, int allowed)
{
    if (event.IsModifierDown(kModifierCtrl) && (allowed & kDragDropCopy))
        return kDragDropCopy;
    if (event.IsModifierDown(kModifierAlt) && (allowed & kDragDropLink))
        return kDragDropLink;
    for (int operation : {kDragDropMove, kDragDropCopy, kDragDropLink})
        if (allowed & operation)
            return operation;
    return kDragDropNone;
}

bool CDragDropSourceBase::AddDataProvider(IClipboardDataProvider* provider)
{
    if (!provider)
        return false;
    std::unique_ptr<FormatNamesIterator> names(provider->BuildSupportedTypesIterator());
    bool added = false;
    if (names)
        for (names->Start(); !names->IsDone(); names->Next())
            if (const char* name = names->GetValue())
                added = m_providers.emplace(Velk::Core::CCharString(name), provider).second || added;
    return added;
}

void CDragDropSourceBase::AddMoveCommand(Velk::Core::ICommand* command)
{
    if (command)
        m_moveCommands.push_back(command);
}

FormatNamesIterator* CDragDropSourceBase::BuildSupportedTypesIterator()
{
    return new Velk::Containers::TStdConstValueIterator<decltype(m_providers)>(m_providers);
}

bool CDragDropSourceBase::SaveDataForType(Velk::System::IClipboard& clipboard, const char* formatName)
{
    auto it = m_providers.find(Velk::Core::CCharString(formatName));
    return it != m_providers.end() && it->second && it->second->SaveDataForType(clipboard, formatName);
}

bool CDragDropSourceBase::SupportsType(const char* formatName)
{
    auto it = m_providers.find(Velk::Core::CCharString(formatName));
    return it != m_providers.end() && it->second;
}

bool CDragDropSourceBase::CanStartDrag(const Velk::Core::C2DPoint&)
{
    return IsEnabled();
}

void CDragDropSourceBase::SetOperation(int operation)
{
    if (operation == m_operation)
        return;
    m_operation = operation;
    m_operationChanged.Notify();
}

void CDragDropSourceBase::SetDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    m_draggingChanged.Notify();
}

int CDragDropSourceBase::BeginDrag(const Velk::Core::C2DPoint&, const IMouseEvent&)
{
    SetOperation(kDragDropNone);
    SetDragging(true);
    return m_allowed;
}

bool CDragDropSourceBase::GiveFeedback(int operation)
{
    SetOperation(operation);
    return false; // OLE shows its default cursors
}

void CDragDropSourceBase::EndDrag(int operation)
{
    SetOperation(operation);
    if (operation == kDragDropMove && (m_allowed & kDragDropMove))
        for (Velk::Core::ICommand* command : m_moveCommands)
            command->Execute();
    SetDragging(false);
    SetOperation(kDragDropNone);
}

bool CDragDropTargetBase::AddDataReceiver(IClipboardDataReceiver* receiver, int operations)
{
    if (!receiver)
        return false;
    m_receivers.emplace_back(receiver, operations);
    std::unique_ptr<FormatNamesIterator> names(receiver->BuildSupportedTypesIterator());
    if (names)
        for (names->Start(); !names->IsDone(); names->Next())
            if (const char* name = names->GetValue())
                m_accepted.insert(Velk::Core::CCharString(name));
    return true;
}

bool CDragDropTargetBase::HitTest(const Velk::Core::C2DPoint&)
{
    return IsEnabled();
}

FormatNamesIterator* CDragDropTargetBase::BuildSupportedTypesIterator()
{
    return new Velk::Containers::TStdConstValueIterator<decltype(m_accepted)>(m_accepted);
}

void CDragDropTargetBase::SetOperation(int operation)
{
    if (operation == m_operation)
        return;
    m_operation = operation;
    m_operationChanged.Notify();
}

void CDragDropTargetBase::SetHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_hoveringChanged.Notify();
}

int CDragDropTargetBase::Hover(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    int loadable = 0;
    for (const auto& [receiver, operations] : m_receivers)
        if (receiver->CanLoadData(data))
            loadable |= operations;
    const int operation = ChooseOperation(event, allowed & loadable);
    SetOperation(operation);
    if (operation != kDragDropNone)
        SetHovering(true);
    return operation;
}

int CDragDropTargetBase::DragEnter(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    return Hover(data, event, allowed);
}

int CDragDropTargetBase::DragOver(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    return Hover(data, event, allowed);
}

int CDragDropTargetBase::QueryDrop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    return Hover(data, event, allowed);
}

void CDragDropTargetBase::DragLeave()
{
    SetOperation(kDragDropNone);
    SetHovering(false);
}

int CDragDropTargetBase::Drop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    int operation = ChooseOperation(event, allowed);
    SetOperation(operation);
    m_dropped.Notify();
    // Nothing is taken for an operation of 0.
    bool loaded = false;
    if (operation != kDragDropNone)
        for (const auto& [receiver, operations] : m_receivers)
            if (receiver->CanLoadData(data))
                loaded = receiver->LoadData(data) || loaded;
    if (!loaded)
        operation = kDragDropNone;
    SetOperation(operation);
    SetHovering(false);
    SetOperation(kDragDropNone);
    return operation;
}

} // namespace Velk::GUI
