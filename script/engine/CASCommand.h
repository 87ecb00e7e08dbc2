#pragma once

#include "core/events/ICommand.h"
#include "core/ownership/TOwnership.h"
#include "script/engine/IASScript.h"

#include <memory>

namespace Velk::AngelScriptEngine {

// The command of a script action: runs its compiled script, or does nothing
// while it has none.
class CASCommand : public Velk::Core::ICommand
{
public:
    explicit CASCommand(IASScript* script = nullptr, bool owned = true, Velk::Core::IMessageLog* log = nullptr)
        : m_script(script, owned)
        , m_messageLog(log)
    {
    }

    void Execute() override
    {
        if (m_script)
            m_script->Run(m_messageLog);
    }

    // Destroys the previous script when it was owned.
    void SetScript(IASScript* script, bool owned) { m_script.Set(script, owned); }
    IASScript* GetScript() const { return m_script.Get(); }

    // Expires when the command goes: whoever keeps a command it does not own
    // can tell whether it is still there.
    std::weak_ptr<void> GetLifeToken() const { return m_life; }

private:
    std::shared_ptr<void> m_life = std::make_shared<char>(0);
    Velk::Core::TOwnership<IASScript> m_script;
    Velk::Core::IMessageLog* m_messageLog;
};

} // namespace Velk::AngelScriptEngine
