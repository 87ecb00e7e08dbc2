#pragma once

#include "core/containers/IConstCount.h"

namespace Velk::Containers {

// A list whose number of elements can be set.
class ICount : public virtual IConstCount
{
public:
    virtual void SetCount(int32_t count) = 0;
    ~ICount() override {}
};

} // namespace Velk::Containers
