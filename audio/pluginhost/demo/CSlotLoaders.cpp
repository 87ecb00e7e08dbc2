#include "audio/pluginhost/demo/CSlotLoaders.h"

#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "datamodel/values/CustomPropertyFiles.h"

#include <cstring>

namespace Velk::Audio::PluginHost {

using Velk::DataModel::Objects::IDynamicPropertyValueLoader;

void* CSlotLoaders::CreateObject(const char* name, const char* interfaceId, Velk::System::IThreadInvoker*) const
{
    if (!name || !interfaceId || std::strcmp(interfaceId, IDynamicPropertyValueLoader::InterfaceId) != 0)
        return nullptr;
    IDynamicPropertyValueLoader* loader = nullptr;
    if (std::strcmp(name, "so_file_loader") == 0)
        loader = new Velk::Audio::VSTHost::CVSTPluginPropertyLoader;
    else if (std::strcmp(name, "vst3_file_loader") == 0)
        loader = new Velk::Audio::VST3Host::CVST3PluginPropertyLoader;
    return loader;
}

bool CSlotLoaders::DestroyObject(void* object, const char* interfaceId) const
{
    if (!object || !interfaceId || std::strcmp(interfaceId, IDynamicPropertyValueLoader::InterfaceId) != 0)
        return false;
    delete static_cast<IDynamicPropertyValueLoader*>(object);
    return true;
}

} // namespace Velk::Audio::PluginHost
