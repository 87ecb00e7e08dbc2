#pragma once

#include "datamodel/objects/INamedObjectsFactory.h"

namespace Velk::Audio::PluginHost {

// The file formats a plug-in slot loads, served to the property's loaders
// by name: "so_file_loader" (VST2 modules), "vst3_file_loader" (VST3 bundles).
class CSlotLoaders : public Velk::Runtime::IClonableNamedObjectsFactory
{
public:
    void* CreateObject(const char* name, const char* interfaceId,
                       Velk::System::IThreadInvoker* notificationInvoker) const override;
    bool DestroyObject(void* object, const char* interfaceId) const override;
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CSlotLoaders; }
};

} // namespace Velk::Audio::PluginHost
