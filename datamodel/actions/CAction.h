#pragma once

#include "core/events/CEventProvider.h"
#include "core/ownership/TOwnership.h"
#include "datamodel/actions/CActionInfo.h"
#include "datamodel/actions/IAction.h"

#include <cstdint>

namespace Velk::DataModel::Objects {

// Turns a command into an action (single thread; other threads go through
// the action's multi-thread proxy).
class CAction : public virtual IConstActionWrapper
{
public:
    explicit CAction(Velk::Core::ICommand* command = nullptr, bool owned = false);
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;
    ~CAction() override;

    // Replaces the command; an owned previous command is destroyed.
    void SetCommand(Velk::Core::ICommand* command, bool owned);
    Velk::Core::ICommand* GetCommand() const { return m_command.Get(); }

    // ICommand: runs the command when enabled and connected. Nested runs
    // (the command executing this action again) count as one run.
    void Execute() override;

    // IConstAction
    bool IsRunning() const override { return m_runningCount != 0; }
    Velk::Core::IEventProvider& GetRunningEventProvider() const override { return m_runningEvents; }
    const IConstActionInfo& GetInfo() const override { return m_info; }

    // IConstEnable / IEnable
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableEvents; }
    void Enable(bool enabled) override { SetEnabled(enabled); }
    void SetEnabled(bool enabled);
    Velk::Core::IEventProvider& GetEnableEventProvider() const { return m_enableEvents; }

    // IDisconnect: drops the command (destroyed when owned).
    void Disconnect() override;

    // For the owner to name the action and give it an icon.
    CActionInfo& GetWritableInfo() { return m_info; }

protected:
    // For actions whose work goes on after Execute: one more (or one less)
    // run in progress; the running events fire when the count leaves or
    // reaches 0.
    void AddRunning(int32_t delta);

private:
    CActionInfo m_info;
    int32_t m_runningCount = 0;
    mutable Velk::Core::CEventProvider m_runningEvents;
    Velk::Core::TOwnership<Velk::Core::ICommand> m_command;
    mutable Velk::Core::CEventProvider m_enableEvents;
    bool m_enabled = true;
};

} // namespace Velk::DataModel::Objects
