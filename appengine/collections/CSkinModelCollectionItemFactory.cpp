#include "appengine/collections/CSkinModelCollectionItemFactory.h"

#include "appengine/collections/CSkinModelCollectionItem.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/CSkinParserContext.h"
#include "appengine/parser/CTemplateNode.h"
#include "appengine/parser/IParsedTemplate.h"
#include "core/serialization/CMemMessageLog.h"
#include "core/serialization/IMessageLog.h"

#include <string>

namespace Velk::AppEngine {

bool TakeItemFromBudget(const std::shared_ptr<CSkinModelFactory::SItemBudget>& budget, ISkinModel* parent,
                        bool& refusalLogged)
{
    if (!budget)
        return true;
    if (budget->live >= budget->maximum) {
        Velk::Core::IMessageLog* log = parent ? parent->GetObjectsDictionary().GetMessageLog() : nullptr;
        if (log && !refusalLogged) {
            const std::string text = "Collection items beyond " + std::to_string(budget->maximum) +
                                     " in one model are not built.";
            log->Log(1, text.c_str(), 0);
        }
        refusalLogged = true;
        return false;
    }
    ++budget->live;
    return true;
}

void ReportItemMessages(const Velk::CoreUtilities::CMemMessageLog& log, const char* id, ISkinModel* parent,
                        int& reportedItems)
{
    Velk::Core::IMessageLog* target = parent ? parent->GetObjectsDictionary().GetMessageLog() : nullptr;
    if (!target || (log.CountMessages(0) == 0 && log.CountMessages(1) == 0))
        return;
    const std::string item = std::string("Collection item '") + (id ? id : "") + "'";
    if (reportedItems >= kMaxReportedItems) {
        if (reportedItems++ == kMaxReportedItems)
            target->Log(1, (item + ": more items logged errors or warnings; they are not shown.").c_str(), 0);
        return;
    }
    ++reportedItems;
    for (const auto& entry : log.GetEntries())
        if (entry.type == 0 || entry.type == 1)
            target->Log(1, (item + (entry.type == 0 ? " failed: " : ": ") + entry.GetText()).c_str(), 0);
}

IParsedTemplate* TakeItemContent(CSkinParser& parser)
{
    const Velk::Containers::IConstNamedAttributes* attributes = nullptr;
    IParsedTemplate* content = parser.StopRecordingContent(attributes);
    // Without content the collection stays without items.
    if (const auto* root = dynamic_cast<const CTemplateNode*>(content); root && root->GetChildCount() == 0) {
        delete content;
        content = nullptr;
    }
    return content;
}

void PrepareItemModelFactory(CSkinModelFactory& factory, const CSkinModelFactory::ActionFactoryRegistry& actions,
                             const std::shared_ptr<CSkinModelFactory::SItemBudget>& budget, bool prototype)
{
    // The item's objects live in its own model, so that they go with it.
    factory.SetPublishInModel(true);
    CSkinModelFactory::ShareActionFactories(actions, factory);
    if (budget)
        factory.SetItemBudget(budget);
    factory.SetPrototypeBuild(prototype);
}

void ReplayItemContent(IParsedTemplate* content, const Velk::Containers::IConstNamedAttributes& attributes,
                       CSkinParser& parser)
{
    if (!content)
        return;
    std::unique_ptr<IParsedTemplateInstance> instance(content->CreateInstance(&attributes, &parser));
    if (instance)
        instance->Run();
}

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(ISkinModel* parentModel, IParsedTemplate* content,
                                                                 CSkinParserContext* snapshot)
    : m_parentModel(parentModel)
    , m_content(content)
    , m_snapshot(snapshot)
{
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory()
{
    // Newest first, as the collection destroys them.
    while (!m_items.empty())
        m_items.pop_back();
    for (auto& entry : m_actionFactories)
        if (entry.second.factory)
            entry.second.factory.reset();
}

void CSkinModelCollectionItemFactory::SetActionFactories(const CSkinModelFactory::ActionFactoryRegistry& registry)
{
    CSkinModelFactory::CopyActionFactories(m_actionFactories, registry, nullptr);
}

void CSkinModelCollectionItemFactory::Reserve(int delta)
{
    if (delta > 0)
        m_items.resize(m_items.size() + size_t(delta));
}

void CSkinModelCollectionItemFactory::Shrink(int delta)
{
    if (delta >= 0)
        return;
    const size_t remove = std::min(m_items.size(), size_t(-delta));
    m_items.resize(m_items.size() - remove);
}

bool CSkinModelCollectionItemFactory::CreateItem(int index, const char* id,
                                                 const Velk::Containers::IConstNamedAttributes& attributes)
{
    return BuildItem(index, id, attributes, false);
}

bool CSkinModelCollectionItemFactory::CreatePrototypeItem(int index, const char* id,
                                                          const Velk::Containers::IConstNamedAttributes& attributes)
{
    return BuildItem(index, id, attributes, true);
}

Velk::DataModel::ICollectionItem* CSkinModelCollectionItemFactory::DetachItem(int index)
{
    return DetachItemInSlot(m_items, index);
}

Velk::DataModel::ICollectionItem* CSkinModelCollectionItemFactory::GetItem(int index) const
{
    return ItemInSlot(m_items, index);
}

bool CSkinModelCollectionItemFactory::BuildItem(int index, const char* id,
                                                const Velk::Containers::IConstNamedAttributes& attributes,
                                                bool prototype)
{
    if (!m_parentModel || index < 0 || size_t(index) >= m_items.size())
        return false;
    if (!TakeItemFromBudget(m_budget, m_parentModel, m_refusalLogged))
        return false;
    auto item = std::make_unique<CSkinModelCollectionItem>(*m_parentModel, id);
    item->SetBudget(m_budget);
    bool result = true;
    {
        Velk::CoreUtilities::CMemMessageLog log;
        CSkinParser parser(&log);
        if (m_snapshot)
            parser.ApplyContextSnapshot(*m_snapshot);
        CSkinModelFactory factory(&log, &parser, &item->GetModel(), m_parentModel);
        PrepareItemModelFactory(factory, m_actionFactories, m_budget, prototype);
        ReplayItemContent(m_content.get(), attributes, parser);
        result = factory.BuildModel() && result;
        result = result && log.CountMessages(0) == 0;
        // The pattern build's messages are those every item repeats.
        if (!prototype)
            ReportItemMessages(log, id, m_parentModel, m_reportedItems);
    }
    m_items[size_t(index)] = std::move(item);
    return result;
}

} // namespace Velk::AppEngine
