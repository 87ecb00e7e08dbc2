#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/TFollowedConnectCommand.h"

#include "appengine/model/IAppScriptEngine.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/attributes/INamedAttributes.h"
#include "core/containers/IConstValueIterator.h"
#include "core/serialization/IMessageLog.h"
#include "core/system/IEnable.h"
#include "core/system/IRefreshTime.h"
#include "core/utilities/CStringTokenizer.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/derived/CCurveFromParamOverTime.h"
#include "datamodel/links/CCaptureParamConnection.h"
#include "datamodel/links/CCaptureParamLink.h"
#include "datamodel/links/CMultipleCaptureLinks.h"
#include "datamodel/links/IReverse.h"
#include "datamodel/objects/CParamValueToText.h"
#include "datamodel/runtime/CollectNames.h"
#include "math/functions/TFunctionsOperation.h"

#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::IConstParamInfo;
using Velk::DataModel::Objects::IConstStringInfo;

namespace {

// The version of the skin language that this engine reads.
constexpr const char* kVuimlVersion = "2.7.4";

// The largest finite double in "%f": its 309 integer digits and ".000000",
// in a buffer sized for twice its decimal digits plus 10.
std::string FormatParamMax()
{
    char buffer[2 * (DBL_MAX_10_EXP + 1) + 10];
    std::snprintf(buffer, sizeof(buffer), "%f", DBL_MAX);
    return buffer;
}

std::string FormatParamMaxInt()
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%llu", 1ull << 53);
    return buffer;
}

template <class TOwner, class TValue, class TSet, class TGetter, class TSetter>
CSkinModelFactory::IParamObject* MakeParamWrapper(TOwner* owner, TGetter getter, TSetter setter,
                                                  const IConstParamInfo& info,
                                                  Velk::Core::IEventProvider* events = nullptr)
{
    return Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, TOwner, TValue, TSet>(
        owner, info, std::move(getter), std::move(setter), events, nullptr);
}

template <class TOwner, class TValue, class TGetter>
CSkinModelFactory::IConstParamObject* MakeConstParamWrapper(TOwner* owner, TGetter getter, const IConstParamInfo& info,
                                                            Velk::Core::IEventProvider* events,
                                                            const Velk::Core::IConstCapture* capture)
{
    return Velk::DataModel::CreateConstCaptureValueWrapper<IConstParamInfo, TOwner, TValue>(owner, info,
                                                                                           std::move(getter), events,
                                                                                           capture);
}

void DestroyEntry(CSkinModelFactory::SActionFactoryEntry& entry)
{
    entry.factory.reset();
}

// The source and target types of a multi-link.
template <class TConstSource, class TTarget>
std::pair<TConstSource*, TTarget*> LinkTypesOf(Velk::DataModel::TMultipleCaptureObjectLink<TConstSource, TTarget>*);

} // namespace

CSkinModelFactory::CSkinModelFactory(Velk::Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                     ISkinModel* parentModel)
    : m_persistentIds(false)
    , m_log(log)
    , m_parser(parser)
    , m_model(model)
    , m_applicationActions(11)
    , m_builtInActions(11)
{
    m_applicationActions.max_load_factor(1.0f);
    m_builtInActions.max_load_factor(1.0f);
    SetParentModel(parentModel);
    if (!parentModel && m_model)
        m_model->SetScriptEngineFactory(GetAppScriptEngineFactoryOnDemand());
    if (m_parser) {
        const Velk::Containers::IConstNamedAttributes& variables = m_parser->GetVariables();
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(variables.GetNames());
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(variables.GetValues());
        if (names && values)
            for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
                m_defines.SetValue(names->GetValue(), values->GetValue());
    }
    m_defines.SetValue("_PARAM_MAX_", FormatParamMax().c_str());
    m_defines.SetValue("_PARAM_MAX_INT_", FormatParamMaxInt().c_str());
    m_defines.SetValue("_VUIML_VERSION_", kVuimlVersion);
    for (const char* type : kModelActionTypes)
        if (const ICustomActionFactory* prototype = GetModelActionPrototype(type))
            RegisterBuiltInActionFactory(type, prototype->Clone(), true);
    RegisterModelElementHandlers();
}

CSkinModelFactory::~CSkinModelFactory()
{
    Reset();
    ClearOwnedCommands(m_postBuildCommands);
    for (auto& entry : m_applicationActions)
        DestroyEntry(entry.second);
    for (auto& entry : m_builtInActions)
        DestroyEntry(entry.second);
    m_applicationActions.clear();
    m_builtInActions.clear();
}

IAppScriptEngineFactory* CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    ISkinModel* model = GetTargetModel();
    return model ? model->SetScriptEngineFactory(factory) : nullptr;
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine() const
{
    ISkinModel* model = GetLookupModel();
    IAppScriptEngine* engine = model ? model->GetScriptEngine() : nullptr;
    if (engine && m_parser)
        engine->SetContentFolder(m_parser->GetSkinDirectory());
    return engine;
}

IAppScriptEngine* CSkinModelFactory::GetExistingScriptEngine() const
{
    ISkinModel* model = GetLookupModel();
    return model ? model->GetExistingScriptEngine() : nullptr;
}

void CSkinModelFactory::SetParentModel(ISkinModel* parentModel)
{
    m_parentModel = parentModel;
    ISkinModel* target = GetTargetModel();
    m_objects = target ? &target->GetObjectsDictionary() : nullptr;
    m_requiredIds = target ? &target->GetRequiredIdSet() : nullptr;
    m_exposedIds = target ? &target->GetExposedIdSet() : nullptr;
}

void CSkinModelFactory::Log(int type, const char* text) const
{
    if (m_log)
        m_log->Log(type, text, 0);
}

// ---------------------------------------------------------- action factories

bool CSkinModelFactory::InsertActionFactory(ActionFactoryRegistry& registry, const char* name,
                                            ICustomActionFactory* factory, bool owned, CSkinModelFactory* owner,
                                            Velk::Core::IMessageLog* log)
{
    auto ownership = std::make_unique<Velk::Core::TOwnership<ICustomActionFactory>>(factory, owned);
    if (!factory || !name)
        return false;
    factory->SetMessageLog(log);
    // The first registration of a name wins; the refused entry goes now.
    if (registry.find(name) != registry.end())
        return false;
    SActionFactoryEntry entry;
    entry.name = name;
    entry.factory = std::move(ownership);
    entry.owner = owner;
    registry.emplace(name, std::move(entry));
    return true;
}

bool CSkinModelFactory::RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned)
{
    return InsertActionFactory(m_applicationActions, name, factory, owned, this, m_log);
}

bool CSkinModelFactory::RegisterBuiltInActionFactory(const char* name, ICustomActionFactory* factory, bool owned)
{
    const bool inserted = InsertActionFactory(m_builtInActions, name, factory, owned, this, m_log);
    if (inserted)
        m_builtInOrder.emplace_back(name);
    return inserted;
}

void CSkinModelFactory::SetDefine(const char* name, const char* value)
{
    m_defines.SetValue(name, value);
}

ICustomActionFactory* CSkinModelFactory::FindActionFactory(const char* type) const
{
    if (!type)
        return nullptr;
    for (const ActionFactoryRegistry* registry : {&m_applicationActions, &m_builtInActions}) {
        auto found = registry->find(type);
        if (found != registry->end() && found->second.factory)
            return found->second.factory->Get();
    }
    return nullptr;
}

ICustomAction* CSkinModelFactory::CreateCustomAction(const char* type, const IConstNamedAttributes& attributes)
{
    ICustomActionFactory* factory = FindActionFactory(type);
    if (!factory) {
        Velk::Core::CCharString text(type);
        text.Append(": unkown action type");
        Log(0, text.GetString());
        return nullptr;
    }
    return factory->CreateAction(attributes);
}

void CSkinModelFactory::CopyActionFactories(ActionFactoryRegistry& destination, const ActionFactoryRegistry& source,
                                            CSkinModelFactory* owner)
{
    for (const auto& entry : source)
        if (entry.second.factory && entry.second.factory->Get())
            InsertActionFactory(destination, entry.first.c_str(), entry.second.factory->Get()->Clone(), true, owner,
                                nullptr);
}

void CSkinModelFactory::ShareActionFactories(const ActionFactoryRegistry& registry, ICustomAppModel& other)
{
    for (const auto& entry : registry)
        if (entry.second.factory && entry.second.factory->Get())
            other.RegisterActionFactory(entry.first.c_str(), entry.second.factory->Get(), false);
}

// ------------------------------------------------------------- the queues

void CSkinModelFactory::AddPreLinkCommand(LinkCommand* command)
{
    if (command)
        m_preLinkCommands.push_back(command);
}

void CSkinModelFactory::AddCollectionCountCommand(Velk::Core::ICommand* command)
{
    if (command)
        m_collectionCountCommands.push_back(command);
}

void CSkinModelFactory::AddLinkCommand(LinkCommand* command)
{
    if (command)
        m_linkCommands.push_back(command);
}

void CSkinModelFactory::AddPostBuildCommand(LinkCommand* command)
{
    if (command)
        m_postBuildCommands.push_back(command);
}

bool CSkinModelFactory::LinkObjects()
{
    Log(2, "Linking objects...");
    // Taken first: a command may queue further work.
    std::list<LinkCommand*> commands;
    commands.swap(m_linkCommands);
    bool result = true;
    for (LinkCommand* command : commands)
        result = command->Execute() && result;
    ClearOwnedCommands(commands);
    return result;
}

void CSkinModelFactory::Reset()
{
    m_building = false;
    m_preParsed = false;
    m_scriptSources.clear();
    m_identifierMap.clear();
    m_persistentIds.ClearIdentifiers();
    ClearOwnedCommands(m_preLinkCommands);
    ClearOwnedCommands(m_collectionCountCommands);
    ClearOwnedCommands(m_linkCommands);
    m_collectionsToPreCompile.clear();
    m_currentCollection = nullptr;
    m_currentForEach = nullptr;
    m_workerModels.reset();
}

// --------------------------------------------------------------- builders

void CSkinModelFactory::AddReferencedIdentifiers(Velk::Containers::IConstValueIterator<const char*>* names)
{
    for (const std::string& name : Velk::Runtime::CollectNames(names))
        if (m_requiredIds)
            m_requiredIds->AddIdentifier(name.c_str());
}

bool CSkinModelFactory::ApplyCommonLinkAttributes(const IConstNamedAttributes& /*attributes*/)
{
    // The link elements publish their switches through their own handlers.
    return true;
}

template <class TLink>
bool CSkinModelFactory::BuildMultiLinkConnections(const IConstNamedAttributes& attributes, TLink& link)
{
    using Types = decltype(LinkTypesOf(static_cast<TLink*>(nullptr)));
    using Source = std::remove_pointer_t<typename Types::first_type>;
    using Target = std::remove_pointer_t<typename Types::second_type>;
    link.SetOnlyOnModify(Velk::CoreUtilities::StringEquals(attributes.GetValue("trigger_condition"), "modify"));
    const char* capture = attributes.GetValue("capture_enabled");
    link.SetForwardCapture(!(Velk::CoreUtilities::StringEquals(capture, "false") ||
                             Velk::CoreUtilities::StringEquals(capture, "0")));

    const char* from = attributes.GetValue("from");
    const char* to = attributes.GetValue("to");
    if (Velk::CoreUtilities::IsNullOrEmpty(from) || Velk::CoreUtilities::IsNullOrEmpty(to)) {
        Velk::Core::CCharString text(m_parser ? m_parser->GetCurrentElementName() : "");
        text.Append(": invalid link, missing ");
        text.Append(Velk::CoreUtilities::IsNullOrEmpty(to) ? "to" : "from");
        text.Append(" attribute.");
        Log(0, text.GetString());
        return false;
    }
    // Each source and target keeps its place: one of a collection item lets
    // go when the item goes and is taken again when it comes back. The
    // watches stop when the model holding the link disconnects, before the
    // objects they watch go.
    for (const char* list : {from, to}) {
        const Velk::Core::CCharString text(list);
        Velk::Core::CStringTokenizer tokens(text, ';');
        for (tokens.Start(); !tokens.IsDone(); tokens.Next()) {
            auto watch = std::make_shared<CDeferredWatch>();
            const char* identifier = tokens.GetToken().GetString();
            if (list == from) {
                const std::size_t slot = link.ReserveSourceSlot();
                AddLinkCommand(new TFollowedMemberConnectCommand<TLink, Source>(
                    m_objects, &link, [&link, slot](Source* source) { link.SetSourceAt(slot, source); }, identifier,
                    watch));
            } else {
                const std::size_t slot = link.ReserveTargetSlot();
                AddLinkCommand(new TFollowedMemberConnectCommand<TLink, Target>(
                    m_objects, &link, [&link, slot](Target* target) { link.SetTargetAt(slot, target); }, identifier,
                    watch));
            }
            GetTargetModel()->AddDisconnect(new CStopWatchOnDisconnect(watch), true);
        }
    }
    return ApplyCommonLinkAttributes(attributes);
}

bool CSkinModelFactory::BuildCurveMultiLinkConnections(const IConstNamedAttributes& attributes,
                                                       DataModel::Objects::CMultipleCaptureCurveLink& link)
{
    return BuildMultiLinkConnections(attributes, link);
}

bool CSkinModelFactory::BuildParamMultiLinkConnections(const IConstNamedAttributes& attributes,
                                                       DataModel::Objects::CMultipleCaptureParamLink& link)
{
    return BuildMultiLinkConnections(attributes, link);
}

bool CSkinModelFactory::BuildStringMultiLinkConnections(const IConstNamedAttributes& attributes,
                                                        DataModel::Objects::CMultipleCaptureStringLink& link)
{
    return BuildMultiLinkConnections(attributes, link);
}

Velk::Math::TNFunctionsAggregate<Velk::Math::IFunction>* CSkinModelFactory::CreateCurveOperation(
    const IConstNamedAttributes& attributes)
{
    using namespace Velk::Math;
    const char* name = attributes.GetValue("mux_function");
    if (!name || std::strlen(name) != 1)
        return nullptr;
    switch (name[0]) {
    case '+':
        return new TFunctionsOperation<&FunctionsLibrary::Sum>(0, false);
    case '-':
        return new TFunctionsOperation<&FunctionsLibrary::Difference>(0, false);
    case '*':
        return new TFunctionsOperation<&FunctionsLibrary::Product>(0, false);
    case '/':
        return new TFunctionsOperation<&FunctionsLibrary::Division>(0, false);
    default:
        return nullptr;
    }
}

DataModel::Objects::MuxFunction CSkinModelFactory::GetMultiLinkFunction(const IConstNamedAttributes& attributes)
{
    return DataModel::Objects::GetMuxFunction(attributes.GetValue("mux_function"));
}

// ----------------------------------------------------------- element tables

bool CSkinModelFactory::RegisterStartHandler(CSkinParser& parser, const char* element, CSkinModelFactory* factory,
                                             StartMember member)
{
    return parser.SetElementStartHandler(
        element, new Velk::Core::TArgReturnCommand<CSkinModelFactory, bool, const IConstNamedAttributes&>(factory, member));
}

bool CSkinModelFactory::RegisterEndHandler(CSkinParser& parser, const char* element, CSkinModelFactory* factory,
                                           EndMember member)
{
    return parser.SetElementEndHandler(element, new Velk::Core::TReturnCommand<CSkinModelFactory, bool>(factory, member));
}

const std::vector<CSkinModelFactory::SElementHandler>& CSkinModelFactory::GetModelElementTable()
{
    // The model elements' handlers join this table as they are built.
    using F = CSkinModelFactory;
    static const std::vector<SElementHandler> s_table = {
        {"MODEL", &F::StartModel, &F::BuildModel},
        // Groups, collections and worker models.
        {"GROUP", &F::StartGroup, nullptr},
        {"COLLECTION", &F::StartCollection, &F::EndCollection},
        {"FOREACH", &F::StartForEach, &F::EndForEach},
        {"PERSISTENT_PARAMS", &F::StartPersistentObjects, nullptr},
        {"PERSISTENT_OBJECTS", &F::StartPersistentObjects, nullptr},
        {"EXPOSED_OBJECTS", &F::StartExposedObjects, nullptr},
        {"WORKER_MODEL", &F::StartWorkerModel, nullptr},
        {"PARAM_LINK", &F::StartParamLink, nullptr},
        {"PARAM_MULTI_LINK", &F::StartParamMultiLink, nullptr},
        {"PARAM_CONNECTION", &F::StartParamConnection, nullptr},
        {"CURVE_LINK", &F::StartCurveLink, nullptr},
        {"SURFACE_LINK", &F::StartSurfaceLink, nullptr},
        {"CURVE_MULTI_LINK", &F::StartCurveMultiLink, nullptr},
        {"STRING_LINK", &F::StartStringLink, nullptr},
        {"STRING_MULTI_LINK", &F::StartStringMultiLink, nullptr},
        {"PROPERTY_LINK", &F::StartPropertyLink, nullptr},
        {"PARAM", &F::StartParam, nullptr},
        {"FORMULA_PARAM", &F::StartFormulaParam, nullptr},
        {"FORMULA_CURVE", &F::StartFormulaCurve, nullptr},
        {"STRING", &F::StartString, nullptr},
        {"CURVE", &F::StartCurve, nullptr},
        {"SURFACE", &F::StartSurface, nullptr},
        {"PROPERTY", &F::StartProperty, nullptr},
        {"PARAM_SELECTOR", &F::StartParamSelector, nullptr},
        {"CONST_PARAM_SELECTOR", &F::StartConstParamSelector, nullptr},
        {"STRING_SELECTOR", &F::StartStringSelector, nullptr},
        {"CONST_STRING_SELECTOR", &F::StartConstStringSelector, nullptr},
        {"PROPERTY_SELECTOR", &F::StartPropertySelector, nullptr},
        {"CONST_PROPERTY_SELECTOR", &F::StartConstPropertySelector, nullptr},
        // Behaviour, options, scripts, derived values, animated and to-string links.
        {"FORMULA_SURFACE", &F::StartFormulaSurface, nullptr},
        {"PARAM_ANIMATED_LINK", &F::StartParamAnimatedLink, nullptr},
        {"PARAM_TO_STRING_LINK", &F::StartParamToStringLink, nullptr},
        {"ACTION", &F::StartAction, nullptr},
        {"ACTION_TRIGGER", &F::StartActionTrigger, nullptr},
        {"FUNCTION_INVOKE_ACTION", &F::StartFunctionInvokeAction, nullptr},
        {"TIMER", &F::StartTimer, nullptr},
        {"SCRIPT", &F::StartScript, nullptr},
        {"SCRIPT_OBJECT_CLASS", &F::StartScriptObjectClass, nullptr},
        {"CURVE_VALUE_PARAM", &F::StartCurveValueParam, nullptr},
        {"SURFACE_VALUE_PARAM", &F::StartSurfaceValueParam, nullptr},
        {"CURVE_FROM_PARAM_OVER_TIME", &F::StartCurveFromParamOverTime, nullptr},
        {"SURFACE_FROM_CURVE_OVER_TIME", &F::StartSurfaceFromCurveOverTime, nullptr},
        {"PARAM_ANIMATOR", &F::StartParamAnimator, nullptr},
    };
    return s_table;
}

const std::vector<CSkinModelFactory::SElementHandler>& CSkinModelFactory::GetPreParseElementTable()
{
    using F = CSkinModelFactory;
    static const std::vector<SElementHandler> s_table = {
        {"MODEL", &F::PreParseModel, nullptr},
        // Collections record their content and replay it at their end.
        {"COLLECTION", &F::PreParseCollection, &F::EndPreParseCollection},
        {"FOREACH", &F::PreParseCollection, &F::EndPreParseForEach},
        {"PARAM_LINK", &F::PreParseSingleLink, nullptr},
        {"PARAM_TO_STRING_LINK", &F::PreParseSingleLink, nullptr},
        {"CURVE_LINK", &F::PreParseSingleLink, nullptr},
        {"SURFACE_LINK", &F::PreParseSingleLink, nullptr},
        {"STRING_LINK", &F::PreParseSingleLink, nullptr},
        {"PARAM_ANIMATED_LINK", &F::PreParseSingleLink, nullptr},
        {"PROPERTY_LINK", &F::PreParseSingleLink, nullptr},
        {"PARAM_MULTI_LINK", &F::PreParseMultiLink, nullptr},
        {"CURVE_MULTI_LINK", &F::PreParseMultiLink, nullptr},
        {"STRING_MULTI_LINK", &F::PreParseMultiLink, nullptr},
        {"PARAM_CONNECTION", &F::PreParseConnection, nullptr},
        {"PARAM", &F::CollectPersistenceIds, nullptr},
        {"FORMULA_PARAM", &F::PreParseFormula, nullptr},
        {"FORMULA_CURVE", &F::PreParseFormula, nullptr},
        {"FORMULA_SURFACE", &F::PreParseFormula, nullptr},
        {"CURVE", &F::CollectPersistenceIds, nullptr},
        {"SURFACE", &F::CollectPersistenceIds, nullptr},
        {"STRING", &F::CollectPersistenceIds, nullptr},
        {"PROPERTY", &F::CollectPersistenceIds, nullptr},
        {"FUNCTION_INVOKE_ACTION", &F::PreParseFunctionInvokeAction, nullptr},
        {"PARAM_ANIMATOR", &F::PreParseParamAnimator, nullptr},
        {"CURVE_FROM_PARAM_OVER_TIME", &F::PreParseParamAnimator, nullptr},
        {"CURVE_VALUE_PARAM", &F::PreParseCurveValueParam, nullptr},
        {"SURFACE_FROM_CURVE_OVER_TIME", &F::PreParseSurfaceFromCurve, nullptr},
        {"SURFACE_VALUE_PARAM", &F::PreParseSurfaceValueParam, nullptr},
        {"CONST_PROPERTY_SELECTOR", &F::PreParseObjectIds, nullptr},
        {"CONST_PARAM_SELECTOR", &F::PreParseObjectIds, nullptr},
        {"PROPERTY_SELECTOR", &F::PreParseObjectIds, nullptr},
        {"PARAM_SELECTOR", &F::PreParseObjectIds, nullptr},
        {"PERSISTENT_PARAMS", &F::PreParseObjectIds, nullptr},
        {"PERSISTENT_OBJECTS", &F::PreParseObjectIds, nullptr},
        {"REQUIRED_OBJECTS", &F::PreParseObjectIds, nullptr},
        {"CONST_STRING_SELECTOR", &F::PreParseStringIds, nullptr},
        {"STRING_SELECTOR", &F::PreParseStringIds, nullptr},
        {"EXPOSED_OBJECTS", &F::PreParseExposedObjects, nullptr},
        {"GROUP", &F::PreParseGroup, nullptr},
        {"SCRIPT", &F::PreParseScript, nullptr},
        // Actions and triggers.
        {"ACTION", &F::PreParseAction, nullptr},
        {"ACTION_TRIGGER", &F::PreParseActionTrigger, nullptr},
    };
    return s_table;
}

void CSkinModelFactory::RegisterModelElementHandlers()
{
    if (!m_parser)
        return;
    m_parser->ReportUnknownTags = true;
    for (const SElementHandler& handler : GetModelElementTable()) {
        if (handler.start)
            RegisterStartHandler(*m_parser, handler.element, this, handler.start);
        if (handler.end)
            RegisterEndHandler(*m_parser, handler.element, this, handler.end);
    }
}

void CSkinModelFactory::RegisterPreParseElementHandlers()
{
    if (!m_parser)
        return;
    m_parser->ReportUnknownTags = false;
    for (const SElementHandler& handler : GetPreParseElementTable()) {
        if (handler.start)
            RegisterStartHandler(*m_parser, handler.element, this, handler.start);
        if (handler.end)
            RegisterEndHandler(*m_parser, handler.element, this, handler.end);
    }
}

// --------------------------------------------------------------- creators

CSkinModelFactory::IConstParamObject* CSkinModelFactory::CreateTargetValidWrapper(
    DataModel::CConstParamSelector* selector, const IConstParamInfo& info, Velk::Core::IEventProvider* events,
    const Velk::Core::IConstCapture* capture)
{
    return MakeConstParamWrapper<DataModel::CConstParamSelector, bool>(
        selector, &DataModel::CConstParamSelector::IsTargetValid, info, events, capture);
}

CSkinModelFactory::IConstParamObject* CSkinModelFactory::CreateCapturingWrapper(Velk::Core::IConstCapture* capture,
                                                                              const IConstParamInfo& info,
                                                                              Velk::Core::IEventProvider* events)
{
    return MakeConstParamWrapper<Velk::Core::IConstCapture, bool>(capture, &Velk::Core::IConstCapture::IsCaptured, info,
                                                                   events, nullptr);
}

CSkinModelFactory::IConstParamObject* CSkinModelFactory::CreateConstCountWrapper(Velk::Containers::IConstCount* count,
                                                                               const IConstParamInfo& info,
                                                                               Velk::Core::IEventProvider* events)
{
    return MakeConstParamWrapper<Velk::Containers::IConstCount, int>(count, &Velk::Containers::IConstCount::GetCount,
                                                                     info, events, nullptr);
}

template <class TSelector>
CSkinModelFactory::IParamObject* CSkinModelFactory::CreateSelectedIndexWrapper(TSelector* selector,
                                                                             const IConstParamInfo& info)
{
    return MakeParamWrapper<TSelector, int, int>(
        selector, [](const TSelector& owner) { return owner.GetSelectedIndex(); },
        [](TSelector& owner, int index) { owner.SetSelectedIndex(index); }, info);
}

template CSkinModelFactory::IParamObject* CSkinModelFactory::CreateSelectedIndexWrapper(DataModel::CConstParamSelector*,
                                                                                      const IConstParamInfo&);
template CSkinModelFactory::IParamObject* CSkinModelFactory::CreateSelectedIndexWrapper(DataModel::CParamSelector*,
                                                                                      const IConstParamInfo&);
template CSkinModelFactory::IParamObject* CSkinModelFactory::CreateSelectedIndexWrapper(DataModel::CConstStringSelector*,
                                                                                      const IConstParamInfo&);
template CSkinModelFactory::IParamObject* CSkinModelFactory::CreateSelectedIndexWrapper(DataModel::CStringSelector*,
                                                                                      const IConstParamInfo&);
template CSkinModelFactory::IParamObject* CSkinModelFactory::CreateSelectedIndexWrapper(
    DataModel::CConstPropertySelector*, const IConstParamInfo&);
template CSkinModelFactory::IParamObject* CSkinModelFactory::CreateSelectedIndexWrapper(DataModel::CPropertySelector*,
                                                                                      const IConstParamInfo&);

CSkinModelFactory::IParamObject* CSkinModelFactory::CreateModeWrapper(DataModel::Objects::CCaptureParamConnection* connection,
                                                                    const IConstParamInfo& info)
{
    using Owner = DataModel::Objects::CCaptureParamConnection;
    return MakeParamWrapper<Owner, bool, bool>(connection, &Owner::IsDiffMode, &Owner::SetDiffMode, info);
}

CSkinModelFactory::IParamObject* CSkinModelFactory::CreateModeWrapper(DataModel::Objects::CCaptureParamLink* link,
                                                                    const IConstParamInfo& info)
{
    using Owner = DataModel::Objects::CCaptureParamLink;
    return MakeParamWrapper<Owner, bool, bool>(link, &Owner::IsDiffMode, &Owner::SetDiffMode, info);
}

CSkinModelFactory::IParamObject* CSkinModelFactory::CreatePausedWrapper(
    DataModel::Objects::CCaptureSurfaceFromCurveOverTime* recorder, const IConstParamInfo& info)
{
    using Owner = DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
    return MakeParamWrapper<Owner, bool, bool>(recorder, &Owner::IsPaused, &Owner::SetPaused, info);
}

CSkinModelFactory::IParamObject* CSkinModelFactory::CreatePausedWrapper(DataModel::Objects::CCurveFromParamOverTime* recorder,
                                                                      const IConstParamInfo& info)
{
    using Owner = DataModel::Objects::CCurveFromParamOverTime;
    return MakeParamWrapper<Owner, bool, bool>(recorder, &Owner::IsPaused, &Owner::SetPaused, info);
}

CSkinModelFactory::IParamObject* CSkinModelFactory::CreateCountWrapper(Velk::Containers::ICount* count,
                                                                     const IConstParamInfo& info,
                                                                     Velk::Core::IEventProvider* events)
{
    using Owner = Velk::Containers::ICount;
    return MakeParamWrapper<Owner, int, int>(count, &Owner::GetCount, &Owner::SetCount, info, events);
}

CSkinModelFactory::IParamObject* CSkinModelFactory::CreateEnableWrapper(Velk::Core::IEnable* enable,
                                                                      const IConstParamInfo& info)
{
    using Owner = Velk::Core::IEnable;
    return MakeParamWrapper<Owner, bool, bool>(enable, &Owner::IsEnabled, &Owner::Enable, info,
                                               enable ? enable->GetEnabledEventProvider() : nullptr);
}

CSkinModelFactory::IParamObject* CSkinModelFactory::CreateRefreshTimeWrapper(Velk::Core::IRefreshTime* refresh,
                                                                           const IConstParamInfo& info)
{
    using Owner = Velk::Core::IRefreshTime;
    return MakeParamWrapper<Owner, int, int>(refresh, &Owner::GetRefreshTime, &Owner::SetRefreshTime, info);
}

CSkinModelFactory::IParamObject* CSkinModelFactory::CreateReverseWrapper(DataModel::IReverse* reverse,
                                                                       const IConstParamInfo& info)
{
    using Owner = DataModel::IReverse;
    return MakeParamWrapper<Owner, bool, bool>(reverse, &Owner::IsReverse, &Owner::SetReverse, info,
                                               reverse ? &reverse->GetReverseEventProvider() : nullptr);
}

CSkinModelFactory::IStringObject* CSkinModelFactory::CreateValueFormatWrapper(DataModel::Objects::CParamValueToText* converter,
                                                                            const IConstStringInfo& info)
{
    using Owner = DataModel::Objects::CParamValueToText;
    return Velk::DataModel::CreateCaptureValueWrapper<IConstStringInfo, Owner, const char*, const char*>(
        converter, info, &Owner::GetValueFormat, &Owner::SetValueFormat);
}

} // namespace Velk::AppEngine
