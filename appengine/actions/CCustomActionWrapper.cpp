#include "appengine/actions/CCustomActionWrapper.h"

#include "core/events/IEventProvider.h"

namespace Velk::AppEngine {

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action)
    : m_action(action)
    , m_runCommand(this, &CCustomActionWrapper::Run)
{
    SetCommand(&m_runCommand, false);
}

CCustomActionWrapper::~CCustomActionWrapper()
{
    if (m_completionListener && m_action)
        if (Velk::Core::IEventProvider* events = m_action->GetCompletionEvents())
            events->RemoveListener(static_cast<Velk::Core::ICommand*>(m_completionListener));
    delete m_completionListener;
    delete m_action;
    SetCommand(nullptr, false);
}

void CCustomActionWrapper::Run()
{
    if (!m_action)
        return;
    Velk::Core::IEventProvider* events = m_action->GetCompletionEvents();
    if (events && !m_completionListener) {
        m_completionListener = new Velk::Core::TCommand<CCustomActionWrapper>(this, &CCustomActionWrapper::OnCompleted);
        events->AddListener(static_cast<Velk::Core::ICommand*>(m_completionListener));
    }
    m_action->Execute();
    // Still running until its completion comes.
    if (m_completionListener)
        AddRunning(1);
}

void CCustomActionWrapper::OnCompleted()
{
    // A completion without a run in progress (one that began before we
    // listened) is not counted below zero.
    if (m_completionListener && IsRunning())
        AddRunning(-1);
}

void CCustomActionWrapper::Disconnect()
{
    if (!m_action)
        return;
    if (Velk::Core::IEventProvider* events = m_action->GetCompletionEvents(); events && m_completionListener) {
        events->RemoveListener(static_cast<Velk::Core::ICommand*>(m_completionListener));
        delete m_completionListener;
        m_completionListener = nullptr;
    }
    m_action->Disconnect();
}

} // namespace Velk::AppEngine
