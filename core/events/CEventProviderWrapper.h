#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"

namespace Velk::Core {

// A provider fed by an exchangeable source provider: every notification of
// the current source reaches the wrapper's own listeners, which stay
// registered with the wrapper whatever the source.
class CEventProviderWrapper : public CEventProvider
{
public:
    CEventProviderWrapper();
    ~CEventProviderWrapper() override;

    // Detaches from the current source (if any) and attaches to the new one
    // (if not null). The source is not owned.
    virtual void SetSource(IEventProvider* source);
    IEventProvider* GetSource() const { return m_source; }

private:
    void OnSourceNotify();

    IEventProvider* m_source = nullptr;
    TCommand<CEventProviderWrapper> m_command;
};

} // namespace Velk::Core
