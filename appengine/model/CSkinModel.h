#pragma once

#include "appengine/model/CAppObjectsDictionary.h"
#include "appengine/model/CRepeatCountingLog.h"
#include "appengine/model/CSkinModelExposure.h"
#include "appengine/model/ISkinModel.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/values/CModelDynamicObjectFactory.h"

#include <boost/unordered_map.hpp>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Velk::AppEngine {

// The skin model: its objects dictionary (everything published), the
// persistent objects whose values form its state (watched for changes), the
// objects exposed to scripts, what it owns and what it disconnects, pauses
// or refreshes, and its script engine. Belongs to the thread of the timer
// provider and invoker it is given; it takes no lock.
//
// Publishing creates, beside an object, the sub-objects of its kind: its
// description members (".info", ".x_info", ...), the fields of its
// description (".default", ".min", ".max", ".unit", ".name", ".text_value",
// ".length", ".running"), its capture state (".capturing"), metadata items
// (".meta.<item>"), capture and reset actions (".BeginCapture",
// ".EndCapture", ".ResetValue") and its ".value_changed" event.
//
// An object is owned once: handing the same object over as owned a second
// time is reported to the message log and ignored, so it is destroyed once.
class CSkinModel : public virtual ISkinModel
{
public:
    CSkinModel(Velk::System::ITimerProvider* timerProvider, Velk::System::IThreadInvoker* threadInvoker,
               CustomPropertyContext* customPropertyContext = nullptr, Velk::Core::IMessageLog* log = nullptr);
    ~CSkinModel() override;
    CSkinModel(const CSkinModel&) = delete;
    CSkinModel& operator=(const CSkinModel&) = delete;

    // Disables the model, stops watching, disconnects every registered
    // object; nothing is destroyed.
    virtual void DisconnectAll();
    // Back to a fresh model (name, factories, options, contexts and log kept):
    // dictionaries emptied, owned objects destroyed newest first.
    virtual void Clear();
    // The log of the objects dictionary and of the script engine's runs;
    // returns the previous one.
    Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log);

    // ISkinModel
    const char* GetName() const override { return m_name.GetString(); }
    void SetName(const char* name) override { m_name = name; }
    Velk::System::ITimerProvider* GetTimerProvider() const override { return m_timerProvider; }
    Velk::System::IThreadInvoker* GetThreadInvoker() const override { return m_threadInvoker; }
    const std::shared_ptr<CRunBudget>& GetRunBudget() const override { return m_runBudget; }
    // A null budget gives the model one of its own.
    void SetRunBudget(std::shared_ptr<CRunBudget> budget) override;
    CustomPropertyContext* GetCustomPropertyContext() const override { return m_customPropertyContext; }
    CustomPropertyContext* SetCustomPropertyContext(CustomPropertyContext* context) override;
    IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;
    void SetScriptEngineOptions(bool jitCompilation, bool garbageCollection) override;
    IAppScriptEngine* GetScriptEngine() override;
    IAppScriptEngine* GetExistingScriptEngine() const override { return m_scriptEngine.get(); }
    void CaptureState(CModelState& state, const Velk::Containers::IConstNamedAttributes* attributes,
                      bool partial) override;
    void ApplyState(CModelState& state) override;

    bool AddCaptureParam(const char* id, DataModel::Objects::CCaptureParam* param, const Filter* filter,
                         bool owned) override;
    bool AddParam(const char* id, IParam* object, const Filter* filter, bool owned) override;
    bool AddParamWithDisconnect(const char* id, DataModel::TICaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>* object,
                                const Filter* filter, bool owned) override;
    bool AddParamProxy(const char* id, DataModel::TICaptureObjectProxy<IConstParam, IParam>* object,
                       const Filter* filter, bool owned) override;
    bool AddParamTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstParam, IParam>* object,
                            const Filter* filter, bool owned) override;
    bool AddConstParam(const char* id, IConstParam* object, const Filter* filter, bool owned) override;
    bool AddConstParamWithDisconnect(const char* id,
                                     DataModel::TIConstCaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>* object,
                                     const Filter* filter, bool owned) override;
    bool AddConstParamProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstParam>* object,
                            const Filter* filter, bool owned) override;
    bool AddConstParamTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstParam>* object,
                                 const Filter* filter, bool owned) override;
    bool AddCurve(const char* id, ICurve* object, const Filter* filter, bool owned) override;
    bool AddCurveProxy(const char* id, DataModel::TICaptureObjectProxy<IConstCurve, ICurve>* object,
                       const Filter* filter, bool owned) override;
    bool AddCurveTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstCurve, ICurve>* object,
                            const Filter* filter, bool owned) override;
    bool AddConstCurve(const char* id, IConstCurve* object, const Filter* filter, bool owned) override;
    bool AddConstCurveWithDisconnect(
        const char* id,
        DataModel::TIConstCaptureObjectWrapper<const Velk::Math::IFunction&, DataModel::Objects::IConstCurveInfo>* object,
        const Filter* filter, bool owned) override;
    bool AddConstCurveProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstCurve>* object,
                            const Filter* filter, bool owned) override;
    bool AddConstCurveTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstCurve>* object,
                                 const Filter* filter, bool owned) override;
    bool AddString(const char* id, IString* object, const Filter* filter, bool owned) override;
    bool AddStringWithDisconnect(const char* id,
                                 DataModel::TICaptureObjectWrapper<const char*, DataModel::Objects::IConstStringInfo>* object,
                                 const Filter* filter, bool owned) override;
    bool AddStringProxy(const char* id, DataModel::TICaptureObjectProxy<IConstString, IString>* object,
                        const Filter* filter, bool owned) override;
    bool AddStringTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstString, IString>* object,
                             const Filter* filter, bool owned) override;
    bool AddConstString(const char* id, IConstString* object, const Filter* filter, bool owned) override;
    bool AddConstStringWithDisconnect(
        const char* id, DataModel::TIConstCaptureObjectWrapper<const char*, DataModel::Objects::IConstStringInfo>* object,
        const Filter* filter, bool owned) override;
    bool AddConstStringProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstString>* object,
                             const Filter* filter, bool owned) override;
    bool AddConstStringTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstString>* object,
                                  const Filter* filter, bool owned) override;
    bool AddSurface(const char* id, ISurface* object, const Filter* filter, bool owned) override;
    bool AddSurfaceProxy(const char* id, DataModel::TICaptureObjectProxy<IConstSurface, ISurface>* object,
                         const Filter* filter, bool owned) override;
    bool AddSurfaceTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstSurface, ISurface>* object,
                              const Filter* filter, bool owned) override;
    bool AddConstSurface(const char* id, IConstSurface* object, const Filter* filter, bool owned) override;
    bool AddConstSurfaceWithDisconnect(
        const char* id,
        DataModel::TIConstCaptureObjectWrapper<const Velk::Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>* object,
        const Filter* filter, bool owned) override;
    bool AddConstSurfaceProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstSurface>* object,
                              const Filter* filter, bool owned) override;
    bool AddConstSurfaceTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstSurface>* object,
                                   const Filter* filter, bool owned) override;
    bool AddCustomProperty(const char* id, ICustom* object, const Filter* filter, bool owned) override;
    bool AddCustomPropertyProxy(const char* id, DataModel::TICaptureObjectProxy<IConstCustom, ICustom>* object,
                                const Filter* filter, bool owned) override;
    bool AddCustomPropertyTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstCustom, ICustom>* object,
                                     const Filter* filter, bool owned) override;
    bool AddConstCustomProperty(const char* id, IConstCustom* object, const Filter* filter, bool owned) override;
    bool AddConstCustomPropertyProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstCustom>* object,
                                     const Filter* filter, bool owned) override;
    bool AddConstCustomPropertyTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstCustom>* object,
                                          const Filter* filter, bool owned) override;
    bool AddAction(const char* id, DataModel::Objects::IConstAction* action, const Filter* filter, bool owned) override;
    bool AddActionProxy(const char* id, DataModel::Objects::IConstActionProxy* action, const Filter* filter,
                        bool owned) override;
    bool AddActionWithDisconnect(const char* id, DataModel::Objects::IConstActionWrapper* action, const Filter* filter,
                                 bool owned) override;
    bool AddConstCollectionWithDisconnect(const char* id, DataModel::IConstCollection* collection, const Filter* filter,
                                          bool owned) override;
    bool AddCollectionWithDisconnect(const char* id, DataModel::ICollection* collection, const Filter* filter,
                                     bool owned) override;
    bool AddEventProvider(const char* id, Velk::Core::IEventProvider* events, const Filter* filter,
                          bool owned) override;
    bool AddGroupWithDisconnect(const char* id, DataModel::IObjectsGroup* group, const Filter* filter,
                                bool owned) override;
    bool AddConstGroupWithDisconnect(const char* id, DataModel::IConstObjectsGroup* group, const Filter* filter,
                                     bool owned) override;
    bool AddMetadata(const char* id, const Velk::Runtime::INamedObjectsFactory* metadata,
                     const Filter* filter) override;
    void AddDisconnectAndPause(DataModel::IDisconnectAndPause* object, bool owned) override;
    void AddDisconnect(Velk::Core::IDisconnect* object, bool owned) override;
    void RemoveDisconnect(Velk::Core::IDisconnect* object) override;
    void AddDestroy(Velk::Core::IDestroy* object) override;
    ISkinModelExposure& GetRequiredIdSet() override { return m_requiredIds; }
    ISkinModelExposure& GetExposedIdSet() override { return m_exposedIds; }
    void EnableProxyUpdates(bool enabled) override;
    bool AddPersistentObject(const char* id, Velk::Runtime::IDynamicObject* object, bool notify) override;
    bool AddExposedObject(const char* id, Velk::Runtime::IDynamicObject* object) override;
    const IConstAppObjectsDictionary& GetExposedObjects() const override { return m_exposedObjects; }
    const IConstAppObjectsDictionary& GetPersistentObjects() const override { return m_persistentObjects; }
    IAppObjectsDictionary& GetObjectsDictionary() override { return m_objects; }
    const IAppObjectsDictionary& GetObjectsDictionary() const override { return m_objects; }
    void RemoveObject(const char* id) override;
    Velk::Core::IEventProvider& GetPersistentChangeEvent() override { return m_persistentChange; }
    Velk::Core::IEventProvider& GetFlaggedChangeEvent() override { return m_flaggedChange; }

    // ISerializable: the model state under "state".
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    // IConstEnable / IEnable
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableEvent; }
    void Enable(bool enabled) override { SetEnabled(enabled); }
    void SetEnabled(bool enabled);

    const CSkinModelExposure& GetRequiredIds() const { return m_requiredIds; }

private:
    struct SWatch;
    struct SMetadataWatch;

    template <class T>
    Velk::Core::IDestroy* Own(T* object, bool owned, const char* id);
    void ReportOwnedTwice(const char* id);
    template <class T>
    bool PublishCapture(const char* id, T* object, const Filter* filter, Velk::Core::IDestroy* ownership,
                        Velk::Core::IRefreshTime* refreshTime,
                        DataModel::Objects::IParamInfo* writableInfo = nullptr);
    template <class TFace, class TWrapper>
    bool PublishField(const std::string& id, TWrapper* wrapper, const Filter* filter,
                      Velk::Core::IDestroy* source = nullptr);
    bool PublishParamFields(const char* id, const DataModel::Objects::IConstParamInfo& info, const Filter* filter);
    bool PublishWritableParamFields(const char* id, DataModel::Objects::IParamInfo& info, const Filter* filter);
    bool PublishTextValue(const char* id, IConstParam* param, const Filter* filter);
    bool PublishStringFields(const char* id, IConstString* string, const Filter* filter);
    bool PublishActionFields(const char* id, DataModel::Objects::IConstAction* action, const Filter* filter);
    bool PublishInternalAction(const std::string& id, Velk::Core::ICommand* command, const char* name,
                               const char* comment);
    bool PublishCaptureActions(const char* id, Velk::Core::ICapture* capture, Velk::Core::ICommand* reset,
                               const Filter* filter);
    template <class T, class TExact>
    bool PublishCaptureAs(const char* id, TExact* object, const Filter* filter, bool owned);
    template <class T, class TExact>
    bool PublishWithDisconnect(const char* id, TExact* object, const Filter* filter, bool owned);
    template <class T, class TExact>
    bool PublishProxy(const char* id, TExact* object, const Filter* filter, bool owned);
    template <class T, class TExact>
    bool PublishTimerProxy(const char* id, TExact* object, const Filter* filter, bool owned);
    template <class T>
    bool PublishInfoMembers(const char* id, const T* object, const Filter* filter);
    bool PublishInfo(const std::string& id, const DataModel::Objects::IConstParamInfo* info, const Filter* filter);
    bool PublishCapturing(const char* id, Velk::Core::IConstCapture* capture, const Filter* filter);
    bool PublishValueChanged(const char* id, Velk::Core::IEventProvider* events, const Filter* filter);
    template <class T>
    bool PublishHolder(const char* id, T* object, const Filter* filter, Velk::Core::IDestroy* ownership);
    bool PublishGroup(const char* id, DataModel::IConstObjectsGroup* group, DataModel::IObjectsGroup* writable,
                      Velk::Runtime::IDynamicObject* wrapper, const Filter* filter, Velk::Core::IDestroy* ownership);
    bool PublishActionObject(const char* id, DataModel::Objects::IConstAction* action, const Filter* filter,
                             Velk::Core::IDestroy* ownership);

    void Watch(Velk::Runtime::IDynamicObject* object, bool notify);
    void Unwatch(Velk::Runtime::IDynamicObject* object);
    static Velk::Core::IEventProvider* ChangeEventOf(Velk::Runtime::IDynamicObject* object);
    void BuildMetadataWatches(const Velk::Runtime::INamedObjectsFactory* metadata, bool notify,
                              std::vector<std::unique_ptr<SMetadataWatch>>& watches, int depth);

    std::vector<DataModel::IDisconnectAndPause*> m_pausable;
    std::vector<Velk::Core::IDisconnect*> m_disconnect;
    std::vector<DataModel::IProxyValueUpdate*> m_proxies;
    std::vector<Velk::Core::IDestroy*> m_destroy;
    boost::unordered_map<Velk::Runtime::IDynamicObject*, std::unique_ptr<SWatch>> m_watched;
    Velk::System::ITimerProvider* m_timerProvider;
    Velk::System::IThreadInvoker* m_threadInvoker;
    std::shared_ptr<CRunBudget> m_runBudget;
    CustomPropertyContext* m_customPropertyContext;
    CAppObjectsDictionary m_persistentObjects;
    CAppObjectsDictionary m_exposedObjects;
    CAppObjectsDictionary m_objects;
    Velk::Core::CCharString m_name;
    Velk::Core::CEventProvider m_flaggedChange;
    Velk::Core::CEventProvider m_persistentChange;
    Velk::Core::CEventProvider m_enableEvent;
    Velk::Core::TCommand<Velk::Core::CEventProvider> m_persistentRelay;
    Velk::Core::TCommand<Velk::Core::CEventProvider> m_flaggedRelay;
    bool m_enabled = false;
    CSkinModelExposure m_requiredIds;
    CSkinModelExposure m_exposedIds;
    // What scripts log as they run, on to the model's log: once the model
    // runs, a text that comes again (a timer's script failing on every tick)
    // is counted.
    CRepeatCountingLog m_scriptLog;
    IAppScriptEngineFactory* m_scriptEngineFactory = nullptr;
    std::unique_ptr<IAppScriptEngine> m_scriptEngine;
    bool m_jitCompilation = true;
    bool m_garbageCollection = true;
    std::unique_ptr<DataModel::CModelDynamicObjectFactory> m_wrapperFactory;
    // The objects handed over as owned (by their full address) since the
    // last Clear.
    std::unordered_set<const void*> m_ownedObjects;
};

} // namespace Velk::AppEngine
