#pragma once

#include "core/containers/IConstCount.h"

namespace Velk::Containers {

// Read-only list of objects seen through T. Indexes run from 0 to
// GetCount() - 1 and are not checked.
template <class T>
class IConstVector : public virtual IConstCount
{
public:
    virtual const T* GetAt(int32_t index) const = 0;
    ~IConstVector() override {}
};

} // namespace Velk::Containers
