#pragma once

#include "appengine/model/CSkinModel.h"
#include "appengine/skinwidget/CWidgetOpenList.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/ownership/TOwnership.h"

#include <list>
#include <string>

namespace Velk::AppEngine {

// Everything a loaded skin owns besides its root widget: its model, what the
// element handler built (windows, native and light widgets, layout cells,
// objects, commands, fonts), its scale, refresh priority, open list, active
// state and the aggregated capture state of its controls. A child skin UI
// (a sub-skin, a collection item) is active only while its parent is, adds
// its captures to the parent's and is closed with it.
//
// Teardown runs in three steps: close (native windows destroyed), disconnect
// (everything detached; widgets stop sending events) and clear (the model's
// objects go first, then the widgets they kept pointers to).
class CGUISkinData : public virtual ISkinUI
{
public:
    CGUISkinData(Velk::System::ITimerProvider* timerProvider, Velk::System::IThreadInvoker* threadInvoker,
                 ISkinUI* parent = nullptr, ISkinModel::CustomPropertyContext* context = nullptr,
                 Velk::Core::IMessageLog* log = nullptr);
    ~CGUISkinData() override;
    CGUISkinData(const CGUISkinData&) = delete;
    CGUISkinData& operator=(const CGUISkinData&) = delete;

    virtual void SetGUIThreadInvoker(Velk::System::IThreadInvoker* invoker) { m_guiInvoker = invoker; }

    // ISkinUI
    void AddFontFile(const char* path) override;
    void AddTopLevelObject(Velk::GUI::ISystemObjectDestroy* object) override;
    void AddNativeWidget(Velk::GUI::ISystemObjectDestroy* widget) override;
    void AddLightWidget(Velk::GUI::ILightWidget* widget) override;
    void AddLayoutCell(Velk::Layout::ILayoutCell* cell) override;
    void AddOwnedObject(Velk::Core::IDestroy* object) override;
    void AddDisconnectCommand(Velk::Core::ICommand* command) override { AddOwnedCommand(command, true); }
    void AddCaptureSource(Velk::Core::IConstCapture* source) override;
    void RemoveCaptureSource(Velk::Core::IConstCapture* source) override;
    void AddCaptureSourceBegin(Velk::Core::IConstCapture* source) override;
    void AddCaptureSourceEnd(Velk::Core::IConstCapture* source) override;
    ISkinWidgetOpenList& GetOpenList() override { return m_openList; }
    void SetOpenListSource(ISkinWidgetOpenList* source) override;
    void AddCloseCommand(Velk::Core::ICommand* command) override;
    void RemoveCloseCommand(Velk::Core::ICommand* command) override;
    int GetRefreshPriority() const override { return m_refreshPriority; }
    void SetRefreshPriority(int priority) override { m_refreshPriority = priority; }
    double GetZoom() const override { return m_zoom; }
    // The scale the builders work at: the zoom times the screen's scale.
    double GetScaleFactor() const override { return m_zoom * m_scaleFactor; }
    const ISkinModel& GetSkinModel() const override { return m_model; }
    ISkinModel& GetSkinModel() override { return m_model; }
    Velk::System::IThreadInvoker* GetGUIThreadInvoker() const override { return m_guiInvoker; }
    bool IsActive() const override;
    Velk::Core::IEventProvider& GetActiveChangedEvent() override { return m_activeChanged; }
    void AddOwnedCommand(Velk::Core::ICommand* command, bool owned) override;
    void BuildWidgets(ISkinWidgetOpenList* list) override { SetOpenListSource(list); }
    // ICapture
    void BeginCapture() override;
    void EndCapture() override;
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_captureBegin; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_captureEnd; }
    bool IsCaptured() const override { return m_captureCount > 0; }
    // IDisconnect
    void Disconnect() override;

    // Own
    CSkinModel& GetModel() { return m_model; }
    void SetZoom(double zoom) { m_zoom = zoom; }
    // The window's DPI / 96.
    void SetScaleFactor(double scale) { m_scaleFactor = scale; }
    double GetScreenScaleFactor() const { return m_scaleFactor; }
    void SetActive(bool active);
    bool GetOwnActive() const { return m_active; }
    ISkinUI* GetParent() const { return m_parent; }
    void CloseAll();
    void Clear();
    int GetCaptureSourceCount() const { return int(m_captureSources.size()); }

private:
    void OnParentActiveChanged();
    // Changes the own flag; raises the event when IsActive changed.
    void ChangeActive(bool active);

    CSkinModel m_model;
    int m_refreshPriority = 0;
    double m_zoom = 1.0;
    double m_scaleFactor = 1.0;
    Velk::Core::TCommand<CGUISkinData> m_parentActiveRelay;
    std::list<Velk::GUI::ISystemObjectDestroy*> m_topLevelObjects;
    std::list<Velk::GUI::ISystemObjectDestroy*> m_nativeWidgets;
    std::list<Velk::GUI::ILightWidget*> m_lightWidgets;
    std::list<Velk::Layout::ILayoutCell*> m_layoutCells;
    std::list<Velk::Core::IDestroy*> m_ownedObjects;
    std::list<std::string> m_fontFiles;
    std::list<Velk::Core::IConstCapture*> m_captureSources;
    std::list<Velk::Core::ICommand*> m_closeCommands;
    std::list<Velk::Core::TOwnership<Velk::Core::ICommand>> m_disconnectCommands;
    Velk::System::IThreadInvoker* m_guiInvoker = nullptr;
    CWidgetOpenList m_openList;
    ISkinWidgetOpenList* m_openListSource = nullptr;
    int m_captureCount = 0;
    mutable Velk::Core::CEventProvider m_captureBegin;
    mutable Velk::Core::CEventProvider m_captureEnd;
    Velk::Core::TCommand<CGUISkinData> m_captureBeginRelay;
    Velk::Core::TCommand<CGUISkinData> m_captureEndRelay;
    Velk::Core::TCommand<CGUISkinData> m_closeRelay;
    ISkinUI* m_parent;
    bool m_active = false;
    Velk::Core::CEventProvider m_activeChanged;
    // Clear runs once at a time (a close command may unload again).
    bool m_clearing = false;
    // Closed since it was last shown or cleared.
    bool m_closed = false;
};

} // namespace Velk::AppEngine
