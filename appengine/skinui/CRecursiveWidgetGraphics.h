#pragma once

// A native widget drawn with its children as a drawer of its size, for the
// drag image of a widget that is a drag source.
#include "core/events/TArgEventProvider.h"
#include "graphics/drawers/I2DGraphics.h"

namespace Velk::GUI {
class IWidget;
}

namespace Velk::AppEngine {

class CRecursiveWidgetGraphics : public Velk::Graphics::I2DGraphics
{
public:
    // The widget is not owned and must outlive the drawer.
    explicit CRecursiveWidgetGraphics(Velk::GUI::IWidget* widget) : m_widget(widget) {}

    void GetSize(Velk::Core::C2DSize& size) const override;
    Velk::Core::IEventProvider* GetSizeChangedEvent() override;
    // The widget keeps its own size.
    void SetSize(const Velk::Core::C2DSize&) override {}

    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double) override { return false; }

    Velk::Graphics::InvalidateEventProvider* GetInvalidateEvent() override { return &m_invalidate; }
    bool IsTransparent() override;
    void ExcludeOpaqueArea(Velk::Graphics::IDrawSurface& surface, const Velk::Core::C2DPoint& origin,
                           const Velk::Core::C2DRectangle& area) override;
    void SetScaleFactor(double) override {}

private:
    Velk::GUI::IWidget* m_widget;
    Velk::Core::TArgEventProvider<const Velk::Core::C2DRectangle&> m_invalidate;
};

} // namespace Velk::AppEngine
