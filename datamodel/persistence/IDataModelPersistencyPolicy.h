#pragma once

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Runtime {
class INamedObjectsFactory;
}

namespace Velk::DataModel {

class IConstObjectInfo;

// Decides whether model objects and their metadata items go into, or come
// back from, a data object whose context names its purpose.
class IDataModelPersistencyPolicy
{
public:
    virtual bool CanSaveMetaDataItem(const Velk::Containers::IConstNamedAttributes* context,
                                     const Velk::Runtime::INamedObjectsFactory* metaData, const char* itemName) const = 0;
    virtual bool CanLoadMetaDataItem(const Velk::Containers::IConstNamedAttributes* context,
                                     const Velk::Runtime::INamedObjectsFactory* metaData, const char* itemName) const = 0;
    virtual bool CanSave(const Velk::Containers::IConstNamedAttributes* context, const IConstObjectInfo* info) const = 0;
    virtual bool CanLoad(const Velk::Containers::IConstNamedAttributes* context, const IConstObjectInfo* info) const = 0;
    virtual ~IDataModelPersistencyPolicy() = default;
};

} // namespace Velk::DataModel
