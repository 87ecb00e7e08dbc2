#pragma once

#include "core/events/IEventProvider.h"
#include "datamodel/links/IDisconnect.h"

namespace Velk::AppEngine {

// Runs a command on every notification of an event provider until it is
// disconnected or destroyed. Neither the provider nor the command is owned.
class CEventVantrel : public virtual Velk::Core::IDisconnect
{
public:
    CEventVantrel(Velk::Core::IEventProvider* provider, Velk::Core::ICommand* command)
        : m_provider(provider)
        , m_command(command)
    {
        if (m_provider && m_command)
            m_provider->AddListener(m_command);
    }
    ~CEventVantrel() override { Disconnect(); }
    CEventVantrel(const CEventVantrel&) = delete;
    CEventVantrel& operator=(const CEventVantrel&) = delete;

    void Disconnect() override
    {
        if (m_provider && m_command)
            m_provider->RemoveListener(m_command);
        m_provider = nullptr;
        m_command = nullptr;
    }

private:
    Velk::Core::IEventProvider* m_provider;
    Velk::Core::ICommand* m_command;
};

} // namespace Velk::AppEngine
