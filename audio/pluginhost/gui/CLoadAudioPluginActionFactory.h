#pragma once

#include "appengine/actions/CBaseCustomActionFactory.h"

namespace Velk::Core {
class ICommand;
class ILock;
} // namespace Velk::Core

namespace Velk::Audio::PluginHost {

// Makes the actions that place a hosted plug-in in a skin; hands each the
// plug-in window's lock and the command that records the plug-in state as
// one undo step (neither owned).
class CLoadAudioPluginActionFactory : public Velk::AppEngine::CBaseCustomActionFactory
{
public:
    CLoadAudioPluginActionFactory(Velk::Core::ILock* lock, Velk::Core::ICommand* stateChangeCommand)
        : m_lock(lock), m_stateChange(stateChangeCommand)
    {
    }
    ICustomActionFactory* Clone() const override { return new CLoadAudioPluginActionFactory(m_lock, m_stateChange); }
    // Null (with the reason logged) only for a mapping index out of range.
    Velk::AppEngine::ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
    Velk::Core::ILock* GetLock() const { return m_lock; }
    Velk::Core::ICommand* GetStateChangeCommand() const { return m_stateChange; }

private:
    Velk::Core::ILock* m_lock;
    Velk::Core::ICommand* m_stateChange;
};

} // namespace Velk::Audio::PluginHost
