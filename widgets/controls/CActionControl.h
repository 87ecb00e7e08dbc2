#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/IEnable.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/capture/CCapture.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/links/TIConnect.h"

namespace Velk::DataModel::Controls {

// Binds a button to a model action (not owned): follows its enabled state
// and description, and captures the button's gesture. GUI thread only.
class CActionControl : public Velk::Core::CCapture,
                       public virtual Velk::Core::TIConnect<Velk::DataModel::Objects::IConstAction>,
                       public virtual Velk::Core::IConstEnable,
                       public virtual Velk::Core::IDisconnect
{
public:
    explicit CActionControl(Velk::DataModel::Objects::IConstAction* action = nullptr);
    CActionControl(const CActionControl&) = delete;
    CActionControl& operator=(const CActionControl&) = delete;
    ~CActionControl() override;

    void SetAction(Velk::DataModel::Objects::IConstAction* action);
    Velk::DataModel::Objects::IConstAction* GetAction() const { return m_action; }

    // An action was connected or replaced.
    Velk::Core::IEventProvider& GetActionConnectedEvent() const { return m_actionConnected; }
    Velk::Core::IEventProvider& GetDescriptionChangedEvent() const { return m_descriptionChanged; }

    // IConstEnable: the action's own state; false without action.
    bool IsEnabled() const override { return m_action && m_action->IsEnabled(); }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableChanged; }

    // TIConnect / IDisconnect
    void Connect(Velk::DataModel::Objects::IConstAction* action) override { SetAction(action); }
    void Disconnect() override { SetAction(nullptr); }

private:
    void Unlisten();
    void OnEnableChanged() { m_enableChanged.Notify(); }
    void OnDescriptionChanged() { m_descriptionChanged.Notify(); }

    Velk::Core::TCommand<CActionControl> m_enableCommand;
    Velk::Core::TCommand<CActionControl> m_descriptionCommand;
    Velk::DataModel::Objects::IConstAction* m_action = nullptr;
    mutable Velk::Core::CEventProvider m_actionConnected;
    mutable Velk::Core::CEventProvider m_enableChanged;
    mutable Velk::Core::CEventProvider m_descriptionChanged;
};

} // namespace Velk::DataModel::Controls
