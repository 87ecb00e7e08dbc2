#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "core/events/TArgEventProvider.h"
#include "core/events/TCommand.h"
#include "graphics/drawers/I2DGraphics.h"

namespace Velk::AppEngine {

// The skin's background as one drawer that never changes: it forwards to an
// exchangeable inner drawer and relays its redraw and size events, so the
// widget that paints it never resubscribes when the skin replaces it.
// The inner drawer is not owned: SetDrawer hands the previous one back.
class GraphicsWrapper : public Velk::Graphics::I2DGraphics
{
public:
    GraphicsWrapper();
    ~GraphicsWrapper() override;
    GraphicsWrapper(const GraphicsWrapper&) = delete;
    GraphicsWrapper& operator=(const GraphicsWrapper&) = delete;

    // Returns the previous drawer, unsubscribed.
    Velk::Graphics::I2DGraphics* SetDrawer(Velk::Graphics::I2DGraphics* drawer);
    Velk::Graphics::I2DGraphics* GetDrawer() const { return m_inner; }
    // Tells the size listeners, as when the inner drawer's size changed.
    void NotifySizeChanged() { m_sizeChanged.Notify(); }

    // I2DGraphics
    Velk::Graphics::InvalidateEventProvider* GetInvalidateEvent() override { return &m_redraw; }
    bool IsTransparent() override;
    void ExcludeOpaqueArea(Velk::Graphics::IDrawSurface& surface, const Velk::Core::C2DPoint& origin,
                           const Velk::Core::C2DRectangle& area) override;
    void SetScaleFactor(double scale) override;
    // I2DDrawer
    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    // IConst2DSize, I2DSize
    void GetSize(Velk::Core::C2DSize& size) const override;
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return &m_sizeChanged; }
    void SetSize(const Velk::Core::C2DSize& size) override;

private:
    void Subscribe(bool subscribe);
    void OnInnerRedraw(const Velk::Core::C2DRectangle& area) { m_redraw.Notify(area); }
    void OnInnerSizeChanged() { m_sizeChanged.Notify(); }

    Velk::Graphics::I2DGraphics* m_inner = nullptr;
    Velk::Core::TArgCommand<GraphicsWrapper, const Velk::Core::C2DRectangle&> m_redrawRelay;
    Velk::Core::TCommand<GraphicsWrapper> m_sizeRelay;
    Velk::Core::CEventProvider m_sizeChanged;
    Velk::Core::TArgEventProvider<const Velk::Core::C2DRectangle&> m_redraw;
};

} // namespace Velk::AppEngine
