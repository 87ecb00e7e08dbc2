#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "core/containers/CCharString.h"

#include <vector>

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::AppEngine::ModelActions {

// Runs a list of model actions in order, on the calling thread.
class CSequenceAction : public CBaseCustomAction
{
public:
    // Identifiers separated by ';' (empty items included).
    explicit CSequenceAction(const char* actionIds);
    ~CSequenceAction() override = default;

    void Execute() override;
    // Looks every item up, even after a failure; true when all resolved.
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

private:
    Velk::Core::CCharString m_actionIds;
    std::vector<Velk::DataModel::Objects::IConstAction*> m_actions;
};

// "Sequence": reads "action_ids".
class CSequenceActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CSequenceActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::ModelActions
