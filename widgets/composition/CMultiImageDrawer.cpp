#include "widgets/composition/CMultiImageDrawer.h"

#include <algorithm>

namespace Velk::Graphics {

void CMultiImageDrawer::SetImageIndex(int32_t index)
{
    if (index == m_index)
        return;
    m_index = index;
    InvalidateAll();
}

void CMultiImageDrawer::FitSizeToImages()
{
    Velk::Core::C2DSize largest;
    for (int32_t i = 0; i < m_catalog.GetElementCount(); ++i) {
        const Velk::Core::C2DSize size = m_catalog.GetElementSize(i);
        largest.width = std::max(largest.width, size.width);
        largest.height = std::max(largest.height, size.height);
    }
    SetSize(largest);
}

void CMultiImageDrawer::Draw(IDrawSurface& surface)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    m_catalog.DrawElement(m_index, surface,
                          Velk::Geometry::Rectangle<double>{0.0, 0.0, double(size.width), double(size.height)},
                          Velk::Core::C2DDoublePoint(0, 0));
}

bool CMultiImageDrawer::HitTest(const Velk::Core::C2DPoint& point)
{
    return m_catalog.HitTestElement(m_index, point, Velk::Core::C2DPoint(0, 0));
}

} // namespace Velk::Graphics
