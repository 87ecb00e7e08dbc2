#include "core/system/CTimerSerializer.h"

#include <algorithm>
#include <numeric>

namespace Velk::System {

CTimerSerializer::CTimerSerializer(ITimerProvider* provider, bool enabled)
    : m_cursor(m_entries.end())
    , m_provider(provider)
    , m_enabled(enabled)
{
}

CTimerSerializer::~CTimerSerializer()
{
    if (m_registered && m_provider)
        m_provider->RemoveTimer(this, false);
}

void CTimerSerializer::Execute()
{
    m_cursor = m_entries.begin();
    while (m_cursor != m_entries.end()) {
        // Advance first: the command may remove timers, its own included.
        Entry& entry = *m_cursor;
        ++m_cursor;
        entry.elapsedMs += m_basePeriod;
        if (entry.elapsedMs >= entry.periodMs) {
            entry.elapsedMs = 0;
            entry.command->Execute();
        }
    }
    m_cursor = m_entries.end();
}

void CTimerSerializer::AddTimer(int periodMs, Velk::Core::ICommand* command)
{
    if (!command)
        return;
    const int period = (std::max(periodMs, 10) + 9) / 10 * 10;
    m_entries.push_back(Entry{command, 0, period});
    const int base = m_basePeriod == -1 ? period : std::gcd(m_basePeriod, period);
    if (base != m_basePeriod) {
        m_basePeriod = base;
        if (m_enabled)
            ReRegister();
    }
}

void CTimerSerializer::RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand)
{
    if (!command)
        return;
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [command](const Entry& entry) { return entry.command == command; });
    if (it != m_entries.end()) {
        if (it == m_cursor)
            ++m_cursor;
        m_entries.erase(it);
    }
    if (deleteCommand)
        delete command;

    if (!m_entries.empty()) {
        int base = m_entries.front().periodMs;
        for (const Entry& entry : m_entries)
            base = std::gcd(base, entry.periodMs);
        base = std::max(base, 10);
        if (base != m_basePeriod) {
            m_basePeriod = base;
            if (m_enabled)
                ReRegister();
        }
    } else {
        if (m_provider)
            m_provider->RemoveTimer(this, false);
        m_registered = false;
        m_basePeriod = -1;
    }
}

void CTimerSerializer::ReRegister()
{
    // Off and on again: re-registers with the provider at the new base period.
    Enable(false);
    Enable(true);
}

void CTimerSerializer::Enable(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_provider) {
        if (enabled && m_basePeriod > 0) {
            m_provider->AddTimer(m_basePeriod, this);
            m_registered = true;
        } else {
            m_provider->RemoveTimer(this, false);
            m_registered = false;
        }
    }
    m_enabledEvents.Notify();
}

bool CTimerSerializer::IsEnabled() const
{
    return m_enabled;
}

Velk::Core::IEventProvider* CTimerSerializer::GetEnabledEventProvider()
{
    return &m_enabledEvents;
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
    const bool wasEnabled = m_enabled;
    Enable(false);
    m_provider = provider;
    if (wasEnabled)
        Enable(true);
}

void CTimerSerializer::ResetTimers()
{
    for (Entry& entry : m_entries)
        entry.elapsedMs = 0;
}

} // namespace Velk::System
