#include "appengine/skinui/CRecursiveWidgetGraphics.h"

#include "gui/core/IWidget.h"

namespace Velk::AppEngine {

void CRecursiveWidgetGraphics::GetSize(Velk::Core::C2DSize& size) const
{
    m_widget->GetSize(size);
}

Velk::Core::IEventProvider* CRecursiveWidgetGraphics::GetSizeChangedEvent()
{
    return m_widget->GetSizeChangedEvent();
}

void CRecursiveWidgetGraphics::Draw(Velk::Graphics::IDrawSurface& surface)
{
    if (Velk::Graphics::I2DDrawer* drawer = m_widget->GetWidgetDrawer())
        drawer->Draw(surface);
}

bool CRecursiveWidgetGraphics::HitTest(const Velk::Core::C2DPoint& point)
{
    Velk::Graphics::I2DDrawer* drawer = m_widget->GetWidgetDrawer();
    return drawer && drawer->HitTest(point);
}

bool CRecursiveWidgetGraphics::IsTransparent()
{
    return m_widget->IsTransparent();
}

void CRecursiveWidgetGraphics::ExcludeOpaqueArea(Velk::Graphics::IDrawSurface& surface,
                                                 const Velk::Core::C2DPoint& origin,
                                                 const Velk::Core::C2DRectangle& area)
{
    if (IsTransparent())
        return;
    Velk::Core::C2DSize size;
    GetSize(size);
    const Velk::Core::C2DRectangle cut = Velk::Core::Intersection(Velk::Core::C2DRectangle(origin, size), area);
    if (cut.width > 0 && cut.height > 0)
        Velk::Graphics::RemoveRectangleFromClip(surface, cut);
}

} // namespace Velk::AppEngine
