#pragma once

#include "core/ownership/IDestroy.h"

namespace Velk::Core {

// A destroyable holder that hands out what it holds as an untyped pointer.
class IVoid : public virtual IDestroy
{
public:
    virtual void* GetVoid() = 0;
    virtual const void* GetVoid() const = 0;
    ~IVoid() override {}
};

} // namespace Velk::Core
