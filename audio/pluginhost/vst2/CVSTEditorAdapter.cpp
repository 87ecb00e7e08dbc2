#include "audio/pluginhost/vst2/CVSTEditorAdapter.h"


namespace Velk::Audio::VSTHost {

CVSTEditorAdapter::CVSTEditorAdapter(AEffect* effect) : m_effect(effect), m_guiThread(std::this_thread::get_id()) {}

CVSTEditorAdapter::~CVSTEditorAdapter()
{
    Close();
}

void CVSTEditorAdapter::UpdateFromRect()
{
    ERect* rect = nullptr;
    Dispatch(m_effect, Eff::kEditGetRect, 0, 0, &rect);
    if (rect)
        m_size.Update(rect->right - rect->left, rect->bottom - rect->top);
}

bool CVSTEditorAdapter::Open(HWND parent)
{
    Close();
    UpdateFromRect();
    m_parent = parent;
    Dispatch(m_effect, Eff::kEditOpen, 0, 0, parent);
    UpdateFromRect();
    return true;
}

void CVSTEditorAdapter::Close()
{
    if (m_parent) {
        Dispatch(m_effect, Eff::kEditClose);
        m_parent = nullptr;
    }
    m_size.Update(0, 0);
}

void CVSTEditorAdapter::Idle()
{
    ApplyPendingResize();
    Dispatch(m_effect, Eff::kIdle);
    Dispatch(m_effect, Eff::kEditIdle);
    if (m_poll.load())
        UpdateFromRect();
}

void CVSTEditorAdapter::Resize(int32_t width, int32_t height)
{
    if (std::this_thread::get_id() == m_guiThread) {
        m_size.Update(width, height);
        return;
    }
    // Size listeners are GUI objects: the change is applied on their thread.
    m_pendingResize.store((int64_t(uint32_t(width)) << 32) | uint32_t(height));
}

void CVSTEditorAdapter::ApplyPendingResize()
{
    const int64_t pending = m_pendingResize.exchange(-1);
    if (pending >= 0)
        m_size.Update(int32_t(uint32_t(uint64_t(pending) >> 32)), int32_t(uint32_t(pending)));
}

} // namespace Velk::Audio::VSTHost
