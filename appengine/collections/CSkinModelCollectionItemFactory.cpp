#include "appengine/collections/CSkinModelCollectionItemFactory.h"

#include "appengine/collections/CSkinModelCollectionItem.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/CSkinParserContext.h"
#include "appengine/parser/IParsedTemplate.h"
#include "core/serialization/CMemMessageLog.h"

namespace Velk::AppEngine {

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
    if (index < 0 || size_t(index) >= m_items.size())
        return nullptr;
    return m_items[size_t(index)].release();
}

Velk::DataModel::ICollectionItem* CSkinModelCollectionItemFactory::GetItem(int index) const
{
    if (index < 0 || size_t(index) >= m_items.size())
        return nullptr;
    return m_items[size_t(index)].get();
}

bool CSkinModelCollectionItemFactory::BuildItem(int index, const char* id,
                                                const Velk::Containers::IConstNamedAttributes& attributes,
                                                bool prototype)
{
    if (!m_parentModel || index < 0 || size_t(index) >= m_items.size())
        return false;
    auto item = std::make_unique<CSkinModelCollectionItem>(*m_parentModel, id);
    bool result = true;
    {
        Velk::CoreUtilities::CMemMessageLog log;
        CSkinParser parser(&log);
        if (m_snapshot)
            parser.ApplyContextSnapshot(*m_snapshot);
        CSkinModelFactory factory(&log, &parser, &item->GetModel(), m_parentModel);
        // The item's objects live in its own model, so that they go with it.
        factory.SetPublishInModel(true);
        CSkinModelFactory::ShareActionFactories(m_actionFactories, factory);
        factory.SetPrototypeBuild(prototype);
        if (m_content) {
            std::unique_ptr<IParsedTemplateInstance> instance(m_content->CreateInstance(&attributes, &parser));
            if (instance)
                instance->Run();
        }
        result = factory.BuildModel() && result;
        result = result && log.CountMessages(0) == 0;
    }
    m_items[size_t(index)] = std::move(item);
    return result;
}

} // namespace Velk::AppEngine
