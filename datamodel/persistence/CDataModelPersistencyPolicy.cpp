#include "datamodel/persistence/CDataModelPersistencyPolicy.h"

#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/IObjectInfo.h"
#include "datamodel/persistence/ModelObjectInfo.h"

#include <cstring>

namespace Velk::DataModel {

namespace {

const char* GetApplicativeContext(const Velk::Containers::IConstNamedAttributes* context)
{
    return context ? context->GetValue(kApplicativeContext) : nullptr;
}

// A numeric item equal to exactly value.
bool ItemEquals(const Velk::Runtime::INamedObjectsFactory* metaData, const char* name, double value, bool& present)
{
    double read = 0.0;
    present = ReadMetaDataNumber(metaData, name, read);
    return present && read == value;
}

} // namespace

bool CDataModelPersistencyPolicy::Matches(const char* contextName, const char* list)
{
    if (!contextName || !list)
        return false;
    if (list[0] == '-')
        return !Velk::CoreUtilities::ContainsToken(contextName, list + 1, ';');
    if (list[0] == '+')
        ++list;
    return Velk::CoreUtilities::ContainsToken(contextName, list, ';');
}

bool CDataModelPersistencyPolicy::PersistenceContextMatches(const Velk::Containers::IConstNamedAttributes* context,
                                                            const Velk::Runtime::INamedObjectsFactory* metaData)
{
    const char* applicative = GetApplicativeContext(context);
    if (!applicative)
        return true;
    Velk::Core::CCharString list;
    if (!ReadMetaDataText(metaData, "persistence_context", list))
        return true;
    return Matches(applicative, list.GetString());
}

bool CDataModelPersistencyPolicy::LockContextMatches(const Velk::Containers::IConstNamedAttributes* context,
                                                     const Velk::Runtime::INamedObjectsFactory* metaData)
{
    const char* applicative = GetApplicativeContext(context);
    if (!applicative)
        return false;
    Velk::Core::CCharString list;
    if (!ReadMetaDataText(metaData, "lock_context", list))
        list = "Preset";
    return Matches(applicative, list.GetString());
}

bool CDataModelPersistencyPolicy::CanSaveMetaDataItem(const Velk::Containers::IConstNamedAttributes* context,
                                                      const Velk::Runtime::INamedObjectsFactory* metaData,
                                                      const char* itemName) const
{
    if (!itemName || std::strcmp(itemName, "locked") != 0)
        return true;
    return !LockContextMatches(context, metaData);
}

bool CDataModelPersistencyPolicy::CanLoadMetaDataItem(const Velk::Containers::IConstNamedAttributes* context,
                                                      const Velk::Runtime::INamedObjectsFactory* metaData,
                                                      const char* itemName) const
{
    return CanSaveMetaDataItem(context, metaData, itemName);
}

bool CDataModelPersistencyPolicy::CanSave(const Velk::Containers::IConstNamedAttributes* context,
                                          const IConstObjectInfo* info) const
{
    const Velk::Runtime::INamedObjectsFactory* metaData = info ? info->GetMetaDataFactory() : nullptr;
    if (!metaData)
        return true;
    bool present = false;
    if (ItemEquals(metaData, "persistent", 0.0, present))
        return false;
    return PersistenceContextMatches(context, metaData);
}

bool CDataModelPersistencyPolicy::CanLoad(const Velk::Containers::IConstNamedAttributes* context,
                                          const IConstObjectInfo* info) const
{
    // What may be saved may be loaded, unless it is locked in this context.
    if (!CDataModelPersistencyPolicy::CanSave(context, info))
        return false;
    const Velk::Runtime::INamedObjectsFactory* metaData = info ? info->GetMetaDataFactory() : nullptr;
    bool present = false;
    if (metaData && ItemEquals(metaData, "locked", 1.0, present))
        return !LockContextMatches(context, metaData);
    return true;
}

IDataModelPersistencyPolicy* GetDefaultPersistencyPolicy()
{
    // A function-local static: created once even under concurrent first use.
    static CDataModelPersistencyPolicy s_policy;
    return &s_policy;
}

} // namespace Velk::DataModel
