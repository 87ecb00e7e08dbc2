#include "datamodel/metadata/CMTSharedMetadata.h"

#include "core/runtime/CDynamicObject.h"
#include "datamodel/capture/CMTCaptureObjects.h"
#include "datamodel/metadata/CNamedObjectsFactoryAggregate.h"
#include "datamodel/metadata/TConstValueIteratorMux.h"
#include "datamodel/metadata/WrapCaptureObject.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/DefaultValueOf.h"
#include "datamodel/proxies/CNamedObjectsMTProxyFactory.h"
#include "datamodel/proxies/ProxyInterfaceIds.h"

#include <memory>

namespace Velk::DataModel::Objects {

namespace Ids = Velk::DataModel::ProxyInterfaceIds;

CMTSharedMetadata::CMTSharedMetadata(int32_t setting)
    : m_setting(setting)
{
}

CMTSharedMetadata::CMTSharedMetadata(const CMTSharedMetadata& other)
    : m_setting(other.m_setting)
{
    Velk::Core::CScopedLock lock(other.GetLock());
    if (other.m_extraFactories)
        m_extraFactories = new CNamedObjectsFactoryAggregate(*other.m_extraFactories);
    CopyItems(other);
}

CMTSharedMetadata::~CMTSharedMetadata()
{
    delete m_extraFactories;
    m_extraFactories = nullptr;
}

template <class TItem, class TConstInfo>
TItem* CMTSharedMetadata::CreateItem(const char* name, const TConstInfo& info, bool writable)
{
    try {
        auto item = std::make_unique<TItem>(&m_invoker.GetLock());
        item->GetWritableInfo().CopyFrom(&info);
        item->SetValue(DefaultValueOf(info));
        TItem* raw = item.get();
        Velk::Runtime::CDynamicObject* wrapper = WrapCaptureObject(item.release(), writable);
        if (!wrapper)
            return nullptr;
        // A refused name destroys the wrapper and the item with it.
        return m_dictionary.AddObject(name, wrapper, true) ? raw : nullptr;
    } catch (...) {
        return nullptr;
    }
}

CMTCaptureParam* CMTSharedMetadata::CreateParamItem(const char* name, const IConstParamInfo& info)
{
    return CreateItem<CMTCaptureParam>(name, info, true);
}
CMTCaptureParam* CMTSharedMetadata::CreateConstParamItem(const char* name, const IConstParamInfo& info)
{
    return CreateItem<CMTCaptureParam>(name, info, false);
}
CMTCaptureString* CMTSharedMetadata::CreateStringItem(const char* name, const IConstStringInfo& info)
{
    return CreateItem<CMTCaptureString>(name, info, true);
}
CMTCaptureString* CMTSharedMetadata::CreateConstStringItem(const char* name, const IConstStringInfo& info)
{
    return CreateItem<CMTCaptureString>(name, info, false);
}
CMTCaptureCurve* CMTSharedMetadata::CreateCurveItem(const char* name, const IConstCurveInfo& info)
{
    return CreateItem<CMTCaptureCurve>(name, info, true);
}
CMTCaptureCurve* CMTSharedMetadata::CreateConstCurveItem(const char* name, const IConstCurveInfo& info)
{
    return CreateItem<CMTCaptureCurve>(name, info, false);
}
CMTCaptureSurface* CMTSharedMetadata::CreateSurfaceItem(const char* name, const IConstSurfaceInfo& info)
{
    return CreateItem<CMTCaptureSurface>(name, info, true);
}
CMTCaptureSurface* CMTSharedMetadata::CreateConstSurfaceItem(const char* name, const IConstSurfaceInfo& info)
{
    return CreateItem<CMTCaptureSurface>(name, info, false);
}
CMTCaptureCustomProperty* CMTSharedMetadata::CreateCustomPropertyItem(const char* name,
                                                                      const IConstCustomPropertyInfo& info)
{
    return CreateItem<CMTCaptureCustomProperty>(name, info, true);
}
CMTCaptureCustomProperty* CMTSharedMetadata::CreateConstCustomPropertyItem(const char* name,
                                                                           const IConstCustomPropertyInfo& info)
{
    return CreateItem<CMTCaptureCustomProperty>(name, info, false);
}

void CMTSharedMetadata::AddLockedParam()
{
    CParamInfo info(kParamTypeBoolean, 0.0, 1.0, 1.0, "Locked", "", "Item is Locked when loading presets",
                    new CEnumToText("Off;On", 0, false));
    CreateConstParamItem("locked", info);
}

void CMTSharedMetadata::AddLockedParam(bool locked)
{
    CParamInfo info(kParamTypeBoolean, 0.0, 1.0, locked ? 1.0 : 0.0, "Locked", "",
                    "If true, item is Locked when loading presets", new CEnumToText("Off;On", 0, false));
    CreateParamItem("locked", info);
}

void CMTSharedMetadata::AddMaxSlopeParam(double maxSlope)
{
    CParamInfo info(kParamTypeContinuous, 0.0, maxSlope, maxSlope, "Max Parameter Slope", "", "");
    CreateConstParamItem("max_slope", info);
}

void CMTSharedMetadata::AddParam(const char* name, const IConstParamInfo& info)
{
    CreateConstParamItem(name, info);
}

void CMTSharedMetadata::AddPersistenceContext(const char* context)
{
    CStringInfo info("Persistence Context", "", context);
    CreateConstStringItem("persistence_context", info);
}

void CMTSharedMetadata::AddLockContext(const char* context)
{
    CStringInfo info("Lock Context", "", context);
    CreateStringItem("lock_context", info);
}

void CMTSharedMetadata::AddFactory(const Velk::Runtime::IClonableNamedObjectsFactory& factory)
{
    if (!m_extraFactories)
        m_extraFactories = new CNamedObjectsFactoryAggregate();
    m_extraFactories->AddFactory(factory.Clone());
}

// Under the other's lock.
void CMTSharedMetadata::CopyItems(const CMTSharedMetadata& other)
{
    std::unique_ptr<Velk::Containers::IConstIterator<Velk::Runtime::IDynamicObject>> objects(
        other.m_dictionary.GetConstObjects());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(other.m_dictionary.GetNames());
    if (!objects || !names)
        return;
    objects->Start();
    names->Start();
    for (; !objects->IsDone() && !names->IsDone(); objects->Next(), names->Next()) {
        const Velk::Runtime::IDynamicObject* object = objects->GetValue();
        const char* name = names->GetValue();
        if (!object)
            continue;
        // The first interface the entry offers decides kind and access.
        if (auto* p = static_cast<const TICaptureObject<double, IConstParamInfo>*>(
                object->GetConstInterface(Ids::kCaptureParam))) {
            if (auto* item = CreateParamItem(name, p->GetInfo()))
                item->SetValue(p->GetValue());
        } else if (auto* cp = static_cast<const TIConstCaptureObject<double, IConstParamInfo>*>(
                       object->GetConstInterface(Ids::kConstCaptureParam))) {
            if (auto* item = CreateConstParamItem(name, cp->GetInfo()))
                item->SetValue(cp->GetValue());
        } else if (auto* s = static_cast<const TICaptureObject<const char*, IConstStringInfo>*>(
                       object->GetConstInterface(Ids::kCaptureString))) {
            if (auto* item = CreateStringItem(name, s->GetInfo()))
                item->SetValue(s->GetValue());
        } else if (auto* cs = static_cast<const TIConstCaptureObject<const char*, IConstStringInfo>*>(
                       object->GetConstInterface(Ids::kConstCaptureString))) {
            if (auto* item = CreateConstStringItem(name, cs->GetInfo()))
                item->SetValue(cs->GetValue());
        } else if (auto* c = static_cast<const TICaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>*>(
                       object->GetConstInterface(Ids::kCaptureCurve))) {
            if (auto* item = CreateCurveItem(name, c->GetInfo()))
                item->SetValue(c->GetValue());
        } else if (auto* cc =
                       static_cast<const TIConstCaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>*>(
                           object->GetConstInterface(Ids::kConstCaptureCurve))) {
            if (auto* item = CreateConstCurveItem(name, cc->GetInfo()))
                item->SetValue(cc->GetValue());
        } else if (auto* f =
                       static_cast<const TICaptureObject<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>*>(
                           object->GetConstInterface(Ids::kCaptureSurface))) {
            if (auto* item = CreateSurfaceItem(name, f->GetInfo()))
                item->SetValue(f->GetValue());
        } else if (auto* cf = static_cast<
                       const TIConstCaptureObject<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>*>(
                       object->GetConstInterface(Ids::kConstCaptureSurface))) {
            if (auto* item = CreateConstSurfaceItem(name, cf->GetInfo()))
                item->SetValue(cf->GetValue());
        } else if (auto* u =
                       static_cast<const TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>*>(
                           object->GetConstInterface(Ids::kCaptureCustomProperty))) {
            if (auto* item = CreateCustomPropertyItem(name, u->GetInfo()))
                item->SetValue(u->GetValue());
        } else if (auto* cu = static_cast<
                       const TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>*>(
                       object->GetConstInterface(Ids::kConstCaptureCustomProperty))) {
            if (auto* item = CreateConstCustomPropertyItem(name, cu->GetInfo()))
                item->SetValue(cu->GetValue());
        }
    }
}

void* CMTSharedMetadata::CreateObject(const char* name, const char* interfaceId,
                                      Velk::System::IThreadInvoker* notificationInvoker) const
{
    if (m_extraFactories)
        if (void* object = m_extraFactories->CreateObject(name, interfaceId, notificationInvoker))
            return object;
    CNamedObjectsMTProxyFactory proxies(&m_dictionary, &m_invoker);
    return proxies.CreateObject(name, interfaceId, notificationInvoker);
}

bool CMTSharedMetadata::DestroyObject(void* object, const char* interfaceId) const
{
    if (m_extraFactories && m_extraFactories->DestroyObject(object, interfaceId))
        return true;
    CNamedObjectsMTProxyFactory proxies(&m_dictionary, &m_invoker);
    return proxies.DestroyObject(object, interfaceId);
}

Velk::Containers::IConstValueIterator<const char*>* CMTSharedMetadata::GetNames() const
{
    auto* own = m_dictionary.GetNames();
    auto* extra = m_extraFactories ? m_extraFactories->GetNames() : nullptr;
    if (!own)
        return extra;
    if (!extra)
        return own;
    return new Velk::Containers::TConstValueIteratorMux<const char*>(own, extra);
}

Velk::Runtime::IClonableNamedObjectsFactory* CMTSharedMetadata::Clone() const
{
    auto* clone = new CMTSharedMetadata(*this);
    clone->m_setting = 0;
    return clone;
}

} // namespace Velk::DataModel::Objects
