#include "audio/pluginhost/gui/HostedPluginAccess.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "core/ownership/IRefCountItem.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "datamodel/objects/IObjectInfo.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IParamValueToText.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Velk::Audio::PluginHost::HostedPlugin {

IAudioPluginPropertyValue* ValueOf(const Faces::IConstCustom* property)
{
    if (!property)
        return nullptr;
    const Velk::DataModel::Objects::IDynamicPropertyValue& value = property->GetValue();
    return static_cast<IAudioPluginPropertyValue*>(
        const_cast<Velk::DataModel::Objects::IDynamicPropertyValue&>(value).GetInterface(
            IAudioPluginPropertyValue::InterfaceId));
}

CPluginHolder* HolderOf(const Faces::IConstCustom* property)
{
    IAudioPluginPropertyValue* value = ValueOf(property);
    return value ? value->GetPlugin() : nullptr;
}

IAudioPlugin* PluginOf(const Faces::IConstCustom* property)
{
    CPluginHolder* holder = HolderOf(property);
    return holder ? holder->GetItem() : nullptr;
}

Velk::Audio::Plugin::IPluginParams* ParamsOf(IAudioPlugin* plugin)
{
    Velk::Audio::Plugin::IAudioProcessor* processor = plugin ? plugin->GetProcessor() : nullptr;
    return processor ? processor->GetParams() : nullptr;
}

Velk::Audio::Plugin::IPluginParams* ParamsOf(const Faces::IConstCustom* property)
{
    return ParamsOf(PluginOf(property));
}

int32_t RoundIndex(double value)
{
    if (std::isnan(value))
        return -1;
    const double rounded = std::trunc(value + (value < 0.0 ? -0.5 : 0.5));
    // Far outside any parameter list either way.
    if (rounded >= 2147483647.0)
        return 2147483647;
    if (rounded <= -2147483648.0)
        return -2147483647 - 1;
    return int32_t(rounded);
}

double ValueToPosition(const Velk::DataModel::Objects::IConstParamInfo& info, double value)
{
    if (const Velk::DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper())
        return mapper->ValueToPosition(value);
    const double range = info.GetMax() - info.GetMin();
    return range != 0.0 ? (value - info.GetMin()) / range : 0.0;
}

double PositionToValue(const Velk::DataModel::Objects::IConstParamInfo& info, double position)
{
    if (const Velk::DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper())
        return mapper->PositionToValue(position);
    return info.GetMin() + position * (info.GetMax() - info.GetMin());
}

bool ValueToText(const Velk::DataModel::Objects::IConstParamInfo& info, double value, std::string& text)
{
    const Velk::DataModel::Objects::IParamValueToText* converter = info.GetValueToText();
    if (!converter)
        return false;
    char* raw = nullptr;
    converter->ValueToText(value, &raw);
    std::unique_ptr<char[]> owned(raw);
    if (!raw)
        return false;
    text = raw;
    const char* unit = info.GetUnit();
    if (unit && *unit) {
        text += ' ';
        text += unit;
    }
    return true;
}

std::string ReadIdentifier(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value ? value : "";
}

bool ReadFlag(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    return Velk::AppEngine::IsAttributeTrue(attributes, name);
}

int ReadInteger(const Velk::Containers::IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
    const char* text = attributes.GetValue(name);
    if (!text)
        return defaultValue;
    int value = 0;
    if (Velk::AppEngine::ParseWholeInt(text, value))
        return value;
    if (std::strcmp(text, "true") == 0)
        return 1;
    if (std::strcmp(text, "false") == 0)
        return 0;
    return defaultValue;
}

bool ReadMetadataValue(const Velk::DataModel::IConstObjectInfo& info, const char* name, double& value)
{
    const Velk::Runtime::INamedObjectsFactory* factory = info.GetMetaDataFactory();
    if (!factory)
        return false;
    const char* id = Velk::Runtime::ModelInterfaceIds::kConstCaptureParam;
    void* object = factory->CreateObject(name, id, nullptr);
    if (!object)
        return false;
    value = static_cast<Faces::IConstParam*>(object)->GetValue();
    factory->DestroyObject(object, id);
    return true;
}

} // namespace Velk::Audio::PluginHost::HostedPlugin
