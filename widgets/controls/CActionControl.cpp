#include "widgets/controls/CActionControl.h"

#include "widgets/controls/CControlCapture.h"

namespace Velk::DataModel::Controls {

using Velk::DataModel::Objects::IConstAction;

CActionControl::CActionControl(IConstAction* action)
    : m_enableCommand(this, &CActionControl::OnEnableChanged)
    , m_descriptionCommand(this, &CActionControl::OnDescriptionChanged)
{
    SetAction(action);
}

CActionControl::~CActionControl()
{
    Unlisten();
}

void CActionControl::Unlisten()
{
    if (!m_action)
        return;
    RemoveListenerFrom(m_action->GetEnabledEventProvider(), &m_enableCommand);
    RemoveListenerFrom(m_action->GetInfo().GetEventProvider(), &m_descriptionCommand);
}

void CActionControl::SetAction(IConstAction* action)
{
    const bool wasEnabled = IsEnabled();
    Unlisten();
    m_action = action;
    if (!m_action)
        return;
    AddListenerTo(m_action->GetEnabledEventProvider(), &m_enableCommand);
    AddListenerTo(m_action->GetInfo().GetEventProvider(), &m_descriptionCommand);
    m_actionConnected.Notify();
    if (IsEnabled() != wasEnabled)
        m_enableChanged.Notify();
    m_descriptionChanged.Notify();
}

} // namespace Velk::DataModel::Controls
