#include "appengine/model/CSkinModel.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/helpers/CCallbackHelper.h"
#include "appengine/helpers/CEventProviderMux.h"
#include "appengine/model/CStringLength.h"
#include "appengine/model/IAppScriptEngine.h"
#include "appengine/model/TResetCommand.h"
#include "appengine/state/CModelState.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/events/TCommand.h"
#include "core/ownership/TDestroyAdapter.h"
#include "core/serialization/IMessageLog.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IValueSerialize.h"
#include "core/serialization/IWriteDataStream.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/ICurveInfo.h"
#include "datamodel/persistence/CDataModelPersistencyPolicy.h"
#include "datamodel/proxies/CConstActionMTProxy.h"
#include "datamodel/runtime/CDepthGuard.h"
#include "datamodel/runtime/CollectNames.h"
#include "datamodel/templates/CCaptureParamToStringLink.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velk::AppEngine {

using namespace Velk::DataModel::ModelFaces;
using Velk::CoreUtilities::TDestroyAdapter;
using Velk::DataModel::IConstObjectInfo;
using Velk::DataModel::Objects::IConstParamInfo;
using Velk::Runtime::CDynamicObject;
using Velk::Runtime::IDynamicObject;

namespace {

// Metadata items are model objects with metadata of their own: publishing
// and watching follow them this deep at most.
constexpr int kMaxMetadataDepth = 4;
thread_local int t_metadataDepth = 0;

bool Accepts(const ISkinModel::Filter* filter, const char* id)
{
    return !filter || filter->IsExposed(id);
}

bool Accepts(const ISkinModel::Filter* filter, const std::string& id)
{
    return Accepts(filter, id.c_str());
}

std::string Join(const char* id, const char* suffix)
{
    return std::string(id ? id : "") + suffix;
}

template <class T>
constexpr bool IsParamKind = std::is_same_v<T, IParam> || std::is_same_v<T, IConstParam>;
template <class T>
constexpr bool IsCurveKind = std::is_same_v<T, ICurve> || std::is_same_v<T, IConstCurve>;
template <class T>
constexpr bool IsSurfaceKind = std::is_same_v<T, ISurface> || std::is_same_v<T, IConstSurface>;
template <class T>
constexpr bool IsStringKind = std::is_same_v<T, IString> || std::is_same_v<T, IConstString>;
// The kinds whose value the model can write: they get capture and reset
// actions.
template <class T>
constexpr bool IsWritableKind = std::is_same_v<T, IParam> || std::is_same_v<T, IString> || std::is_same_v<T, ICurve> ||
                                std::is_same_v<T, ISurface> || std::is_same_v<T, ICustom>;

using Velk::DataModel::DefaultGetValueConverter;
using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::CStringInfo;
using Velk::DataModel::Objects::IConstStringInfo;
using Velk::DataModel::Objects::IParamInfo;

// The wrappers of description fields: read-only numbers and texts of a
// description, writable ones of a PARAM's own description.
template <class TOwner, class TValue>
using TConstNumberField = Velk::DataModel::TConstCaptureValueWrapper<TOwner, IConstParamInfo, CParamInfo, TValue,
                                                                     DefaultGetValueConverter<TValue, double, double>>;
template <class TOwner>
using TConstTextField =
    Velk::DataModel::TConstCaptureValueWrapper<TOwner, IConstStringInfo, CStringInfo, const char*,
                                               DefaultGetValueConverter<const char*, const char*, const char*>>;
using CNumberField = Velk::DataModel::TCaptureValueWrapper<IParamInfo, IConstParamInfo, CParamInfo, double, double,
                                                           DefaultGetValueConverter<double, double, double>>;
using CTextField =
    Velk::DataModel::TCaptureValueWrapper<Velk::DataModel::IObjectInfo, IConstStringInfo, CStringInfo, const char*,
                                          const char*, DefaultGetValueConverter<const char*, const char*, const char*>>;
using CUnitField = Velk::DataModel::TCaptureValueWrapper<IParamInfo, IConstStringInfo, CStringInfo, const char*,
                                                         const char*,
                                                         DefaultGetValueConverter<const char*, const char*, const char*>>;

std::string NameOf(const IConstObjectInfo& info)
{
    const char* name = info.GetName();
    return name ? name : "";
}

template <class T>
const void* AddressOf(const T* object)
{
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(object);
    else
        return object;
}

using CCapturingWrapper =
    Velk::DataModel::TConstCaptureValueWrapper<Velk::Core::IConstCapture, IConstParamInfo, Velk::DataModel::Objects::CParamInfo,
                                               bool, Velk::DataModel::DefaultGetValueConverter<bool, double, double>>;

} // namespace

// A metadata item watched for changes (with its own metadata).
struct CSkinModel::SMetadataWatch
{
    const Velk::Runtime::INamedObjectsFactory* factory = nullptr;
    Velk::Core::IValueChangedEventProvider* events = nullptr;
    IConstObjectInfo* info = nullptr;
    std::unique_ptr<Velk::CoreUtilities::CCallbackHelper> persistent;
    std::unique_ptr<Velk::CoreUtilities::CCallbackHelper> flagged;
    std::vector<std::unique_ptr<SMetadataWatch>> nested;

    ~SMetadataWatch()
    {
        persistent.reset();
        flagged.reset();
        nested.clear();
        if (events)
            factory->DestroyObject(events, Velk::DataModel::ModelFaces::kValueChangedEventProvider);
        if (info)
            factory->DestroyObject(info, Velk::Runtime::ModelInterfaceIds::kConstObjectInfo);
    }
};

// What the model attached to one persistent object.
struct CSkinModel::SWatch
{
    std::vector<Velk::Core::IEventProvider*> persistentOn;
    std::vector<Velk::Core::IEventProvider*> flaggedOn;
    std::vector<std::unique_ptr<SMetadataWatch>> metadata;
    bool metadataBuilt = false;
};

CSkinModel::CSkinModel(Velk::System::ITimerProvider* timerProvider, Velk::System::IThreadInvoker* threadInvoker,
                       CustomPropertyContext* customPropertyContext, Velk::Core::IMessageLog* log)
    : m_watched(11)
    , m_timerProvider(timerProvider)
    , m_threadInvoker(threadInvoker)
    , m_runBudget(std::make_shared<CRunBudget>())
    , m_customPropertyContext(customPropertyContext)
    , m_objects(log)
    , m_persistentRelay(&m_persistentChange, &Velk::Core::CEventProvider::Notify)
    , m_flaggedRelay(&m_flaggedChange, &Velk::Core::CEventProvider::Notify)
    , m_requiredIds(true)
    , m_exposedIds(true)
    , m_wrapperFactory(std::make_unique<DataModel::CModelDynamicObjectFactory>(
          Velk::DataModel::GetDefaultPersistencyPolicy(), customPropertyContext, threadInvoker))
{
    m_watched.max_load_factor(1.0f);
}

CSkinModel::~CSkinModel()
{
    DisconnectAll();
    Clear();
}

void CSkinModel::SetRunBudget(std::shared_ptr<CRunBudget> budget)
{
    m_runBudget = budget ? std::move(budget) : std::make_shared<CRunBudget>();
}

Velk::Core::IMessageLog* CSkinModel::SetMessageLog(Velk::Core::IMessageLog* log)
{
    // The engine's runs report to the model's own log, whichever it is now:
    // a log the engine kept from before could be gone while it still runs.
    m_scriptLog.SetTarget(log);
    if (m_scriptEngine)
        m_scriptEngine->SetRunMessageLog(log ? &m_scriptLog : nullptr);
    return m_objects.SetMessageLog(log);
}

ISkinModel::CustomPropertyContext* CSkinModel::SetCustomPropertyContext(CustomPropertyContext* context)
{
    CustomPropertyContext* previous = m_customPropertyContext;
    m_customPropertyContext = context;
    m_wrapperFactory = std::make_unique<DataModel::CModelDynamicObjectFactory>(
        Velk::DataModel::GetDefaultPersistencyPolicy(), context, m_threadInvoker);
    return previous;
}

IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    IAppScriptEngineFactory* previous = m_scriptEngineFactory;
    m_scriptEngineFactory = factory;
    return previous;
}

void CSkinModel::SetScriptEngineOptions(bool jitCompilation, bool garbageCollection)
{
    m_jitCompilation = jitCompilation;
    m_garbageCollection = garbageCollection;
}

IAppScriptEngine* CSkinModel::GetScriptEngine()
{
    if (m_scriptEngine)
        return m_scriptEngine.get();
    if (!m_scriptEngineFactory)
        return nullptr;
    const uint8_t options[2] = {uint8_t(m_jitCompilation ? 1 : 0), uint8_t(m_garbageCollection ? 1 : 0)};
    m_scriptEngine.reset(m_scriptEngineFactory->Create(options));
    if (m_scriptEngine) {
        m_scriptLog.SetTarget(m_objects.GetMessageLog());
        m_scriptEngine->SetRunMessageLog(m_objects.GetMessageLog() ? &m_scriptLog : nullptr);
        m_disconnect.push_back(m_scriptEngine.get());
    }
    return m_scriptEngine.get();
}

void CSkinModel::CaptureState(CModelState& state, const Velk::Containers::IConstNamedAttributes* attributes,
                              bool partial)
{
    state.CaptureFrom(m_persistentObjects, attributes, partial);
}

// A state is restored with the values the model's proxies mirror (an
// owner restores those with the model's part): the links paused meanwhile
// resume on them, and what they write into them is set back, so that a
// restore brings back what was saved (the links acted on it when it was
// saved) and nothing of it is left for later.
void CSkinModel::ApplyState(CModelState& state)
{
    const bool wasEnabled = m_enabled;
    if (wasEnabled)
        SetEnabled(false);
    state.ApplyTo(m_persistentObjects);
    if (!wasEnabled)
        return;
    // What the sources hold now, changes whose reports are still to come
    // included: a later report of them is no change.
    for (DataModel::IProxyValueUpdate* proxy : m_proxies)
        proxy->Refresh();
    std::vector<std::pair<IParam*, double>> restored;
    for (DataModel::IProxyValueUpdate* proxy : m_proxies)
        if (auto* param = dynamic_cast<IParam*>(proxy))
            restored.emplace_back(param, param->GetValue());
    SetEnabled(true);
    // Setting one back tells its own links: a few rounds settle chains.
    constexpr int kSetBackRounds = 4;
    for (int round = 0; round < kSetBackRounds; ++round) {
        bool setBack = false;
        for (const auto& [param, value] : restored) {
            if (!(param->GetValue() == value)) {
                param->SetValue(value);
                setBack = true;
            }
        }
        if (!setBack)
            break;
    }
}

// ---------------------------------------------------------------- publishing

bool CSkinModel::PublishInfo(const std::string& id, const IConstParamInfo* info, const Filter* filter)
{
    if (!info || !Accepts(filter, id))
        return true;
    auto* holder = new CDynamicObject(1);
    holder->AddConstInterface<IConstParamInfo>(info, false);
    return m_objects.AddObject(id.c_str(), holder, true);
}

template <class T>
bool CSkinModel::PublishInfoMembers(const char* id, const T* object, const Filter* filter)
{
    if constexpr (IsParamKind<T>) {
        return PublishInfo(Join(id, ".info"), &object->GetInfo(), filter);
    } else if constexpr (IsCurveKind<T>) {
        const auto& info = object->GetInfo();
        return PublishInfo(Join(id, ".x_info"), info.GetXInfo(), filter) &&
               PublishInfo(Join(id, ".y_info"), info.GetYInfo(), filter);
    } else if constexpr (IsSurfaceKind<T>) {
        const auto& info = object->GetInfo();
        return PublishInfo(Join(id, ".x_info"), info.GetXInfo(), filter) &&
               PublishInfo(Join(id, ".y_info"), info.GetYInfo(), filter) &&
               PublishInfo(Join(id, ".z_info"), info.GetZInfo(), filter);
    } else {
        return true;
    }
}

bool CSkinModel::PublishValueChanged(const char* id, Velk::Core::IEventProvider* events, const Filter* filter)
{
    const std::string name = Join(id, ".value_changed");
    if (!events || !Accepts(filter, name))
        return true;
    return AddEventProvider(name.c_str(), events, filter, false);
}

bool CSkinModel::PublishCapturing(const char* id, Velk::Core::IConstCapture* capture, const Filter* filter)
{
    const std::string name = Join(id, ".capturing");
    if (!capture || !Accepts(filter, name))
        return true;
    auto* mux = new Velk::CoreUtilities::CEventProviderMux(&capture->GetBeginCaptureEventProvider(),
                                                           &capture->GetEndCaptureEventProvider());
    auto* wrapper = new CCapturingWrapper(capture, &Velk::Core::IConstCapture::IsCaptured, mux, nullptr);
    const Velk::DataModel::Objects::CParamInfo info(Velk::DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0,
                                                    Join(id, " Capturing").c_str());
    wrapper->GetWritableInfo().CopyFrom(static_cast<const IConstParamInfo*>(&info));
    IDynamicObject* holder = m_wrapperFactory->Create(static_cast<const IConstParam*>(wrapper), false);
    if (!m_objects.AddObject(name.c_str(), holder, true)) {
        delete wrapper;
        delete mux;
        return false;
    }
    // Let go of the object's events before anything is destroyed.
    m_disconnect.push_back(mux);
    AddDestroy(new TDestroyAdapter<Velk::CoreUtilities::CEventProviderMux>(mux));
    AddDestroy(new TDestroyAdapter<CCapturingWrapper>(wrapper));
    return PublishValueChanged(name.c_str(), mux, filter);
}

template <class T>
Velk::Core::IDestroy* CSkinModel::Own(T* object, bool owned, const char* id)
{
    if (!owned || !object)
        return nullptr;
    if (m_ownedObjects.count(AddressOf(object)) != 0) {
        ReportOwnedTwice(id);
        return nullptr;
    }
    return new TDestroyAdapter<T>(object);
}

void CSkinModel::ReportOwnedTwice(const char* id)
{
    if (Velk::Core::IMessageLog* log = m_objects.GetMessageLog()) {
        std::string message;
        if (id)
            message.append("'").append(id).append("'");
        else
            message = "Skin model";
        message += " : this object is already owned by the model, it is not handed over again.";
        log->Log(0, message.c_str(), 0);
    }
}

template <class TFace, class TWrapper>
bool CSkinModel::PublishField(const std::string& id, TWrapper* wrapper, const Filter* filter,
                              Velk::Core::IDestroy* source)
{
    IDynamicObject* holder = m_wrapperFactory->Create(static_cast<TFace*>(wrapper), false);
    if (!m_objects.AddObject(id.c_str(), holder, true)) {
        delete wrapper;
        delete source;
        return false;
    }
    // The source the wrapper reads goes after it.
    if (source)
        AddDestroy(source);
    AddDestroy(new TDestroyAdapter<TWrapper>(wrapper));
    return PublishValueChanged(id.c_str(), &wrapper->GetValueChangedEventProvider(), filter);
}

bool CSkinModel::PublishParamFields(const char* id, const IConstParamInfo& info, const Filter* filter)
{
    using CNumber = TConstNumberField<const IConstParamInfo, double>;
    using CText = TConstTextField<const IConstParamInfo>;
    const std::string name = NameOf(info);
    Velk::Core::IEventProvider* changes = info.GetEventProvider();
    bool result = true;
    struct SNumber
    {
        const char* suffix;
        const char* label;
        double (IConstParamInfo::*getter)() const;
    };
    for (const SNumber& field : {SNumber {".default", " Default", &IConstParamInfo::GetDefault},
                                 SNumber {".min", " Min", &IConstParamInfo::GetMin},
                                 SNumber {".max", " Max", &IConstParamInfo::GetMax}}) {
        const std::string fieldId = Join(id, field.suffix);
        if (!Accepts(filter, fieldId))
            continue;
        auto* wrapper = new CNumber(&info, field.getter, changes, nullptr);
        CParamInfo& description = wrapper->GetWritableInfo();
        description.CopyFrom(&info);
        description.SetName((name + field.label).c_str());
        // The range of ".min" and ".max" is their one value.
        const double value = (info.*field.getter)();
        if (field.getter == &IConstParamInfo::GetMin) {
            description.SetMax(value);
            description.SetDefault(value);
        } else if (field.getter == &IConstParamInfo::GetMax) {
            description.SetMin(value);
            description.SetDefault(value);
        }
        result = PublishField<IConstParam>(fieldId, wrapper, filter) && result;
    }
    struct SText
    {
        const char* suffix;
        const char* label;
        const char* text;
        CText::Getter getter;
    };
    for (const SText& field :
         {SText {".unit", " Unit", info.GetUnit(), [](const IConstParamInfo& i) { return i.GetUnit(); }},
          SText {".name", " Name", info.GetName(), [](const IConstParamInfo& i) { return i.GetName(); }}}) {
        const std::string fieldId = Join(id, field.suffix);
        if (!Accepts(filter, fieldId))
            continue;
        auto* wrapper = new CText(&info, field.getter, changes, nullptr);
        const CStringInfo description((name + field.label).c_str(), nullptr, field.text);
        wrapper->GetWritableInfo().CopyFrom(static_cast<const IConstStringInfo*>(&description));
        result = PublishField<IConstString>(fieldId, wrapper, filter) && result;
    }
    return result;
}

bool CSkinModel::PublishWritableParamFields(const char* id, IParamInfo& info, const Filter* filter)
{
    const std::string name = NameOf(info);
    Velk::Core::IEventProvider* changes = info.GetEventProvider();
    bool result = true;
    struct SNumber
    {
        const char* suffix;
        const char* label;
        CNumberField::Getter getter;
        CNumberField::Setter setter;
    };
    for (const SNumber& field :
         {SNumber {".default", " Default", [](IParamInfo& i) { return i.GetDefault(); },
                   [](IParamInfo& i, double v) { i.SetDefault(v); }},
          SNumber {".min", " Min", [](IParamInfo& i) { return i.GetMin(); }, [](IParamInfo& i, double v) { i.SetMin(v); }},
          SNumber {".max", " Max", [](IParamInfo& i) { return i.GetMax(); },
                   [](IParamInfo& i, double v) { i.SetMax(v); }}}) {
        const std::string fieldId = Join(id, field.suffix);
        if (!Accepts(filter, fieldId))
            continue;
        auto* wrapper = new CNumberField(&info, field.getter, field.setter, changes, nullptr);
        CParamInfo& description = wrapper->GetWritableInfo();
        description.CopyFrom(&info);
        description.SetName((name + field.label).c_str());
        // Any finite number may become the new default or bound.
        description.SetMin(-DBL_MAX);
        description.SetMax(DBL_MAX);
        description.SetDefault(field.getter(info));
        result = PublishField<IParam>(fieldId, wrapper, filter) && result;
    }
    const std::string unitId = Join(id, ".unit");
    if (Accepts(filter, unitId)) {
        auto* wrapper = new CUnitField(
            &info, [](IParamInfo& i) { return i.GetUnit(); }, [](IParamInfo& i, const char* v) { i.SetUnit(v); },
            changes, nullptr);
        const CStringInfo description((name + " Unit").c_str(), nullptr, info.GetUnit());
        wrapper->GetWritableInfo().CopyFrom(static_cast<const IConstStringInfo*>(&description));
        result = PublishField<IString>(unitId, wrapper, filter) && result;
    }
    const std::string nameId = Join(id, ".name");
    if (Accepts(filter, nameId)) {
        auto* wrapper = new CTextField(
            &info, [](Velk::DataModel::IObjectInfo& i) { return i.GetName(); },
            [](Velk::DataModel::IObjectInfo& i, const char* v) { i.SetName(v); }, changes, nullptr);
        const CStringInfo description((name + " Name").c_str(), nullptr, info.GetName());
        wrapper->GetWritableInfo().CopyFrom(static_cast<const IConstStringInfo*>(&description));
        result = PublishField<IString>(nameId, wrapper, filter) && result;
    }
    return result;
}

bool CSkinModel::PublishStringFields(const char* id, IConstString* string, const Filter* filter)
{
    const IConstStringInfo& info = string->GetInfo();
    const std::string name = NameOf(info);
    bool result = true;
    const std::string lengthId = Join(id, ".length");
    if (Accepts(filter, lengthId)) {
        using CLength = TConstNumberField<const CStringLength, int64_t>;
        auto* length = new CStringLength(string);
        auto* wrapper = new CLength(length, &CStringLength::GetLength, &string->GetValueChangedEventProvider(), nullptr);
        const CParamInfo description(Velk::DataModel::Objects::kParamTypeContinuous, 0.0, 1e16, 0.0,
                                     (name + " Length").c_str());
        wrapper->GetWritableInfo().CopyFrom(static_cast<const IConstParamInfo*>(&description));
        result = PublishField<IConstParam>(lengthId, wrapper, filter, new TDestroyAdapter<CStringLength>(length)) &&
                 result;
    }
    const std::string defaultId = Join(id, ".default");
    if (Accepts(filter, defaultId)) {
        auto* wrapper = new TConstTextField<const IConstStringInfo>(
            &info, [](const IConstStringInfo& i) { return i.GetDefaultValue(); }, info.GetEventProvider(), nullptr);
        const CStringInfo description((name + " Default").c_str(), nullptr, info.GetDefaultValue());
        wrapper->GetWritableInfo().CopyFrom(static_cast<const IConstStringInfo*>(&description));
        result = PublishField<IConstString>(defaultId, wrapper, filter) && result;
    }
    return result;
}

bool CSkinModel::PublishTextValue(const char* id, IConstParam* param, const Filter* filter)
{
    const std::string textId = Join(id, ".text_value");
    if (!Accepts(filter, textId))
        return true;
    auto* text = new DataModel::Objects::CCaptureString("");
    text->GetWritableInfo().SetName((NameOf(param->GetInfo()) + " Value").c_str());
    // Read-only: the link below is its only writer.
    if (!m_objects.AddObject(textId.c_str(), m_wrapperFactory->Create(static_cast<const IConstString*>(text), false),
                             true)) {
        delete text;
        return false;
    }
    AddDestroy(new TDestroyAdapter<DataModel::Objects::CCaptureString>(text));
    bool result = PublishValueChanged(textId.c_str(), &text->GetValueChangedEventProvider(), filter);
    result = PublishStringFields(textId.c_str(), text, filter) && result;
    result = PublishCapturing(textId.c_str(), text, filter) && result;
    result = AddMetadata(textId.c_str(), text->GetInfo().GetMetaDataFactory(), filter) && result;
    auto* link = new DataModel::Objects::CCaptureParamToStringLink(param, text);
    link->m_textMaker.SetTemplate("{text_value}");
    link->SetEnabled(true);
    AddDisconnectAndPause(link, true);
    return result;
}

bool CSkinModel::PublishActionFields(const char* id, DataModel::Objects::IConstAction* action, const Filter* filter)
{
    const DataModel::Objects::IConstActionInfo& info = action->GetInfo();
    const std::string name = NameOf(info);
    bool result = true;
    const std::string runningId = Join(id, ".running");
    if (Accepts(filter, runningId)) {
        using CRunning = TConstNumberField<const DataModel::Objects::IConstAction, bool>;
        auto* wrapper = new CRunning(action, &DataModel::Objects::IConstAction::IsRunning,
                                     &action->GetRunningEventProvider(), nullptr);
        const CParamInfo description(Velk::DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0,
                                     (name + " Running").c_str(), nullptr, nullptr,
                                     new DataModel::Objects::CEnumToText("stopped;running"));
        wrapper->GetWritableInfo().CopyFrom(static_cast<const IConstParamInfo*>(&description));
        result = PublishField<IConstParam>(runningId, wrapper, filter) && result;
    }
    const std::string nameId = Join(id, ".name");
    if (Accepts(filter, nameId)) {
        auto* wrapper = new TConstTextField<const IConstObjectInfo>(
            &info, [](const IConstObjectInfo& i) { return i.GetName(); }, info.GetEventProvider(), nullptr);
        const CStringInfo description((name + " Name").c_str(), nullptr, info.GetName());
        wrapper->GetWritableInfo().CopyFrom(static_cast<const IConstStringInfo*>(&description));
        result = PublishField<IConstString>(nameId, wrapper, filter) && result;
    }
    return result;
}

bool CSkinModel::PublishInternalAction(const std::string& id, Velk::Core::ICommand* command, const char* name,
                                       const char* comment)
{
    auto* action = new DataModel::Objects::CAction(command, true);
    action->GetWritableInfo().SetName(name);
    if (comment)
        action->GetWritableInfo().SetComment(comment);
    // An action wrapper of its own: no sub-objects.
    IDynamicObject* holder = m_wrapperFactory->Create(static_cast<const DataModel::Objects::IConstAction*>(action), false);
    if (!m_objects.AddObject(id.c_str(), holder, true)) {
        delete action;
        return false;
    }
    AddDestroy(new TDestroyAdapter<DataModel::Objects::CAction>(action));
    return true;
}

bool CSkinModel::PublishCaptureActions(const char* id, Velk::Core::ICapture* capture, Velk::Core::ICommand* reset,
                                       const Filter* filter)
{
    bool result = true;
    if (capture) {
        const std::string begin = Join(id, ".BeginCapture");
        if (Accepts(filter, begin))
            result = PublishInternalAction(
                         begin, new Velk::Core::TCommand<Velk::Core::ICapture>(capture, &Velk::Core::ICapture::BeginCapture),
                         "Begin Capture", nullptr) &&
                     result;
        const std::string end = Join(id, ".EndCapture");
        if (Accepts(filter, end))
            result = PublishInternalAction(
                         end, new Velk::Core::TCommand<Velk::Core::ICapture>(capture, &Velk::Core::ICapture::EndCapture),
                         "End Capture", nullptr) &&
                     result;
    }
    const std::string resetId = Join(id, ".ResetValue");
    if (reset && Accepts(filter, resetId))
        result = PublishInternalAction(resetId, reset, "Reset", "Reset To Default Value") && result;
    else
        delete reset;
    return result;
}

template <class T>
bool CSkinModel::PublishCapture(const char* id, T* object, const Filter* filter, Velk::Core::IDestroy* ownership,
                                Velk::Core::IRefreshTime* refreshTime, IParamInfo* writableInfo)
{
    if (ownership)
        AddDestroy(ownership);
    if (!object)
        return false;
    bool result = true;
    if (Accepts(filter, id)) {
        CDynamicObject* holder = m_wrapperFactory->Create(object, false, refreshTime ? 1 : 0);
        if (holder && refreshTime)
            holder->AddMember(new Velk::Core::TOwnership<Velk::Core::IRefreshTime>(refreshTime, false),
                              kRefreshTimeInterfaceId);
        result = holder && m_objects.AddObject(id, holder, true);
    }
    if (result)
        result = PublishInfoMembers<T>(id, object, filter);
    if (!result)
        return false;
    if constexpr (IsParamKind<T>) {
        if (writableInfo)
            result = PublishWritableParamFields(id, *writableInfo, filter) && result;
        else
            result = PublishParamFields(id, object->GetInfo(), filter) && result;
        result = PublishTextValue(id, object, filter) && result;
    } else if constexpr (IsStringKind<T>) {
        result = PublishStringFields(id, object, filter) && result;
    }
    result = PublishCapturing(id, object, filter) && result;
    // A PARAM's own parameter has its actions before its metadata.
    if constexpr (IsWritableKind<T>) {
        if (writableInfo)
            result = PublishCaptureActions(id, object, new TResetCommand<T>(object), filter) && result;
    }
    result = AddMetadata(id, object->GetInfo().GetMetaDataFactory(), filter) && result;
    if constexpr (IsWritableKind<T>) {
        if (!writableInfo)
            result = PublishCaptureActions(id, object, new TResetCommand<T>(object), filter) && result;
    }
    return PublishValueChanged(id, &object->GetValueChangedEventProvider(), filter) && result;
}

template <class T, class TExact>
bool CSkinModel::PublishCaptureAs(const char* id, TExact* object, const Filter* filter, bool owned)
{
    return PublishCapture<T>(id, object, filter, Own(object, owned, id), nullptr);
}

template <class T, class TExact>
bool CSkinModel::PublishWithDisconnect(const char* id, TExact* object, const Filter* filter, bool owned)
{
    const bool result = PublishCapture<T>(id, object, filter, Own(object, owned, id), nullptr);
    if (result && object && Accepts(filter, id))
        m_disconnect.push_back(object);
    return result;
}

template <class T, class TExact>
bool CSkinModel::PublishProxy(const char* id, TExact* object, const Filter* filter, bool owned)
{
    const bool result = PublishCapture<T>(id, object, filter, Own(object, owned, id), nullptr);
    if (result && object && Accepts(filter, id))
        m_proxies.push_back(object);
    return result;
}

template <class T, class TExact>
bool CSkinModel::PublishTimerProxy(const char* id, TExact* object, const Filter* filter, bool owned)
{
    const bool result = PublishCapture<T>(id, object, filter, Own(object, owned, id), object);
    if (result && object && Accepts(filter, id))
        m_proxies.push_back(object);
    return result;
}

bool CSkinModel::AddCaptureParam(const char* id, DataModel::Objects::CCaptureParam* param, const Filter* filter,
                                 bool owned)
{
    return PublishCapture<IParam>(id, param, filter, Own(param, owned, id), nullptr, &param->GetWritableInfo());
}

bool CSkinModel::AddParam(const char* id, IParam* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<IParam>(id, object, filter, owned);
}
bool CSkinModel::AddParamWithDisconnect(const char* id, DataModel::TICaptureObjectWrapper<double, IConstParamInfo>* object,
                                        const Filter* filter, bool owned)
{
    return PublishWithDisconnect<IParam>(id, object, filter, owned);
}
bool CSkinModel::AddParamProxy(const char* id, DataModel::TICaptureObjectProxy<IConstParam, IParam>* object,
                               const Filter* filter, bool owned)
{
    return PublishProxy<IParam>(id, object, filter, owned);
}
bool CSkinModel::AddParamTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstParam, IParam>* object,
                                    const Filter* filter, bool owned)
{
    return PublishTimerProxy<IParam>(id, object, filter, owned);
}
bool CSkinModel::AddConstParam(const char* id, IConstParam* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<IConstParam>(id, object, filter, owned);
}
bool CSkinModel::AddConstParamWithDisconnect(const char* id,
                                             DataModel::TIConstCaptureObjectWrapper<double, IConstParamInfo>* object,
                                             const Filter* filter, bool owned)
{
    return PublishWithDisconnect<IConstParam>(id, object, filter, owned);
}
bool CSkinModel::AddConstParamProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstParam>* object,
                                    const Filter* filter, bool owned)
{
    return PublishProxy<IConstParam>(id, object, filter, owned);
}
bool CSkinModel::AddConstParamTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstParam>* object,
                                         const Filter* filter, bool owned)
{
    return PublishTimerProxy<IConstParam>(id, object, filter, owned);
}

bool CSkinModel::AddCurve(const char* id, ICurve* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<ICurve>(id, object, filter, owned);
}
bool CSkinModel::AddCurveProxy(const char* id, DataModel::TICaptureObjectProxy<IConstCurve, ICurve>* object,
                               const Filter* filter, bool owned)
{
    return PublishProxy<ICurve>(id, object, filter, owned);
}
bool CSkinModel::AddCurveTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstCurve, ICurve>* object,
                                    const Filter* filter, bool owned)
{
    return PublishTimerProxy<ICurve>(id, object, filter, owned);
}
bool CSkinModel::AddConstCurve(const char* id, IConstCurve* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<IConstCurve>(id, object, filter, owned);
}
bool CSkinModel::AddConstCurveWithDisconnect(
    const char* id,
    DataModel::TIConstCaptureObjectWrapper<const Velk::Math::IFunction&, DataModel::Objects::IConstCurveInfo>* object,
    const Filter* filter, bool owned)
{
    return PublishWithDisconnect<IConstCurve>(id, object, filter, owned);
}
bool CSkinModel::AddConstCurveProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstCurve>* object,
                                    const Filter* filter, bool owned)
{
    return PublishProxy<IConstCurve>(id, object, filter, owned);
}
bool CSkinModel::AddConstCurveTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstCurve>* object,
                                         const Filter* filter, bool owned)
{
    return PublishTimerProxy<IConstCurve>(id, object, filter, owned);
}

bool CSkinModel::AddString(const char* id, IString* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<IString>(id, object, filter, owned);
}
bool CSkinModel::AddStringWithDisconnect(
    const char* id, DataModel::TICaptureObjectWrapper<const char*, DataModel::Objects::IConstStringInfo>* object,
    const Filter* filter, bool owned)
{
    return PublishWithDisconnect<IString>(id, object, filter, owned);
}
bool CSkinModel::AddStringProxy(const char* id, DataModel::TICaptureObjectProxy<IConstString, IString>* object,
                                const Filter* filter, bool owned)
{
    return PublishProxy<IString>(id, object, filter, owned);
}
bool CSkinModel::AddStringTimerProxy(const char* id, DataModel::TICaptureObjectTimerProxy<IConstString, IString>* object,
                                     const Filter* filter, bool owned)
{
    return PublishTimerProxy<IString>(id, object, filter, owned);
}
bool CSkinModel::AddConstString(const char* id, IConstString* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<IConstString>(id, object, filter, owned);
}
bool CSkinModel::AddConstStringWithDisconnect(
    const char* id, DataModel::TIConstCaptureObjectWrapper<const char*, DataModel::Objects::IConstStringInfo>* object,
    const Filter* filter, bool owned)
{
    return PublishWithDisconnect<IConstString>(id, object, filter, owned);
}
bool CSkinModel::AddConstStringProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstString>* object,
                                     const Filter* filter, bool owned)
{
    return PublishProxy<IConstString>(id, object, filter, owned);
}
bool CSkinModel::AddConstStringTimerProxy(const char* id, DataModel::TIConstCaptureObjectTimerProxy<IConstString>* object,
                                          const Filter* filter, bool owned)
{
    return PublishTimerProxy<IConstString>(id, object, filter, owned);
}

bool CSkinModel::AddSurface(const char* id, ISurface* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<ISurface>(id, object, filter, owned);
}
bool CSkinModel::AddSurfaceProxy(const char* id, DataModel::TICaptureObjectProxy<IConstSurface, ISurface>* object,
                                 const Filter* filter, bool owned)
{
    return PublishProxy<ISurface>(id, object, filter, owned);
}
bool CSkinModel::AddSurfaceTimerProxy(const char* id,
                                      DataModel::TICaptureObjectTimerProxy<IConstSurface, ISurface>* object,
                                      const Filter* filter, bool owned)
{
    return PublishTimerProxy<ISurface>(id, object, filter, owned);
}
bool CSkinModel::AddConstSurface(const char* id, IConstSurface* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<IConstSurface>(id, object, filter, owned);
}
bool CSkinModel::AddConstSurfaceWithDisconnect(
    const char* id,
    DataModel::TIConstCaptureObjectWrapper<const Velk::Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>* object,
    const Filter* filter, bool owned)
{
    return PublishWithDisconnect<IConstSurface>(id, object, filter, owned);
}
bool CSkinModel::AddConstSurfaceProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstSurface>* object,
                                      const Filter* filter, bool owned)
{
    return PublishProxy<IConstSurface>(id, object, filter, owned);
}
bool CSkinModel::AddConstSurfaceTimerProxy(const char* id,
                                           DataModel::TIConstCaptureObjectTimerProxy<IConstSurface>* object,
                                           const Filter* filter, bool owned)
{
    return PublishTimerProxy<IConstSurface>(id, object, filter, owned);
}

bool CSkinModel::AddCustomProperty(const char* id, ICustom* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<ICustom>(id, object, filter, owned);
}
bool CSkinModel::AddCustomPropertyProxy(const char* id, DataModel::TICaptureObjectProxy<IConstCustom, ICustom>* object,
                                        const Filter* filter, bool owned)
{
    return PublishProxy<ICustom>(id, object, filter, owned);
}
bool CSkinModel::AddCustomPropertyTimerProxy(const char* id,
                                             DataModel::TICaptureObjectTimerProxy<IConstCustom, ICustom>* object,
                                             const Filter* filter, bool owned)
{
    return PublishTimerProxy<ICustom>(id, object, filter, owned);
}
bool CSkinModel::AddConstCustomProperty(const char* id, IConstCustom* object, const Filter* filter, bool owned)
{
    return PublishCaptureAs<IConstCustom>(id, object, filter, owned);
}
bool CSkinModel::AddConstCustomPropertyProxy(const char* id, DataModel::TIConstCaptureObjectProxy<IConstCustom>* object,
                                             const Filter* filter, bool owned)
{
    return PublishProxy<IConstCustom>(id, object, filter, owned);
}
bool CSkinModel::AddConstCustomPropertyTimerProxy(const char* id,
                                                  DataModel::TIConstCaptureObjectTimerProxy<IConstCustom>* object,
                                                  const Filter* filter, bool owned)
{
    return PublishTimerProxy<IConstCustom>(id, object, filter, owned);
}

bool CSkinModel::PublishActionObject(const char* id, DataModel::Objects::IConstAction* action, const Filter* filter,
                                     Velk::Core::IDestroy* ownership)
{
    if (ownership)
        AddDestroy(ownership);
    if (!action)
        return false;
    if (Accepts(filter, id) && !m_objects.AddObject(id, m_wrapperFactory->Create(action, false), true))
        return false;
    const bool result = PublishActionFields(id, action, filter);
    return AddMetadata(id, action->GetInfo().GetMetaDataFactory(), filter) && result;
}

bool CSkinModel::AddAction(const char* id, DataModel::Objects::IConstAction* action, const Filter* filter, bool owned)
{
    return PublishActionObject(id, action, filter, Own(action, owned, id));
}

bool CSkinModel::AddActionProxy(const char* id, DataModel::Objects::IConstActionProxy* action, const Filter* filter,
                                bool owned)
{
    const bool result = PublishActionObject(id, action, filter, Own(action, owned, id));
    if (result && action && Accepts(filter, id))
        m_proxies.push_back(action);
    return result;
}

bool CSkinModel::AddActionWithDisconnect(const char* id, DataModel::Objects::IConstActionWrapper* action,
                                         const Filter* filter, bool owned)
{
    const bool result = PublishActionObject(id, action, filter, Own(action, owned, id));
    if (result && action && Accepts(filter, id))
        m_disconnect.push_back(action);
    return result;
}

template <class T>
bool CSkinModel::PublishHolder(const char* id, T* object, const Filter* filter, Velk::Core::IDestroy* ownership)
{
    if (ownership)
        AddDestroy(ownership);
    if (!object)
        return false;
    if (!Accepts(filter, id))
        return true;
    if (!m_objects.AddObject(id, m_wrapperFactory->Create(object, false), true))
        return false;
    if (auto* disconnect = dynamic_cast<Velk::Core::IDisconnect*>(object))
        m_disconnect.push_back(disconnect);
    return true;
}

bool CSkinModel::AddConstCollectionWithDisconnect(const char* id, DataModel::IConstCollection* collection,
                                                  const Filter* filter, bool owned)
{
    return PublishHolder<DataModel::IConstCollection>(id, collection, filter, Own(collection, owned, id));
}

bool CSkinModel::AddCollectionWithDisconnect(const char* id, DataModel::ICollection* collection, const Filter* filter,
                                             bool owned)
{
    return PublishHolder(id, collection, filter, Own(collection, owned, id));
}

bool CSkinModel::AddEventProvider(const char* id, Velk::Core::IEventProvider* events, const Filter* /*filter*/,
                                  bool owned)
{
    if (!events)
        return false;
    auto* holder = new CDynamicObject(1);
    holder->AddEventProvider(events, owned);
    return m_objects.AddObject(id, holder, true);
}

bool CSkinModel::PublishGroup(const char* id, DataModel::IConstObjectsGroup* group, DataModel::IObjectsGroup* writable,
                              IDynamicObject* holder, const Filter* filter, Velk::Core::IDestroy* ownership)
{
    if (ownership)
        AddDestroy(ownership);
    if (!group) {
        delete holder;
        return false;
    }
    if (Accepts(filter, id)) {
        if (!m_objects.AddObject(id, holder, true))
            return false;
        if (auto* disconnect = dynamic_cast<Velk::Core::IDisconnect*>(group))
            m_disconnect.push_back(disconnect);
    } else {
        delete holder;
    }
    bool result = PublishCapturing(id, dynamic_cast<Velk::Core::IConstCapture*>(group), filter);
    result = AddMetadata(id, group->GetInfo().GetMetaDataFactory(), filter) && result;
    if (writable)
        result = PublishCaptureActions(id, dynamic_cast<Velk::Core::ICapture*>(group),
                                       new TResetCommand<DataModel::IObjectsGroup>(writable), filter) &&
                 result;
    auto* changes = dynamic_cast<Velk::Core::IValueChangedEventProvider*>(group);
    return PublishValueChanged(id, changes ? &changes->GetValueChangedEventProvider() : nullptr, filter) && result;
}

bool CSkinModel::AddGroupWithDisconnect(const char* id, DataModel::IObjectsGroup* group, const Filter* filter,
                                        bool owned)
{
    IDynamicObject* holder = group && Accepts(filter, id) ? m_wrapperFactory->Create(group, false) : nullptr;
    return PublishGroup(id, group, group, holder, filter, Own(group, owned, id));
}

bool CSkinModel::AddConstGroupWithDisconnect(const char* id, DataModel::IConstObjectsGroup* group,
                                             const Filter* filter, bool owned)
{
    IDynamicObject* holder =
        group && Accepts(filter, id) ? m_wrapperFactory->Create(static_cast<const DataModel::IConstObjectsGroup*>(group), false)
                                     : nullptr;
    return PublishGroup(id, group, nullptr, holder, filter, Own(group, owned, id));
}

namespace {

// Asks the metadata for an item as T; publishes it (owned) when it has one.
template <class T, class TPublish>
bool TryPublishItem(const Velk::Runtime::INamedObjectsFactory* metadata, const char* item,
                    Velk::System::IThreadInvoker* invoker, bool& found, TPublish publish)
{
    if (found)
        return true;
    void* object = metadata->CreateObject(item, TFaceId<T>::Get(), invoker);
    if (!object)
        return true;
    found = true;
    return publish(static_cast<T*>(object));
}

} // namespace

bool CSkinModel::AddMetadata(const char* id, const Velk::Runtime::INamedObjectsFactory* metadata,
                             const Filter* filter)
{
    if (!metadata)
        return true;
    Velk::Runtime::CDepthGuard guard(t_metadataDepth, kMaxMetadataDepth);
    if (guard.TooDeep())
        return true;
    bool result = true;
    for (const std::string& item : Velk::Runtime::CollectNames(metadata->GetNames())) {
        const std::string name = Join(id, ".meta.") + item;
        if (!Accepts(filter, name))
            continue;
        const char* n = name.c_str();
        bool found = false;
        auto* invoker = m_threadInvoker;
        const char* i = item.c_str();
        result = TryPublishItem<IParam>(metadata, i, invoker, found, [&](IParam* o) { return AddParam(n, o, filter, true); }) && result;
        result = TryPublishItem<IConstParam>(metadata, i, invoker, found, [&](IConstParam* o) { return AddConstParam(n, o, filter, true); }) && result;
        result = TryPublishItem<IString>(metadata, i, invoker, found, [&](IString* o) { return AddString(n, o, filter, true); }) && result;
        result = TryPublishItem<IConstString>(metadata, i, invoker, found, [&](IConstString* o) { return AddConstString(n, o, filter, true); }) && result;
        result = TryPublishItem<ICurve>(metadata, i, invoker, found, [&](ICurve* o) { return AddCurve(n, o, filter, true); }) && result;
        result = TryPublishItem<IConstCurve>(metadata, i, invoker, found, [&](IConstCurve* o) { return AddConstCurve(n, o, filter, true); }) && result;
        result = TryPublishItem<ISurface>(metadata, i, invoker, found, [&](ISurface* o) { return AddSurface(n, o, filter, true); }) && result;
        result = TryPublishItem<IConstSurface>(metadata, i, invoker, found, [&](IConstSurface* o) { return AddConstSurface(n, o, filter, true); }) && result;
        result = TryPublishItem<ICustom>(metadata, i, invoker, found, [&](ICustom* o) { return AddCustomProperty(n, o, filter, true); }) && result;
        result = TryPublishItem<IConstCustom>(metadata, i, invoker, found, [&](IConstCustom* o) { return AddConstCustomProperty(n, o, filter, true); }) && result;
    }
    return result;
}

// ------------------------------------------------------------ lists and sets

void CSkinModel::AddDisconnectAndPause(DataModel::IDisconnectAndPause* object, bool owned)
{
    if (!object)
        return;
    m_pausable.push_back(object);
    // Paused exactly while the model is disabled.
    if (!m_enabled)
        object->Pause(true);
    if (owned)
        if (Velk::Core::IDestroy* ownership = Own(object, true, nullptr))
            AddDestroy(ownership);
}

void CSkinModel::AddDisconnect(Velk::Core::IDisconnect* object, bool owned)
{
    if (!object)
        return;
    m_disconnect.push_back(object);
    if (owned)
        if (Velk::Core::IDestroy* ownership = Own(object, true, nullptr))
            AddDestroy(ownership);
}

void CSkinModel::RemoveDisconnect(Velk::Core::IDisconnect* object)
{
    m_disconnect.erase(std::remove(m_disconnect.begin(), m_disconnect.end(), object), m_disconnect.end());
}

void CSkinModel::AddDestroy(Velk::Core::IDestroy* object)
{
    // A second hand-over of one object would destroy it twice: the first one
    // stands.
    if (auto* held = dynamic_cast<Velk::CoreUtilities::IHeldObject*>(object)) {
        const void* address = held->GetHeldAddress();
        if (address && !m_ownedObjects.insert(address).second) {
            ReportOwnedTwice(nullptr);
            held->ReleaseHeld();
            delete object;
            return;
        }
    }
    m_destroy.push_back(object);
}

void CSkinModel::EnableProxyUpdates(bool enabled)
{
    for (DataModel::IProxyValueUpdate* proxy : m_proxies)
        proxy->EnableUpdates(enabled);
}

Velk::Core::IEventProvider* CSkinModel::ChangeEventOf(IDynamicObject* object)
{
    if (auto* changes = Query<Velk::Core::IValueChangedEventProvider>(object))
        return &changes->GetValueChangedEventProvider();
    if (auto* collection = Query<Velk::DataModel::ICollection>(object))
        return &collection->GetChangedEventProvider();
    return nullptr;
}

void CSkinModel::BuildMetadataWatches(const Velk::Runtime::INamedObjectsFactory* metadata, bool notify,
                                      std::vector<std::unique_ptr<SMetadataWatch>>& watches, int depth)
{
    if (!metadata || depth > kMaxMetadataDepth)
        return;
    for (const std::string& item : Velk::Runtime::CollectNames(metadata->GetNames())) {
        // Only items that are saved with the object are watched.
        void* serializable =
            metadata->CreateObject(item.c_str(), Velk::Serialization::IValueSerializable::InterfaceId, nullptr);
        if (!serializable)
            continue;
        metadata->DestroyObject(serializable, Velk::Serialization::IValueSerializable::InterfaceId);
        auto watch = std::make_unique<SMetadataWatch>();
        watch->factory = metadata;
        watch->events = static_cast<Velk::Core::IValueChangedEventProvider*>(
            metadata->CreateObject(item.c_str(), kValueChangedEventProvider, m_threadInvoker));
        if (watch->events) {
            Velk::Core::IEventProvider* events = &watch->events->GetValueChangedEventProvider();
            watch->persistent = std::make_unique<Velk::CoreUtilities::CCallbackHelper>(events, &m_persistentRelay);
            if (notify)
                watch->flagged = std::make_unique<Velk::CoreUtilities::CCallbackHelper>(events, &m_flaggedRelay);
        }
        watch->info = static_cast<IConstObjectInfo*>(
            metadata->CreateObject(item.c_str(), Velk::Runtime::ModelInterfaceIds::kConstObjectInfo, nullptr));
        if (watch->info)
            BuildMetadataWatches(watch->info->GetMetaDataFactory(), notify, watch->nested, depth + 1);
        if (watch->events || !watch->nested.empty())
            watches.push_back(std::move(watch));
    }
}

void CSkinModel::Watch(IDynamicObject* object, bool notify)
{
    std::unique_ptr<SWatch>& watch = m_watched[object];
    if (!watch)
        watch = std::make_unique<SWatch>();
    if (Velk::Core::IEventProvider* events = ChangeEventOf(object)) {
        events->AddListener(&m_persistentRelay);
        watch->persistentOn.push_back(events);
        if (notify) {
            events->AddListener(&m_flaggedRelay);
            watch->flaggedOn.push_back(events);
        }
    }
    if (!watch->metadataBuilt) {
        watch->metadataBuilt = true;
        if (const IConstObjectInfo* info = QueryConst<IConstObjectInfo>(object))
            BuildMetadataWatches(info->GetMetaDataFactory(), notify, watch->metadata, 1);
    }
}

void CSkinModel::Unwatch(IDynamicObject* object)
{
    auto found = m_watched.find(object);
    if (found == m_watched.end())
        return;
    for (Velk::Core::IEventProvider* events : found->second->persistentOn)
        events->RemoveListener(&m_persistentRelay);
    for (Velk::Core::IEventProvider* events : found->second->flaggedOn)
        events->RemoveListener(&m_flaggedRelay);
    m_watched.erase(found);
}

bool CSkinModel::AddPersistentObject(const char* id, IDynamicObject* object, bool notify)
{
    if (!object)
        object = m_objects.GetObject(id);
    if (!object || !m_persistentObjects.AddObject(id, object, false))
        return false;
    Watch(object, notify);
    return true;
}

bool CSkinModel::AddExposedObject(const char* id, IDynamicObject* object)
{
    if (!object)
        object = m_objects.GetObject(id);
    if (!object)
        return false;
    return m_exposedObjects.AddObject(id, object, false);
}

void CSkinModel::RemoveObject(const char* id)
{
    if (IDynamicObject* object = m_objects.GetObject(id))
        Unwatch(object);
    m_exposedObjects.RemoveObject(id);
    m_persistentObjects.RemoveObject(id);
    m_objects.RemoveObject(id);
}

// --------------------------------------------------------------- life cycle

void CSkinModel::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    if (enabled) {
        for (DataModel::IProxyValueUpdate* proxy : m_proxies)
            proxy->Update();
        for (DataModel::IDisconnectAndPause* object : m_pausable)
            object->Pause(false);
        m_enabled = true;
        m_scriptLog.SetCounting(true);
        m_enableEvent.Notify();
    } else {
        m_enabled = false;
        m_scriptLog.SetCounting(false);
        m_enableEvent.Notify();
        for (DataModel::IDisconnectAndPause* object : m_pausable)
            object->Pause(true);
    }
}

void CSkinModel::DisconnectAll()
{
    SetEnabled(false);
    for (const std::string& name : Velk::Runtime::CollectNames(m_persistentObjects.GetNames()))
        Unwatch(m_persistentObjects.GetObject(name.c_str()));
    while (!m_watched.empty())
        Unwatch(m_watched.begin()->first);
    // Copied first: a disconnect may come back to the model.
    const std::vector<Velk::Core::IDisconnect*> disconnect = m_disconnect;
    for (Velk::Core::IDisconnect* object : disconnect)
        object->Disconnect();
    const std::vector<DataModel::IDisconnectAndPause*> pausable = m_pausable;
    for (DataModel::IDisconnectAndPause* object : pausable)
        object->Disconnect();
    m_pausable.clear();
    m_disconnect.clear();
    m_proxies.clear();
}

void CSkinModel::Clear()
{
    DisconnectAll();
    m_exposedObjects.Clear();
    m_persistentObjects.Clear();
    m_objects.Clear();
    // Newest first: sub-objects (capture-state wrappers, metadata items,
    // listeners) are handed over after the objects they hold on to, and must
    // go before them.
    std::vector<Velk::Core::IDestroy*> destroy;
    destroy.swap(m_destroy);
    for (auto it = destroy.rbegin(); it != destroy.rend(); ++it)
        delete *it;
    m_ownedObjects.clear();
    m_requiredIds.ClearIdentifiers();
    m_exposedIds.ClearIdentifiers();
    m_scriptEngine.reset();
    // The counts of what the scripts repeated, now that they are done.
    m_scriptLog.Flush();
}

// ------------------------------------------------------------- persistence

bool CSkinModel::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    CModelState state(m_customPropertyContext);
    state.CaptureFrom(m_persistentObjects, stream.GetContext(), false);
    return stream.WriteObject("state", state);
}

bool CSkinModel::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    CModelState state(m_customPropertyContext);
    if (stream.IsIncremental())
        CaptureState(state, stream.GetContext(), true);
    const bool read = stream.ReadObject("state", state);
    // States come from files that people share: one that cannot be read
    // changes nothing (applying an emptied state would reset the model).
    if (!read && !stream.IsIncremental())
        return false;
    ApplyState(state);
    return read;
}

} // namespace Velk::AppEngine
