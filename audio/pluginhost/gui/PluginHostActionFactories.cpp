#include "audio/pluginhost/gui/PluginHostActionFactories.h"

#include "audio/pluginhost/gui/CListPluginParametersAction.h"
#include "audio/pluginhost/gui/CLoadPluginPresetAction.h"
#include "audio/pluginhost/gui/CPluginParamLearningAction.h"
#include "audio/pluginhost/gui/CPluginParameterStringToValueAction.h"
#include "core/serialization/IMessageLog.h"

namespace Velk::Audio::PluginHost {

namespace {

using HostedPlugin::ReadFlag;
using HostedPlugin::ReadIdentifier;
using HostedPlugin::ReadInteger;

SParameterConversionIds ReadConversionIds(const Velk::Containers::IConstNamedAttributes& a)
{
    SParameterConversionIds ids;
    ids.propertyId = ReadIdentifier(a, "plugin_property_id");
    ids.indexParamId = ReadIdentifier(a, "param_index_param_id");
    ids.positionParamId = ReadIdentifier(a, "param_position_param_id");
    ids.valueStringId = ReadIdentifier(a, "param_value_string_id");
    ids.sync = ReadFlag(a, "sync");
    return ids;
}

} // namespace

Velk::AppEngine::ICustomAction* CLoadPluginPresetActionFactory::CreateAction(
    const Velk::Containers::IConstNamedAttributes& a)
{
    return new CLoadPluginPresetAction(ReadIdentifier(a, "plugin_property_id"),
                                       ReadIdentifier(a, "preset_path_string_id"), ReadFlag(a, "sync_path"));
}

Velk::AppEngine::ICustomAction* CListPluginParametersActionFactory::CreateAction(
    const Velk::Containers::IConstNamedAttributes& a)
{
    return new CListPluginParametersAction(ReadIdentifier(a, "plugin_property_id"),
                                           ReadIdentifier(a, "params_list_string_id"), ReadFlag(a, "sync"));
}

Velk::AppEngine::ICustomAction* CPluginParameterValueToStringActionFactory::CreateAction(
    const Velk::Containers::IConstNamedAttributes& a)
{
    return new CPluginParameterValueToStringAction(ReadConversionIds(a));
}

Velk::AppEngine::ICustomAction* CPluginParameterStringToValueActionFactory::CreateAction(
    const Velk::Containers::IConstNamedAttributes& a)
{
    return new CPluginParameterStringToValueAction(ReadConversionIds(a));
}

Velk::AppEngine::ICustomAction* CLearnPluginParameterActionFactory::CreateAction(
    const Velk::Containers::IConstNamedAttributes& a)
{
    return new CLearnPluginParameterAction(ReadInteger(a, "plugin_param_mapping_index", -1),
                                           ReadIdentifier(a, "plugin_property_id"),
                                           ReadIdentifier(a, "learning_status_param_id"),
                                           ReadIdentifier(a, "plugin_index_param_id"),
                                           ReadIdentifier(a, "param_index_param_id"));
}

Velk::AppEngine::ICustomAction* CAssignPluginParametersActionFactory::CreateAction(
    const Velk::Containers::IConstNamedAttributes& a)
{
    const int index = ReadInteger(a, "mapped_parameter_index", -1);
    // A control index beyond any skin's controls is refused like a negative
    // one: it would size the mapping table.
    if (index < 0 || index > CAssignPluginParametersAction::kMaxMappedParameterIndex) {
        if (Velk::Core::IMessageLog* log = GetMessageLog())
            log->Log(0, kBadIndexMessage, 0);
        return nullptr;
    }
    return new CAssignPluginParametersAction(ReadInteger(a, "plugin_param_mapping_index", -1),
                                             ReadIdentifier(a, "plugin_property_id"),
                                             ReadIdentifier(a, "learning_status_param_id"),
                                             ReadIdentifier(a, "param_mapping_property_id"), index);
}

} // namespace Velk::Audio::PluginHost
