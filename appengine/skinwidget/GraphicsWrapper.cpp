#include "appengine/skinwidget/GraphicsWrapper.h"

namespace Velk::AppEngine {

GraphicsWrapper::GraphicsWrapper()
    : m_redrawRelay(this, &GraphicsWrapper::OnInnerRedraw)
    , m_sizeRelay(this, &GraphicsWrapper::OnInnerSizeChanged)
{
}

GraphicsWrapper::~GraphicsWrapper()
{
    Subscribe(false);
}

void GraphicsWrapper::Subscribe(bool subscribe)
{
    if (!m_inner)
        return;
    if (auto* redraw = m_inner->GetInvalidateEvent()) {
        if (subscribe)
            redraw->AddListener(&m_redrawRelay);
        else
            redraw->RemoveListener(&m_redrawRelay);
    }
    if (auto* size = m_inner->GetSizeChangedEvent()) {
        if (subscribe)
            size->AddListener(&m_sizeRelay);
        else
            size->RemoveListener(&m_sizeRelay);
    }
}

Velk::Graphics::I2DGraphics* GraphicsWrapper::SetDrawer(Velk::Graphics::I2DGraphics* drawer)
{
    Subscribe(false);
    Velk::Graphics::I2DGraphics* previous = m_inner;
    m_inner = drawer;
    Subscribe(true);
    return previous;
}

bool GraphicsWrapper::IsTransparent()
{
    return !m_inner || m_inner->IsTransparent();
}

void GraphicsWrapper::ExcludeOpaqueArea(Velk::Graphics::IDrawSurface& surface, const Velk::Core::C2DPoint& origin,
                                        const Velk::Core::C2DRectangle& area)
{
    if (m_inner)
        m_inner->ExcludeOpaqueArea(surface, origin, area);
}

void GraphicsWrapper::SetScaleFactor(double scale)
{
    if (m_inner)
        m_inner->SetScaleFactor(scale);
}

void GraphicsWrapper::Draw(Velk::Graphics::IDrawSurface& surface)
{
    if (m_inner)
        m_inner->Draw(surface);
}

bool GraphicsWrapper::HitTest(const Velk::Core::C2DPoint& point)
{
    return m_inner && m_inner->HitTest(point);
}

bool GraphicsWrapper::SetOpacity(double opacity)
{
    return !m_inner || m_inner->SetOpacity(opacity);
}

void GraphicsWrapper::GetSize(Velk::Core::C2DSize& size) const
{
    if (m_inner)
        m_inner->GetSize(size);
    else
        size = Velk::Core::C2DSize(0, 0);
}

void GraphicsWrapper::SetSize(const Velk::Core::C2DSize& size)
{
    if (m_inner)
        m_inner->SetSize(size);
}

} // namespace Velk::AppEngine
