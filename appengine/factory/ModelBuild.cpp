// The two passes over a model file, the pre-parse handlers that only collect
// identifiers, and the build that ends the "MODEL" element.
#include "appengine/factory/CSkinModelFactory.h"

#include "appengine/collections/CSkinCollectionBase.h"
#include "appengine/model/CAppObjectsDictionary.h"
#include "appengine/model/IAppScriptEngine.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/state/CModelState.h"
#include "core/attributes/INamedAttributes.h"
#include "core/containers/IConstValueIterator.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/runtime/CollectNames.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;

namespace {

// The (identifier, object) entries of a dictionary, taken before anything
// is added to it.
std::vector<std::pair<std::string, Velk::Runtime::IDynamicObject*>> EntriesOf(const IAppObjectsDictionary& dictionary)
{
    std::vector<std::pair<std::string, Velk::Runtime::IDynamicObject*>> entries;
    for (const std::string& name : Velk::Runtime::CollectNames(dictionary.GetNames()))
        if (Velk::Runtime::IDynamicObject* object = dictionary.GetObject(name.c_str()))
            entries.emplace_back(name, object);
    return entries;
}

} // namespace

void CSkinModelFactory::HandDefinesToParser()
{
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(m_defines.GetNames());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(m_defines.GetValues());
    if (!names || !values)
        return;
    for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        m_parser->SetVariable(names->GetValue(), values->GetValue());
}

bool CSkinModelFactory::RunPreParse(const char* source, bool isFile)
{
    if (!m_parser)
        return false;
    m_parser->Reset();
    m_parser->SetRootElement("MODEL");
    Log(2, "Pre-Parsing the model...");
    RegisterPreParseElementHandlers();
    HandDefinesToParser();
    m_preParsed = isFile ? m_parser->ParseFile(source) : m_parser->ParseString(source);
    return m_preParsed;
}

bool CSkinModelFactory::RunModelParse(const char* source, bool isFile, bool preParse)
{
    if (!m_parser)
        return false;
    if (preParse && !m_preParsed && !RunPreParse(source, isFile)) {
        Log(0, "Fatal error: model parsing failed");
        return false;
    }
    if (!preParse && !m_preParsed && m_requiredIds)
        m_requiredIds->AddIdentifier("*");
    Log(2, "Parsing the model...");
    m_parser->Reset();
    m_parser->SetRootElement("MODEL");
    RegisterModelElementHandlers();
    HandDefinesToParser();
    const bool parsed = isFile ? m_parser->ParseFile(source) : m_parser->ParseString(source);
    if (!parsed) {
        Log(0, "Fatal error: model parsing failed");
        return false;
    }
    return true;
}

bool CSkinModelFactory::ParseModelFile(const char* path, bool preParse)
{
    return RunModelParse(path, true, preParse);
}

bool CSkinModelFactory::PreParseModelFile(const char* path)
{
    return RunPreParse(path, true);
}

bool CSkinModelFactory::ParseModelString(const char* text, bool preParse)
{
    return RunModelParse(text, false, preParse);
}

bool CSkinModelFactory::PreParseModelString(const char* text)
{
    return RunPreParse(text, false);
}

// ------------------------------------------------------------ identifiers

void CSkinModelFactory::AddIdentifiers(const char* list, IIdentifierSink* set)
{
    IIdentifierSink* sink = set ? set : m_requiredIds;
    if (!sink || !list)
        return;
    const std::string text(list);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        if (end > start)
            sink->AddIdentifier(text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

void CSkinModelFactory::AddRequiredIdFromAttribute(const IConstNamedAttributes& attributes, const char* name)
{
    if (const char* value = attributes.GetValue(name); value && m_requiredIds)
        m_requiredIds->AddIdentifier(value);
}

int CSkinModelFactory::ReadImportFlags(const IConstNamedAttributes& attributes)
{
    int flags = 1;
    if (!IsAttributeFalse(attributes, "import_variables"))
        flags |= 2;
    if (IsAttributeTrue(attributes, "import_defines"))
        flags |= 8;
    if (IsAttributeTrue(attributes, "import_templates"))
        flags |= 4;
    return flags;
}

void CSkinModelFactory::RegisterPersistenceIds(const char* id, const IConstNamedAttributes& attributes)
{
    if (IsNullOrEmpty(id))
        return;
    if (IsAttributeTrue(attributes, "persistent"))
        m_persistentIds.AddIdentifier(id);
    if (IsAttributeTrue(attributes, "exposed") && !m_preParsed && m_exposedIds)
        m_exposedIds->AddIdentifier(id);
}

bool CSkinModelFactory::CollectPersistenceIds(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (!id)
        return true;
    const bool exposed = IsAttributeTrue(attributes, "exposed");
    if ((exposed || IsAttributeTrue(attributes, "persistent")) && m_requiredIds)
        m_requiredIds->AddIdentifier(id);
    if (exposed && m_exposedIds)
        m_exposedIds->AddIdentifier(id);
    return true;
}

namespace {

bool CheckPair(const CSkinModelFactory& factory, const IConstNamedAttributes& attributes, const char* first,
               const char* second, const char* text, std::string& a, std::string& b)
{
    const char* va = attributes.GetValue(first);
    const char* vb = attributes.GetValue(second);
    a = va ? va : "";
    b = vb ? vb : "";
    if (!a.empty() && !b.empty())
        return true;
    std::string message(factory.GetParser() ? factory.GetParser()->GetCurrentElementName() : "");
    message += text;
    message += b.empty() ? second : first;
    message += " attribute.";
    factory.Log(0, message.c_str());
    return false;
}

} // namespace

bool CSkinModelFactory::CheckLinkAttributes(const IConstNamedAttributes& attributes, std::string& from, std::string& to)
{
    return CheckPair(*this, attributes, "from", "to", ": invalid link, missing ", from, to);
}

bool CSkinModelFactory::CheckConnectionAttributes(const IConstNamedAttributes& attributes, std::string& id1,
                                                  std::string& id2)
{
    return CheckPair(*this, attributes, "id1", "id2", ": invalid connection, missing ", id1, id2);
}

// ---------------------------------------------------------- pre-parse pass

bool CSkinModelFactory::PreParseModel(const IConstNamedAttributes& attributes)
{
    if (m_model)
        m_model->SetName(attributes.GetValue("id"));
    return true;
}

bool CSkinModelFactory::PreParseSingleLink(const IConstNamedAttributes& attributes)
{
    std::string from, to;
    if (CheckLinkAttributes(attributes, from, to) && m_requiredIds) {
        m_requiredIds->AddIdentifier(from.c_str());
        m_requiredIds->AddIdentifier(to.c_str());
    }
    return true;
}

bool CSkinModelFactory::PreParseMultiLink(const IConstNamedAttributes& attributes)
{
    std::string from, to;
    if (CheckLinkAttributes(attributes, from, to)) {
        AddIdentifiers(from.c_str());
        AddIdentifiers(to.c_str());
    }
    return true;
}

bool CSkinModelFactory::PreParseConnection(const IConstNamedAttributes& attributes)
{
    std::string id1, id2;
    if (CheckConnectionAttributes(attributes, id1, id2) && m_requiredIds) {
        m_requiredIds->AddIdentifier(id1.c_str());
        m_requiredIds->AddIdentifier(id2.c_str());
    }
    return true;
}

bool CSkinModelFactory::PreParseObjectIds(const IConstNamedAttributes& attributes)
{
    AddIdentifiers(attributes.GetValue("object_ids"));
    AddIdentifiers(attributes.GetValue("param_ids"));
    return true;
}

bool CSkinModelFactory::PreParseStringIds(const IConstNamedAttributes& attributes)
{
    AddIdentifiers(attributes.GetValue("string_ids"));
    AddIdentifiers(attributes.GetValue("param_ids"));
    return true;
}

bool CSkinModelFactory::PreParseExposedObjects(const IConstNamedAttributes& attributes)
{
    AddIdentifiers(attributes.GetValue("object_ids"));
    // Without an exposed-id set the identifiers are only required.
    if (m_exposedIds)
        AddIdentifiers(attributes.GetValue("object_ids"), m_exposedIds);
    return true;
}

bool CSkinModelFactory::PreParseGroup(const IConstNamedAttributes& attributes)
{
    AddIdentifiers(attributes.GetValue("object_ids"));
    return CollectPersistenceIds(attributes);
}

bool CSkinModelFactory::PreParseScript(const IConstNamedAttributes& attributes)
{
    AddIdentifiers(attributes.GetValue("requires"));
    if (m_exposedIds)
        AddIdentifiers(attributes.GetValue("requires"), m_exposedIds);
    return true;
}

bool CSkinModelFactory::PreParseFunctionInvokeAction(const IConstNamedAttributes& attributes)
{
    const char* url = attributes.GetValue("arg_url");
    if (Velk::CoreUtilities::StringEquals(attributes.GetValue("function"), "OpenUrl") && url && m_requiredIds) {
        const size_t length = std::char_traits<char>::length(url);
        const bool quoted = length >= 2 && url[0] == '\'' && url[length - 1] == '\'';
        if (!quoted)
            m_requiredIds->AddIdentifier(url);
    }
    return true;
}

bool CSkinModelFactory::PreParseParamAnimator(const IConstNamedAttributes& attributes)
{
    AddRequiredIdFromAttribute(attributes, "param_id");
    return CollectPersistenceIds(attributes);
}

bool CSkinModelFactory::PreParseCurveValueParam(const IConstNamedAttributes& attributes)
{
    AddRequiredIdFromAttribute(attributes, "curve_id");
    AddRequiredIdFromAttribute(attributes, "x_param_id");
    return CollectPersistenceIds(attributes);
}

bool CSkinModelFactory::PreParseSurfaceFromCurve(const IConstNamedAttributes& attributes)
{
    AddRequiredIdFromAttribute(attributes, "curve_id");
    return CollectPersistenceIds(attributes);
}

bool CSkinModelFactory::PreParseSurfaceValueParam(const IConstNamedAttributes& attributes)
{
    AddRequiredIdFromAttribute(attributes, "surface_id");
    AddRequiredIdFromAttribute(attributes, "x_param_id");
    AddRequiredIdFromAttribute(attributes, "y_param_id");
    return CollectPersistenceIds(attributes);
}

// ------------------------------------------------------------------ build

bool CSkinModelFactory::StartModel(const IConstNamedAttributes& attributes)
{
    // A prototype build set up by a collection stays one.
    return ApplyModelOptions(attributes, m_prototypeBuild);
}

bool CSkinModelFactory::BuildModel()
{
    bool success = true;
    // Items of collections publish in their own model; what they store and
    // compile belongs to the parent.
    ISkinModel* target = GetLookupModel();
    if (!m_model || !target)
        return false;

    if (m_parentModel)
        for (const auto& [id, object] : EntriesOf(m_model->GetObjectsDictionary()))
            success = m_parentModel->GetObjectsDictionary().AddObject(id.c_str(), object, false) && success;

    Log(2, "Pre-Linking objects (managing dynamic collections)...");
    {
        std::list<LinkCommand*> commands;
        commands.swap(m_preLinkCommands);
        for (LinkCommand* command : commands)
            success = command->Execute() && success;
        ClearOwnedCommands(commands);
    }

    if (!m_parentModel || m_prototypeBuild) {
        Log(2, "Pre-Compiling Collections...");
        for (CSkinCollectionBase* collection : m_collectionsToPreCompile)
            success = collection->PreCompile() && success;
        IAppScriptEngine* engine = target->GetExistingScriptEngine();
        if (engine && !m_parentModel) {
            Log(2, "Pre-Compiling Script Model...");
            CAppObjectsDictionary exposed;
            for (const auto& [id, object] : EntriesOf(*m_objects))
                if (m_exposedIds && m_exposedIds->IsExposed(id.c_str()))
                    exposed.AddObject(id.c_str(), object, false);
            const IConstAppObjectsDictionary& published = target->GetExposedObjects();
            for (const std::string& id : Velk::Runtime::CollectNames(published.GetNames()))
                if (Velk::Runtime::IDynamicObject* object = published.GetObject(id.c_str()))
                    exposed.AddObject(id.c_str(), object, false);
            success = engine->PreCompileScriptModel(exposed, m_log) && success;
        }
        if (!m_prototypeBuild) {
            for (CSkinCollectionBase* collection : m_collectionsToPreCompile)
                collection->DisconnectPrototypeItem();
            for (CSkinCollectionBase* collection : m_collectionsToPreCompile)
                collection->ReleasePrototypeItem();
        }
        m_collectionsToPreCompile.clear();
    }

    if (!m_prototypeBuild) {
        Log(2, "Storing objects information...");
        for (const auto& [id, object] : EntriesOf(m_model->GetObjectsDictionary())) {
            if (m_persistentIds.IsExposed(id.c_str()))
                target->AddPersistentObject(id.c_str(), object, true);
            if (m_exposedIds && m_exposedIds->IsExposed(id.c_str()))
                target->AddExposedObject(id.c_str(), object);
        }
        if (IAppScriptEngine* engine = target->GetExistingScriptEngine()) {
            if (!m_parentModel) {
                Log(2, "Building Script Model...");
                success = engine->BuildScriptModel(target->GetExposedObjects(), m_log) && success;
            }
            Log(2, "Compiling Scripts...");
            success = engine->BuildScripts(m_log) && success;
        }
    }

    Log(2, "Setting up collections count...");
    {
        std::list<Velk::Core::ICommand*> commands;
        commands.swap(m_collectionCountCommands);
        // After a failure the counts would build items over a broken model.
        if (!m_prototypeBuild && success)
            for (Velk::Core::ICommand* command : commands)
                command->Execute();
        ClearOwnedCommands(commands);
    }

    success = LinkObjects() && success;

    Log(2, "Executing Post Build Commands");
    {
        std::list<LinkCommand*> commands;
        commands.swap(m_postBuildCommands);
        for (LinkCommand* command : commands)
            success = command->Execute() && success;
        ClearOwnedCommands(commands);
    }

    Log(2, "Cleaning...");
    m_persistentIds.ClearIdentifiers();
    m_preParsed = false;
    m_scriptSources.clear();
    ClearOwnedCommands(m_preLinkCommands);
    ClearOwnedCommands(m_collectionCountCommands);
    ClearOwnedCommands(m_linkCommands);

    if (m_modelState && !m_prototypeBuild)
        m_model->ApplyState(*m_modelState);
    if (m_enableAfterBuild && !m_prototypeBuild)
        m_model->Enable(true);
    return success;
}

} // namespace Velk::AppEngine
