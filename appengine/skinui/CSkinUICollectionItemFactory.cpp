#include "appengine/skinui/CSkinUICollectionItemFactory.h"

#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/CSkinParserContext.h"
#include "appengine/parser/IParsedTemplate.h"
#include "appengine/collections/CSkinModelCollectionItemFactory.h"
#include "appengine/skinui/CSkinUICollectionItem.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/CMemMessageLog.h"
#include "gui/layout/ILayoutCell.h"

#include <algorithm>

namespace Velk::AppEngine {

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinUI* parent, IParsedTemplate* content,
                                                           ISkinResourceProvider* resources,
                                                           const CSkinUIElementsHandler::CHandlerState& state,
                                                           CSkinParserContext* snapshot)
    : m_parent(parent)
    , m_content(content)
    , m_resources(resources)
    , m_snapshot(snapshot)
{
    m_states.push_back(state);
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
    while (!m_items.empty())
        m_items.pop_back();
}

void CSkinUICollectionItemFactory::SetActionFactories(const CSkinModelFactory::ActionFactoryRegistry& registry)
{
    CSkinModelFactory::CopyActionFactories(m_actionFactories, registry, nullptr);
}

ISkinModel* CSkinUICollectionItemFactory::GetParentModel() const
{
    return m_parent ? &m_parent->GetSkinModel() : nullptr;
}

void CSkinUICollectionItemFactory::BeginUpdate()
{
    if (m_states.empty() || !m_states.front().container)
        return;
    m_savedUpdate = m_states.front().container->IsAutoUpdate();
    m_updateSaved = true;
    m_states.front().container->SetAutoUpdate(false, false);
}

void CSkinUICollectionItemFactory::EndUpdate(bool update)
{
    if (m_states.empty() || !m_states.front().container || !m_updateSaved)
        return;
    m_updateSaved = false;
    m_states.front().container->SetAutoUpdate(m_savedUpdate, update);
}

void CSkinUICollectionItemFactory::Reserve(int delta)
{
    if (delta <= 0)
        return;
    m_items.resize(m_items.size() + size_t(delta));
    m_states.resize(m_states.size() + size_t(delta));
}

void CSkinUICollectionItemFactory::Shrink(int delta)
{
    if (delta >= 0)
        return;
    const size_t remove = std::min(m_items.size(), size_t(-delta));
    m_items.resize(m_items.size() - remove);
    m_states.resize(m_items.size() + 1);
}

bool CSkinUICollectionItemFactory::CreateItem(int index, const char* id,
                                              const Velk::Containers::IConstNamedAttributes& attributes)
{
    return BuildItem(index, id, attributes, false);
}

bool CSkinUICollectionItemFactory::CreatePrototypeItem(int index, const char* id,
                                                       const Velk::Containers::IConstNamedAttributes& attributes)
{
    return BuildItem(index, id, attributes, true);
}

Velk::DataModel::ICollectionItem* CSkinUICollectionItemFactory::DetachItem(int index)
{
    return DetachItemInSlot(m_items, index);
}

Velk::DataModel::ICollectionItem* CSkinUICollectionItemFactory::GetItem(int index) const
{
    return ItemInSlot(m_items, index);
}

bool CSkinUICollectionItemFactory::BuildItem(int index, const char* id,
                                             const Velk::Containers::IConstNamedAttributes& attributes, bool prototype)
{
    if (!m_parent || index < 0 || size_t(index) >= m_items.size())
        return false;
    if (!TakeItemFromBudget(m_budget, &m_parent->GetSkinModel(), m_refusalLogged))
        return false;
    auto item = std::make_unique<CSkinUICollectionItem>(*m_parent, id);
    item->SetBudget(m_budget);
    bool result = true;
    {
        Velk::CoreUtilities::CMemMessageLog log;
        CSkinParser parser(&log);
        if (m_snapshot)
            parser.ApplyContextSnapshot(*m_snapshot);
        CSkinUIElementsHandler handler(&log, &parser, &item->GetSkinUI(), m_resources, m_parent);
        PrepareItemModelFactory(handler.GetModelFactory(), m_actionFactories, m_budget, prototype);
        handler.SetHandlerState(m_states[size_t(index)]);
        result = handler.ApplySkinOptions(Velk::Containers::CNamedAttributes(), prototype) && result;
        ReplayItemContent(m_content.get(), attributes, parser);
        result = handler.CompleteSkin() && result;
        item->GetSkinUI().SetActive(true);
        if (size_t(index) + 1 < m_states.size())
            m_states[size_t(index) + 1] = handler.GetItemHandlerState();
        result = result && log.CountMessages(0) == 0;
        // Told in the window's log, never in a box of their own: a load of
        // many items that fail alike shows one report, not a box for each.
        ReportItemMessages(log, id, &m_parent->GetSkinModel(), m_reportedItems);
    }
    m_items[size_t(index)] = std::move(item);
    return result;
}

} // namespace Velk::AppEngine
