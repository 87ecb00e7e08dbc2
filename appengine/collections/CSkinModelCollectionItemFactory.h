#pragma once

#include "appengine/collections/ISkinCollectionItemFactory.h"
#include "appengine/factory/CSkinModelFactory.h"

#include <memory>
#include <vector>

namespace Velk::CoreUtilities {
class CMemMessageLog;
}

namespace Velk::AppEngine {

class CSkinModelCollectionItem;
class CSkinParser;
class CSkinParserContext;
class IParsedTemplate;

// Counts an item against the budget (true) or logs the refusal once.
bool TakeItemFromBudget(const std::shared_ptr<CSkinModelFactory::SItemBudget>& budget, ISkinModel* parent,
                        bool& refusalLogged);

// Hands the errors and warnings of an item's build log to the parent model's
// log as warnings, each led by the item's id (and "failed" for an error): a
// broken item does not fail the load, but its author learns why it does
// nothing. Only the first few items of one factory that logged anything are
// told; a line then says that more were.
void ReportItemMessages(const Velk::CoreUtilities::CMemMessageLog& log, const char* id, ISkinModel* parent,
                        int& reportedItems);
constexpr int kMaxReportedItems = 4;

// The content the parser recorded for a collection element; null when
// nothing or only an empty template was recorded.
IParsedTemplate* TakeItemContent(CSkinParser& parser);

// Sets up the model factory that builds one item: its objects go to the
// item's own model, with the shared action factories and item budget.
void PrepareItemModelFactory(CSkinModelFactory& factory, const CSkinModelFactory::ActionFactoryRegistry& actions,
                             const std::shared_ptr<CSkinModelFactory::SItemBudget>& budget, bool prototype);

// Replays the recorded content (may be null) with the item's attributes.
void ReplayItemContent(IParsedTemplate* content, const Velk::Containers::IConstNamedAttributes& attributes,
                       CSkinParser& parser);

// The item in a slot, or null outside the list; Detach takes it out.
template <class TItem>
TItem* ItemInSlot(const std::vector<std::unique_ptr<TItem>>& items, int index)
{
    return index < 0 || size_t(index) >= items.size() ? nullptr : items[size_t(index)].get();
}

template <class TItem>
TItem* DetachItemInSlot(std::vector<std::unique_ptr<TItem>>& items, int index)
{
    return index < 0 || size_t(index) >= items.size() ? nullptr : items[size_t(index)].release();
}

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
    // Shared with the model that made the factory; an item beyond it is not
    // built (its slot stays empty) and the refusal is logged once.
    void SetItemBudget(std::shared_ptr<CSkinModelFactory::SItemBudget> budget) { m_budget = std::move(budget); }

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
    int m_reportedItems = 0;
    ISkinModel* m_parentModel;
    std::unique_ptr<IParsedTemplate> m_content;
    std::unique_ptr<CSkinParserContext> m_snapshot;
    CSkinModelFactory::ActionFactoryRegistry m_actionFactories;
    std::shared_ptr<CSkinModelFactory::SItemBudget> m_budget;
    bool m_refusalLogged = false;
};

} // namespace Velk::AppEngine
