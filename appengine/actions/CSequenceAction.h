#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/TModelObjectRef.h"
#include "core/containers/CCharString.h"

#include <string>
#include <vector>

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::AppEngine::ModelActions {

// Runs a list of model actions in order, on the calling thread.
//
// A skin can name a sequence inside itself, directly or through others, or
// nest sequences so that a few lines expand to billions of actions. A
// sequence that would close a loop of sequences is refused when it connects;
// a run (a sequence with everything it starts on the calling thread) stops
// at kMaxSequenceLeafActions actions that are not sequences, or when
// sequences nest kMaxSequenceDepth deep (loops through other actions, or
// through more sequences than a check at connection looks at).
class CSequenceAction : public CBaseCustomAction
{
public:
    // Identifiers separated by ';' (empty items included); id is the
    // action's own identifier, for messages.
    explicit CSequenceAction(const char* actionIds, const char* id = nullptr);
    ~CSequenceAction() override = default;

    void Execute() override;
    // Looks every item up, even after a failure; true when all resolved.
    // False, with nothing to run, when an item leads back to this sequence.
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

    // The sequence a model action runs, or null for any other action.
    static CSequenceAction* Of(const Velk::DataModel::Objects::IConstAction* action);

private:
    // The identifiers from this sequence back to itself ("a -> b -> a"), or
    // "" when no connected sequence below it leads back.
    std::string FindLoop();
    // Closed: connected, and every sequence below is closed, so nothing
    // that connects later can be below it.
    void UpdateClosed();
    void Refuse(const std::string& text);
    // The sequence item i runs now, or null.
    CSequenceAction* SequenceAt(size_t i) const;

    Velk::Core::CCharString m_actionIds;
    std::string m_id;
    // Looked up when the sequence runs (see TModelObjectRef), and so is the
    // sequence an item runs: an item of a collection may go meanwhile.
    std::vector<TModelObjectRef<Velk::DataModel::Objects::IConstAction>> m_actions;
    // Per action: its identifier.
    std::vector<std::string> m_itemIds;
    bool m_connected = false;
    bool m_closed = false;
    bool m_runRefusalLogged = false;
};

// "Sequence": reads "action_ids" (and "id" for its messages).
class CSequenceActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CSequenceActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::ModelActions
