#pragma once

// The factories of the small PluginHost skin actions (presets, parameter
// lists, text conversions, learning and assignment). Each action's header
// stays out of here: the plug-in window that registers the factories sees
// the plug-in core's presets interface, which the hosting headers must not
// meet.
#include "appengine/actions/CBaseCustomActionFactory.h"

namespace Velk::Audio::PluginHost {

class CLoadPluginPresetActionFactory : public Velk::AppEngine::CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLoadPluginPresetActionFactory; }
    Velk::AppEngine::ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

class CListPluginParametersActionFactory : public Velk::AppEngine::CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CListPluginParametersActionFactory; }
    Velk::AppEngine::ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

// "PluginHost::PluginParameterPositionToString"
class CPluginParameterValueToStringActionFactory : public Velk::AppEngine::CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPluginParameterValueToStringActionFactory; }
    Velk::AppEngine::ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

// "PluginHost::PluginParameterStringToPosition"
class CPluginParameterStringToValueActionFactory : public Velk::AppEngine::CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPluginParameterStringToValueActionFactory; }
    Velk::AppEngine::ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

class CLearnPluginParameterActionFactory : public Velk::AppEngine::CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLearnPluginParameterActionFactory; }
    Velk::AppEngine::ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

class CAssignPluginParametersActionFactory : public Velk::AppEngine::CBaseCustomActionFactory
{
public:
    static constexpr const char* kBadIndexMessage =
        "cannot create action: mapped_parameter_index attribute should be a valid positive integer value";

    ICustomActionFactory* Clone() const override { return new CAssignPluginParametersActionFactory; }
    Velk::AppEngine::ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::Audio::PluginHost
