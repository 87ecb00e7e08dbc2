#pragma once

namespace Velk::Core {
class IEventProvider;
}

namespace Velk::Serialization {

// Undo/redo over the saved states of one object.
class IHistoryManager
{
public:
    virtual bool CanRedo() const = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    virtual void SaveState() = 0;
    virtual void UpdateState() = 0;
    virtual void ClearHistory() = 0;
    virtual bool IsRestoring() const = 0;
    virtual Velk::Core::IEventProvider* GetRedoEventProvider() = 0;
    virtual Velk::Core::IEventProvider* GetUndoEventProvider() = 0;
    virtual ~IHistoryManager() = default;
};

} // namespace Velk::Serialization
