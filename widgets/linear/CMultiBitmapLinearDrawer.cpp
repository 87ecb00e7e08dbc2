#include "widgets/linear/CMultiBitmapLinearDrawer.h"

#include "graphics/drawers/CImageGraphics.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>

namespace Velk::Graphics {

using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;

template <class T>
void CMultiBitmapLinearDrawer::Store(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetValue(float value)
{
    Store(m_value, value);
}

void CMultiBitmapLinearDrawer::SetImageIndex(int32_t index)
{
    Store(m_index, index);
}

void CMultiBitmapLinearDrawer::SetReverse(bool reverse)
{
    Store(m_reverse, reverse);
}

void CMultiBitmapLinearDrawer::SetHorizontal(bool horizontal)
{
    Store(m_horizontal, horizontal);
}

void CMultiBitmapLinearDrawer::SetStartMargin(int32_t margin)
{
    Store(m_startMargin, margin);
}

void CMultiBitmapLinearDrawer::SetEndMargin(int32_t margin)
{
    Store(m_endMargin, margin);
}

void CMultiBitmapLinearDrawer::FitSizeToImages()
{
    C2DSize size;
    for (const CImageCatalog* catalog : {static_cast<const CImageCatalog*>(&m_empty), static_cast<const CImageCatalog*>(&m_full)})
        for (int32_t i = 0; i < catalog->GetElementCount(); ++i) {
            const C2DSize s = catalog->GetElementSize(i);
            size.width = std::max(size.width, s.width);
            size.height = std::max(size.height, s.height);
        }
    SetSize(size);
}

int32_t CMultiBitmapLinearDrawer::FilledLength() const
{
    const C2DSize& size = GetCurrentSize();
    const int32_t length = (m_horizontal ? size.width : size.height) - m_startMargin - m_endMargin;
    return int32_t(float(length) * m_value + 0.5f);
}

C2DRectangle CMultiBitmapLinearDrawer::GetValueRect() const
{
    const C2DSize& size = GetCurrentSize();
    int32_t filled = FilledLength();
    if (m_value != 0.0f)
        filled += m_startMargin;
    if (m_value == 1.0f)
        filled += m_endMargin;
    if (m_horizontal)
        return m_reverse ? C2DRectangle(filled, 0, size.width - filled, size.height)
                         : C2DRectangle(0, 0, filled, size.height);
    return m_reverse ? C2DRectangle(0, 0, size.width, size.height - filled)
                     : C2DRectangle(0, size.height - filled, size.width, filled);
}

void CMultiBitmapLinearDrawer::DrawPiece(IDrawSurface& surface, bool full, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int32_t edgeMask, int32_t sourceShift) const
{
    if (width <= 0 || height <= 0)
        return;
    full = full != m_reverse;
    const CImageCatalog& catalog = full ? m_full : m_empty;
    if (m_index < 0 || m_index >= catalog.GetElementCount())
        return;
    // At fractional device scales two pieces that meet inside a device pixel
    // would each cover it partly and let the background show through: the
    // shared edges go onto device pixels, and the piece's own clip reaches a
    // pixel beyond them.
    Velk::Geometry::Rectangle<double> snapped{double(x), double(y), double(width), double(height)};
    SnapArea(surface, snapped, edgeMask);
    const int32_t growLeft = (edgeMask & kEdgeLeft) ? 1 : 0, growTop = (edgeMask & kEdgeTop) ? 1 : 0;
    const int32_t growRight = (edgeMask & kEdgeRight) ? 1 : 0, growBottom = (edgeMask & kEdgeBottom) ? 1 : 0;
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(snapped.x, snapped.y, snapped.width, snapped.height);
    surface.ClipWithPath();
    surface.GetPath().Clear();
    // The piece shows the same coordinates of its picture as it covers.
    catalog.DrawElement(m_index, surface,
                        Velk::Geometry::Rectangle<double>{double(x - growLeft + sourceShift), double(y - growTop),
                                                          double(width + growLeft + growRight),
                                                          double(height + growTop + growBottom)},
                        Velk::Core::C2DDoublePoint(x - growLeft, y - growTop));
    surface.RestoreState();
}

void CMultiBitmapLinearDrawer::Draw(IDrawSurface& surface)
{
    const C2DSize& size = GetCurrentSize();
    const int32_t s = m_startMargin;
    const int32_t e = m_endMargin;
    const int32_t f = FilledLength();
    const bool empty = m_value == 0.0f;
    const bool complete = m_value == 1.0f;
    if (m_horizontal) {
        const int32_t length = size.width - s - e;
        int32_t shift = 0;
        if (m_index >= 0 && m_index < m_full.GetElementCount())
            shift = std::max(0, m_full.GetElementSize(m_index).width - size.width);
        DrawPiece(surface, !empty, 0, 0, s, size.height, kEdgeRight);
        DrawPiece(surface, true, s, 0, f, size.height, kEdgeLeft | kEdgeRight, shift);
        DrawPiece(surface, false, s + f, 0, length - f, size.height, kEdgeLeft | kEdgeRight);
        DrawPiece(surface, complete, size.width - e, 0, e, size.height, kEdgeLeft);
    } else {
        const int32_t length = size.height - s - e;
        DrawPiece(surface, complete, 0, 0, size.width, e, kEdgeBottom);
        DrawPiece(surface, false, 0, e, size.width, length - f, kEdgeTop | kEdgeBottom);
        DrawPiece(surface, true, 0, e + length - f, size.width, f, kEdgeTop | kEdgeBottom);
        DrawPiece(surface, !empty, 0, size.height - s, size.width, s, kEdgeTop);
    }
}

bool CMultiBitmapLinearDrawer::HitTest(const Velk::Core::C2DPoint& point)
{
    if (m_index < 0)
        return false;
    const Velk::Core::C2DPoint origin(0, 0);
    // Along the track: the full picture up to the value, the empty one beyond.
    bool full;
    if (m_horizontal) {
        const int32_t width = m_index < m_empty.GetElementCount() ? m_empty.GetElementSize(m_index).width : 0;
        full = point.x < int32_t(float(width) * m_value + 0.5f);
    } else {
        const int32_t height = m_index < m_empty.GetElementCount() ? m_empty.GetElementSize(m_index).height : 0;
        full = point.y >= height - int32_t(float(height) * m_value + 0.5f);
    }
    const CImageCatalog& catalog = full ? m_full : m_empty;
    return m_index < catalog.GetElementCount() && catalog.HitTestElement(m_index, point, origin);
}

bool CMultiBitmapLinearDrawer::SetOpacity(double opacity)
{
    bool empty = true;
    bool full = true;
    if (m_index >= 0 && m_index < m_empty.GetElementCount())
        empty = m_empty.SetElementOpacity(m_index, opacity);
    if (m_index >= 0 && m_index < m_full.GetElementCount())
        full = m_full.SetElementOpacity(m_index, opacity);
    return empty && full;
}

bool CMultiBitmapLinearDrawer::IsTransparent()
{
    const auto transparent = [this](const CImageCatalog& catalog) {
        return m_index < 0 || m_index >= catalog.GetElementCount() || catalog.IsElementTransparent(m_index);
    };
    return transparent(m_empty) || transparent(m_full);
}

} // namespace Velk::Graphics
