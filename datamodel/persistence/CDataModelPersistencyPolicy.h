#pragma once

#include "datamodel/persistence/IDataModelPersistencyPolicy.h"

namespace Velk::DataModel {

// The context attribute that names the purpose of a data object.
inline constexpr const char* kApplicativeContext = "ApplicativeContext";

// The policy of the metadata items "persistent", "persistence_context",
// "locked" and "lock_context" against the context's "ApplicativeContext".
class CDataModelPersistencyPolicy : public virtual IDataModelPersistencyPolicy
{
public:
    bool CanSaveMetaDataItem(const Velk::Containers::IConstNamedAttributes* context,
                             const Velk::Runtime::INamedObjectsFactory* metaData, const char* itemName) const override;
    bool CanLoadMetaDataItem(const Velk::Containers::IConstNamedAttributes* context,
                             const Velk::Runtime::INamedObjectsFactory* metaData, const char* itemName) const override;
    bool CanSave(const Velk::Containers::IConstNamedAttributes* context, const IConstObjectInfo* info) const override;
    bool CanLoad(const Velk::Containers::IConstNamedAttributes* context, const IConstObjectInfo* info) const override;

    // Whether a context name is in a ';' list: whole items only; a leading '-'
    // makes it an exclusion list, a leading '+' is ignored.
    static bool Matches(const char* contextName, const char* list);
    static bool PersistenceContextMatches(const Velk::Containers::IConstNamedAttributes* context,
                                          const Velk::Runtime::INamedObjectsFactory* metaData);
    static bool LockContextMatches(const Velk::Containers::IConstNamedAttributes* context,
                                   const Velk::Runtime::INamedObjectsFactory* metaData);
};

// The shared instance; never destroyed by callers.
IDataModelPersistencyPolicy* GetDefaultPersistencyPolicy();

} // namespace Velk::DataModel
