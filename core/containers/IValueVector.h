#pragma once

#include "core/containers/IConstValueVector.h"

namespace Velk::Containers {

// Mutable list of values.
template <class T>
class IValueVector : public virtual IConstValueVector<T>
{
public:
    virtual void SetValue(int32_t index, T value) = 0;
    ~IValueVector() override {}
};

} // namespace Velk::Containers
