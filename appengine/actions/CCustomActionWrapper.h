#pragma once

#include "appengine/factory/ICustomAction.h"
#include "core/events/TCommand.h"
#include "datamodel/actions/CAction.h"

namespace Velk::AppEngine {

// Publishes a custom action as a model action. An action whose work goes on
// after Execute (it has completion events) is reported running from its run
// until as many completions as runs have come; any other only while it
// executes. Single thread: the completions come on the thread that runs the
// model's actions.
class CCustomActionWrapper : public Velk::DataModel::Objects::CAction
{
public:
    // Takes the action (may be null).
    explicit CCustomActionWrapper(ICustomAction* action);
    ~CCustomActionWrapper() override;
    CCustomActionWrapper(const CCustomActionWrapper&) = delete;
    CCustomActionWrapper& operator=(const CCustomActionWrapper&) = delete;

    ICustomAction* GetCustomAction() const { return m_action; }

    // Leaves the completion events and disconnects the action; the run
    // command stays.
    void Disconnect() override;

private:
    void Run();
    void OnCompleted();

    ICustomAction* m_action;
    Velk::Core::TCommand<CCustomActionWrapper> m_runCommand;
    Velk::Core::TCommand<CCustomActionWrapper>* m_completionListener = nullptr;
};

} // namespace Velk::AppEngine
