#include "appengine/actions/CCustomActionWrapper.h"

#include "appengine/access/ActionClasses.h"
#include "appengine/access/CSkinAuthority.h"
#include "core/events/IEventProvider.h"

namespace Velk::AppEngine {

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action, const char* type, const char* id,
                                           Velk::Core::IMessageLog* log)
    : m_action(action)
    , m_type(type ? type : "")
    , m_id(id && *id ? id : m_type)
    , m_authority(CSkinAuthority::GetCurrent() ? CSkinAuthority::GetCurrent() : std::make_shared<CSkinAuthority>())
    , m_log(log)
    , m_runCommand(this, &CCustomActionWrapper::Run)
{
    // The generic opens ask the authority where they open, with their own
    // line, and so does a message box (its text goes to the log instead);
    // every other class needing the user's input is asked here.
    if (FindActionClasses(m_type.c_str(), m_classes) && m_classes != ActionClass::kOpensDocument &&
        m_type != "DisplayMessageBox")
        m_classes &= ~unsigned(ActionClass::kOpensDocument);
    else
        m_classes = 0;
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
    if ((m_classes & kClassesNeedingUserInput) && !m_authority->MayRunAction(m_classes, this)) {
        GUIActions::ReportRefusal(m_refusals.To(m_log), m_id, InputRefusalReason(m_classes));
        return;
    }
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
