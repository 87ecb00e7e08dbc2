#pragma once

#include "core/events/IEventProvider.h"

namespace Velk::CoreUtilities {

// A listener registration that lasts as long as the helper: the command is
// added to the provider at construction and removed (never destroyed) at
// destruction. Neither is owned.
class CCallbackHelper
{
public:
    CCallbackHelper(Velk::Core::IEventProvider* provider, Velk::Core::ICommand* command)
        : m_provider(provider)
        , m_command(command)
    {
        if (m_provider && m_command)
            m_provider->AddListener(m_command);
    }
    virtual ~CCallbackHelper() { Detach(); }
    // Removes the registration now; the helper then never touches the
    // provider again.
    void Detach()
    {
        if (m_provider && m_command)
            m_provider->RemoveListener(m_command);
        m_provider = nullptr;
    }
    CCallbackHelper(const CCallbackHelper&) = delete;
    CCallbackHelper& operator=(const CCallbackHelper&) = delete;

    Velk::Core::IEventProvider* GetProvider() const { return m_provider; }
    Velk::Core::ICommand* GetCommand() const { return m_command; }

private:
    Velk::Core::IEventProvider* m_provider;
    Velk::Core::ICommand* m_command;
};

} // namespace Velk::CoreUtilities
