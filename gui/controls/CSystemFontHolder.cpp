#include "gui/controls/CSystemFontHolder.h"

#include "graphics/fonts/CFont.h"
#include "graphics/fonts/FontHandles.h"
#include "graphics/fonts/SystemFonts.h"
#include "gui/windows/Win32Dpi.h"
#include "platform/win32/WinUser.h"

namespace Velk::GUI {

void CSystemFontHolder::SetFont(const Velk::Graphics::IFont* font, HWND window)
{
    m_font.reset(font ? font->Clone() : nullptr);
    ApplyFont(window);
}

void CSystemFontHolder::ApplyFont(HWND window)
{
    if (!window)
        return;
    if (!m_font) {
        const Velk::Graphics::IFont* system = Velk::Graphics::GetSystemMessageFont();
        if (!system)
            return;
        m_font.reset(system->Clone());
    }
    m_scaledFont.reset(Win32::ScaleFont(window, *m_font));
    m_applied = (m_scaledFont ? m_scaledFont : m_font)->GetHandle();
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(m_applied), TRUE);
}

Velk::Graphics::IFont* CSystemFontHolder::GetFont(HWND window)
{
    const HFONT current = window ? reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)) : nullptr;
    if (!current || (m_font && current == m_applied))
        return m_font.get();
    // Another font was set on the window: a copy of it (the window's owner
    // keeps its handle) becomes the scaled font, and its unscaled form the
    // nominal one.
    Velk::Graphics::CFontDescription description;
    if (!Velk::Graphics::ReadFontDescription(current, description))
        return m_font.get();
    auto adopted = std::make_unique<Velk::Graphics::CFont>(description);
    std::unique_ptr<Velk::Graphics::IFont> unscaled(Win32::UnscaleFont(window, *adopted));
    if (unscaled) {
        m_scaledFont = std::move(adopted);
        m_font = std::move(unscaled);
    } else {
        m_scaledFont.reset();
        m_font = std::move(adopted);
    }
    m_applied = current;
    return m_font.get();
}

void CSystemFontHolder::Release()
{
    m_scaledFont.reset();
    m_font.reset();
    m_applied = nullptr;
}

} // namespace Velk::GUI
