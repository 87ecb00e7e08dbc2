#pragma once

#include "appengine/model/CSkinModel.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/links/IDisconnect.h"

namespace Velk::AppEngine {

// One item of a model collection: a child model of the parent model, named
// with the item id, whose objects are also entered in the parent model.
class CSkinModelCollectionItem : public virtual Velk::Core::IDisconnect, public virtual Velk::DataModel::ICollectionItem
{
public:
    CSkinModelCollectionItem(ISkinModel& parent, const char* id);
    // Takes its objects out of the parent model first.
    ~CSkinModelCollectionItem() override;
    CSkinModelCollectionItem(const CSkinModelCollectionItem&) = delete;
    CSkinModelCollectionItem& operator=(const CSkinModelCollectionItem&) = delete;

    CSkinModel& GetModel() { return m_model; }
    // Removes the item's objects from the parent model, disconnects its model.
    void Disconnect() override;
    // The object of id + "." + name in the item's model.
    Velk::Runtime::IDynamicObject* GetObject(const char* name) override;

private:
    void RemoveFromParent();

    ISkinModel& m_parent;
    CSkinModel m_model;
};

} // namespace Velk::AppEngine
