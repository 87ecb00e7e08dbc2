#pragma once

// The framework's drag sources and drop targets: data providers and
// receivers by format name, with the state skins show (dragging, hovering,
// the current operation).
#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/events/ICommand.h"
#include "core/system/CEnable.h"
#include "gui/dragdrop/IDragDrop.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Velk::GUI {

class CDragDropSourceBase : public Velk::Core::CEnable, public virtual IDragDropSource
{
public:
    CDragDropSourceBase() = default;
    CDragDropSourceBase(const CDragDropSourceBase&) = delete;
    CDragDropSourceBase& operator=(const CDragDropSourceBase&) = delete;

    // Every name of the provider (not owned) that is new; whether there was one.
    bool AddDataProvider(IClipboardDataProvider* provider);
    // Run in order after a completed move (to remove what was moved).
    void AddMoveCommand(Velk::Core::ICommand* command);
    void SetAllowedOperations(int operations) { m_allowed = operations; }
    void SetDragImage(Velk::Graphics::I2DGraphics* image) { m_image = image; }

    FormatNamesIterator* BuildSupportedTypesIterator() override;
    bool SaveDataForType(Velk::System::IClipboard& clipboard, const char* formatName) override;
    bool SupportsType(const char* formatName) override;
    bool CanStartDrag(const Velk::Core::C2DPoint& point) override;
    Velk::Graphics::I2DGraphics* GetDragImage() override { return m_image; }
    void GetDragImageOrigin(Velk::Core::C2DPoint& origin) override { origin = Velk::Core::C2DPoint(); }
    int BeginDrag(const Velk::Core::C2DPoint& start, const IMouseEvent& event) override;
    bool GiveFeedback(int operation) override;
    void EndDrag(int operation) override;

    bool IsDragging() const { return m_dragging; }
    int GetCurrentOperation() const { return m_operation; }
    Velk::Core::IEventProvider* GetDraggingChangedEvent() { return &m_draggingChanged; }
    Velk::Core::IEventProvider* GetOperationChangedEvent() { return &m_operationChanged; }

private:
    void SetOperation(int operation);
    void SetDragging(bool dragging);

    std::map<Velk::Core::CCharString, IClipboardDataProvider*> m_providers;
    std::vector<Velk::Core::ICommand*> m_moveCommands;
    int m_operation = kDragDropNone;
    bool m_dragging = false;
    Velk::Core::CEventProvider m_draggingChanged;
    Velk::Core::CEventProvider m_operationChanged;
    Velk::Graphics::I2DGraphics* m_image = nullptr;
    int m_allowed = kDragDropCopy | kDragDropMove;
};

class CDragDropTargetBase : public Velk::Core::CEnable, public virtual IDragDropTarget
{
public:
    CDragDropTargetBase() = default;
    CDragDropTargetBase(const CDragDropTargetBase&) = delete;
    CDragDropTargetBase& operator=(const CDragDropTargetBase&) = delete;

    // The receiver is not owned; its data may be taken with the operations.
    bool AddDataReceiver(IClipboardDataReceiver* receiver, int operations);

    bool HitTest(const Velk::Core::C2DPoint& point) override;
    FormatNamesIterator* BuildSupportedTypesIterator() override;
    int DragEnter(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    int DragOver(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    void DragLeave() override;
    int QueryDrop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    int Drop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) override;

    bool IsHovering() const { return m_hovering; }
    int GetCurrentOperation() const { return m_operation; }
    Velk::Core::IEventProvider* GetHoveringChangedEvent() { return &m_hoveringChanged; }
    Velk::Core::IEventProvider* GetOperationChangedEvent() { return &m_operationChanged; }
    Velk::Core::IEventProvider* GetDroppedEvent() { return &m_dropped; }

private:
    int Hover(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed);
    void SetOperation(int operation);
    void SetHovering(bool hovering);

    std::vector<std::pair<IClipboardDataReceiver*, int>> m_receivers;
    std::set<Velk::Core::CCharString> m_accepted;
    int m_operation = kDragDropNone;
    bool m_hovering = false;
    Velk::Core::CEventProvider m_hoveringChanged;
    Velk::Core::CEventProvider m_operationChanged;
    Velk::Core::CEventProvider m_dropped;
};

} // namespace Velk::GUI
