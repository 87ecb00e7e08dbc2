#include "core/events/CEventProviderWrapper.h"

namespace Velk::Core {

CEventProviderWrapper::CEventProviderWrapper()
    : m_command(this, &CEventProviderWrapper::OnSourceNotify)
{
}

CEventProviderWrapper::~CEventProviderWrapper()
{
    if (m_source)
        m_source->RemoveListener(static_cast<ICommand*>(&m_command));
}

void CEventProviderWrapper::SetSource(IEventProvider* source)
{
    if (m_source)
        m_source->RemoveListener(static_cast<ICommand*>(&m_command));
    m_source = source;
    if (m_source)
        m_source->AddListener(static_cast<ICommand*>(&m_command));
}

void CEventProviderWrapper::OnSourceNotify()
{
    Notify();
}

} // namespace Velk::Core
