#pragma once

namespace Velk::Containers {

// Read-only iterator: Start, then while !IsDone(): GetValue, Next. Stop ends
// early; Start restarts. For texts (T const char*) the value stays valid until
// the next Next, Stop or the end. An iterator returned by an operation belongs
// to the caller.
template <class T>
class IConstValueIterator
{
public:
    virtual bool IsDone() const = 0;
    virtual void Stop() = 0;
    virtual void Start() = 0;
    virtual void Next() = 0;
    virtual T GetValue() const = 0;
    virtual ~IConstValueIterator() {}
};

} // namespace Velk::Containers
