#pragma once

// Drawers of model-bound widgets that show an inner drawer they own: the
// inner drawer's redraw requests become the outer drawer's own, and drawing,
// hit testing and sizing go to the inner drawer.
#include "core/events/TIArgCommand.h"
#include "graphics/drawers/C2DGraphicsBase.h"

#include <utility>

namespace Velk::DataModel::GUIWidgets {

// Registered on a source drawer's redraw requests for as long as it lives;
// passes each one on to a target drawer's listeners.
class CRedrawForwarder : public Velk::Core::TIArgCommand<const Velk::Core::C2DRectangle&>
{
public:
    CRedrawForwarder(Velk::Graphics::I2DGraphics& source, Velk::Graphics::I2DGraphics& target);
    ~CRedrawForwarder() override;
    CRedrawForwarder(const CRedrawForwarder&) = delete;
    CRedrawForwarder& operator=(const CRedrawForwarder&) = delete;

    void Execute(const Velk::Core::C2DRectangle& area) override;

private:
    Velk::Graphics::I2DGraphics& m_source;
    Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>* m_target;
};

template <class TInner>
class TForwardingGraphics : public Velk::Graphics::C2DGraphicsBase
{
public:
    template <class... TArgs>
    explicit TForwardingGraphics(TArgs&&... args) : m_inner(std::forward<TArgs>(args)...), m_forwarder(m_inner, *this)
    {
    }

    // The inner drawer first, then the own size (told when it changed).
    void SetSize(const Velk::Core::C2DSize& size) override
    {
        m_inner.SetSize(size);
        C2DGraphicsBase::SetSize(size);
    }
    void Draw(Velk::Graphics::IDrawSurface& surface) override { m_inner.Draw(surface); }
    bool HitTest(const Velk::Core::C2DPoint& point) override { return m_inner.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_inner.SetOpacity(opacity); }
    bool IsTransparent() override { return m_inner.IsTransparent(); }
    void SetScaleFactor(double scale) override { m_inner.SetScaleFactor(scale); }

    TInner& GetInner() { return m_inner; }

protected:
    // The size the inner drawer took by itself becomes the own size.
    void TakeInnerSize()
    {
        Velk::Core::C2DSize size;
        m_inner.GetSize(size);
        C2DGraphicsBase::SetSize(size);
    }

    TInner m_inner;

private:
    CRedrawForwarder m_forwarder;
};

} // namespace Velk::DataModel::GUIWidgets
