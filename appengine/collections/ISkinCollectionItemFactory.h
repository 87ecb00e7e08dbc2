#pragma once

#include "core/containers/IConstCount.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::DataModel {
class ICollectionItem;
}

namespace Velk::AppEngine {

class ISkinModel;

// Builds and keeps the items of a skin collection, one per slot. The count
// (IConstCount) is the number of slots, filled or not.
class ISkinCollectionItemFactory : public virtual Velk::Containers::IConstCount
{
public:
    virtual void BeginUpdate() = 0;
    // Adds delta empty slots when delta is positive.
    virtual void Reserve(int delta) = 0;
    virtual bool CreateItem(int index, const char* id, const Velk::Containers::IConstNamedAttributes& attributes) = 0;
    virtual bool CreatePrototypeItem(int index, const char* id,
                                     const Velk::Containers::IConstNamedAttributes& attributes) = 0;
    // Empties the slot; the caller destroys the item. Null past the slots.
    virtual Velk::DataModel::ICollectionItem* DetachItem(int index) = 0;
    // Still owned by the factory; null for an empty slot or past the slots.
    virtual Velk::DataModel::ICollectionItem* GetItem(int index) const = 0;
    // Removes -delta slots from the end when delta is negative.
    virtual void Shrink(int delta) = 0;
    virtual void EndUpdate(bool update) = 0;
    virtual ISkinModel* GetParentModel() const = 0;
    ~ISkinCollectionItemFactory() override = default;
};

} // namespace Velk::AppEngine
