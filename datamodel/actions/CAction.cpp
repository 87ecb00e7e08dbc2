#include "datamodel/actions/CAction.h"

#include "datamodel/actions/CModelRunScope.h"

namespace Velk::DataModel::Objects {

CAction::CAction(Velk::Core::ICommand* command, bool owned)
    : m_command(command, owned)
{
}

CAction::~CAction() = default;

void CAction::SetCommand(Velk::Core::ICommand* command, bool owned)
{
    m_command.Set(command, owned);
}

void CAction::Execute()
{
    if (!m_enabled || !m_command)
        return;
    const CModelRunScope running;
    if (m_runningCount++ == 0)
        m_runningEvents.Notify();
    // The count must come down even when the command throws.
    struct CRunningGuard
    {
        CAction& action;
        ~CRunningGuard()
        {
            if (--action.m_runningCount == 0)
                action.m_runningEvents.Notify();
        }
    } guard {*this};
    m_command->Execute();
}

void CAction::AddRunning(int32_t delta)
{
    const int32_t before = m_runningCount;
    m_runningCount += delta;
    if ((before == 0) != (m_runningCount == 0))
        m_runningEvents.Notify();
}

void CAction::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_enableEvents.Notify();
}

void CAction::Disconnect()
{
    m_command.Reset();
    m_command.Set(nullptr, false);
}

} // namespace Velk::DataModel::Objects
