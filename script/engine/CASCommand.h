#pragma once

#include "core/events/ICommand.h"
#include "core/serialization/IMessageLog.h"
#include "core/ownership/TOwnership.h"
#include "script/engine/IASScript.h"

#include <memory>
#include <string>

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
        if (!m_script)
            return;
        Velk::Core::IMessageLog* target = m_messageLog ? m_messageLog : m_script->GetMessageLog();
        if (m_label.empty() || !target) {
            m_script->Run(m_messageLog);
            return;
        }
        CLabelledLog labelled(*target, m_label);
        m_script->Run(&labelled);
    }

    // Errors and warnings of a run start with "Script of '<label>': " (the
    // object the script belongs to, such as an action's identifier).
    void SetLabel(const char* label) { m_label = label ? label : ""; }

    // Destroys the previous script when it was owned.
    void SetScript(IASScript* script, bool owned) { m_script.Set(script, owned); }
    IASScript* GetScript() const { return m_script.Get(); }

    // Expires when the command goes: whoever keeps a command it does not own
    // can tell whether it is still there.
    std::weak_ptr<void> GetLifeToken() const { return m_life; }

private:
    class CLabelledLog : public Velk::Core::IMessageLog
    {
    public:
        CLabelledLog(Velk::Core::IMessageLog& target, const std::string& label) : m_target(target), m_label(label) {}
        void Log(int type, const char* text, int level) override
        {
            if (type > 1) {
                m_target.Log(type, text, level);
                return;
            }
            const std::string line = "Script of '" + m_label + "': " + (text ? text : "");
            m_target.Log(type, line.c_str(), level);
        }

    private:
        Velk::Core::IMessageLog& m_target;
        const std::string& m_label;
    };

    std::string m_label;
    std::shared_ptr<void> m_life = std::make_shared<char>(0);
    Velk::Core::TOwnership<IASScript> m_script;
    Velk::Core::IMessageLog* m_messageLog;
};

} // namespace Velk::AngelScriptEngine
