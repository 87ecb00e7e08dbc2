#pragma once

#include "appengine/factory/ICustomAction.h"

namespace Velk::AppEngine {

// The base of every custom action: it keeps the message log it reports
// look-up failures to, and is finished when Execute returns (no completion
// events) unless an action says otherwise.
class CBaseCustomAction : public virtual ICustomAction
{
public:
    CBaseCustomAction() = default;
    ~CBaseCustomAction() override = default;

    Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log) override
    {
        Velk::Core::IMessageLog* previous = m_log;
        m_log = log;
        return previous;
    }
    Velk::Core::IEventProvider* GetCompletionEvents() override { return nullptr; }

protected:
    Velk::Core::IMessageLog* GetMessageLog() const { return m_log; }

private:
    Velk::Core::IMessageLog* m_log = nullptr;
};

} // namespace Velk::AppEngine
