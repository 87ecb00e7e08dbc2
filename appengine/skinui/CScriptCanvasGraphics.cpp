#include "appengine/skinui/CScriptCanvasGraphics.h"

#include "core/events/ICommand.h"
#include "graphics/fonts/IFont.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/surface/IDrawSurface.h"

namespace Velk::AppEngine {

CScriptCanvasGraphics::CScriptCanvasGraphics(Velk::Core::ICommand* script, bool transparent, bool mouseSensitive)
    : m_script(script), m_transparent(transparent), m_mouseSensitive(mouseSensitive)
{}

CScriptCanvasGraphics::~CScriptCanvasGraphics() = default;

void CScriptCanvasGraphics::SetFont(const Velk::Graphics::IFont& font)
{
    m_font.reset(font.Clone());
    m_fontSet = true;
    InvalidateAll();
}

Velk::Graphics::IFont& CScriptCanvasGraphics::GetFont()
{
    if (!m_font)
        m_font.reset(Velk::Graphics::GetSystemMessageFont()->Clone());
    return *m_font;
}

void CScriptCanvasGraphics::SetTextColor(const Velk::Graphics::CColor3& color)
{
    if (color == m_color)
        return;
    m_color = color;
    InvalidateAll();
}

void CScriptCanvasGraphics::Draw(Velk::Graphics::IDrawSurface& surface)
{
    if (!m_script)
        return;
    surface.SaveState();
    if (m_fontSet && m_font)
        surface.GetFont().SelectFont(m_font.get());
    // A script that handles the opacity finds it in the current colour.
    surface.GetSource().SetRGBA(m_color.r / 255.0, m_color.g / 255.0, m_color.b / 255.0,
                                m_handlesOpacity ? m_opacity : 1.0);
    surface.GetTransform().Scale(m_scale, m_scale);
    Velk::Graphics::IDrawSurface* previous = Velk::Graphics::SetCurrentDrawSurface(&surface);
    // A failing script leaves the surface as it found it.
    try {
        m_script->Execute();
    } catch (...) {
    }
    Velk::Graphics::SetCurrentDrawSurface(previous);
    surface.RestoreState();
}

bool CScriptCanvasGraphics::HitTest(const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    return m_mouseSensitive && point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
}

bool CScriptCanvasGraphics::SetOpacity(double opacity)
{
    if (!m_handlesOpacity)
        return false;
    if (opacity != m_opacity) {
        m_opacity = opacity;
        InvalidateAll();
    }
    return true;
}

} // namespace Velk::AppEngine
