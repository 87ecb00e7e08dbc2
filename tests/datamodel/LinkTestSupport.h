#pragma once

#include "core/events/ICommand.h"
#include "core/system/ITimerProvider.h"
#include "datamodel/capture/CCaptureParam.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace VelkLinkTest {

// A parameter with its range set.
inline std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> MakeParam(double min, double max, double value,
                                                                         const char* name = nullptr)
{
    auto param = std::make_unique<Velk::DataModel::Objects::CCaptureParam>();
    auto& info = param->GetWritableInfo();
    info.SetMax(max);
    info.SetMin(min);
    if (name)
        info.SetName(name);
    param->SetValue(value);
    return param;
}

// Counts notifications.
class CCounter : public Velk::Core::ICommand
{
public:
    explicit CCounter(std::function<void()> action = nullptr)
        : m_action(std::move(action))
    {
    }
    void Execute() override
    {
        ++count;
        if (m_action)
            m_action();
    }
    int count = 0;

private:
    std::function<void()> m_action;
};

// A timer provider that the test ticks by hand.
class CManualTimerProvider : public Velk::System::ITimerProvider
{
public:
    struct Timer
    {
        int period;
        Velk::Core::ICommand* command;
    };

    void AddTimer(int periodMs, Velk::Core::ICommand* command) override
    {
        if (!command)
            return;
        for (auto& timer : timers) {
            if (timer.command == command) {
                timer.period = periodMs;
                return;
            }
        }
        timers.push_back({periodMs, command});
    }

    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
    {
        if (!command)
            return;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [command](const Timer& timer) { return timer.command == command; }),
                     timers.end());
        if (deleteCommand)
            delete command;
    }

    // Runs every registered command once (a copy: commands may re-register).
    void Tick()
    {
        const auto copy = timers;
        for (const auto& timer : copy)
            timer.command->Execute();
    }

    std::vector<Timer> timers;
};

} // namespace VelkLinkTest
