#pragma once

// The drawer of a CANVAS element: a script draws its content on the surface
// that is current while it runs, in skin units, with the canvas's font and
// text colour selected.
#include "datamodel/links/IDisconnect.h"
#include "graphics/drawers/C2DGraphicsBase.h"
#include "graphics/surface/DrawingUtilities.h"

#include <memory>

namespace Velk::Core {
class ICommand;
}

namespace Velk::Graphics {
class IFont;
}

namespace Velk::AppEngine {

class CScriptCanvasGraphics : public Velk::Graphics::C2DGraphicsBase, public virtual Velk::Core::IDisconnect
{
public:
    // The script is not owned.
    CScriptCanvasGraphics(Velk::Core::ICommand* script, bool transparent, bool mouseSensitive);
    ~CScriptCanvasGraphics() override;

    void Disconnect() override { m_script = nullptr; }
    Velk::Core::ICommand* GetScript() const { return m_script; }

    // Keeps a copy and redraws.
    void SetFont(const Velk::Graphics::IFont& font);
    // The canvas's own font: a copy of the system message font until one
    // is set.
    Velk::Graphics::IFont& GetFont();
    bool HasFont() const { return m_fontSet; }
    // Redraws only when the colour changes.
    void SetTextColor(const Velk::Graphics::CColor3& color);
    const Velk::Graphics::CColor3& GetTextColor() const { return m_color; }
    // Skin units to pixels, on both axes.
    void SetCanvasScale(double scale) { m_scale = scale; }
    double GetCanvasScale() const { return m_scale; }
    // The script fades its own drawing: the host does not.
    void SetScriptHandlesOpacity(bool handles) { m_handlesOpacity = handles; }
    double GetOpacity() const { return m_opacity; }
    // Asks the host to draw the whole canvas again.
    void Invalidate() { InvalidateAll(); }

    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return m_transparent; }

private:
    Velk::Core::ICommand* m_script;
    std::unique_ptr<Velk::Graphics::IFont> m_font;
    bool m_fontSet = false;
    Velk::Graphics::CColor3 m_color;
    double m_scale = 1.0;
    double m_opacity = 1.0;
    bool m_transparent;
    bool m_mouseSensitive;
    bool m_handlesOpacity = false;
};

} // namespace Velk::AppEngine
