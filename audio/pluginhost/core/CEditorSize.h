#pragma once

#include "core/events/CEventProvider.h"
#include "core/geometry/C2DSize.h"
#include "core/system/HeldLocks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace Velk::Core {
class ICommand;
}
namespace Velk::GUI {
class CMainThreadInvoker;
}

namespace Velk::Audio::PluginHost {

// The size of a hosted plug-in's editor: listeners hear of every change.
class CEditorSize
{
public:
    void Get(Velk::Core::C2DSize& size) const
    {
        size.width = m_width;
        size.height = m_height;
    }
    // True (and the listeners told) when the size changed.
    bool Update(int32_t width, int32_t height)
    {
        if (width == m_width && height == m_height)
            return false;
        m_width = width;
        m_height = height;
        m_changed.Notify();
        return true;
    }
    bool Differs(int32_t width, int32_t height) const { return width != m_width || height != m_height; }
    Velk::Core::IEventProvider* GetEvents() { return &m_changed; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    Velk::Core::CEventProvider m_changed;
};

// Resize requests of a plug-in's editor. The editor, its window and the size
// listeners belong to the GUI thread (the one that made this object); a
// plug-in that asks from another thread has its request kept (the latest
// wins) and the GUI thread told to run the apply command, while the editor
// is open.
class CEditorResizeRequests
{
public:
    explicit CEditorResizeRequests(Velk::Core::ICommand& apply);
    ~CEditorResizeRequests();
    CEditorResizeRequests(const CEditorResizeRequests&) = delete;
    CEditorResizeRequests& operator=(const CEditorResizeRequests&) = delete;

    bool IsGUIThread() const { return std::this_thread::get_id() == m_guiThread; }
    // On the GUI thread, as the editor opens and closes; closing drops what
    // is waiting.
    void Open();
    void Close();
    // From a thread other than the GUI thread.
    void Post(int32_t width, int32_t height);
    // On the GUI thread: the request waiting, if any.
    bool Take(int32_t& width, int32_t& height);

private:
    const std::thread::id m_guiThread;
    Velk::Core::ICommand& m_apply;
    // Width and height packed, -1 when none.
    std::atomic<int64_t> m_pending {-1};
    Velk::System::TMutex<Velk::System::ELockKind::PluginHosting> m_invokerLock;
    std::unique_ptr<Velk::GUI::CMainThreadInvoker> m_invoker;
};

} // namespace Velk::Audio::PluginHost
