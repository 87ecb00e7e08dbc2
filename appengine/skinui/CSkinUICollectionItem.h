#pragma once

#include "appengine/skinwidget/CGUISkinData.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/links/IDisconnect.h"

namespace Velk::AppEngine {

// One item of a UI collection: a child skin UI of the parent skin UI whose
// model is named with the item id; its objects are also entered in the
// parent's model.
class CSkinUICollectionItem : public virtual Velk::Core::IDisconnect, public virtual Velk::DataModel::ICollectionItem
{
public:
    CSkinUICollectionItem(ISkinUI& parent, const char* id);
    // Takes its objects out of the parent's model first.
    ~CSkinUICollectionItem() override;
    CSkinUICollectionItem(const CSkinUICollectionItem&) = delete;
    CSkinUICollectionItem& operator=(const CSkinUICollectionItem&) = delete;

    CGUISkinData& GetSkinUI() { return m_skinUI; }
    // Removes the item's objects from the parent's model, disconnects the
    // item's skin UI.
    void Disconnect() override;
    // The object of id + "." + name in the item's model.
    Velk::Runtime::IDynamicObject* GetObject(const char* name) override;

private:
    void RemoveFromParent();

    ISkinUI& m_parent;
    CGUISkinData m_skinUI;
};

} // namespace Velk::AppEngine
