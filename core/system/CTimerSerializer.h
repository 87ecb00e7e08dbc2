#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/ICommand.h"
#include "core/system/IEnable.h"
#include "core/system/ITimerProvider.h"

#include <list>

namespace Velk::System {

// Serves any number of timers from one timer of another provider, ticking at
// the greatest common divisor of their periods (multiples of 10 ms). No lock:
// every call and every tick happen on the underlying provider's thread.
class CTimerSerializer : public virtual Velk::Core::ICommand,
                         public virtual ITimerProvider,
                         public virtual Velk::Core::IConstEnable,
                         public virtual Velk::Core::IEnable
{
public:
    CTimerSerializer(ITimerProvider* provider, bool enabled);
    // Unregisters itself when still registered; never deletes the commands.
    ~CTimerSerializer() override;
    CTimerSerializer(const CTimerSerializer&) = delete;
    CTimerSerializer& operator=(const CTimerSerializer&) = delete;

    // The tick.
    void Execute() override;

    void AddTimer(int periodMs, Velk::Core::ICommand* command) override;
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override;

    void Enable(bool enabled) override;
    bool IsEnabled() const override;
    Velk::Core::IEventProvider* GetEnabledEventProvider() override;

    void SetTimerProvider(ITimerProvider* provider);
    void ResetTimers();

    // -1 while there are no entries.
    int GetBasePeriod() const { return m_basePeriod; }
    int GetTimerCount() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        Velk::Core::ICommand* command;
        int elapsedMs;
        int periodMs;
    };
    using EntryList = std::list<Entry>;

    void ReRegister();

    EntryList m_entries;
    EntryList::iterator m_cursor;
    int m_basePeriod = -1;
    ITimerProvider* m_provider;
    bool m_enabled;
    Velk::Core::CEventProvider m_enabledEvents;
    bool m_registered = false;
};

} // namespace Velk::System
