#include "audio/pluginhost/core/SelfPluginValue.h"

#include "audio/plugin/core/CAudioPluginCoreWrapper.h"
#include "audio/pluginhost/core/CBuiltInPluginPropertyValue.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/persistence/ModelObjectInfo.h"

namespace Velk::Audio::PluginHost {

bool IsSelfPluginProperty(const Velk::DataModel::Objects::IConstCustomPropertyInfo& info)
{
    double value = 0.0;
    return Velk::DataModel::ReadMetaDataNumber(info.GetMetaDataFactory(), "self_plugin", value) && value != 0.0;
}

bool AssignSelfPluginValue(Velk::DataModel::ModelFaces::ICustom& property,
                           Velk::Audio::Plugin::CAudioPluginInternalsBase& core, const char* classId)
{
    if (!IsSelfPluginProperty(property.GetInfo()))
        return false;
    CBuiltInPluginPropertyValue value;
    value.SetPlugin(new Velk::Audio::Plugin::CAudioPluginCoreWrapper(core), classId);
    property.BeginCapture();
    property.SetValue(value);
    property.EndCapture();
    return true;
}

} // namespace Velk::Audio::PluginHost
