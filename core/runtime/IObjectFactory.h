#pragma once

namespace Velk::Runtime {

// Creates objects by (class id, interface id). Ids are GUID texts compared
// byte for byte; the result is the new object seen as the requested
// interface, returned untyped, or null.
class IObjectFactory
{
public:
    virtual void* Create(const char* classId, const char* interfaceId) = 0;
    virtual ~IObjectFactory() = default;
};

// The destroying half of a typed factory: lets generic code (the registry,
// tools, tests) delete an object it created without knowing its type.
class IObjectDestroyer
{
public:
    // object must have been returned by Create for the same interface id.
    virtual bool Destroy(const char* interfaceId, void* object) = 0;
    virtual ~IObjectDestroyer() = default;
};

} // namespace Velk::Runtime
