#pragma once

#include "core/events/CEventProvider.h"
#include "graphics/drawers/I2DGraphics.h"

namespace Velk::Graphics {

// The common base of concrete drawers: the size with its change event, the
// redraw-request event, and the default behaviours.
class C2DGraphicsBase : public I2DGraphics
{
public:
    C2DGraphicsBase() = default;
    C2DGraphicsBase(const C2DGraphicsBase&) = delete;
    C2DGraphicsBase& operator=(const C2DGraphicsBase&) = delete;
    ~C2DGraphicsBase() override = default;

    void GetSize(Velk::Core::C2DSize& size) const override { size = m_size; }
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return &m_sizeChanged; }
    void SetSize(const Velk::Core::C2DSize& size) override;

    bool HitTest(const Velk::Core::C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return false; }

    InvalidateEventProvider* GetInvalidateEvent() override { return &m_invalidate; }
    void ExcludeOpaqueArea(IDrawSurface& surface, const Velk::Core::C2DPoint& origin,
                           const Velk::Core::C2DRectangle& area) override;
    void SetScaleFactor(double) override {}

    const Velk::Core::C2DSize& GetCurrentSize() const { return m_size; }

protected:
    // Asks for a redraw of the whole area (0, 0, width, height).
    void InvalidateAll();

private:
    Velk::Core::C2DSize m_size;
    Velk::Core::CEventProvider m_sizeChanged;
    Velk::Core::TArgEventProvider<const Velk::Core::C2DRectangle&> m_invalidate;
};

} // namespace Velk::Graphics
