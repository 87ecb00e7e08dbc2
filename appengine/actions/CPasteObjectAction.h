#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/ObjectExchange.h"
#include "appengine/actions/TModelObjectRef.h"
#include "core/events/TCommand.h"
#include "datamodel/links/IDisconnect.h"
#include "gui/dragdrop/IDragDrop.h"

#include <string>

namespace Velk::System {
class ITimerProvider;
}

namespace Velk::AppEngine::GUIActions {

// Reads one model object from a clipboard in the form its applicative type
// names; the model sleeps ("alive" 0) while the value changes.
class CObjectDataReceiver : public Velk::GUI::IClipboardDataReceiver, public Velk::Core::IDisconnect
{
public:
    CObjectDataReceiver(std::string applicativeType, std::string pasteContext);
    void SetObject(Velk::Runtime::IDynamicObject* object);
    void SetAlive(IWritableParam* alive) { m_alive = alive; }
    void Disconnect() override { SetObject(nullptr); }

    Velk::GUI::FormatNamesIterator* BuildSupportedTypesIterator() override;
    bool CanLoadData(Velk::System::IClipboard& clipboard) override;
    bool LoadData(Velk::System::IClipboard& clipboard) override;

private:
    std::string m_pasteContext;
    std::string m_applicativeType;
    IWritableParam* m_alive = nullptr;
    Velk::Runtime::IDynamicObject* m_object = nullptr;
    std::string m_dataType;
};

// Pastes into a model object; "<id>.enabled" follows whether the clipboard
// holds something it can paste (checked every 500 ms when the clipboard
// changed).
class CPasteObjectAction : public CBaseCustomAction
{
public:
    CPasteObjectAction(std::string objectId, std::string elementId, std::string applicativeType,
                       std::string pasteContext);
    ~CPasteObjectAction() override;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    // The timer's step.
    void Update();

private:
    std::string m_enabledParamId;
    CObjectDataReceiver m_receiver;
    Velk::System::ITimerProvider* m_timers = nullptr;
    std::string m_objectId;
    // Looked up when used (see TModelObjectRef); the receiver is handed them
    // each time.
    TModelObjectRef<Velk::Runtime::IDynamicObject> m_object;
    TModelObjectRef<IWritableParam> m_alive;
    TModelObjectRef<IWritableParam> m_enabled;
    bool m_timerAdded = false;
    int64_t m_lastSequence = -1;
    COnceErrorBox m_errorBox;
    Velk::Core::TCommand<CPasteObjectAction> m_update;
};

class CPasteObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPasteObjectActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::GUIActions
