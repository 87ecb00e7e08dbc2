#pragma once

#include "appengine/helpers/CCallbackHelper.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/links/IDisconnect.h"

namespace Velk::CoreUtilities {

// One event provider fed by two sources: its listeners hear every
// notification of either source. Sources (may be null) must outlive it or
// be let go of first with Disconnect.
class CEventProviderMux : public Velk::Core::CEventProvider, public virtual Velk::Core::IDisconnect
{
public:
    CEventProviderMux(Velk::Core::IEventProvider* first, Velk::Core::IEventProvider* second)
        : m_relay(this, &CEventProviderMux::Relay)
        , m_first(first, &m_relay)
        , m_second(second, &m_relay)
    {
    }
    ~CEventProviderMux() override = default;

    void Disconnect() override
    {
        m_first.Detach();
        m_second.Detach();
    }

private:
    void Relay() { Notify(); }

    Velk::Core::TCommand<CEventProviderMux> m_relay;
    CCallbackHelper m_first;
    CCallbackHelper m_second;
};

} // namespace Velk::CoreUtilities
