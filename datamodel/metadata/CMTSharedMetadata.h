#pragma once

#include "core/system/CMutexThreadInvoker.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "datamodel/runtime/CDynamicObjectsDictionary.h"

#include <cstdint>

namespace Velk::DataModel::Objects {

class CMTCaptureParam;
class CMTCaptureString;
class CMTCaptureCurve;
class CMTCaptureSurface;
class CMTCaptureCustomProperty;
class CNamedObjectsFactoryAggregate;
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;

// The metadata of a description: small named model objects ("locked",
// "max_slope", "persistence_context", ...) kept as thread-safe capture
// objects under one lock and served to any thread through multi-thread
// proxies that run their reads and writes under that lock.
//
// Filled while it is built, before it is shared; proxies it hands out must
// be given back (DestroyObject) before it goes.
class CMTSharedMetadata : public virtual Velk::Runtime::INamedObjectsFactory,
                          public virtual Velk::Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CMTSharedMetadata(int32_t setting = 0);
    // Copies every item (same name, access, description and current value)
    // and every extra factory, holding the other's lock meanwhile.
    CMTSharedMetadata(const CMTSharedMetadata& other);
    CMTSharedMetadata& operator=(const CMTSharedMetadata&) = delete;
    ~CMTSharedMetadata() override;

    // Read-only "locked", on by default.
    void AddLockedParam();
    // Writable "locked" with the given default.
    void AddLockedParam(bool locked);
    // Read-only "max_slope" over 0 to maxSlope, default maxSlope.
    void AddMaxSlopeParam(double maxSlope);
    void AddParam(const char* name, const IConstParamInfo& info);
    // Read-only "persistence_context".
    void AddPersistenceContext(const char* context);
    // Writable "lock_context".
    void AddLockContext(const char* context);
    // Appends a clone of the factory to the extra factories, which are asked
    // before the items.
    void AddFactory(const Velk::Runtime::IClonableNamedObjectsFactory& factory);

    // Item creators: a new item under the name with a copy of the description
    // and its default value. Null when the name is refused (empty or taken:
    // the new item is gone then); otherwise the item, owned by the set.
    CMTCaptureParam* CreateParamItem(const char* name, const IConstParamInfo& info);
    CMTCaptureParam* CreateConstParamItem(const char* name, const IConstParamInfo& info);
    CMTCaptureString* CreateStringItem(const char* name, const IConstStringInfo& info);
    CMTCaptureString* CreateConstStringItem(const char* name, const IConstStringInfo& info);
    CMTCaptureCurve* CreateCurveItem(const char* name, const IConstCurveInfo& info);
    CMTCaptureCurve* CreateConstCurveItem(const char* name, const IConstCurveInfo& info);
    CMTCaptureSurface* CreateSurfaceItem(const char* name, const IConstSurfaceInfo& info);
    CMTCaptureSurface* CreateConstSurfaceItem(const char* name, const IConstSurfaceInfo& info);
    CMTCaptureCustomProperty* CreateCustomPropertyItem(const char* name, const IConstCustomPropertyInfo& info);
    CMTCaptureCustomProperty* CreateConstCustomPropertyItem(const char* name, const IConstCustomPropertyInfo& info);

    void* CreateObject(const char* name, const char* interfaceId,
                       Velk::System::IThreadInvoker* notificationInvoker) const override;
    bool DestroyObject(void* object, const char* interfaceId) const override;
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override;
    Velk::Runtime::IClonableNamedObjectsFactory* Clone() const override;

    int32_t GetSetting() const { return m_setting; }
    // The one lock of the set and the invoker that runs commands under it.
    Velk::Core::ILock& GetLock() const { return m_invoker.GetLock(); }
    Velk::System::IThreadInvoker& GetInvoker() const { return m_invoker; }
    const Velk::Runtime::IConstDynamicObjectsDictionary& GetDictionary() const { return m_dictionary; }

private:
    template <class TItem, class TConstInfo>
    TItem* CreateItem(const char* name, const TConstInfo& info, bool writable);
    void CopyItems(const CMTSharedMetadata& other);

    mutable Velk::System::CMutexThreadInvoker m_invoker;
    Velk::Runtime::CDynamicObjectsDictionary m_dictionary;
    CNamedObjectsFactoryAggregate* m_extraFactories = nullptr;
    int32_t m_setting;
};

} // namespace Velk::DataModel::Objects
