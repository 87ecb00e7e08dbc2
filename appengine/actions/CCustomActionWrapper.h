#pragma once

#include "appengine/actions/ContentAccess.h"
#include "appengine/factory/ICustomAction.h"
#include "core/events/TCommand.h"
#include "datamodel/actions/CAction.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {

// Publishes a custom action as a model action. An action whose work goes on
// after Execute (it has completion events) is reported running from its run
// until as many completions as runs have come; any other only while it
// executes. Single thread: the completions come on the thread that runs the
// model's actions. A run is first asked of the window's authority by the
// classes of the action's type (ActionClasses.h); a refusal is told once.
class CCustomActionWrapper : public Velk::DataModel::Objects::CAction
{
public:
    // Takes the action (may be null). type: the name it was made by; id: its
    // identifier; log: where a refusal is told.
    explicit CCustomActionWrapper(ICustomAction* action, const char* type = nullptr, const char* id = nullptr,
                                  Velk::Core::IMessageLog* log = nullptr);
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
    const std::string m_type;
    const std::string m_id;
    unsigned m_classes = 0;
    std::shared_ptr<CSkinAuthority> m_authority;
    Velk::Core::IMessageLog* m_log;
    GUIActions::COnceLog m_refusals;
    Velk::Core::TCommand<CCustomActionWrapper> m_runCommand;
    Velk::Core::TCommand<CCustomActionWrapper>* m_completionListener = nullptr;
};

} // namespace Velk::AppEngine
