// GROUP, COLLECTION, FOREACH and the identifier list elements, in both passes.
#include "appengine/factory/CSkinModelFactory.h"

#include "appengine/collections/CForEachSkinCollection.h"
#include "appengine/collections/CSkinCollection.h"
#include "appengine/collections/CSkinModelCollectionItemFactory.h"
#include "appengine/helpers/CGroupModelListener.h"
#include "appengine/parser/IParsedTemplate.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/IMessageLog.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/groups/CObjectsGroup.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace Velk::AppEngine {

using Velk::Containers::CNamedAttributes;
using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;
using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::CParamValueToText;

namespace {

// The entries of a ';' list, empty ones included; none for a null list.
std::vector<std::string> SplitList(const char* list)
{
    std::vector<std::string> entries;
    if (!list)
        return entries;
    const std::string text(list);
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(';', start), text.size());
        entries.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// The item id and item index variable names of a collection element.
std::pair<std::string, std::string> ItemKeys(const IConstNamedAttributes& attributes)
{
    const char* name = attributes.GetValue("item_name");
    const std::string prefix = name ? name : "item";
    return {prefix + "_id", prefix + "_index"};
}

} // namespace

const std::shared_ptr<CSkinModelFactory::SItemBudget>& CSkinModelFactory::GetItemBudget()
{
    if (!m_itemBudget)
        m_itemBudget = std::make_shared<SItemBudget>();
    return m_itemBudget;
}

// ------------------------------------------------------------------ GROUP

bool CSkinModelFactory::StartGroup(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create group, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* group = new DataModel::CObjectsGroup();
    bool result = ApplyObjectMetadataAttributes(group->GetWritableInfo(), attributes, nullptr);

    const std::vector<std::string> objects = SplitList(attributes.GetValue("object_ids"));
    const std::vector<std::string> aliases = SplitList(attributes.GetValue("object_aliases"));
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string& entry = objects[i];
        if (entry.empty())
            continue;
        std::string alias;
        if (i < aliases.size()) {
            alias = aliases[i];
            if (alias.empty()) {
                Log(0, "Cannot create group with empty alias.");
                result = false;
            }
        }
        if (entry.find('*') == std::string::npos) {
            ConnectByRefWithId<DataModel::CObjectsGroup, Velk::Runtime::IDynamicObject>(
                group, &DataModel::CObjectsGroup::AddObject, entry.c_str(), alias.empty() ? nullptr : alias.c_str());
        } else {
            auto* listener = new CGroupModelListener(m_objects, group, entry.c_str(), alias.c_str());
            GetTargetModel()->AddDisconnect(listener, true);
            AddLinkCommand(new Velk::Core::TReturnCommand<CGroupModelListener, bool>(listener, &CGroupModelListener::Start));
        }
    }
    result = GetTargetModel()->AddGroupWithDisconnect(id, group, m_requiredIds, true) && result;
    RegisterPersistenceIds(id, attributes);
    return result;
}

// --------------------------------------------------------- identifier lists

bool CSkinModelFactory::StartPersistentObjects(const IConstNamedAttributes& attributes)
{
    const char* list = attributes.GetValue("param_ids");
    AddIdentifiers(list ? list : attributes.GetValue("object_ids"), &m_persistentIds);
    return true;
}

bool CSkinModelFactory::StartExposedObjects(const IConstNamedAttributes& attributes)
{
    if (m_preParsed)
        return true;
    // Without an exposed-id set the identifiers are only required.
    if (m_exposedIds)
        AddIdentifiers(attributes.GetValue("object_ids"), m_exposedIds);
    else
        AddIdentifiers(attributes.GetValue("object_ids"));
    return true;
}

// ------------------------------------------------------------- COLLECTION

bool CSkinModelFactory::StartCollection(const IConstNamedAttributes& attributes)
{
    if (m_parser)
        m_parser->StartRecordingContent(nullptr);
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create collection, id field is empty.");
        return false;
    }
    m_collectionImportFlags = ReadImportFlags(attributes);
    auto* collection = new CSkinCollection(id);
    m_currentCollection = collection;
    m_currentForEach = nullptr;
    if (const char* itemName = attributes.GetValue("item_name"))
        collection->SetItemNamePrefix(itemName);
    ISkinModel* target = GetTargetModel();
    collection->SetMessageLog(target->GetObjectsDictionary().GetMessageLog());
    collection->SetThreadInvoker(target->GetThreadInvoker());
    bool result = target->AddCollectionWithDisconnect(id, collection, nullptr, true);

    const std::string countId = std::string(id) + ".count";
    if (IsAttributeTrue(attributes, "persistent"))
        m_persistentIds.AddIdentifier(id);
    if (IsAttributeTrue(attributes, "exposed") && !m_preParsed && m_exposedIds) {
        m_exposedIds->AddIdentifier(id);
        m_exposedIds->AddIdentifier(countId.c_str());
    }

    const int count = GetIntAttribute(attributes, "count", 0);
    const int minimum = GetIntAttribute(attributes, "min_count", 0);
    const int maximum = GetIntAttribute(attributes, "max_count", INT_MAX);
    collection->SetCountLimits(minimum, maximum);
    int initial = count < minimum ? minimum : count;
    initial = initial > maximum ? maximum : initial;

    if (IsRequired(countId.c_str())) {
        CParamInfo info(DataModel::Objects::kParamTypeInteger, minimum, maximum, initial, countId.c_str(), nullptr,
                        nullptr, new CParamValueToText("%.0f", false, "{value}"));
        result = ApplyParamInfoAttributes(info, attributes, "count.", false) && result;
        // The count is restored before the items' own values.
        DataModel::Objects::CMTSharedMetadata metadata;
        if (const auto* described = info.GetMetaDataFactory())
            metadata.AddFactory(*described);
        metadata.AddParam("persistence_priority",
                          CParamInfo(DataModel::Objects::kParamTypeBoolean, 0, 1, 1, "Priority", nullptr, nullptr,
                                     new DataModel::Objects::CEnumToText("Off;On")));
        info.SetMetaDataFactory(&metadata);
        IParamObject* param = CreateCountWrapper(collection, info, &collection->GetChangedEventProvider());
        result = target->AddParam(countId.c_str(), param, m_requiredIds, true) && result;
    }
    m_collectionsToPreCompile.push_back(collection);
    AddCollectionCountCommand(MakeArgCommand<CSkinCollection, int32_t>(collection, &CSkinCollection::SetCount, initial));
    return result;
}

namespace {

// Hands the item factory to the collection being built and ends it; without
// a collection the factory is deleted.
template <class TCollection>
bool AttachTemplate(TCollection*& current, ISkinCollectionItemFactory* factory)
{
    TCollection* collection = current;
    current = nullptr;
    if (collection)
        collection->SetItemFactory(factory);
    else
        delete factory;
    return true;
}

// Ends the collection being built with the recorded content, if any.
template <class TCollection>
bool EndWithTemplate(TCollection*& current, ISkinCollectionItemFactory* items)
{
    if (!items) {
        current = nullptr;
        return true;
    }
    return AttachTemplate(current, items);
}

} // namespace

bool CSkinModelFactory::AttachCollectionTemplate(ISkinCollectionItemFactory* factory)
{
    return AttachTemplate(m_currentCollection, factory);
}

bool CSkinModelFactory::AttachForEachTemplate(ISkinCollectionItemFactory* factory)
{
    return AttachTemplate(m_currentForEach, factory);
}

namespace {

// The recorded content of a collection element as an item factory; null
// when nothing was recorded.
CSkinModelCollectionItemFactory* TakeRecordedContent(CSkinModelFactory& factory)
{
    CSkinParser* parser = factory.GetParser();
    if (!parser)
        return nullptr;
    IParsedTemplate* content = TakeItemContent(*parser);
    if (!content)
        return nullptr;
    auto* items = new CSkinModelCollectionItemFactory(factory.GetLookupModel(), content,
                                                      parser->CreateContextSnapshot(factory.GetCollectionImportFlags()));
    items->SetActionFactories(factory.GetApplicationActionFactories());
    items->SetItemBudget(factory.GetItemBudget());
    return items;
}

} // namespace

bool CSkinModelFactory::EndCollection()
{
    return EndWithTemplate(m_currentCollection, TakeRecordedContent(*this));
}

// ---------------------------------------------------------------- FOREACH

bool CSkinModelFactory::StartForEach(const IConstNamedAttributes& attributes)
{
    if (m_parser)
        m_parser->StartRecordingContent(nullptr);
    const char* sources = attributes.GetValue("collection_id");
    if (!sources) {
        Log(0, "Cannot create \"foreach\" collection, collection_id field is empty.");
        return false;
    }
    m_collectionImportFlags = ReadImportFlags(attributes);
    const char* id = attributes.GetValue("id");
    auto* collection = new CForEachSkinCollection(id);
    m_currentForEach = collection;
    m_currentCollection = nullptr;
    if (const char* itemName = attributes.GetValue("item_name"))
        collection->SetItemNamePrefix(itemName);
    ISkinModel* target = GetTargetModel();
    collection->SetMessageLog(target->GetObjectsDictionary().GetMessageLog());
    collection->SetThreadInvoker(target->GetThreadInvoker());
    bool result = true;
    if (!IsNullOrEmpty(id))
        result = target->AddConstCollectionWithDisconnect(id, collection, nullptr, true);
    else
        target->AddDisconnect(collection, true);

    const std::string countId = std::string(id ? id : "") + ".count";
    if (IsAttributeTrue(attributes, "exposed") && m_exposedIds && !IsNullOrEmpty(id))
        m_exposedIds->AddIdentifier(countId.c_str());
    if (!IsNullOrEmpty(id) && IsRequired(countId.c_str())) {
        CParamInfo info(DataModel::Objects::kParamTypeInteger, 0, INT_MAX, collection->GetCount(), countId.c_str(),
                        nullptr, nullptr, new CParamValueToText("%.0f", false, "{value}"));
        IConstParamObject* param =
            CreateConstCountWrapper(collection, info, &collection->GetChangedEventProvider());
        result = target->AddConstParam(countId.c_str(), param, m_requiredIds, true) && result;
    }
    for (const std::string& source : SplitList(sources))
        if (!source.empty())
            AddPreLinkCommand(new TConnectByRefWithIdCommand<CForEachSkinCollection, DataModel::IConstCollection>(
                m_objects, collection, &CForEachSkinCollection::AddSource, source.c_str()));
    m_collectionsToPreCompile.push_back(collection);
    return result;
}

bool CSkinModelFactory::EndForEach()
{
    return EndWithTemplate(m_currentForEach, TakeRecordedContent(*this));
}

// ------------------------------------------------------- pre-parse pass

bool CSkinModelFactory::PreParseCollection(const IConstNamedAttributes& attributes)
{
    // The parser hands the copy back at the end of the element.
    if (m_parser)
        m_parser->StartRecordingContent(new CNamedAttributes(attributes));
    const char* id = attributes.GetValue("id");
    const bool exposed = IsAttributeTrue(attributes, "exposed");
    if (!IsNullOrEmpty(id) && (exposed || IsAttributeTrue(attributes, "persistent"))) {
        const std::string countId = std::string(id) + ".count";
        if (m_requiredIds)
            m_requiredIds->AddIdentifier(countId.c_str());
        if (exposed && m_exposedIds)
            m_exposedIds->AddIdentifier(countId.c_str());
    }
    return true;
}

void CSkinModelFactory::ReplayPreParsedContent(IParsedTemplate& content, const IConstNamedAttributes& variables)
{
    std::unique_ptr<IParsedTemplateInstance> instance(content.CreateInstance(&variables, m_parser));
    if (instance)
        instance->Run();
}

namespace {

// The content recorded for a pre-parsed element and the attributes the
// parser hands back at its end; false when either is missing.
bool TakePreParsedContent(CSkinParser& parser, std::unique_ptr<IParsedTemplate>& content,
                          std::unique_ptr<const IConstNamedAttributes>& attributes)
{
    const IConstNamedAttributes* given = nullptr;
    content.reset(parser.StopRecordingContent(given));
    attributes.reset(given);
    return content && attributes;
}

// The variables of the first pre-parsed item: the identifier "ID[]" and index 0.
void SetFirstItemVariables(CNamedAttributes& variables, const std::string& idKey, const std::string& indexKey,
                           const char* id)
{
    variables.SetValue(idKey.c_str(), (std::string(id ? id : "") + "[]").c_str());
    variables.SetValue(indexKey.c_str(), "0");
}

} // namespace

bool CSkinModelFactory::EndPreParseCollection()
{
    if (!m_parser)
        return true;
    std::unique_ptr<IParsedTemplate> content;
    std::unique_ptr<const IConstNamedAttributes> attributes;
    if (!TakePreParsedContent(*m_parser, content, attributes))
        return true;
    const auto [idKey, indexKey] = ItemKeys(*attributes);
    const char* id = attributes->GetValue("id");
    int maximum = GetIntAttribute(*attributes, "max_count", -1);
    const bool all = Velk::CoreUtilities::StringEquals(attributes->GetValue("preprocess_all"), "true");
    if (maximum < 0 && all) {
        Log(1, (std::string(m_parser->GetCurrentElementName()) + ": static requires valid finite max_count value. "
                                                                 "directive ignored")
                   .c_str());
    }
    if (all && maximum > kMaxPreParsedItems) {
        Log(1, (std::string(m_parser->GetCurrentElementName()) + ": max_count above " +
                std::to_string(kMaxPreParsedItems) + "; only the first " + std::to_string(kMaxPreParsedItems) +
                " items are pre-parsed")
                   .c_str());
        maximum = kMaxPreParsedItems;
    }
    CNamedAttributes variables;
    SetFirstItemVariables(variables, idKey, indexKey, id);
    ReplayPreParsedContent(*content, variables);
    if (all)
        for (int i = 0; i < maximum; ++i) {
            variables.SetValue(indexKey.c_str(), std::to_string(i).c_str());
            ReplayPreParsedContent(*content, variables);
        }
    return true;
}

bool CSkinModelFactory::EndPreParseForEach()
{
    if (!m_parser)
        return true;
    std::unique_ptr<IParsedTemplate> content;
    std::unique_ptr<const IConstNamedAttributes> attributes;
    if (!TakePreParsedContent(*m_parser, content, attributes))
        return true;
    const auto [idKey, indexKey] = ItemKeys(*attributes);
    CNamedAttributes variables;
    SetFirstItemVariables(variables, idKey, indexKey, attributes->GetValue("id"));
    for (const std::string& source : SplitList(attributes->GetValue("collection_id")))
        if (!source.empty())
            variables.SetValue((source + "_" + idKey).c_str(), (source + "[]").c_str());
    ReplayPreParsedContent(*content, variables);
    return true;
}

} // namespace Velk::AppEngine
