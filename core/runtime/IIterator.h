#pragma once

namespace Velk::Containers {

// Iterators over objects, with the protocol of IConstValueIterator: a new
// iterator is done until started; Start, then while !IsDone(): GetValue, Next.
// An iterator returned by an operation belongs to the caller.
template <class T>
class IConstIterator
{
public:
    virtual bool IsDone() const = 0;
    virtual void Stop() = 0;
    virtual void Start() = 0;
    virtual void Next() = 0;
    virtual const T* GetValue() const = 0;
    virtual ~IConstIterator() {}
};

template <class T>
class IIterator
{
public:
    virtual bool IsDone() const = 0;
    virtual void Stop() = 0;
    virtual void Start() = 0;
    virtual void Next() = 0;
    virtual T* GetValue() const = 0;
    virtual ~IIterator() {}
};

} // namespace Velk::Containers
