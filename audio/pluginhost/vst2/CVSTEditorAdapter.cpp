#include "audio/pluginhost/vst2/CVSTEditorAdapter.h"

#include "gui/windows/Win32Dpi.h"

#include <optional>

namespace Velk::Audio::VSTHost {

CVSTEditorAdapter::CVSTEditorAdapter(AEffect* effect) : m_effect(effect) {}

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
    m_requests.Open();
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
    m_requests.Close();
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
    if (m_requests.IsGUIThread())
        ApplyResize(width, height);
    else
        m_requests.Post(width, height);
}

void CVSTEditorAdapter::ApplyResize(int32_t width, int32_t height)
{
    // Listeners size the editor's window in the parent window's DPI terms.
    std::optional<Velk::GUI::Win32::CWindowDpiContext> dpi;
    if (m_parent)
        dpi.emplace(m_parent);
    m_size.Update(width, height);
}

void CVSTEditorAdapter::ApplyPendingResize()
{
    int32_t width = 0, height = 0;
    if (m_requests.Take(width, height))
        ApplyResize(width, height);
}

} // namespace Velk::Audio::VSTHost
