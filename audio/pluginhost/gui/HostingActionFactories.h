#pragma once

#include "appengine/actions/CBaseCustomActionFactory.h"
#include "audio/pluginhost/gui/CLoadAudioPluginActionFactory.h"

namespace Velk::Core {
class ICommand;
class ILock;
} // namespace Velk::Core

namespace Velk::Audio::PluginHost {

// The factories of the actions that host other plug-ins inside a skin. The
// plug-in window registers them under their skin names; until hosting in
// skins exists they make no action (a skin naming them gets the factory's
// "no action" report).
class CHostingActionFactory : public Velk::AppEngine::CBaseCustomActionFactory
{
public:
    Velk::AppEngine::ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes&) override
    {
        return nullptr;
    }
};

// The factories made with a flag only.
template <int Kind>
class THostingFlagActionFactory : public CHostingActionFactory
{
public:
    explicit THostingFlagActionFactory(bool flag = false) : m_flag(flag) {}
    ICustomActionFactory* Clone() const override { return new THostingFlagActionFactory(m_flag); }

private:
    bool m_flag;
};

class CLoadPluginPresetActionFactory : public THostingFlagActionFactory<0>
{
public:
    using THostingFlagActionFactory::THostingFlagActionFactory;
    ICustomActionFactory* Clone() const override { return new CLoadPluginPresetActionFactory; }
};
class CListPluginParametersActionFactory : public THostingFlagActionFactory<1>
{
public:
    using THostingFlagActionFactory::THostingFlagActionFactory;
    ICustomActionFactory* Clone() const override { return new CListPluginParametersActionFactory; }
};
class CPluginParameterValueToStringActionFactory : public THostingFlagActionFactory<2>
{
public:
    using THostingFlagActionFactory::THostingFlagActionFactory;
    ICustomActionFactory* Clone() const override { return new CPluginParameterValueToStringActionFactory; }
};
class CPluginParameterStringToValueActionFactory : public THostingFlagActionFactory<3>
{
public:
    using THostingFlagActionFactory::THostingFlagActionFactory;
    ICustomActionFactory* Clone() const override { return new CPluginParameterStringToValueActionFactory; }
};
class CLearnPluginParameterActionFactory : public THostingFlagActionFactory<4>
{
public:
    using THostingFlagActionFactory::THostingFlagActionFactory;
    ICustomActionFactory* Clone() const override { return new CLearnPluginParameterActionFactory; }
};
class CAssignPluginParametersActionFactory : public THostingFlagActionFactory<5>
{
public:
    using THostingFlagActionFactory::THostingFlagActionFactory;
    ICustomActionFactory* Clone() const override { return new CAssignPluginParametersActionFactory; }
};

} // namespace Velk::Audio::PluginHost
