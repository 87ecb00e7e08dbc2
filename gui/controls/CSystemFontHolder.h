#pragma once

#include "graphics/fonts/IFont.h"
#include "platform/win32/WinTypes.h"

#include <memory>

namespace Velk::GUI {

// The font of a native control: the font it was given, at its nominal size,
// and a copy scaled to the control window's DPI, which is what the window
// gets through WM_SETFONT. The control applies it again on every DPI change.
class CSystemFontHolder
{
public:
    CSystemFontHolder() = default;
    CSystemFontHolder(const CSystemFontHolder&) = delete;
    CSystemFontHolder& operator=(const CSystemFontHolder&) = delete;
    ~CSystemFontHolder() { Release(); }

    // Keeps a copy of the font (none for null) and applies it.
    void SetFont(const Velk::Graphics::IFont* font, HWND window);
    // Gives the window the font scaled for its DPI (the nominal font when no
    // scaling applies); without a font, the system message font.
    void ApplyFont(HWND window);
    void Apply(HWND window) { ApplyFont(window); }
    // The nominal font of what the window uses now; a font that someone
    // else gave the window is taken over as the new nominal font. Null
    // while neither has one.
    Velk::Graphics::IFont* GetFont(HWND window);
    void Release();

private:
    std::unique_ptr<Velk::Graphics::IFont> m_font;
    std::unique_ptr<Velk::Graphics::IFont> m_scaledFont;
    // What the window was last given, to tell our font from another one.
    HFONT m_applied = nullptr;
};

} // namespace Velk::GUI
