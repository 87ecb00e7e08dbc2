#include "audio/pluginhost/vst2/CVSTEditorAdapter.h"


namespace Velk::Audio::VSTHost {

CVSTEditorAdapter::CVSTEditorAdapter(AEffect* effect) : m_effect(effect), m_guiThread(std::this_thread::get_id()) {}

CVSTEditorAdapter::~CVSTEditorAdapter()
{
    Close();
}

void CVSTEditorAdapter::GetSize(Velk::Core::C2DSize& size) const
{
    size.width = m_width;
    size.height = m_height;
}

void CVSTEditorAdapter::UpdateSize(int32_t width, int32_t height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_sizeChanged.Notify();
}

void CVSTEditorAdapter::UpdateFromRect()
{
    ERect* rect = nullptr;
    Dispatch(m_effect, Eff::kEditGetRect, 0, 0, &rect);
    if (rect)
        UpdateSize(rect->right - rect->left, rect->bottom - rect->top);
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
    UpdateSize(0, 0);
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
        UpdateSize(width, height);
        return;
    }
    // Size listeners are GUI objects: the change is applied on their thread.
    m_pendingResize.store((int64_t(uint32_t(width)) << 32) | uint32_t(height));
}

void CVSTEditorAdapter::ApplyPendingResize()
{
    const int64_t pending = m_pendingResize.exchange(-1);
    if (pending >= 0)
        UpdateSize(int32_t(uint32_t(uint64_t(pending) >> 32)), int32_t(uint32_t(pending)));
}

} // namespace Velk::Audio::VSTHost
