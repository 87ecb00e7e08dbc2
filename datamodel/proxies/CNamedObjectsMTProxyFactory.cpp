#include "datamodel/proxies/CNamedObjectsMTProxyFactory.h"

#include "core/events/TConstCommand.h"
#include "core/serialization/IValueSerialize.h"
#include "core/system/CCriticalSection.h"
#include "core/utilities/TCharKeyMap.h"
#include "datamodel/proxies/CConstActionMTProxy.h"
#include "datamodel/proxies/CConstObjectInfoProxy.h"
#include "datamodel/proxies/CEventProviderMTProxy.h"
#include "datamodel/proxies/ProxyInterfaceIds.h"
#include "datamodel/proxies/TCaptureObjectMTProxy.h"
#include "datamodel/runtime/IDynamicObjectsDictionary.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace Velk::DataModel::Objects {

namespace Ids = Velk::DataModel::ProxyInterfaceIds;
using Velk::Runtime::IDynamicObject;
using Velk::System::IThreadInvoker;

namespace {

bool SameId(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

// A run of one of a source's operations on its owner's side, for one call:
// what it needs and gives lives in the call, so calls on several threads need
// no lock of the proxy (the owner's run may tell listeners, which may wait).
template <class TRun>
class TOwnerRun : public Velk::Core::ICommand
{
public:
    explicit TOwnerRun(TRun run) : m_run(std::move(run)) {}
    void Execute() override { m_result = m_run(); }
    bool Result() const { return m_result; }

private:
    TRun m_run;
    bool m_result = false;
};

template <class TRun>
bool RunOnOwner(IThreadInvoker* owner, TRun run)
{
    TOwnerRun<TRun> command(std::move(run));
    owner->Invoke(&command, false);
    return command.Result();
}

// The value (de)serialization of an object of another thread: each call
// runs the source's operation on the owner's side and waits for it.
class CValueSerializeProxy : public virtual Velk::Serialization::IValueSerialize
{
public:
    CValueSerializeProxy(const IValueSerialize* source, IThreadInvoker* ownerInvoker)
        : m_source(source)
        , m_ownerInvoker(ownerInvoker)
    {
    }

    bool Serialize(Velk::Serialization::IWriteDataHolder& holder) const override
    {
        const IValueSerialize* source = m_source;
        return RunOnOwner(m_ownerInvoker, [source, &holder] { return source->Serialize(holder); });
    }

private:
    const IValueSerialize* m_source;
    IThreadInvoker* m_ownerInvoker;
};

class CValueDeSerializeProxy : public virtual Velk::Serialization::IValueDeSerialize
{
public:
    CValueDeSerializeProxy(IValueDeSerialize* source, IThreadInvoker* ownerInvoker)
        : m_source(source)
        , m_ownerInvoker(ownerInvoker)
    {
    }

    bool DeSerialize(const Velk::Serialization::IReadDataHolder& holder) override
    {
        IValueDeSerialize* source = m_source;
        return RunOnOwner(m_ownerInvoker, [source, &holder] { return source->DeSerialize(holder); });
    }

private:
    IValueDeSerialize* m_source;
    IThreadInvoker* m_ownerInvoker;
};

class CValueSerializableProxy : public virtual Velk::Serialization::IValueSerializable
{
public:
    CValueSerializableProxy(IValueSerializable* source, IThreadInvoker* ownerInvoker)
        : m_deSerializer(source, ownerInvoker)
        , m_serializer(source, ownerInvoker)
    {
    }

    bool Serialize(Velk::Serialization::IWriteDataHolder& holder) const override
    {
        return m_serializer.Serialize(holder);
    }
    bool DeSerialize(const Velk::Serialization::IReadDataHolder& holder) override
    {
        return m_deSerializer.DeSerialize(holder);
    }

private:
    CValueDeSerializeProxy m_deSerializer;
    CValueSerializeProxy m_serializer;
};

// The five kinds of capture objects.
template <class V, class TConstInfo, class TInfo, const char* const* TIds>
struct TKind
{
    using ConstObject = TIConstCaptureObject<V, TConstInfo>;
    using Object = TICaptureObject<V, TConstInfo>;
    using Info = TInfo;
    // capture, proxy, const capture, const proxy
    static const char* Id(int i) { return TIds[i]; }
};

constexpr const char* kParamIds[] = {Ids::kCaptureParam, Ids::kCaptureParamProxy, Ids::kConstCaptureParam,
                                     Ids::kConstCaptureParamProxy};
constexpr const char* kStringIds[] = {Ids::kCaptureString, Ids::kCaptureStringProxy, Ids::kConstCaptureString,
                                      Ids::kConstCaptureStringProxy};
constexpr const char* kCurveIds[] = {Ids::kCaptureCurve, Ids::kCaptureCurveProxy, Ids::kConstCaptureCurve,
                                     Ids::kConstCaptureCurveProxy};
constexpr const char* kSurfaceIds[] = {Ids::kCaptureSurface, Ids::kCaptureSurfaceProxy, Ids::kConstCaptureSurface,
                                       Ids::kConstCaptureSurfaceProxy};
constexpr const char* kCustomIds[] = {Ids::kCaptureCustomProperty, Ids::kCaptureCustomPropertyProxy,
                                      Ids::kConstCaptureCustomProperty, Ids::kConstCaptureCustomPropertyProxy};

using ParamKind = TKind<double, IConstParamInfo, CParamInfo, kParamIds>;
using StringKind = TKind<const char*, IConstStringInfo, CStringInfo, kStringIds>;
using CurveKind = TKind<const Velk::Math::IFunction&, IConstCurveInfo, CCurveInfo, kCurveIds>;
using SurfaceKind = TKind<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo, CSurfaceInfo, kSurfaceIds>;
using CustomKind =
    TKind<const IDynamicPropertyValue&, IConstCustomPropertyInfo, CCustomPropertyInfo, kCustomIds>;

template <class Kind, bool Writable, bool ProxyInterface>
struct TCaptureEntry
{
    using ConstObject = typename Kind::ConstObject;
    using Object = typename Kind::Object;
    using Proxy = std::conditional_t<Writable, TCaptureObjectMTProxy<Object, ConstObject, typename Kind::Info>,
                                     TConstCaptureObjectMTProxy<ConstObject, typename Kind::Info>>;
    using Returned =
        std::conditional_t<Writable,
                           std::conditional_t<ProxyInterface, TICaptureObjectProxy<ConstObject, Object>, Object>,
                           std::conditional_t<ProxyInterface, TIConstCaptureObjectProxy<ConstObject>, ConstObject>>;

    static const char* OwnId() { return Kind::Id((Writable ? 0 : 2) + (ProxyInterface ? 1 : 0)); }

    static void* Create(IDynamicObject* object, const char* interfaceId, IThreadInvoker* proxyInvoker,
                        IThreadInvoker* ownerInvoker)
    {
        if (!object || !ownerInvoker || !SameId(interfaceId, OwnId()))
            return nullptr;
        Proxy* proxy = nullptr;
        if constexpr (Writable) {
            auto* source = static_cast<Object*>(object->GetInterface(Kind::Id(0)));
            if (!source)
                return nullptr;
            proxy = new (std::nothrow) Proxy(source, proxyInvoker, ownerInvoker);
        } else {
            auto* source = static_cast<const ConstObject*>(object->GetConstInterface(Kind::Id(2)));
            if (!source)
                return nullptr;
            proxy = new (std::nothrow) Proxy(source, proxyInvoker, ownerInvoker);
        }
        return proxy ? static_cast<Returned*>(proxy) : nullptr;
    }

    static bool Destroy(void* object, const char* interfaceId)
    {
        if (!SameId(interfaceId, OwnId()))
            return false;
        delete static_cast<Returned*>(object);
        return true;
    }
};

// Forwarding proxies over one source interface.
template <class TSource, class TProxy, class TReturned, const char* const* TId, bool Const>
struct TForwardEntry
{
    static void* Create(IDynamicObject* object, const char* interfaceId, IThreadInvoker* proxyInvoker,
                        IThreadInvoker* ownerInvoker)
    {
        if (!object || !ownerInvoker || !SameId(interfaceId, *TId))
            return nullptr;
        TProxy* proxy = nullptr;
        if constexpr (Const) {
            auto* source = static_cast<const TSource*>(object->GetConstInterface(*TId));
            if (!source)
                return nullptr;
            proxy = MakeProxy(source, proxyInvoker, ownerInvoker);
        } else {
            auto* source = static_cast<TSource*>(object->GetInterface(*TId));
            if (!source)
                return nullptr;
            proxy = MakeProxy(source, proxyInvoker, ownerInvoker);
        }
        return proxy ? static_cast<TReturned*>(proxy) : nullptr;
    }

    template <class S>
    static TProxy* MakeProxy(S* source, IThreadInvoker* proxyInvoker, IThreadInvoker* ownerInvoker)
    {
        if constexpr (std::is_constructible_v<TProxy, S*, IThreadInvoker*, IThreadInvoker*>)
            return new (std::nothrow) TProxy(source, proxyInvoker, ownerInvoker);
        else
            return new (std::nothrow) TProxy(source, ownerInvoker);
    }

    static bool Destroy(void* object, const char* interfaceId)
    {
        if (!SameId(interfaceId, *TId))
            return false;
        delete static_cast<TReturned*>(object);
        return true;
    }
};

constexpr const char* kObjectInfoId[] = {Ids::kConstObjectInfo};
constexpr const char* kValueChangedId[] = {Ids::kValueChangedEventProvider};
constexpr const char* kSerializeId[] = {Ids::kValueSerialize};
constexpr const char* kDeSerializeId[] = {Ids::kValueDeSerialize};
constexpr const char* kSerializableId[] = {Ids::kValueSerializable};

constexpr const char* kActionId[] = {Ids::kConstAction};

struct CTableEntry
{
    MTProxyCreateFunction create;
    MTProxyDestroyFunction destroy;
};

Velk::CoreUtilities::TCharKeyMap<CTableEntry>& Table()
{
    static Velk::CoreUtilities::TCharKeyMap<CTableEntry> table;
    return table;
}

std::once_flag g_tableOnce;

void EnsureTable()
{
    std::call_once(g_tableOnce, [] { RegisterMTProxyTable(); });
}

void Register(const char* id, MTProxyCreateFunction create, MTProxyDestroyFunction destroy)
{
    Velk::CoreUtilities::InsertCharKeyCopy(Table(), id, CTableEntry {create, destroy});
}

template <class Kind>
void RegisterKind()
{
    using W = TCaptureEntry<Kind, true, false>;
    using WP = TCaptureEntry<Kind, true, true>;
    using C = TCaptureEntry<Kind, false, false>;
    using CP = TCaptureEntry<Kind, false, true>;
    Register(W::OwnId(), &W::Create, &W::Destroy);
    Register(WP::OwnId(), &WP::Create, &WP::Destroy);
    Register(C::OwnId(), &C::Create, &C::Destroy);
    Register(CP::OwnId(), &CP::Create, &CP::Destroy);
}

} // namespace

bool RegisterMTProxyTable()
{
    RegisterKind<ParamKind>();
    RegisterKind<StringKind>();
    RegisterKind<CurveKind>();
    RegisterKind<SurfaceKind>();
    RegisterKind<CustomKind>();

    using InfoEntry = TForwardEntry<IConstObjectInfo, CConstObjectInfoProxy, IConstObjectInfo, kObjectInfoId, true>;
    using ValueChangedEntry =
        TForwardEntry<Velk::Core::IValueChangedEventProvider, CValueChangedEventProviderMTProxy,
                      Velk::Core::IValueChangedEventProvider, kValueChangedId, true>;
    using SerializeEntry = TForwardEntry<Velk::Serialization::IValueSerialize, CValueSerializeProxy,
                                         Velk::Serialization::IValueSerialize, kSerializeId, true>;
    using DeSerializeEntry = TForwardEntry<Velk::Serialization::IValueDeSerialize, CValueDeSerializeProxy,
                                           Velk::Serialization::IValueDeSerialize, kDeSerializeId, false>;
    using SerializableEntry = TForwardEntry<Velk::Serialization::IValueSerializable, CValueSerializableProxy,
                                            Velk::Serialization::IValueSerializable, kSerializableId, false>;
    using ActionEntry = TForwardEntry<IConstAction, CConstActionMTProxy, IConstAction, kActionId, true>;
    Register(Ids::kConstAction, &ActionEntry::Create, &ActionEntry::Destroy);
    Register(Ids::kConstObjectInfo, &InfoEntry::Create, &InfoEntry::Destroy);
    Register(Ids::kValueChangedEventProvider, &ValueChangedEntry::Create, &ValueChangedEntry::Destroy);
    Register(Ids::kValueSerialize, &SerializeEntry::Create, &SerializeEntry::Destroy);
    Register(Ids::kValueDeSerialize, &DeSerializeEntry::Create, &DeSerializeEntry::Destroy);
    Register(Ids::kValueSerializable, &SerializableEntry::Create, &SerializableEntry::Destroy);
    return true;
}

bool FindMTProxyFunctions(const char* interfaceId, MTProxyCreateFunction& create, MTProxyDestroyFunction& destroy)
{
    EnsureTable();
    create = nullptr;
    destroy = nullptr;
    if (!interfaceId)
        return false;
    auto found = Table().find(interfaceId);
    if (found == Table().end())
        return false;
    create = found->second.create;
    destroy = found->second.destroy;
    return true;
}

int GetMTProxyTableCount()
{
    EnsureTable();
    return static_cast<int>(Table().size());
}

CNamedObjectsMTProxyFactory::CNamedObjectsMTProxyFactory(
    const Velk::Runtime::IConstDynamicObjectsDictionary* dictionary, IThreadInvoker* ownerInvoker)
    : m_dictionary(dictionary)
    , m_ownerInvoker(ownerInvoker)
{
    EnsureTable();
}

void* CNamedObjectsMTProxyFactory::CreateObject(const char* name, const char* interfaceId,
                                                IThreadInvoker* notificationInvoker) const
{
    try {
        IDynamicObject* object = m_dictionary && name ? m_dictionary->GetObject(name) : nullptr;
        if (!object)
            return nullptr;
        MTProxyCreateFunction create = nullptr;
        MTProxyDestroyFunction destroy = nullptr;
        if (!FindMTProxyFunctions(interfaceId, create, destroy) || !create)
            return nullptr;
        return create(object, interfaceId, notificationInvoker, m_ownerInvoker);
    } catch (...) {
        return nullptr;
    }
}

bool CNamedObjectsMTProxyFactory::DestroyObject(void* object, const char* interfaceId) const
{
    MTProxyCreateFunction create = nullptr;
    MTProxyDestroyFunction destroy = nullptr;
    if (!FindMTProxyFunctions(interfaceId, create, destroy) || !destroy)
        return false;
    try {
        return destroy(object, interfaceId);
    } catch (...) {
        return false;
    }
}

Velk::Containers::IConstValueIterator<const char*>* CNamedObjectsMTProxyFactory::GetNames() const
{
    return m_dictionary ? m_dictionary->GetNames() : nullptr;
}

} // namespace Velk::DataModel::Objects
