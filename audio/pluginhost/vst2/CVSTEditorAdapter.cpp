#include "audio/pluginhost/vst2/CVSTEditorAdapter.h"

#include "gui/windows/Win32Dpi.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"

#include <algorithm>
#include <optional>

namespace Velk::Audio::VSTHost {

CVSTEditorAdapter::CVSTEditorAdapter(AEffect* effect, bool foreign) : m_effect(effect), m_foreign(foreign) {}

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
    void* given = parent;
    if (m_foreign) {
        // Without a presenter there is no X window to give: not opened.
        Velk::Core::C2DSize size;
        m_size.Get(size);
        m_foreignHost = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, std::max<int>(1, int(size.width)),
                                        std::max<int>(1, int(size.height)), parent, nullptr, nullptr, nullptr);
        const uint32_t xid = m_foreignHost ? Velk::Platform::X11::ForeignHostWindow(m_foreignHost) : 0;
        if (!xid) {
            if (m_foreignHost)
                DestroyWindow(m_foreignHost);
            m_foreignHost = nullptr;
            return false;
        }
        given = reinterpret_cast<void*>(uintptr_t(xid));
    }
    m_parent = parent;
    m_requests.Open();
    Dispatch(m_effect, Eff::kEditOpen, 0, 0, given);
    UpdateFromRect();
    if (m_foreignHost) {
        Velk::Core::C2DSize size;
        m_size.Get(size);
        SetWindowPos(m_foreignHost, nullptr, 0, 0, std::max<int>(1, int(size.width)), std::max<int>(1, int(size.height)),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

void CVSTEditorAdapter::Close()
{
    if (m_parent) {
        Dispatch(m_effect, Eff::kEditClose);
        m_parent = nullptr;
    }
    // The X child goes only after the editor was closed.
    if (m_foreignHost && IsWindow(m_foreignHost))
        DestroyWindow(m_foreignHost);
    m_foreignHost = nullptr;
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
    if (m_foreignHost)
        SetWindowPos(m_foreignHost, nullptr, 0, 0, std::max<int>(1, width), std::max<int>(1, height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_size.Update(width, height);
}

void CVSTEditorAdapter::ApplyPendingResize()
{
    int32_t width = 0, height = 0;
    if (m_requests.Take(width, height))
        ApplyResize(width, height);
}

} // namespace Velk::Audio::VSTHost
