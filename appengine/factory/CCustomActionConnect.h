#pragma once

#include "core/events/TIReturnCommand.h"

namespace Velk::AppEngine {

class CSkinModelFactory;
class ICustomAction;

// The link command that connects a custom action to the model, with the
// factory's log set for the time of the connection.
class CCustomActionConnect : public virtual Velk::Core::TIReturnCommand<bool>
{
public:
    // Neither is owned.
    CCustomActionConnect(CSkinModelFactory& factory, ICustomAction& action)
        : m_factory(factory)
        , m_action(action)
    {
    }
    bool Execute() override;

private:
    CSkinModelFactory& m_factory;
    ICustomAction& m_action;
};

} // namespace Velk::AppEngine
