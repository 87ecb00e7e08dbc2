#pragma once

// Periodic commands from a window's WM_TIMER: the command pointer is the
// timer's identifier. Timers started before the window exists begin when it
// is created. Used on the GUI thread only.
#include "core/events/ICommand.h"
#include "core/system/ITimerProvider.h"
#include "platform/win32/WinUser.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace Velk::GUI {

// FNV-1a over the bytes of a pointer.
struct CPointerHash
{
    size_t operator()(const void* pointer) const
    {
        unsigned char bytes[sizeof(pointer)];
        std::memcpy(bytes, &pointer, sizeof(pointer));
        uint32_t hash = 0x811C9DC5u;
        for (unsigned char b : bytes)
            hash = (hash ^ b) * 16777619u;
        return hash;
    }
};

// TOwner gives the window through GetHandle.
template <class TOwner>
class TGUIWin32TimerProvider : public Velk::System::ITimerProvider
{
public:
    explicit TGUIWin32TimerProvider(TOwner* owner) : m_owner(owner) {}
    TGUIWin32TimerProvider(const TGUIWin32TimerProvider&) = delete;
    TGUIWin32TimerProvider& operator=(const TGUIWin32TimerProvider&) = delete;

    // A command already recorded keeps its recorded period.
    void StartTimer(UINT period, Velk::Core::ICommand* command)
    {
        if (!command)
            return;
        if (HWND window = m_owner->GetHandle())
            SetTimer(window, reinterpret_cast<UINT_PTR>(command), period, nullptr);
        m_timers.emplace(command, period);
    }

    void StopTimer(Velk::Core::ICommand* command, bool owned)
    {
        if (HWND window = m_owner->GetHandle())
            KillTimer(window, reinterpret_cast<UINT_PTR>(command));
        m_timers.erase(command);
        if (owned && command)
            delete command;
    }

    void AddTimer(int periodMs, Velk::Core::ICommand* command) override { StartTimer(UINT(periodMs), command); }
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override { StopTimer(command, deleteCommand); }

    // WM_TIMER: runs the command whose identifier it carries, if recorded.
    bool OnTimer(WPARAM id)
    {
        auto* command = reinterpret_cast<Velk::Core::ICommand*>(id);
        if (!command || !m_timers.count(command))
            return false;
        command->Execute();
        return true;
    }

    // The window exists now: every recorded timer starts.
    void OnWindowCreated()
    {
        if (HWND window = m_owner->GetHandle())
            for (const auto& [command, period] : m_timers)
                SetTimer(window, reinterpret_cast<UINT_PTR>(command), period, nullptr);
    }

    bool HasTimer(Velk::Core::ICommand* command) const { return m_timers.count(command) > 0; }

private:
    TOwner* m_owner;
    std::unordered_map<Velk::Core::ICommand*, UINT, CPointerHash> m_timers;
};

} // namespace Velk::GUI
