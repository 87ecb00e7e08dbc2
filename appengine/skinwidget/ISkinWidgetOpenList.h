#pragma once

#include "core/events/TIReturnCommand.h"

namespace Velk::AppEngine {

// The commands that open a skin's native widgets and windows, queued while
// the skin is parsed and run once its model is complete. A list holds
// commands and child lists (a window's content, a sub-skin's widgets); as a
// command it runs every entry not yet done and answers whether all are done.
class ISkinWidgetOpenList : public virtual Velk::Core::TIReturnCommand<bool>
{
public:
    // Owned: destroyed with the list (or when the skin's list is cleared);
    // nothing runs now.
    virtual void AddCommand(Velk::Core::TIReturnCommand<bool>* command) = 0;
    // Not owned; runs the child at once when this list is open.
    virtual void AddChildList(ISkinWidgetOpenList* list) = 0;
    virtual void RemoveChildList(ISkinWidgetOpenList* list) = 0;
    // Marks every entry not done, child lists included.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Passed on to every child list.
    virtual void SetOpen(bool open) = 0;

    // The skin UI's names of the same operations.
    void AddObject(ISkinWidgetOpenList* list) { AddChildList(list); }
    void Remove(ISkinWidgetOpenList* list) { RemoveChildList(list); }
    void CloseAll() { Close(); }
    bool IsEnabled() const { return IsOpen(); }
    void SetEnabled(bool enabled) { SetOpen(enabled); }

    ~ISkinWidgetOpenList() override = default;
};

} // namespace Velk::AppEngine
