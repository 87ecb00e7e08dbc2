#pragma once

#include "appengine/factory/ICustomAction.h"
#include "appengine/factory/TConnectCommand.h"
#include "appengine/model/CSkinModelExposure.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/selectors/TCaptureObjectSelector.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/ICommand.h"
#include "core/events/TArgCommand.h"
#include "core/events/TArgCommandWrapper.h"
#include "core/events/TArgReturnCommand.h"
#include "core/events/TCommand.h"
#include "core/events/TReturnCommand.h"
#include "core/ownership/TDestroyAdapter.h"
#include "core/ownership/TOwnership.h"
#include "datamodel/links/MuxFunctions.h"
#include "math/functions/TParametrizedFunction.h"

#include <boost/unordered_map.hpp>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Containers {
class ICount;
class IConstCount;
} // namespace Velk::Containers

namespace Velk::Core {
class ICapture;
class IConstCapture;
class IRefreshTime;
} // namespace Velk::Core

namespace Velk::Math {
template <class T>
class TNFunctionsAggregate;
}

namespace Velk::DataModel {
class IObjectInfo;
class IReverse;
namespace Objects {
class CCaptureParamConnection;
class CCaptureParamLink;
class CCaptureSurfaceFromCurveOverTime;
class CCurveFromParamOverTime;
class CMultipleCaptureCurveLink;
class CMultipleCaptureParamLink;
class CMultipleCaptureStringLink;
class CParamDataToText;
class CParamInfo;
class CParamValueToText;
class IParamInfo;
class CStringInfo;
} // namespace Objects
} // namespace Velk::DataModel

namespace Velk::AppEngine {

class CModelState;
class CForEachSkinCollection;
class CSkinCollection;
class CSkinCollectionBase;
class ISkinCollectionItemFactory;
class IParsedTemplate;

// The model half of the skin language: while a VUIML file is parsed, its
// element handlers create model objects in the target model and queue the
// commands that link them by identifier; the build then runs the queues.
// This class holds the factory's set-up: the constants skins see, the
// registries of custom action types, the command queues, the typed
// builders the element handlers share, and the element tables through
// which handlers are registered with the parser. Single thread (the one
// that parses).
class CSkinModelFactory : public virtual ICustomAppModel
{
public:
    using StartMember = bool (CSkinModelFactory::*)(const Velk::Containers::IConstNamedAttributes&);
    using EndMember = bool (CSkinModelFactory::*)();
    using LinkCommand = Velk::Core::TIReturnCommand<bool>;

    // One element of a handler table.
    struct SElementHandler
    {
        const char* element;
        StartMember start;
        EndMember end;
    };

    // A registry entry: a custom action factory under a type name.
    struct SActionFactoryEntry
    {
        Velk::Core::CCharString name;
        std::unique_ptr<Velk::Core::TOwnership<ICustomActionFactory>> factory;
        CSkinModelFactory* owner = nullptr;

        // Pre-parse pass of an ACTION of this type: a passing action asks
        // for its identifiers, which become required. False when the
        // factory makes no action.
        bool RunPreParse(const Velk::Containers::IConstNamedAttributes& attributes) const;
        // Parse pass: the action, wrapped as a model action, is published
        // under "id" and connected at link time (when its id is required).
        bool BuildAction(const Velk::Containers::IConstNamedAttributes& attributes) const;
    };
    using ActionFactoryRegistry = boost::unordered_map<std::string, SActionFactoryEntry>;

    // The parser and the models are not owned. With a parent model,
    // identifiers are resolved and objects published there.
    CSkinModelFactory(Velk::Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                      ISkinModel* parentModel = nullptr);
    virtual ~CSkinModelFactory();
    CSkinModelFactory(const CSkinModelFactory&) = delete;
    CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;

    // Hands the factory to the model that identifiers are resolved in;
    // returns that model's previous one.
    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory);

    // ICustomAppModel: into the application's registry, which is searched
    // before the built-in one.
    bool RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned) override;
    void SetDefine(const char* name, const char* value) override;

    // Into the built-in registry (the model actions, the GUI actions).
    bool RegisterBuiltInActionFactory(const char* name, ICustomActionFactory* factory, bool owned);
    // Removes an application action type (its owned factory is destroyed);
    // false for a null or unknown name.
    bool UnregisterActionFactory(const char* name);
    // The registry entry of a type (application first), or null.
    const SActionFactoryEntry* FindActionFactoryEntry(const char* type) const;
    // The application's factory of a type, else the built-in one; null for
    // an unknown type.
    ICustomActionFactory* FindActionFactory(const char* type) const;
    // A new action of the type, or null; an unknown type is logged as the
    // type followed by ": unkown action type".
    ICustomAction* CreateCustomAction(const char* type, const Velk::Containers::IConstNamedAttributes& attributes);
    const ActionFactoryRegistry& GetApplicationActionFactories() const { return m_applicationActions; }
    const ActionFactoryRegistry& GetBuiltInActionFactories() const { return m_builtInActions; }
    // The built-in type names in registration order.
    const std::vector<std::string>& GetBuiltInActionOrder() const { return m_builtInOrder; }
    // Every factory of the source, cloned and owned, into the destination.
    static void CopyActionFactories(ActionFactoryRegistry& destination, const ActionFactoryRegistry& source,
                                    CSkinModelFactory* owner);
    // Every factory of the registry, not owned, into the other factory's
    // application registry.
    static void ShareActionFactories(const ActionFactoryRegistry& registry, ICustomAppModel& other);

    void SetParentModel(ISkinModel* parentModel);
    // The GUI's user capture, published as "gui.BeginCapture", "gui.EndCapture"
    // and "gui.capturing" when the skin uses them (not owned).
    void SetCaptureTarget(Velk::Core::ICapture* capture) { m_captureTarget = capture; }
    Velk::Core::ICapture* GetCaptureTarget() const { return m_captureTarget; }
    // Applied to the model at the end of a build (not owned).
    void SetModelState(CModelState* state) { m_modelState = state; }
    CModelState* GetModelState() const { return m_modelState; }
    void SetEnableModelAfterBuild(bool enable) { m_enableAfterBuild = enable; }
    bool GetEnableModelAfterBuild() const { return m_enableAfterBuild; }
    void SetNestedBuild(bool nested) { m_nestedBuild = nested; }
    bool IsNestedBuild() const { return m_nestedBuild; }

    ISkinModel* GetModel() const { return m_model; }
    ISkinModel* GetParentModel() const { return m_parentModel; }
    // The parent model when there is one, else the model; the model when it
    // publishes its own objects (collection items).
    ISkinModel* GetTargetModel() const { return m_parentModel && !m_publishInModel ? m_parentModel : m_model; }
    // Where identifiers resolve: the parent model when there is one.
    ISkinModel* GetLookupModel() const { return m_parentModel ? m_parentModel : m_model; }
    // The engine that compiles and runs the scripts of this build: a
    // collection item's scripts belong to its parent's engine, which knows
    // the parent's objects and outlives the item. Created on first use by
    // the former, only looked up by the latter.
    IAppScriptEngine* GetScriptEngine() const;
    IAppScriptEngine* GetExistingScriptEngine() const;
    IAppObjectsDictionary& GetObjectsDictionary() const { return *m_objects; }
    ISkinModelExposure& GetRequiredIdSet() const { return *m_requiredIds; }
    ISkinModelExposure& GetExposedIdSet() const { return *m_exposedIds; }
    CSkinModelExposure& GetPersistentIdSet() { return m_persistentIds; }
    CSkinParser* GetParser() const { return m_parser; }
    Velk::Core::IMessageLog* GetMessageLog() const { return m_log; }
    // The predefined constants and the defines.
    const Velk::Containers::CNamedAttributes& GetDefines() const { return m_defines; }
    // Hosts add their constants here before a parse.
    Velk::Containers::CNamedAttributes& GetDefines() { return m_defines; }

    // Logs a message for the build (0 error, 1 warning, 2 information).
    void Log(int type, const char* text) const;

    // The command queues of the build (commands owned from then on).
    void AddPreLinkCommand(LinkCommand* command);
    void AddCollectionCountCommand(Velk::Core::ICommand* command);
    void AddLinkCommand(LinkCommand* command);
    void AddPostBuildCommand(LinkCommand* command);
    size_t GetLinkCommandCount() const { return m_linkCommands.size(); }
    size_t GetPreLinkCommandCount() const { return m_preLinkCommands.size(); }
    size_t GetPostBuildCommandCount() const { return m_postBuildCommands.size(); }
    // The "Linking objects..." phase: logs the phase, runs every link command
    // in queue order (a failure does not stop the others), destroys them all.
    // True when every command succeeded.
    bool LinkObjects();
    // Empties the identifier map and the flags and destroys the pre-link,
    // collection-count and link commands.
    void Reset();
    template <class TCommand>
    static void ClearOwnedCommands(std::list<TCommand*>& commands);

    // Deferred references, queued as link commands (TObject names what the
    // identifier must be).
    template <class T, class TObject, class R, class TBase>
    void Connect(T* target, R (TBase::*member)(TObject*), const char* identifier, bool required = true)
    {
        AddLinkCommand(new TConnectCommand<T, TObject>(m_objects, target, member, identifier, required));
    }
    // Connect, then followed (TFollowedMemberConnectCommand): the member is
    // called with null when the object goes (a collection item, a sub-skin)
    // and with the new one when it comes again. For members taking null.
    template <class T, class TObject, class R, class TBase>
    void ConnectFollowed(T* target, R (TBase::*member)(TObject*), const char* identifier);  // LinkElements.cpp
    template <class T, class TObject, class R, class TBase>
    void ConnectByRef(T* target, R (TBase::*member)(TObject&), const char* identifier)
    {
        AddLinkCommand(new TConnectByRefCommand<T, TObject>(m_objects, target, member, identifier));
    }
    template <class T, class TObject, class R, class TBase>
    void ConnectByRefWithId(T* target, R (TBase::*member)(const char*, TObject&), const char* identifier,
                            const char* name = nullptr)
    {
        AddLinkCommand(new TConnectByRefWithIdCommand<T, TObject>(m_objects, target, member, identifier, name));
    }
    template <class T, class TObject, class R, class TBase>
    void ConnectByRefWithId(T* target, R (TBase::*member)(const char*, TObject*), const char* identifier,
                            const char* name = nullptr)
    {
        AddLinkCommand(new TConnectByRefWithIdCommand<T, TObject>(m_objects, target, member, identifier, name));
    }

    // ConnectByRefWithId, then followed (TFollowedByRefWithIdCommand): the
    // member is called with the identifier and null when the object goes,
    // and with the new one when it comes again.
    template <class T, class TObject, class R, class TBase>
    void ConnectByRefWithIdFollowed(T* target, R (TBase::*member)(const char*, TObject*),
                                    const char* identifier);  // FormulaElements.cpp

    // A formula object is usable when it was made: its named parameters then
    // become referenced identifiers. Null: the formula text followed by
    // ": cannot create object (invalid formula)" is logged.
    template <class T>
    bool CheckCreatedFromFormula(const char* formulaText, const Velk::Math::TIParametrizedFunction<T>* created);

    // Multi-links: the trigger and capture attributes, then one connect
    // command per identifier of "from" (sources) and of "to" (targets).
    bool BuildCurveMultiLinkConnections(const Velk::Containers::IConstNamedAttributes& attributes,
                                        DataModel::Objects::CMultipleCaptureCurveLink& link);
    bool BuildParamMultiLinkConnections(const Velk::Containers::IConstNamedAttributes& attributes,
                                        DataModel::Objects::CMultipleCaptureParamLink& link);
    bool BuildStringMultiLinkConnections(const Velk::Containers::IConstNamedAttributes& attributes,
                                         DataModel::Objects::CMultipleCaptureStringLink& link);
    // "mux_function" of a curve multi-link: "+", "-", "*" or "/" give a new
    // operation without slots that does not own its functions; else null.
    static Velk::Math::TNFunctionsAggregate<Velk::Math::IFunction>* CreateCurveOperation(
        const Velk::Containers::IConstNamedAttributes& attributes);
    // "mux_function" of a parameter multi-link (the mean by default).
    static DataModel::Objects::MuxFunction GetMultiLinkFunction(const Velk::Containers::IConstNamedAttributes& attributes);

    // Hands an object to the target model, which destroys it with itself.
    template <class T>
    void HandToModel(T* object)
    {
        GetTargetModel()->AddDestroy(new Velk::CoreUtilities::TDestroyAdapter<T>(object));
    }

    // Command makers: a new command (owned by the caller) that calls the
    // member on the object, with the stored argument for the second form.
    template <class T>
    static Velk::Core::ICommand* MakeCommand(T* object, void (T::*member)())
    {
        return new Velk::Core::TCommand<T>(object, member);
    }
    template <class T, class A>
    static Velk::Core::ICommand* MakeArgCommand(T* object, void (T::*member)(A), A argument)
    {
        using Wrapped = Velk::Core::TArgCommand<T, A>;
        return new Velk::Core::TArgCommandWrapper<Wrapped>(Wrapped(object, member), argument);
    }

    // Element handler registration: the parser owns the commands.
    static bool RegisterStartHandler(CSkinParser& parser, const char* element, CSkinModelFactory* factory,
                                     StartMember member);
    static bool RegisterEndHandler(CSkinParser& parser, const char* element, CSkinModelFactory* factory,
                                   EndMember member);
    // The handler tables, in registration order: the parse pass and the
    // pre-parse pass that only collects identifiers.
    static const std::vector<SElementHandler>& GetModelElementTable();
    static const std::vector<SElementHandler>& GetPreParseElementTable();
    void RegisterModelElementHandlers();
    void RegisterPreParseElementHandlers();

    // Model files: the pre-parse pass collects the identifiers in use, the
    // parse pass creates the objects; the end of "MODEL" builds the model.
    bool ParseModelFile(const char* path, bool preParse);
    bool PreParseModelFile(const char* path);
    // The same over a text (relative paths resolve against the parser's
    // skin folder).
    bool ParseModelString(const char* text, bool preParse);
    bool PreParseModelString(const char* text);
    bool IsPreParsed() const { return m_preParsed; }
    // Set while the prototype item of a collection is built.
    void SetPrototypeBuild(bool prototype) { m_prototypeBuild = prototype; }
    bool IsPrototypeBuild() const { return m_prototypeBuild; }
    void SetHostObject(void* object) { m_hostObject = object; }
    void* GetHostObject() const { return m_hostObject; }

    // Runs the postponed work of a parse in its phases; the end of "MODEL".
    bool BuildModel();

    // ---- Groups, collections and worker models (GroupElements.cpp,
    // WorkerModelElement.cpp).
    // A collection item publishes its objects in its own model (which then
    // enters them in the parent model), so that they go with the item.
    void SetPublishInModel(bool inModel) { m_publishInModel = inModel; }
    bool IsPublishInModel() const { return m_publishInModel; }
    bool StartGroup(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartCollection(const Velk::Containers::IConstNamedAttributes& attributes);
    bool EndCollection();
    bool StartForEach(const Velk::Containers::IConstNamedAttributes& attributes);
    bool EndForEach();
    bool StartPersistentObjects(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartExposedObjects(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartWorkerModel(const Velk::Containers::IConstNamedAttributes& attributes);
    // The pre-parse pass of COLLECTION and FOREACH: the content is recorded,
    // then replayed with placeholder item identifiers.
    bool PreParseCollection(const Velk::Containers::IConstNamedAttributes& attributes);
    bool EndPreParseCollection();
    bool EndPreParseForEach();
    // The end of a collection element for an item factory the caller built
    // (taken in every case).
    bool AttachCollectionTemplate(ISkinCollectionItemFactory* factory);
    bool AttachForEachTemplate(ISkinCollectionItemFactory* factory);
    CSkinCollection* GetCurrentCollection() const { return m_currentCollection; }
    CForEachSkinCollection* GetCurrentForEach() const { return m_currentForEach; }
    // Pre-expansion of "preprocess_all" never replays more items than this.
    static constexpr int kMaxPreParsedItems = 1024;
    // The items that live at once in one model and in the items built in it
    // (collections nest): a model file never asks for more.
    struct SItemBudget
    {
        static constexpr int kMaxLiveItems = 4096;
        int live = 0;
        int maximum = kMaxLiveItems;
    };
    // Made on first use; item builds share the budget of the model that
    // made them.
    const std::shared_ptr<SItemBudget>& GetItemBudget();
    void SetItemBudget(std::shared_ptr<SItemBudget> budget) { m_itemBudget = std::move(budget); }
    // Worker models made by one load, those of worker files included, and
    // how deep worker files nest: a file that names itself ends here.
    static constexpr int kMaxWorkerModels = 16;
    static constexpr int kMaxWorkerDepth = 4;
    struct SWorkerBudget
    {
        int made = 0;
        int depth = 0;
    };

    // Splits a ';' list into the set (the required-id set when null).
    void AddIdentifiers(const char* list, IIdentifierSink* set = nullptr);
    void AddRequiredIdFromAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name);
    void AddPersistentId(const char* id) { m_persistentIds.AddIdentifier(id); }
    bool IsRequired(const char* id) const { return m_requiredIds && id && m_requiredIds->IsExposed(id); }
    // The context-snapshot flags of a COLLECTION or FOREACH template.
    static int ReadImportFlags(const Velk::Containers::IConstNamedAttributes& attributes);
    int GetCollectionImportFlags() const { return m_collectionImportFlags; }
    // Parse pass: "persistent" and "exposed" of a created object.
    void RegisterPersistenceIds(const char* id, const Velk::Containers::IConstNamedAttributes& attributes);
    // Pre-parse pass: the same for the required-id and exposed-id sets.
    bool CollectPersistenceIds(const Velk::Containers::IConstNamedAttributes& attributes);
    bool CheckLinkAttributes(const Velk::Containers::IConstNamedAttributes& attributes, std::string& from,
                             std::string& to);
    bool CheckConnectionAttributes(const Velk::Containers::IConstNamedAttributes& attributes, std::string& id1,
                                   std::string& id2);

    // Description readers shared by the elements (names are prefix + base).
    bool ApplyObjectMetadataAttributes(DataModel::IObjectInfo& info, const Velk::Containers::IConstNamedAttributes& attributes,
                                       const char* prefix);
    // Without sub-objects the description is never followed by a builder (a
    // copied axis description is not the one that lives on).
    bool ApplyParamInfoAttributes(DataModel::Objects::IParamInfo& info,
                                  const Velk::Containers::IConstNamedAttributes& attributes, const char* prefix,
                                  bool subObjects = true);
    bool ApplyNumberFormatAttributes(DataModel::Objects::CParamValueToText& converter,
                                     const Velk::Containers::IConstNamedAttributes& attributes, const char* prefix);
    // The text of a value: prefix + "content" as the template when given,
    // then the number format under the same prefix.
    bool ApplyValueTextAttributes(DataModel::Objects::CParamDataToText& text,
                                  const Velk::Containers::IConstNamedAttributes& attributes, const char* prefix);

    // Element handlers of the parse pass.
    bool StartModel(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartParam(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartFormulaParam(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartFormulaCurve(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartParamLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartParamMultiLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartParamConnection(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartCurveLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartSurfaceLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartStringLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartPropertyLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartCurveMultiLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartStringMultiLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartString(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartCurve(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartSurface(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartProperty(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartParamSelector(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartConstParamSelector(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartStringSelector(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartConstStringSelector(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartPropertySelector(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartConstPropertySelector(const Velk::Containers::IConstNamedAttributes& attributes);
    // Actions, triggers, timers, model options and scripts, derived values,
    // animated and to-string links, formula surfaces.
    bool StartAction(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartActionTrigger(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartFunctionInvokeAction(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartTimer(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartScript(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartScriptObjectClass(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartCurveValueParam(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartSurfaceValueParam(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartCurveFromParamOverTime(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartSurfaceFromCurveOverTime(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartParamAnimator(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartParamAnimatedLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartParamToStringLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool StartFormulaSurface(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseAction(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseActionTrigger(const Velk::Containers::IConstNamedAttributes& attributes);
    // The options of a MODEL root (also of a skin root and of collection
    // items, with the prototype flag): script engine options, refresh
    // periods, the name, "alive". Never fails.
    bool ApplyModelOptions(const Velk::Containers::IConstNamedAttributes& attributes, bool prototype);
    void PublishUserCapture(IAppObjectsDictionary& objects);
    // The refresh time from the attribute (default "refresh_time_ms"), and
    // its sub-parameter id + "." + name when used.
    bool ExposeRefreshTimeParam(Velk::Core::IRefreshTime& object, const Velk::Containers::IConstNamedAttributes& attributes,
                                const char* name = nullptr);
    // The texts that tell the selector elements apart.
    struct SSelectorTexts
    {
        const char* listAttribute;
        const char* idError;
        const char* listError;
    };
    // Defined where the selector elements are; TCandidate is what each
    // candidate identifier must name.
    template <class TSelector, class TCandidate>
    bool StartSelector(const Velk::Containers::IConstNamedAttributes& attributes, const SSelectorTexts& texts,
                       const std::function<bool(const char*, TSelector*)>& publish, bool constParams = false);

    // The description attributes under prefix + ".".
    bool ApplyObjectAttributesWithPrefix(DataModel::IObjectInfo& info,
                                         const Velk::Containers::IConstNamedAttributes& attributes, const char* prefix);
    // Apply "enabled" / "reverse" (behind the prefix) and publish the switch
    // as id + "." + name when the model uses it.
    bool ExposeEnabledParam(Velk::Core::IEnable& object, const Velk::Containers::IConstNamedAttributes& attributes,
                            const char* prefix);
    bool ExposeReverseParam(DataModel::IReverse& object, const Velk::Containers::IConstNamedAttributes& attributes,
                            const char* prefix);
    // Element handlers of the pre-parse pass.
    bool PreParseModel(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseSingleLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseMultiLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseConnection(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseObjectIds(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseStringIds(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseExposedObjects(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseGroup(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseScript(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseFunctionInvokeAction(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseParamAnimator(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseCurveValueParam(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseSurfaceFromCurve(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseSurfaceValueParam(const Velk::Containers::IConstNamedAttributes& attributes);
    bool PreParseFormula(const Velk::Containers::IConstNamedAttributes& attributes);

    // Creators of capture value wrappers: each publishes one property of an
    // owner with a copy of the prepared description. The caller registers
    // the result in the model (and owns it until then).
    using IParamObject = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
    using IConstParamObject = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
    using IStringObject = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;

    static IConstParamObject* CreateTargetValidWrapper(DataModel::CConstParamSelector* selector,
                                                       const DataModel::Objects::IConstParamInfo& info,
                                                       Velk::Core::IEventProvider* events,
                                                       const Velk::Core::IConstCapture* capture);
    static IConstParamObject* CreateCapturingWrapper(Velk::Core::IConstCapture* capture,
                                                     const DataModel::Objects::IConstParamInfo& info,
                                                     Velk::Core::IEventProvider* events);
    static IConstParamObject* CreateConstCountWrapper(Velk::Containers::IConstCount* count,
                                                      const DataModel::Objects::IConstParamInfo& info,
                                                      Velk::Core::IEventProvider* events);
    template <class TSelector>
    static IParamObject* CreateSelectedIndexWrapper(TSelector* selector, const DataModel::Objects::IConstParamInfo& info);
    static IParamObject* CreateModeWrapper(DataModel::Objects::CCaptureParamConnection* connection,
                                           const DataModel::Objects::IConstParamInfo& info);
    static IParamObject* CreateModeWrapper(DataModel::Objects::CCaptureParamLink* link,
                                           const DataModel::Objects::IConstParamInfo& info);
    static IParamObject* CreatePausedWrapper(DataModel::Objects::CCaptureSurfaceFromCurveOverTime* recorder,
                                             const DataModel::Objects::IConstParamInfo& info);
    static IParamObject* CreatePausedWrapper(DataModel::Objects::CCurveFromParamOverTime* recorder,
                                             const DataModel::Objects::IConstParamInfo& info);
    static IParamObject* CreateCountWrapper(Velk::Containers::ICount* count, const DataModel::Objects::IConstParamInfo& info,
                                            Velk::Core::IEventProvider* events);
    static IParamObject* CreateEnableWrapper(Velk::Core::IEnable* enable, const DataModel::Objects::IConstParamInfo& info);
    static IParamObject* CreateRefreshTimeWrapper(Velk::Core::IRefreshTime* refresh,
                                                  const DataModel::Objects::IConstParamInfo& info);
    static IParamObject* CreateReverseWrapper(DataModel::IReverse* reverse, const DataModel::Objects::IConstParamInfo& info);
    static IStringObject* CreateValueFormatWrapper(DataModel::Objects::CParamValueToText* converter,
                                                   const DataModel::Objects::IConstStringInfo& info);

private:
    static bool InsertActionFactory(ActionFactoryRegistry& registry, const char* name, ICustomActionFactory* factory,
                                    bool owned, CSkinModelFactory* owner, Velk::Core::IMessageLog* log);
    template <class TLink>
    bool BuildMultiLinkConnections(const Velk::Containers::IConstNamedAttributes& attributes, TLink& link);
    // The attributes every link shares, applied after its commands are
    // queued.
    bool ApplyCommonLinkAttributes(const Velk::Containers::IConstNamedAttributes& attributes);
    void AddReferencedIdentifiers(Velk::Containers::IConstValueIterator<const char*>* names);

    CModelState* m_modelState = nullptr;
    std::list<LinkCommand*> m_preLinkCommands;
    std::list<Velk::Core::ICommand*> m_collectionCountCommands;
    std::list<LinkCommand*> m_linkCommands;
    std::list<LinkCommand*> m_postBuildCommands;
    CSkinModelExposure m_persistentIds;
    Velk::Core::IMessageLog* m_log;
    CSkinParser* m_parser;
    ISkinModel* m_model;
    ISkinModel* m_parentModel = nullptr;
    IAppObjectsDictionary* m_objects = nullptr;
    ISkinModelExposure* m_requiredIds = nullptr;
    ISkinModelExposure* m_exposedIds = nullptr;
    bool m_building = false;
    Velk::Containers::CNamedAttributes m_defines;
    std::map<std::string, std::string> m_identifierMap;
    ActionFactoryRegistry m_applicationActions;
    ActionFactoryRegistry m_builtInActions;
    std::vector<std::string> m_builtInOrder;
    bool m_enableAfterBuild = true;
    Velk::Core::ICapture* m_captureTarget = nullptr;
    bool m_nestedBuild = false;
    bool m_preParsed = false;
    bool m_prototypeBuild = false;
    void* m_hostObject = nullptr;
    int m_collectionImportFlags = 3;
    // Groups, collections and worker models.
    bool m_publishInModel = false;
    CSkinCollection* m_currentCollection = nullptr;
    CForEachSkinCollection* m_currentForEach = nullptr;
    std::vector<CSkinCollectionBase*> m_collectionsToPreCompile;
    std::shared_ptr<SItemBudget> m_itemBudget;
    std::shared_ptr<SWorkerBudget> m_workerModels;
    void ReplayPreParsedContent(IParsedTemplate& content, const Velk::Containers::IConstNamedAttributes& variables);
    std::map<std::string, int> m_scriptSources;

    bool RunModelParse(const char* source, bool isFile, bool preParse);
    // A single link of two objects of one kind with its "enabled" switch.
    // The link's "mode" switch as id + ".mode" when the model uses it.
    template <class TLink>
    bool ExposeModeParam(TLink* link, const Velk::Containers::IConstNamedAttributes& attributes);
    template <class TLink>
    bool StartObjectLink(const Velk::Containers::IConstNamedAttributes& attributes);
    bool ExposeSwitchParam(const Velk::Containers::IConstNamedAttributes& attributes, const std::string& name,
                           const char* texts, bool value,
                           IParamObject* (*make)(void*, const DataModel::Objects::IConstParamInfo&), void* owner);
    // "formula" and "variable" give the link's response function, else
    // "response_curve" its code.
    bool ReadResponseFunction(const Velk::Containers::IConstNamedAttributes& attributes,
                              const std::function<void(const Velk::Math::IFunction*)>& take,
                              const std::function<void(int)>& code);
    // Queues one binding per free name of the object's formula.
    template <class TObject>
    void BindFormulaVariables(TObject& object);
    bool RunPreParse(const char* source, bool isFile);
    void LogUnknownActionType(const char* type) const;
    template <class TRecorder>
    bool ExposePausedParam(TRecorder& recorder, const Velk::Containers::IConstNamedAttributes& attributes);
    template <class TRecorder, class TInput>
    bool StartRecorder(const Velk::Containers::IConstNamedAttributes& attributes, const char* idError,
                       const char* inputAttribute);
    void HandDefinesToParser();
};

template <class TCommand>
void CSkinModelFactory::ClearOwnedCommands(std::list<TCommand*>& commands)
{
    std::list<TCommand*> taken;
    taken.swap(commands);
    for (TCommand* command : taken)
        delete command;
}

template <class T>
bool CSkinModelFactory::CheckCreatedFromFormula(const char* formulaText,
                                                const Velk::Math::TIParametrizedFunction<T>* created)
{
    if (!created) {
        Velk::Core::CCharString text(formulaText);
        text.Append(": cannot create object (invalid formula)");
        Log(0, text.GetString());
        return false;
    }
    AddReferencedIdentifiers(created->GetConstantParameterNames());
    AddReferencedIdentifiers(created->GetFunctionParameterNames());
    AddReferencedIdentifiers(created->GetBinaryFunctionParameterNames());
    return true;
}

} // namespace Velk::AppEngine
