#pragma once

#include "appengine/collections/CSkinCollectionBase.h"

namespace Velk::AppEngine {

// A collection whose count is set (by its ".count" parameter).
class CSkinCollection : public CSkinCollectionBase, public virtual Velk::DataModel::ICollection
{
public:
    explicit CSkinCollection(const char* id)
        : CSkinCollectionBase(id)
    {
    }

    // ICount: the count within the bounds becomes the target count.
    void SetCount(int32_t count) override;
    // ICollection
    int GetState() const override { return m_state; }
    // IConstCount (the base's, restated for the second path).
    int32_t GetCount() const override { return CSkinCollectionBase::GetCount(); }
};

} // namespace Velk::AppEngine
