#pragma once

namespace Velk::Containers {
template <class T>
class IConstValueIterator;
}

namespace Velk::System {
class IThreadInvoker;
}

namespace Velk::Runtime {

// Serves named objects (metadata items) as a requested interface.
class INamedObjectsFactory
{
public:
    // A new object for the item of that name seen as the interface, or null.
    // Give it back through DestroyObject of the same factory.
    virtual void* CreateObject(const char* name, const char* interfaceId,
                               Velk::System::IThreadInvoker* notificationInvoker) const = 0;
    virtual bool DestroyObject(void* object, const char* interfaceId) const = 0;
    // A new iterator over the served names (the caller destroys it), or null.
    virtual Velk::Containers::IConstValueIterator<const char*>* GetNames() const = 0;
    virtual ~INamedObjectsFactory() = default;
};

class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory
{
public:
    virtual IClonableNamedObjectsFactory* Clone() const = 0;
    ~IClonableNamedObjectsFactory() override = default;
};

} // namespace Velk::Runtime
