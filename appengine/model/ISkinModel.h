#pragma once

#include "appengine/model/IAppObjectsDictionary.h"
#include "appengine/model/ISkinModelExposure.h"
#include "core/serialization/ISerialize.h"
#include "core/system/IEnable.h"
#include "datamodel/links/TICaptureObjectWrapper.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/proxies/CCaptureParamTimerProxy.h"
#include "datamodel/proxies/IProxyValueUpdate.h"

#include <memory>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Core {
class IDestroy;
class IEventProvider;
class IRefreshTime;
} // namespace Velk::Core

namespace Velk::System {
class IThreadInvoker;
class ITimerProvider;
} // namespace Velk::System

namespace Velk::Runtime {
class INamedObjectsFactory;
}

namespace Velk::DataModel {
class IConstCollection;
class ICollection;
class IConstObjectsGroup;
class IObjectsGroup;
class IDisconnectAndPause;
namespace Objects {
class CCaptureParam;
class IConstAction;
class IConstActionProxy;
class IConstActionWrapper;
class ICustomPropertyAdapterSource;
} // namespace Objects
} // namespace Velk::DataModel

namespace Velk::AppEngine {

class CModelState;
class CRunBudget;
class IAppScriptEngine;
class IAppScriptEngineFactory;

// Interface id under which published timer proxies offer their refresh time.
inline constexpr const char* kRefreshTimeInterfaceId = "{FD474D97-E791-4BB4-9664-C3A2BE479E9C}";

// The registry of named objects behind one skin (or worker model, collection
// item, sub-skin). Publishing wraps an object and enters it in the objects
// dictionary under an identifier, with the sub-objects of its kind. Every
// publishing operation takes (identifier, object, filter, owned): a filter
// (null for none) decides which identifiers are wanted, owned hands the
// object to the model, which destroys it when it is cleared. A model and its
// objects belong to one thread.
class ISkinModel : public virtual Velk::Serialization::ISerializable, public virtual Velk::Core::IEnable
{
public:
    using Filter = ISkinModelExposure;
    using CustomPropertyContext = Velk::DataModel::Objects::ICustomPropertyAdapterSource;

    using IConstParam = DataModel::ModelFaces::IConstParam;
    using IParam = DataModel::ModelFaces::IParam;
    using IConstString = DataModel::ModelFaces::IConstString;
    using IString = DataModel::ModelFaces::IString;
    using IConstCurve = DataModel::ModelFaces::IConstCurve;
    using ICurve = DataModel::ModelFaces::ICurve;
    using IConstSurface = DataModel::ModelFaces::IConstSurface;
    using ISurface = DataModel::ModelFaces::ISurface;
    using IConstCustom = DataModel::ModelFaces::IConstCustom;
    using ICustom = DataModel::ModelFaces::ICustom;

    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    virtual Velk::System::ITimerProvider* GetTimerProvider() const = 0;
    virtual Velk::System::IThreadInvoker* GetThreadInvoker() const = 0;
    // The run budget of the skin window the model belongs to: the window
    // hands its own to its model, and the models built under it (sub-skins,
    // collection items, workers) share their parent's. Never null.
    virtual const std::shared_ptr<CRunBudget>& GetRunBudget() const = 0;
    virtual void SetRunBudget(std::shared_ptr<CRunBudget> budget) = 0;
    virtual CustomPropertyContext* GetCustomPropertyContext() const = 0;
    virtual CustomPropertyContext* SetCustomPropertyContext(CustomPropertyContext* context) = 0;
    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
    virtual void SetScriptEngineOptions(bool jitCompilation, bool garbageCollection) = 0;
    virtual IAppScriptEngine* GetScriptEngine() = 0;
    virtual IAppScriptEngine* GetExistingScriptEngine() const = 0;
    // From the persistent objects.
    virtual void CaptureState(CModelState& state, const Velk::Containers::IConstNamedAttributes* attributes,
                              bool partial) = 0;
    virtual void ApplyState(CModelState& state) = 0;

    // A parameter made by a PARAM element.
    virtual bool AddCaptureParam(const char* id, DataModel::Objects::CCaptureParam* param, const Filter* filter,
                                 bool owned) = 0;

    virtual bool AddParam(const char* id, IParam* object, const Filter* filter, bool owned) = 0;
    virtual bool AddParamWithDisconnect(const char* id, DataModel::TICaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>* object,
                                        const Filter* filter, bool owned) = 0;
    virtual bool AddParamProxy(const char* id, DataModel::TICaptureObjectProxy<IConstParam, IParam>* object,
                               const Filter* filter, bool owned) = 0;
    virtual bool AddParamTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstParam, IParam>* object,
                                    const Filter* filter, bool owned) = 0;
    virtual bool AddConstParam(const char* id, IConstParam* object, const Filter* filter, bool owned) = 0;
    virtual bool AddConstParamWithDisconnect(const char* id,
                                             DataModel::TIConstCaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>* object,
                                             const Filter* filter, bool owned) = 0;
    virtual bool AddConstParamProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstParam>* object,
                                    const Filter* filter, bool owned) = 0;
    virtual bool AddConstParamTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstParam>* object,
                                         const Filter* filter, bool owned) = 0;

    virtual bool AddCurve(const char* id, ICurve* object, const Filter* filter, bool owned) = 0;
    virtual bool AddCurveProxy(const char* id, DataModel::TICaptureObjectProxy<IConstCurve, ICurve>* object,
                               const Filter* filter, bool owned) = 0;
    virtual bool AddCurveTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstCurve, ICurve>* object,
                                    const Filter* filter, bool owned) = 0;
    virtual bool AddConstCurve(const char* id, IConstCurve* object, const Filter* filter, bool owned) = 0;
    virtual bool AddConstCurveWithDisconnect(
        const char* id,
        DataModel::TIConstCaptureObjectWrapper<const Velk::Math::IFunction&, DataModel::Objects::IConstCurveInfo>* object,
        const Filter* filter, bool owned) = 0;
    virtual bool AddConstCurveProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstCurve>* object,
                                    const Filter* filter, bool owned) = 0;
    virtual bool AddConstCurveTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstCurve>* object,
                                         const Filter* filter, bool owned) = 0;

    virtual bool AddString(const char* id, IString* object, const Filter* filter, bool owned) = 0;
    virtual bool AddStringWithDisconnect(
        const char* id, DataModel::TICaptureObjectWrapper<const char*, DataModel::Objects::IConstStringInfo>* object,
        const Filter* filter, bool owned) = 0;
    virtual bool AddStringProxy(const char* id, DataModel::TICaptureObjectProxy<IConstString, IString>* object,
                                const Filter* filter, bool owned) = 0;
    virtual bool AddStringTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstString, IString>* object,
                                     const Filter* filter, bool owned) = 0;
    virtual bool AddConstString(const char* id, IConstString* object, const Filter* filter, bool owned) = 0;
    virtual bool AddConstStringWithDisconnect(
        const char* id, DataModel::TIConstCaptureObjectWrapper<const char*, DataModel::Objects::IConstStringInfo>* object,
        const Filter* filter, bool owned) = 0;
    virtual bool AddConstStringProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstString>* object,
                                     const Filter* filter, bool owned) = 0;
    virtual bool AddConstStringTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstString>* object,
                                          const Filter* filter, bool owned) = 0;

    virtual bool AddSurface(const char* id, ISurface* object, const Filter* filter, bool owned) = 0;
    virtual bool AddSurfaceProxy(const char* id, DataModel::TICaptureObjectProxy<IConstSurface, ISurface>* object,
                                 const Filter* filter, bool owned) = 0;
    virtual bool AddSurfaceTimerProxy(const char* id,
                                      DataModel::TICaptureObjectTimerProxy<IConstSurface, ISurface>* object,
                                      const Filter* filter, bool owned) = 0;
    virtual bool AddConstSurface(const char* id, IConstSurface* object, const Filter* filter, bool owned) = 0;
    virtual bool AddConstSurfaceWithDisconnect(
        const char* id,
        DataModel::TIConstCaptureObjectWrapper<const Velk::Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>* object,
        const Filter* filter, bool owned) = 0;
    virtual bool AddConstSurfaceProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstSurface>* object,
                                      const Filter* filter, bool owned) = 0;
    virtual bool AddConstSurfaceTimerProxy(const char* id,
                                           DataModel::TIConstCaptureObjectTimerProxy<IConstSurface>* object,
                                           const Filter* filter, bool owned) = 0;

    virtual bool AddCustomProperty(const char* id, ICustom* object, const Filter* filter, bool owned) = 0;
    virtual bool AddCustomPropertyProxy(const char* id, DataModel::TICaptureObjectProxy<IConstCustom, ICustom>* object,
                                        const Filter* filter, bool owned) = 0;
    virtual bool AddCustomPropertyTimerProxy(const char* id,
                                             DataModel::TICaptureObjectTimerProxy<IConstCustom, ICustom>* object,
                                             const Filter* filter, bool owned) = 0;
    virtual bool AddConstCustomProperty(const char* id, IConstCustom* object, const Filter* filter, bool owned) = 0;
    virtual bool AddConstCustomPropertyProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstCustom>* object,
                                             const Filter* filter, bool owned) = 0;
    virtual bool AddConstCustomPropertyTimerProxy(const char* id,
                                                  DataModel::TIConstCaptureObjectTimerProxy<IConstCustom>* object,
                                                  const Filter* filter, bool owned) = 0;

    virtual bool AddAction(const char* id, DataModel::Objects::IConstAction* action, const Filter* filter,
                           bool owned) = 0;
    virtual bool AddActionProxy(const char* id, DataModel::Objects::IConstActionProxy* action, const Filter* filter,
                                bool owned) = 0;
    virtual bool AddActionWithDisconnect(const char* id, DataModel::Objects::IConstActionWrapper* action,
                                         const Filter* filter, bool owned) = 0;
    virtual bool AddConstCollectionWithDisconnect(const char* id, DataModel::IConstCollection* collection,
                                                  const Filter* filter, bool owned) = 0;
    virtual bool AddCollectionWithDisconnect(const char* id, DataModel::ICollection* collection, const Filter* filter,
                                             bool owned) = 0;
    // The filter is not consulted; owned makes the dictionary entry own the
    // provider (it dies with the entry).
    virtual bool AddEventProvider(const char* id, Velk::Core::IEventProvider* events, const Filter* filter,
                                  bool owned) = 0;
    virtual bool AddGroupWithDisconnect(const char* id, DataModel::IObjectsGroup* group, const Filter* filter,
                                        bool owned) = 0;
    virtual bool AddConstGroupWithDisconnect(const char* id, DataModel::IConstObjectsGroup* group,
                                             const Filter* filter, bool owned) = 0;

    // Publishes each metadata item under id + ".meta." + the item's name.
    virtual bool AddMetadata(const char* id, const Velk::Runtime::INamedObjectsFactory* metadata,
                             const Filter* filter) = 0;
    virtual void AddDisconnectAndPause(DataModel::IDisconnectAndPause* object, bool owned) = 0;
    virtual void AddDisconnect(Velk::Core::IDisconnect* object, bool owned) = 0;
    virtual void RemoveDisconnect(Velk::Core::IDisconnect* object) = 0;
    // Takes the object (null is kept and skipped).
    virtual void AddDestroy(Velk::Core::IDestroy* object) = 0;
    // The identifiers the skin uses: the filter of the model factory.
    virtual ISkinModelExposure& GetRequiredIdSet() = 0;
    virtual ISkinModelExposure& GetExposedIdSet() = 0;
    virtual void EnableProxyUpdates(bool enabled) = 0;
    // A null object is looked up by identifier.
    virtual bool AddPersistentObject(const char* id, Velk::Runtime::IDynamicObject* object, bool notify) = 0;
    virtual bool AddExposedObject(const char* id, Velk::Runtime::IDynamicObject* object) = 0;
    virtual const IConstAppObjectsDictionary& GetExposedObjects() const = 0;
    virtual const IConstAppObjectsDictionary& GetPersistentObjects() const = 0;
    virtual IAppObjectsDictionary& GetObjectsDictionary() = 0;
    virtual const IAppObjectsDictionary& GetObjectsDictionary() const = 0;
    virtual void RemoveObject(const char* id) = 0;
    // Notified when any persistent object changes.
    virtual Velk::Core::IEventProvider& GetPersistentChangeEvent() = 0;
    // Notified when a persistent object registered with notify changes.
    virtual Velk::Core::IEventProvider& GetFlaggedChangeEvent() = 0;

    ~ISkinModel() override = default;
};

} // namespace Velk::AppEngine
