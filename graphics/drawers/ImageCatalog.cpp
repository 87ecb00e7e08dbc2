#include "graphics/drawers/ImageCatalog.h"

#include "graphics/surface/IDrawSurface.h"

namespace Velk::Graphics {

CImageElement::~CImageElement()
{
    delete m_image;
    delete m_hitTest;
}

void CImageElement::DrawClipped(IDrawSurface& surface, const Velk::Core::C2DRectangle& area,
                                const Velk::Core::C2DPoint& origin)
{
    DrawClipped(surface, Velk::Geometry::Rectangle<double>{double(area.x), double(area.y), double(area.width),
                                                           double(area.height)},
                Velk::Core::C2DDoublePoint(origin.x, origin.y));
}

void CNormalImageElement::DrawClipped(IDrawSurface& surface, const Velk::Geometry::Rectangle<double>& area,
                                      const Velk::Core::C2DDoublePoint& origin)
{
    surface.SaveState();
    surface.GetTransform().Translate(origin.x, origin.y);
    surface.GetTransform().Translate(-area.x, -area.y);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(area.x, area.y, area.width, area.height);
    surface.ClipWithPath();
    if (m_image)
        m_image->Draw(surface);
    surface.RestoreState();
}

void CNormalImageElement::DrawAt(IDrawSurface& surface, const Velk::Core::C2DPoint& point)
{
    surface.SaveState();
    surface.GetTransform().Translate(point.x, point.y);
    if (m_image)
        m_image->Draw(surface);
    surface.RestoreState();
}

CImageCatalog::CImageCatalog(int32_t count)
    : m_elements(count)
{
    for (int32_t i = 0; i < count; ++i)
        m_elements[i] = nullptr;
}

CImageCatalog::~CImageCatalog()
{
    for (CImageElement* e : m_elements)
        delete e;
}

CImageElement* CImageCatalog::ElementAt(int32_t index) const
{
    return index >= 0 && index < m_elements.GetCount() ? m_elements[index] : nullptr;
}

void CImageCatalog::SetElement(int32_t index, ISharedImageResource* image, ISharedImageResource* hitTest)
{
    if (index < 0 || index >= m_elements.GetCount()) {
        delete image;
        delete hitTest;
        return;
    }
    delete m_elements[index];
    m_elements[index] = new CNormalImageElement(image, hitTest);
}

void CImageCatalog::SetElementCount(int32_t count)
{
    if (count < 0)
        count = 0;
    const int32_t old = m_elements.GetCount();
    for (int32_t i = count; i < old; ++i)
        delete m_elements[i];
    m_elements.SetSize(count, false);
    for (int32_t i = old; i < count; ++i)
        m_elements[i] = nullptr;
}

ISharedImageResource* CImageCatalog::GetElementResource(int32_t index) const
{
    CImageElement* e = ElementAt(index);
    return e ? e->GetImage() : nullptr;
}

Velk::Core::C2DSize CImageCatalog::GetElementSize(int32_t index) const
{
    ISharedImageResource* r = GetElementResource(index);
    return r ? r->GetSize() : Velk::Core::C2DSize();
}

bool CImageCatalog::SetElementOpacity(int32_t index, double opacity)
{
    ISharedImageResource* r = GetElementResource(index);
    return r ? r->SetOpacity(opacity) : true;
}

bool CImageCatalog::HitTestElement(int32_t index, const Velk::Core::C2DPoint& point,
                                   const Velk::Core::C2DPoint& origin) const
{
    CImageElement* e = ElementAt(index);
    if (!e)
        return false;
    const Velk::Core::C2DPoint p(point.x - origin.x, point.y - origin.y);
    if (e->GetHitTest())
        return e->GetHitTest()->HitTest(p);
    const Velk::Core::C2DSize size = e->GetImage() ? e->GetImage()->GetSize() : Velk::Core::C2DSize();
    return p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
}

bool CImageCatalog::IsElementTransparent(int32_t index) const
{
    ISharedImageResource* r = GetElementResource(index);
    return r ? r->HasTransparency() : true;
}

bool CImageCatalog::ElementsShareImage(int32_t first, int32_t second) const
{
    ISharedImageResource* a = GetElementResource(first);
    ISharedImageResource* b = GetElementResource(second);
    return a && b && a->GetNativeBitmap() == b->GetNativeBitmap();
}

void CImageCatalog::DrawElement(int32_t index, IDrawSurface& surface, const Velk::Geometry::Rectangle<double>& area,
                                const Velk::Core::C2DDoublePoint& origin) const
{
    if (CImageElement* e = ElementAt(index))
        e->DrawClipped(surface, area, origin);
}

void CDynamicImageCatalog::SetElement(int32_t index, ISharedImageResource* image, ISharedImageResource* hitTest)
{
    if (index >= GetElementCount())
        SetElementCount(index + 1);
    CImageCatalog::SetElement(index, image, hitTest);
}

} // namespace Velk::Graphics
