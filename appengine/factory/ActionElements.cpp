// ACTION, ACTION_TRIGGER, FUNCTION_INVOKE_ACTION and TIMER: the elements that
// give a model behaviour, the connections through which custom actions find
// their objects, and the refresh-time sub-parameter timers publish.
#include "appengine/factory/CSkinModelFactory.h"

#include "appengine/actions/CCustomActionWrapper.h"
#include "appengine/factory/CCustomActionConnect.h"
#include "appengine/factory/CFactoryAppModel.h"
#include "appengine/factory/CLinkAppModel.h"
#include "appengine/factory/CPreProAppModel.h"
#include "appengine/helpers/CActionTrigger.h"
#include "appengine/helpers/CAppEngineTimer.h"
#include "appengine/helpers/COpenUrlFunctionWrapperCommand.h"
#include "appengine/model/IAppScriptEngine.h"
#include "appengine/objects/TParametrizedCaptureObject.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "core/system/IRefreshTime.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "math/formula/FormulaBuilders.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;
using namespace Velk::DataModel::Objects;

namespace {

std::vector<std::string> SplitList(const char* list)
{
    std::vector<std::string> items;
    if (!list)
        return items;
    const std::string text(list);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

int CurrentLine(const CSkinParser* parser)
{
    return parser ? parser->GetCurrentLineNumber() - 1 : 0;
}

const char* CurrentFile(const CSkinParser* parser)
{
    return parser ? parser->GetCurrentFilePath() : nullptr;
}

} // namespace

// ------------------------------------------------- custom action connections

Velk::System::IThreadInvoker* CFactoryAppModel::GetThreadInvoker()
{
    return m_factory.GetModel() ? m_factory.GetModel()->GetThreadInvoker() : nullptr;
}

Velk::System::ITimerProvider* CFactoryAppModel::GetTimerProvider()
{
    return m_factory.GetModel() ? m_factory.GetModel()->GetTimerProvider() : nullptr;
}

Velk::Runtime::IDynamicObject* CLinkAppModel::GetObject(const char* identifier)
{
    return identifier ? m_factory.GetObjectsDictionary().GetObject(identifier) : nullptr;
}

const Velk::Runtime::IConstDynamicObjectsDictionary* CLinkAppModel::GetObjects()
{
    return &m_factory.GetObjectsDictionary();
}

Velk::Runtime::IDynamicObject* CPreProAppModel::GetObject(const char* identifier)
{
    if (identifier)
        m_factory.GetRequiredIdSet().AddIdentifier(identifier);
    return nullptr;
}

bool CCustomActionConnect::Execute()
{
    Velk::Core::IMessageLog* previous = m_action.SetMessageLog(m_factory.GetMessageLog());
    CLinkAppModel connection(m_factory);
    bool connected = false;
    try {
        connected = m_action.Connect(connection);
    } catch (...) {
        connected = false;
    }
    m_action.SetMessageLog(previous);
    return connected;
}

bool CSkinModelFactory::SActionFactoryEntry::RunPreParse(const IConstNamedAttributes& attributes) const
{
    if (!owner || !factory || !factory->Get())
        return false;
    std::unique_ptr<ICustomAction> action(factory->Get()->CreateAction(attributes));
    if (!action)
        return false;
    Velk::Core::IMessageLog* previous = action->SetMessageLog(nullptr);
    CPreProAppModel connection(*owner);
    action->Connect(connection);
    action->Disconnect();
    action->SetMessageLog(previous);
    return true;
}

bool CSkinModelFactory::SActionFactoryEntry::BuildAction(const IConstNamedAttributes& attributes) const
{
    if (!owner || !factory || !factory->Get())
        return false;
    ICustomAction* action = factory->Get()->CreateAction(attributes);
    if (!action)
        return false;
    const CSkinParser* parser = owner->GetParser();
    Velk::Core::IMessageLog* runLog = owner->GetTargetModel()->GetObjectsDictionary().GetMessageLog();
    action->SetContentContext(parser ? parser->GetSkinDirectory() : nullptr, runLog);
    const char* id = attributes.GetValue("id");
    auto wrapper = std::make_unique<CCustomActionWrapper>(action, name.GetString(), id, runLog);
    if (IsNullOrEmpty(id)) {
        std::string text = "Cannot create action of type ";
        text += name.GetString() ? name.GetString() : "";
        text += ": id field is empty.";
        owner->Log(0, text.c_str());
        return false;
    }
    if (!owner->IsRequired(id))
        return true;
    owner->AddLinkCommand(new CCustomActionConnect(*owner, *action));
    owner->ExposeEnabledParam(*wrapper, attributes, nullptr);
    owner->ApplyObjectMetadataAttributes(wrapper->GetWritableInfo(), attributes, nullptr);
    owner->GetTargetModel()->AddActionWithDisconnect(id, wrapper.release(), &owner->GetRequiredIdSet(), true);
    return true;
}

const CSkinModelFactory::SActionFactoryEntry* CSkinModelFactory::FindActionFactoryEntry(const char* type) const
{
    if (!type)
        return nullptr;
    for (const ActionFactoryRegistry* registry : {&m_applicationActions, &m_builtInActions}) {
        auto found = registry->find(type);
        if (found != registry->end() && found->second.factory)
            return &found->second;
    }
    return nullptr;
}

bool CSkinModelFactory::UnregisterActionFactory(const char* name)
{
    if (!name)
        return false;
    return m_applicationActions.erase(name) > 0;
}

void CSkinModelFactory::LogUnknownActionType(const char* type) const
{
    std::string text = type ? type : "";
    text += ": unkown action type";
    Log(0, text.c_str());
}

// ---------------------------------------------------------- pre-parse pass

bool CSkinModelFactory::PreParseAction(const IConstNamedAttributes& attributes)
{
    const char* type = attributes.GetValue("type");
    bool result = true;
    if (Velk::CoreUtilities::StringEquals(type, "Script")) {
        AddIdentifiers(attributes.GetValue("requires"));
        if (m_exposedIds)
            AddIdentifiers(attributes.GetValue("requires"), m_exposedIds);
    } else if (const SActionFactoryEntry* entry = FindActionFactoryEntry(type)) {
        result = entry->RunPreParse(attributes);
    } else {
        LogUnknownActionType(type);
        result = false;
    }
    return CollectPersistenceIds(attributes) && result;
}

bool CSkinModelFactory::PreParseActionTrigger(const IConstNamedAttributes& attributes)
{
    AddRequiredIdFromAttribute(attributes, "action_id");
    AddIdentifiers(attributes.GetValue("event_id"));
    AddIdentifiers(attributes.GetValue("event_ids"));
    AddIdentifiers(attributes.GetValue("requires"));
    if (m_exposedIds)
        AddIdentifiers(attributes.GetValue("requires"), m_exposedIds);
    if (const char* condition = attributes.GetValue("condition_formula")) {
        std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IConstant>> formula(
            ::BuildParametrizedConstantFormula(condition));
        return CheckCreatedFromFormula("ACTION_TRIGGER", formula.get());
    }
    return true;
}

// ----------------------------------------------------------------- ACTION

bool CSkinModelFactory::StartAction(const IConstNamedAttributes& attributes)
{
    const char* type = attributes.GetValue("type");
    const char* id = attributes.GetValue("id");
    if (!Velk::CoreUtilities::StringEquals(type, "Script")) {
        const SActionFactoryEntry* entry = FindActionFactoryEntry(type);
        if (!entry) {
            LogUnknownActionType(type);
            return false;
        }
        const bool built = entry->BuildAction(attributes);
        if (!IsNullOrEmpty(id))
            RegisterPersistenceIds(id, attributes);
        return built;
    }

    IAppScriptEngine* engine = GetScriptEngine();
    if (!engine) {
        Log(0, "no script engine available, cannot use script actions.");
        return false;
    }
    if (IsNullOrEmpty(id)) {
        Log(0, "cannot create script action, id field is empty");
        return false;
    }
    if (!m_preParsed && m_exposedIds)
        AddIdentifiers(attributes.GetValue("requires"), m_exposedIds);
    if (!IsRequired(id))
        return true;
    Velk::Core::ICommand* command = nullptr;
    if (!m_prototypeBuild)
        command = engine->CreateScriptCommand(attributes.GetValue("script"), id, CurrentFile(m_parser),
                                              CurrentLine(m_parser));
    auto* action = new CAction(command, true);
    ExposeEnabledParam(*action, attributes, nullptr);
    ApplyObjectMetadataAttributes(action->GetWritableInfo(), attributes, nullptr);
    GetTargetModel()->AddActionWithDisconnect(id, action, m_requiredIds, true);
    RegisterPersistenceIds(id, attributes);
    return true;
}

// --------------------------------------------------------- ACTION_TRIGGER

bool CSkinModelFactory::StartActionTrigger(const IConstNamedAttributes& attributes)
{
    const char* actionId = attributes.GetValue("action_id");
    const char* script = attributes.GetValue("script");
    if (IsNullOrEmpty(actionId) && IsNullOrEmpty(script)) {
        Log(0, "Cannot create action trigger: empty 'action_id' and 'script' attributes.");
        return false;
    }
    const char* eventIds = attributes.GetValue("event_ids");
    const char* eventId = attributes.GetValue("event_id");
    if (IsNullOrEmpty(eventIds) && IsNullOrEmpty(eventId)) {
        Log(0, "Cannot create action trigger: 'event_id' field is empty.");
        return false;
    }

    bool result = true;
    ISkinModel* model = GetTargetModel();
    CAction* scriptAction = nullptr;
    if (script) {
        if (IAppScriptEngine* engine = GetScriptEngine()) {
            if (!m_preParsed && m_exposedIds)
                AddIdentifiers(attributes.GetValue("requires"), m_exposedIds);
            Velk::Core::ICommand* command = nullptr;
            if (!m_prototypeBuild)
                command = engine->CreateScriptCommand(script, nullptr, CurrentFile(m_parser), CurrentLine(m_parser));
            scriptAction = new CAction(command, true);
            model->AddDisconnect(scriptAction, true);
        } else {
            Log(0, "no script engine available, cannot use script actions.");
        }
    }

    CFormulaParam* condition = nullptr;
    if (const char* text = attributes.GetValue("condition_formula")) {
        std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IConstant>> formula(
            ::BuildParametrizedConstantFormula(text));
        if (!formula) {
            Log(0, "Cannot create action trigger, invalid condition formula.");
            result = false;
        } else {
            condition = new CFormulaParam(formula.release());
            BindFormulaVariables(*condition);
            model->AddDisconnect(condition, true);
        }
    }

    const bool asynchronous = IsAttributeTrue(attributes, "async");
    for (const std::string& event : SplitList(!IsNullOrEmpty(eventIds) ? eventIds : eventId)) {
        auto* trigger = new CActionTrigger(model->GetThreadInvoker(), GetCaptureTarget());
        trigger->SetMessageLog(model->GetObjectsDictionary().GetMessageLog());
        trigger->SetRunBudget(model->GetRunBudget());
        model->AddDisconnectAndPause(trigger, true);
        trigger->SetAsynchronous(asynchronous);
        if (condition)
            trigger->SetCondition(condition);
        if (scriptAction)
            trigger->SetAction(scriptAction);
        else if (!script)
            Connect<CActionTrigger, DataModel::Objects::IConstAction>(trigger, &CActionTrigger::ConnectAction, actionId);
        Connect<CActionTrigger, Velk::Core::IEventProvider>(trigger, &CActionTrigger::ConnectEvent, event.c_str());
        // An item of a collection, a sub-skin's object may go before the trigger.
        trigger->FollowObjects(&model->GetObjectsDictionary(), !script ? actionId : nullptr, event.c_str());
    }
    return result;
}

// ------------------------------------------------- FUNCTION_INVOKE_ACTION

bool CSkinModelFactory::StartFunctionInvokeAction(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create action, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    const char* function = attributes.GetValue("function");
    if (IsNullOrEmpty(function)) {
        Log(0, "Cannot create action, 'function' field is empty.");
        return false;
    }
    if (!Velk::CoreUtilities::StringEquals(function, "OpenUrl")) {
        std::string text = function;
        text += ": unkown function";
        Log(0, text.c_str());
        return false;
    }
    const char* url = attributes.GetValue("arg_url");
    if (!url) {
        Log(0, "Cannot create action, 'arg_url' field is empty.");
        return false;
    }
    ISkinModel* model = GetTargetModel();
    auto* command = new COpenUrlFunctionWrapperCommand();
    // Addresses other than http, https and mailto are refused there and
    // reported to the model's log as it is then: the command outlives this
    // factory and its log (a collection item's build log is gone once the
    // item is built).
    command->SetModelObjects(&model->GetObjectsDictionary());
    model->AddDisconnect(command, false);
    const std::string text(url);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        auto* literal = new CCaptureString(text.substr(1, text.size() - 2).c_str());
        HandToModel(literal);
        command->Connect(literal);
    } else {
        ConnectByRef<COpenUrlFunctionWrapperCommand, DataModel::ModelFaces::IConstString>(
            command, &COpenUrlFunctionWrapperCommand::ConnectString, url);
        command->SetStringId(url);
    }
    model->AddAction(id, new CAction(command, true), m_requiredIds, true);
    return true;
}

// ------------------------------------------------------------------ TIMER

bool CSkinModelFactory::ExposeRefreshTimeParam(Velk::Core::IRefreshTime& object, const IConstNamedAttributes& attributes,
                                               const char* name)
{
    const std::string attribute = name ? name : "refresh_time_ms";
    const int before = object.GetRefreshTime();
    object.SetRefreshTime(GetIntAttribute(attributes, attribute.c_str(), before));
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id))
        return true;
    const std::string full = std::string(id) + "." + attribute;
    if (!IsRequired(full.c_str()))
        return true;
    CParamInfo info;
    info.SetType(2);
    info.SetName(full.c_str());
    info.SetMin(0);
    info.SetUnit("ms");
    info.SetMax(1000000);
    info.SetDefault(before);
    const bool described = ApplyParamInfoAttributes(info, attributes, (attribute + ".").c_str(), false);
    info.SetType(1);
    return GetTargetModel()->AddParam(full.c_str(), CreateRefreshTimeWrapper(&object, info), m_requiredIds, true) &&
           described;
}

bool CSkinModelFactory::StartTimer(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create timer, id field is empty.");
        return false;
    }
    ISkinModel* model = GetTargetModel();
    auto* timer = new CAppEngineTimer(model->GetTimerProvider());
    HandToModel(timer);
    ExposeEnabledParam(*timer, attributes, nullptr);
    ExposeRefreshTimeParam(*timer, attributes, "refresh_time_ms");
    const std::string elapsed = std::string(id) + ".elapsed";
    model->AddEventProvider(elapsed.c_str(), &timer->GetElapsedEventProvider(), m_requiredIds, false);
    return true;
}

} // namespace Velk::AppEngine
