#pragma once

// The stand-in's one table of handles. Every window, DC and GDI or USER object
// lives here under a handle that encodes a slot and a generation, so a stale
// or foreign handle is recognised instead of being followed.
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinTypes.h"
#include "platform/runtime/PlatformLocks.h"

#include <functional>
#include <memory>
#include <mutex>

namespace Velk::Platform::Detail {

using EObjectKind = Velk::Platform::Test::EObjectKind;

class CObject
{
public:
    explicit CObject(EObjectKind kind) : m_kind(kind) {}
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    EObjectKind GetKind() const { return m_kind; }
    // Stock objects and shared system cursors: never freed and not counted.
    bool IsStock() const { return m_stock; }
    void SetStock() { m_stock = true; }

private:
    EObjectKind m_kind;
    bool m_stock = false;
};

// The table lock guards the slots; objects themselves are used without it,
// as GDI objects are (one thread at a time). It comes first in the lock order
// of the stand-in (then the timer table's, the queue registry's, a queue's:
// internal/Queues.h).
Velk::Platform::CPlatformRecursiveMutex& TableLock();

// Stores the object and returns its new handle (null when the table is full).
void* AddObject(std::unique_ptr<CObject> object);
// The live object of that kind behind the handle, or null; a non-null handle
// that names nothing of that kind counts as an invalid use.
CObject* FindObject(const void* handle, EObjectKind kind);
// Any kind.
CObject* FindAnyObject(const void* handle);
// The same without counting a miss: for probes such as IsWindow.
CObject* PeekObject(const void* handle);
// Takes the object out of the table; the handle is dead afterwards.
std::unique_ptr<CObject> RemoveObject(const void* handle);
// Visits every live object of a kind, under the table lock (the visitor must
// not add or remove objects).
void ForEachObject(EObjectKind kind, const std::function<void(void* handle, CObject& object)>& visit);
// Counts a call that was given a dead or foreign handle.
void CountInvalidUse();

template <class T>
T* Find(const void* handle)
{
    return static_cast<T*>(FindObject(handle, T::kKind));
}

} // namespace Velk::Platform::Detail
