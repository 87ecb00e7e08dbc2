// The UI side of COLLECTION and FOREACH: the model factory creates the
// collection; the end builds the item factory whose items are pieces of skin.
#include "appengine/skinui/CSkinUIElementsHandler.h"

#include "appengine/collections/CSkinModelCollectionItemFactory.h"
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/IParsedTemplate.h"
#include "appengine/skinui/CSkinUICollectionItemFactory.h"

namespace Velk::AppEngine {

bool CSkinUIElementsHandler::StartCollection(const Attributes& attributes)
{
    return m_modelFactory->StartCollection(attributes);
}

bool CSkinUIElementsHandler::StartForeach(const Attributes& attributes)
{
    return m_modelFactory->StartForEach(attributes);
}

namespace {

// The recorded content of the element as a UI item factory; null when
// nothing was recorded.
CSkinUICollectionItemFactory* TakeUIContent(CSkinUIElementsHandler& handler)
{
    CSkinParser* parser = handler.GetParser();
    if (!parser)
        return nullptr;
    IParsedTemplate* content = TakeItemContent(*parser);
    if (!content)
        return nullptr;
    CSkinUIElementsHandler::CHandlerState state = handler.GetHandlerState();
    state.scene3D = nullptr;
    state.object3D = nullptr;
    CSkinModelFactory& models = handler.GetModelFactory();
    // The items are the skin's that holds the collection, where its objects
    // are looked up: an item's own collection is the skin's the item is of;
    // a sub-skin's is the sub-skin's, not that of the skin it shows in.
    ISkinUI* owner =
        models.IsPublishInModel() && handler.GetParent() ? handler.GetParent() : handler.GetSkinUI();
    auto* items = new CSkinUICollectionItemFactory(owner, content, handler.GetResourceProvider(), state,
                                                   parser->CreateContextSnapshot(models.GetCollectionImportFlags()));
    items->SetActionFactories(models.GetApplicationActionFactories());
    items->SetItemBudget(models.GetItemBudget());
    return items;
}

} // namespace

bool CSkinUIElementsHandler::EndCollection()
{
    CSkinUICollectionItemFactory* items = TakeUIContent(*this);
    if (!items)
        return true;
    return m_modelFactory->AttachCollectionTemplate(items);
}

bool CSkinUIElementsHandler::EndForeach()
{
    CSkinUICollectionItemFactory* items = TakeUIContent(*this);
    if (!items)
        return true;
    return m_modelFactory->AttachForEachTemplate(items);
}

} // namespace Velk::AppEngine
