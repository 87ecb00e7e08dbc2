#pragma once

#include "appengine/collections/ISkinCollectionItemFactory.h"
#include "appengine/factory/CSkinModelFactory.h"

#include <memory>
#include <vector>

namespace Velk::AppEngine {

class CSkinModelCollectionItem;
class CSkinParserContext;
class IParsedTemplate;

// Builds each item of a model collection: a child model of the parent model,
// filled by replaying the recorded content through a private parser and
// model factory, then built.
class CSkinModelCollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
    // Takes the content and the snapshot (may be null).
    CSkinModelCollectionItemFactory(ISkinModel* parentModel, IParsedTemplate* content, CSkinParserContext* snapshot);
    ~CSkinModelCollectionItemFactory() override;
    CSkinModelCollectionItemFactory(const CSkinModelCollectionItemFactory&) = delete;
    CSkinModelCollectionItemFactory& operator=(const CSkinModelCollectionItemFactory&) = delete;

    // Owned clones of the registry's factories, for the items' ACTION elements.
    void SetActionFactories(const CSkinModelFactory::ActionFactoryRegistry& registry);

    int32_t GetCount() const override { return int32_t(m_items.size()); }
    void BeginUpdate() override {}
    void Reserve(int delta) override;
    bool CreateItem(int index, const char* id, const Velk::Containers::IConstNamedAttributes& attributes) override;
    bool CreatePrototypeItem(int index, const char* id, const Velk::Containers::IConstNamedAttributes& attributes) override;
    Velk::DataModel::ICollectionItem* DetachItem(int index) override;
    Velk::DataModel::ICollectionItem* GetItem(int index) const override;
    void Shrink(int delta) override;
    void EndUpdate(bool /*update*/) override {}
    ISkinModel* GetParentModel() const override { return m_parentModel; }

private:
    bool BuildItem(int index, const char* id, const Velk::Containers::IConstNamedAttributes& attributes, bool prototype);

    std::vector<std::unique_ptr<CSkinModelCollectionItem>> m_items;
    ISkinModel* m_parentModel;
    std::unique_ptr<IParsedTemplate> m_content;
    std::unique_ptr<CSkinParserContext> m_snapshot;
    CSkinModelFactory::ActionFactoryRegistry m_actionFactories;
};

} // namespace Velk::AppEngine
