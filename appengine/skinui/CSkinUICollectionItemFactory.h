#pragma once

#include "appengine/collections/ISkinCollectionItemFactory.h"
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"

#include <memory>
#include <vector>

namespace Velk::AppEngine {

class CSkinParserContext;
class CSkinUICollectionItem;
class IParsedTemplate;
class ISkinResourceProvider;
class ISkinUI;

// Builds each item of a UI collection: a child skin UI of the parent skin UI,
// filled by replaying the recorded content through a private parser and skin
// elements handler that starts where the previous item ended.
class CSkinUICollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
    // Takes the content and the snapshot (may be null); the state is where
    // the first item is placed.
    CSkinUICollectionItemFactory(ISkinUI* parent, IParsedTemplate* content, ISkinResourceProvider* resources,
                                 const CSkinUIElementsHandler::CHandlerState& state, CSkinParserContext* snapshot);
    ~CSkinUICollectionItemFactory() override;
    CSkinUICollectionItemFactory(const CSkinUICollectionItemFactory&) = delete;
    CSkinUICollectionItemFactory& operator=(const CSkinUICollectionItemFactory&) = delete;

    void SetActionFactories(const CSkinModelFactory::ActionFactoryRegistry& registry);
    // As for model items: shared with the model that made the factory.
    void SetItemBudget(std::shared_ptr<CSkinModelFactory::SItemBudget> budget) { m_budget = std::move(budget); }

    int32_t GetCount() const override { return int32_t(m_items.size()); }
    // The container is laid out once per update, not once per item.
    void BeginUpdate() override;
    void Reserve(int delta) override;
    bool CreateItem(int index, const char* id, const Velk::Containers::IConstNamedAttributes& attributes) override;
    bool CreatePrototypeItem(int index, const char* id, const Velk::Containers::IConstNamedAttributes& attributes) override;
    Velk::DataModel::ICollectionItem* DetachItem(int index) override;
    Velk::DataModel::ICollectionItem* GetItem(int index) const override;
    void Shrink(int delta) override;
    void EndUpdate(bool update) override;
    ISkinModel* GetParentModel() const override;

private:
    bool BuildItem(int index, const char* id, const Velk::Containers::IConstNamedAttributes& attributes, bool prototype);

    ISkinUI* m_parent;
    std::unique_ptr<IParsedTemplate> m_content;
    ISkinResourceProvider* m_resources;
    std::unique_ptr<CSkinParserContext> m_snapshot;
    bool m_savedUpdate = true;
    bool m_updateSaved = false;
    CSkinModelFactory::ActionFactoryRegistry m_actionFactories;
    std::vector<CSkinUIElementsHandler::CHandlerState> m_states;
    std::vector<std::unique_ptr<CSkinUICollectionItem>> m_items;
    std::shared_ptr<CSkinModelFactory::SItemBudget> m_budget;
    bool m_refusalLogged = false;
    int m_reportedItems = 0;
};

} // namespace Velk::AppEngine
