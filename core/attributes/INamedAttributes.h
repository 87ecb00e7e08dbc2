#pragma once

#include <cstdint>

namespace Velk::Containers {

template <class T>
class IConstValueIterator;

// A read-only set of text attributes by name.
class IConstNamedAttributes
{
public:
    // The value stored for name; null when absent, for a null name, or when
    // null was stored as the value.
    virtual const char* GetValue(const char* name) const = 0;
    // New iterators over the current names / values, in the same (map) order,
    // so walking both in step pairs each name with its value. The caller
    // deletes them; the set must not change while they are used.
    virtual IConstValueIterator<const char*>* GetNames() const = 0;
    virtual IConstValueIterator<const char*>* GetValues() const = 0;
    virtual ~IConstNamedAttributes() = default;
};

class INamedAttributes : public virtual IConstNamedAttributes
{
public:
    // Stores copies; a null or empty name is ignored, a null value stays null.
    virtual void SetValue(const char* name, const char* value) = 0;
    virtual void Remove(const char* name) = 0;
    virtual void Clear() = 0;
};

} // namespace Velk::Containers
