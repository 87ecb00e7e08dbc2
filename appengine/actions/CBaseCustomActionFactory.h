#pragma once

#include "appengine/factory/ICustomAction.h"

namespace Velk::AppEngine {

// The base of the custom action factories: it keeps the message log the
// factory reports its own errors to.
class CBaseCustomActionFactory : public virtual ICustomActionFactory
{
public:
    CBaseCustomActionFactory() = default;
    ~CBaseCustomActionFactory() override = default;

    Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log) override
    {
        Velk::Core::IMessageLog* previous = m_log;
        m_log = log;
        return previous;
    }

protected:
    Velk::Core::IMessageLog* GetMessageLog() const { return m_log; }

private:
    Velk::Core::IMessageLog* m_log = nullptr;
};

} // namespace Velk::AppEngine
