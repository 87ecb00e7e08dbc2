#pragma once

#include "core/containers/IConstVector.h"

namespace Velk::Containers {

// Mutable list of objects seen through T.
template <class T>
class IVector : public virtual IConstVector<T>
{
public:
    using IConstVector<T>::GetAt;
    virtual T* GetAt(int32_t index) = 0;
    ~IVector() override {}
};

} // namespace Velk::Containers
