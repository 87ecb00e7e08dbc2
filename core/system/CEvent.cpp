#include "core/system/CEvent.h"

#include <chrono>
#include <cmath>

namespace Velk::System {

CEvent::CEvent(bool initiallySet)
    : m_set(initiallySet)
{
}

CEvent::~CEvent() = default;

void CEvent::Set()
{
    std::lock_guard lock(m_mutex);
    m_set = true;
    m_condition.notify_all();
}

void CEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool CEvent::Wait(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    if (m_set)
        return true;
    if (milliseconds < 0) {
        m_condition.wait(lock, [this] { return m_set; });
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    m_condition.wait_until(lock, deadline, [this] { return m_set; });
    return m_set;
}

CWaitableEvent::CWaitableEvent(bool initiallySet)
    : m_set(initiallySet)
{
}

CWaitableEvent::~CWaitableEvent() = default;

void CWaitableEvent::Set()
{
    std::lock_guard lock(m_mutex);
    m_set = true;
    m_condition.notify_one();
}

bool CWaitableEvent::Wait(int milliseconds)
{
    return WaitNanoseconds(static_cast<long long>(milliseconds) * 1000000LL, milliseconds < 0);
}

bool CWaitableEvent::Wait(double milliseconds)
{
    if (milliseconds < 0.0 || std::isnan(milliseconds))
        return WaitNanoseconds(0, true);
    // Waits beyond a few centuries are as good as unlimited.
    if (milliseconds > 1e13)
        return WaitNanoseconds(0, true);
    return WaitNanoseconds(std::llround(milliseconds * 1000000.0), false);
}

bool CWaitableEvent::WaitNanoseconds(long long nanoseconds, bool unlimited)
{
    std::unique_lock lock(m_mutex);
    if (!m_set) {
        if (unlimited)
            m_condition.wait(lock, [this] { return m_set; });
        else if (nanoseconds > 0)
            m_condition.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::nanoseconds(nanoseconds),
                                   [this] { return m_set; });
    }
    if (!m_set)
        return false;
    m_set = false;
    return true;
}

} // namespace Velk::System
