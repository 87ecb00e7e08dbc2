#pragma once

#include "core/events/CEventProvider.h"
#include "platform/win32/WinGdi.h"

#include <atomic>
#include <cstdint>

namespace Velk::Graphics {

struct CDeleteGdiObject
{
    void operator()(void* handle) const { DeleteObject(handle); }
};

// A native handle shared by several holders: the last one to let go deletes
// it when the record owns it. Counts change atomically, so holders may be
// released on any thread.
template <class THandle, class TDeleter = CDeleteGdiObject>
class TNativeHandleRecord
{
public:
    TNativeHandleRecord(THandle handle, bool ownsHandle)
        : m_ownsHandle(ownsHandle)
        , m_handle(handle)
    {
    }
    TNativeHandleRecord(const TNativeHandleRecord&) = delete;
    TNativeHandleRecord& operator=(const TNativeHandleRecord&) = delete;

    // A new sharer: counted first, then the record's listeners are told.
    void Attach()
    {
        m_count.fetch_add(1, std::memory_order_relaxed);
        m_changed.Notify();
    }

    void Release()
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        if (m_ownsHandle && m_handle)
            TDeleter()(m_handle);
        delete this;
    }

    THandle GetHandle() const { return m_handle; }
    // Gives the handle up; the record keeps null.
    THandle TakeHandle()
    {
        THandle handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    bool OwnsHandle() const { return m_ownsHandle; }
    void SetOwnsHandle(bool owns) { m_ownsHandle = owns; }
    int32_t GetCount() const { return m_count.load(std::memory_order_relaxed); }
    Velk::Core::CEventProvider& GetChangeEvent() { return m_changed; }

private:
    ~TNativeHandleRecord() = default;

    bool m_ownsHandle;
    Velk::Core::CEventProvider m_changed;
    THandle m_handle;
    std::atomic<int32_t> m_count{1};
};

using CBitmapHandleRecord = TNativeHandleRecord<HBITMAP>;

} // namespace Velk::Graphics
