#pragma once

#include "appengine/access/CSkinAuthority.h"
#include "appengine/factory/ICustomAction.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {

// The base of every custom action: it keeps the message log it reports
// look-up failures to, and is finished when Execute returns (no completion
// events) unless an action says otherwise.
class CBaseCustomAction : public virtual ICustomAction
{
public:
    // Made by the load of a skin window: what it reads, writes and is given
    // is that window's. Outside any, the action is a window of its own.
    CBaseCustomAction()
        : m_authority(CSkinAuthority::GetCurrent() ? CSkinAuthority::GetCurrent() : std::make_shared<CSkinAuthority>())
    {
    }
    ~CBaseCustomAction() override = default;

    Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log) override
    {
        Velk::Core::IMessageLog* previous = m_log;
        m_log = log;
        return previous;
    }
    Velk::Core::IEventProvider* GetCompletionEvents() override { return nullptr; }
    void SetContentContext(const char* skinFolder, Velk::Core::IMessageLog* runLog) override
    {
        m_skinFolder = skinFolder ? skinFolder : "";
        m_runLog = runLog;
    }

protected:
    Velk::Core::IMessageLog* GetMessageLog() const { return m_log; }
    // The folder of the skin that declares the action ("" when not known).
    const std::string& GetSkinFolder() const { return m_skinFolder; }
    // Where a refusal while running is reported: the log of the moment (set
    // while connecting), else the model's.
    Velk::Core::IMessageLog* GetRunLog() const { return m_log ? m_log : m_runLog; }
    // The log of the model the action runs in (null when not known).
    Velk::Core::IMessageLog* GetModelLog() const { return m_runLog; }
    // The authority of the skin window the action belongs to, which every
    // read, write and dialog answer asks or tells.
    CSkinAuthority& GetAuthority() const { return *m_authority; }

private:
    Velk::Core::IMessageLog* m_log = nullptr;
    Velk::Core::IMessageLog* m_runLog = nullptr;
    std::string m_skinFolder;
    const std::shared_ptr<CSkinAuthority> m_authority;
};

} // namespace Velk::AppEngine
