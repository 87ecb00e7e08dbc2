#include "audio/pluginhost/core/CEditorSize.h"

#include "gui/core/ThreadInvokers.h"

namespace Velk::Audio::PluginHost {

CEditorResizeRequests::CEditorResizeRequests(Velk::Core::ICommand& apply)
    : m_guiThread(std::this_thread::get_id()), m_apply(apply)
{
}

CEditorResizeRequests::~CEditorResizeRequests()
{
    Close();
}

void CEditorResizeRequests::Open()
{
    auto invoker = std::make_unique<Velk::GUI::CMainThreadInvoker>();
    invoker->ResetOnCurrentThread();
    std::lock_guard lock(m_invokerLock);
    m_invoker = std::move(invoker);
}

void CEditorResizeRequests::Close()
{
    std::unique_ptr<Velk::GUI::CMainThreadInvoker> invoker;
    {
        std::lock_guard lock(m_invokerLock);
        invoker = std::move(m_invoker);
    }
    // Dropped with the invoker: nothing runs for a closed editor.
    invoker.reset();
    m_pending.store(-1);
}

void CEditorResizeRequests::Post(int32_t width, int32_t height)
{
    m_pending.store(int64_t((uint64_t(uint32_t(width)) << 32) | uint32_t(height)));
    std::lock_guard lock(m_invokerLock);
    if (m_invoker)
        m_invoker->Post(&m_apply, false);
}

bool CEditorResizeRequests::Take(int32_t& width, int32_t& height)
{
    const int64_t pending = m_pending.exchange(-1);
    if (pending < 0)
        return false;
    width = int32_t(uint32_t(uint64_t(pending) >> 32));
    height = int32_t(uint32_t(uint64_t(pending)));
    return true;
}

} // namespace Velk::Audio::PluginHost
