#pragma once

#include "datamodel/capture/ICapture.h"
#include "datamodel/links/IDisconnect.h"

namespace Velk::Core {
class ICommand;
class IDestroy;
class IEventProvider;
} // namespace Velk::Core

namespace Velk::System {
class IThreadInvoker;
}

namespace Velk::GUI {
class ILightWidget;
class ISystemObjectDestroy;
} // namespace Velk::GUI

namespace Velk::Layout {
class ILayoutCell;
}

namespace Velk::AppEngine {

class ISkinModel;
class ISkinWidgetOpenList;

// What a loaded skin owns besides its root widget, as the element handler
// sees it: everything registered here lives until the skin is unloaded,
// then is closed, disconnected and destroyed in that order. Its capture
// state is the aggregate of the capture sources registered with it.
class ISkinUI : public virtual Velk::Core::ICapture, public virtual Velk::Core::IDisconnect
{
public:
    // A font installed privately for the skin; uninstalled when it is cleared.
    virtual void AddFontFile(const char* path) = 0;
    // Windows and tooltips; owned.
    virtual void AddTopLevelObject(Velk::GUI::ISystemObjectDestroy* object) = 0;
    // Light widget adapters and native controls; owned.
    virtual void AddNativeWidget(Velk::GUI::ISystemObjectDestroy* widget) = 0;
    // Skin-owned light widgets placed in a parent light widget; owned.
    virtual void AddLightWidget(Velk::GUI::ILightWidget* widget) = 0;
    // The skin's top layout cells; owned.
    virtual void AddLayoutCell(Velk::Layout::ILayoutCell* cell) = 0;
    virtual void AddOwnedObject(Velk::Core::IDestroy* object) = 0;
    // Owned; run once and destroyed when the skin disconnects.
    virtual void AddDisconnectCommand(Velk::Core::ICommand* command) = 0;
    // Begin and end both count towards the skin's capture state.
    virtual void AddCaptureSource(Velk::Core::IConstCapture* source) = 0;
    virtual void RemoveCaptureSource(Velk::Core::IConstCapture* source) = 0;
    // The two halves of AddCaptureSource, for a source whose begin must be
    // heard before (and whose end after) something else subscribes to it.
    virtual void AddCaptureSourceBegin(Velk::Core::IConstCapture* source) = 0;
    virtual void AddCaptureSourceEnd(Velk::Core::IConstCapture* source) = 0;
    virtual ISkinWidgetOpenList& GetOpenList() = 0;
    // With a source, the skin's widgets open with it; with none, they open now.
    virtual void SetOpenListSource(ISkinWidgetOpenList* source) = 0;
    // Not owned; run when the skin closes (a child skin closes this way).
    virtual void AddCloseCommand(Velk::Core::ICommand* command) = 0;
    virtual void RemoveCloseCommand(Velk::Core::ICommand* command) = 0;
    // 0 low, 1 normal, 2 high.
    virtual int GetRefreshPriority() const = 0;
    virtual void SetRefreshPriority(int priority) = 0;
    virtual double GetZoom() const = 0;
    // The window's DPI scale.
    virtual double GetScaleFactor() const = 0;
    virtual const ISkinModel& GetSkinModel() const = 0;
    virtual ISkinModel& GetSkinModel() = 0;
    // The hosting widget's window thread; null before it is known.
    virtual Velk::System::IThreadInvoker* GetGUIThreadInvoker() const = 0;
    // Own flag and, for a child skin, the parent's.
    virtual bool IsActive() const = 0;
    virtual Velk::Core::IEventProvider& GetActiveChangedEvent() = 0;

    // A clean-up command run when the skin is unloaded; destroyed afterwards
    // when owned.
    virtual void AddOwnedCommand(Velk::Core::ICommand* command, bool owned) = 0;
    // Opens the widgets the skin queued: attached to the given list (a window
    // or a parent skin opens them), or at once with none.
    virtual void BuildWidgets(ISkinWidgetOpenList* list) = 0;
    ISkinWidgetOpenList& GetWidgetOpenList() { return GetOpenList(); }

    ~ISkinUI() override = default;
};

} // namespace Velk::AppEngine
