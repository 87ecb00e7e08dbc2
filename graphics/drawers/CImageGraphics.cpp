#include "graphics/drawers/CImageGraphics.h"

#include "graphics/images/CSharedImageResources.h"
#include "graphics/images/SVGImages.h"
#include "graphics/surface/IDrawSurface.h"
#include "graphics/surface/Rounding.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velk::Graphics {

namespace {

bool IsWhole(double v)
{
    return v == std::floor(v);
}

} // namespace

void SnapArea(IDrawSurface& surface, Velk::Geometry::Rectangle<double>& area, int32_t edgeMask)
{
    if (edgeMask == 0)
        return;
    double sx = 0, sy = 0;
    surface.GetDeviceScale(sx, sy);
    if (IsWhole(sx) || IsWhole(sy))
        return;
    double left = area.x, top = area.y;
    double right = area.x + area.width, bottom = area.y + area.height;
    double snappedLeft = left, snappedTop = top, snappedRight = right, snappedBottom = bottom;
    surface.SnapToPixels(snappedLeft, snappedTop);
    surface.SnapToPixels(snappedRight, snappedBottom);
    if (edgeMask & kEdgeTop)
        top = snappedTop;
    if (edgeMask & kEdgeLeft)
        left = snappedLeft;
    if (edgeMask & kEdgeBottom)
        bottom = snappedBottom;
    if (edgeMask & kEdgeRight)
        right = snappedRight;
    area = Velk::Geometry::Rectangle<double>{left, top, right - left, bottom - top};
}

// CImageGraphics

CImageGraphics::CImageGraphics()
    : m_catalog(1)
    , m_cache(Velk::Core::C2DSize(0, 0), 32)
{
    m_catalog.SetElement(0, new CEmptyResource, nullptr);
}

void CImageGraphics::SetImage(ISharedImageResource* image, ISharedImageResource* hitTest)
{
    m_catalog.SetElement(0, image, hitTest);
    m_cacheDirty = true;
}

void CImageGraphics::SetFillMode(int32_t mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    m_cacheDirty = true;
    InvalidateAll();
}

void CImageGraphics::SetStretchHorizontally(bool stretch)
{
    if (stretch == m_stretchHorizontally)
        return;
    m_stretchHorizontally = stretch;
    InvalidateAll();
}

void CImageGraphics::SetStretchVertically(bool stretch)
{
    if (stretch == m_stretchVertically)
        return;
    m_stretchVertically = stretch;
    InvalidateAll();
}

void CImageGraphics::SetEdgeMask(int32_t mask)
{
    if (mask == m_edgeMask)
        return;
    m_edgeMask = mask;
    InvalidateAll();
}

bool CImageGraphics::SetOpacity(double opacity)
{
    if (m_fillMode == kFillRepeat || m_fillMode == kFillScaled) {
        m_opacity = opacity;
        return true;
    }
    const bool supported = m_catalog.SetElementOpacity(0, opacity);
    m_opacity = supported ? opacity : 1.0;
    return supported;
}

bool CImageGraphics::IsTransparent()
{
    if (m_fillMode == kFillRepeat || m_fillMode == kFillScaled)
        return m_catalog.IsElementTransparent(0);
    const Velk::Core::C2DSize image = GetImageSize();
    const Velk::Core::C2DSize& size = GetCurrentSize();
    return m_catalog.IsElementTransparent(0) || image.width < size.width || image.height < size.height;
}

void CImageGraphics::UpdateRepeatCache(double sx, double sy)
{
    const double s = std::max(sx, sy);
    if (s == m_cachedScale && !m_cacheDirty)
        return;
    m_cachedScale = s;
    const CSVGWholeDraws kept;
    ISharedImageResource* image = m_catalog.GetElementResource(0);
    // The pattern's cell: the whole picture, but of an SVG picture larger
    // than the drawer only the part that shows, so that a huge declared
    // size is never rasterised.
    Velk::Core::C2DSize logical = GetImageSize();
    std::unique_ptr<ISharedBitmap> rendered;
    if (auto* svg = dynamic_cast<CSharedSVGResource*>(image)) {
        const Velk::Core::C2DSize& size = GetCurrentSize();
        logical = Velk::Core::C2DSize(std::min(logical.width, size.width), std::min(logical.height, size.height));
        rendered.reset(svg->RasterizePart(Velk::Core::C2DRectangle(0, 0, logical.width, logical.height), s));
    } else if (image) {
        rendered.reset(image->GetBitmap(s));
    }
    if (rendered && logical.width != 0 && logical.height != 0) {
        const Velk::Core::C2DSize pixels = rendered->GetSize();
        const double rx = double(pixels.width) / logical.width, ry = double(pixels.height) / logical.height;
        const Velk::Core::C2DSize target(RoundHalfAway(GetCurrentSize().width * rx),
                                         RoundHalfAway(GetCurrentSize().height * ry));
        if (m_cache.GetSize() != target) {
            m_cache.Resize(target);
            m_cacheDirty = true;
        }
    }
    if (m_cacheDirty) {
        m_cache.Clear();
        if (rendered) {
            std::unique_ptr<IDrawSurface> surface(m_cache.CreateDrawSurface());
            if (surface) {
                surface->GetSource().SetBitmap(rendered.get(), 0, 0, kExtendRepeat, kFilterBilinear);
                surface->Paint();
            }
        }
        m_cacheDirty = false;
    }
    // A picture finished over several paints: made again at the next.
    if (kept.LeftUnfinished())
        m_cacheDirty = true;
}

void CImageGraphics::UpdateScaledCache(double sx, double sy)
{
    const Velk::Core::C2DSize target(RoundHalfAway(GetCurrentSize().width * sx),
                                     RoundHalfAway(GetCurrentSize().height * sy));
    if (m_cache.GetSize() != target) {
        m_cache.Resize(target);
        m_cacheDirty = true;
    }
    if (!m_cacheDirty)
        return;
    m_cache.Clear();
    // Kept: drawn whole, whatever a paint has left.
    const CSVGWholeDraws kept;
    std::unique_ptr<IDrawSurface> surface(m_cache.CreateDrawSurface());
    ISharedImageResource* image = m_catalog.GetElementResource(0);
    const Velk::Core::C2DSize logical = GetImageSize();
    if (surface && image && logical.width != 0 && logical.height != 0) {
        const Velk::Core::C2DSize cache = m_cache.GetSize();
        surface->GetTransform().Scale(double(cache.width) / logical.width, double(cache.height) / logical.height);
        image->SetExtendEdges(true);
        image->Draw(*surface);
        image->SetExtendEdges(false);
    }
    // A picture finished over several paints: made again at the next.
    m_cacheDirty = kept.LeftUnfinished();
}

void CImageGraphics::Draw(IDrawSurface& surface)
{
    const Velk::Core::C2DSize image = GetImageSize();
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (image.width == 0 || image.height == 0 || size.width == 0 || size.height == 0)
        return;
    Velk::Geometry::Rectangle<double> area{0, 0, double(size.width), double(size.height)};
    SnapArea(surface, area, m_edgeMask);
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(area.x, area.y, area.width, area.height);
    surface.ClipWithPath();
    const DoubleRectangle clip = surface.GetClipping().GetClipExtents();
    if (clip.width != 0 && clip.height != 0) {
        surface.GetTransform().Translate(area.x, area.y);
        ISharedImageResource* resource = m_catalog.GetElementResource(0);
        switch (m_fillMode) {
        case kFillAsIs: {
            const bool stretch = m_stretchHorizontally || m_stretchVertically;
            if (m_stretchHorizontally)
                surface.GetTransform().Scale(area.width / image.width, 1);
            if (m_stretchVertically)
                surface.GetTransform().Scale(1, area.height / image.height);
            if (stretch)
                resource->SetExtendEdges(true);
            resource->Draw(surface);
            resource->SetExtendEdges(false);
            break;
        }
        case kFillRepeat: {
            double sx = 0, sy = 0;
            surface.GetDeviceScale(sx, sy);
            UpdateRepeatCache(sx, sy);
            const Velk::Core::C2DSize cache = m_cache.GetSize();
            if (cache.width != 0 && cache.height != 0) {
                const double kx = double(size.width) / cache.width, ky = double(size.height) / cache.height;
                surface.GetTransform().Scale(kx, ky);
                if (m_stretchHorizontally)
                    surface.GetTransform().Scale(area.width / size.width, 1);
                if (m_stretchVertically)
                    surface.GetTransform().Scale(1, area.height / size.height);
                surface.GetSource().SetBitmap(&m_cache, 0, 0, kExtendPad, kFilterBilinear);
                const double w = m_stretchHorizontally ? size.width : area.width;
                const double h = m_stretchVertically ? size.height : area.height;
                surface.GetPath().Clear();
                surface.GetPath().Rectangle(0, 0, w / kx, h / ky);
                surface.ClipWithPath();
                if (m_opacity == 1)
                    surface.Paint();
                else
                    surface.PaintWithAlpha(m_opacity);
            }
            break;
        }
        case kFillScaled: {
            double sx = 0, sy = 0;
            surface.GetDeviceScale(sx, sy);
            UpdateScaledCache(sx, sy);
            const Velk::Core::C2DSize cache = m_cache.GetSize();
            if (cache.width != 0 && cache.height != 0) {
                surface.GetTransform().Scale(area.width / cache.width, area.height / cache.height);
                surface.GetSource().SetBitmap(&m_cache, 0, 0, kExtendNone, kFilterBilinear);
                surface.GetPath().Rectangle(0, 0, cache.width, cache.height);
                surface.ClipWithPath();
                surface.PaintWithAlpha(m_opacity);
            }
            break;
        }
        default: break;
        }
    }
    surface.RestoreState();
}

bool CImageGraphics::HitTest(const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DPoint origin(0, 0);
    switch (m_fillMode) {
    case kFillAsIs: return m_catalog.HitTestElement(0, point, origin);
    case kFillRepeat: {
        const Velk::Core::C2DSize image = GetImageSize();
        if (image.width == 0 || image.height == 0)
            return false;
        return m_catalog.HitTestElement(0, Velk::Core::C2DPoint(point.x % image.width, point.y % image.height),
                                        origin);
    }
    case kFillScaled: {
        const Velk::Core::C2DSize& size = GetCurrentSize();
        if (size.width == 0 || size.height == 0)
            return false;
        const Velk::Core::C2DSize image = GetImageSize();
        const Velk::Core::C2DPoint p(int32_t(int64_t(point.x) * image.width / size.width),
                                     int32_t(int64_t(point.y) * image.height / size.height));
        return m_catalog.HitTestElement(0, p, origin);
    }
    default: return false;
    }
}

// CMultiFilmStripDrawer

void CMultiFilmStripDrawer::SetFrameCount(int32_t count)
{
    m_frameCount = std::max(count, 1);
}

void CMultiFilmStripDrawer::UpdateSize()
{
    Velk::Core::C2DSize largest;
    for (int32_t i = 0; i < m_catalog.GetElementCount(); ++i) {
        const Velk::Core::C2DSize s = m_catalog.GetElementSize(i);
        largest.width = std::max(largest.width, s.width);
        largest.height = std::max(largest.height, s.height);
    }
    if (m_vertical)
        largest.height /= m_frameCount;
    else
        largest.width /= m_frameCount;
    SetSize(largest);
}

void CMultiFilmStripDrawer::SetFrame(int32_t frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    InvalidateAll();
}

void CMultiFilmStripDrawer::SetPictureIndex(int32_t index)
{
    if (index == m_pictureIndex)
        return;
    const int32_t old = m_pictureIndex;
    m_pictureIndex = index;
    if (!m_catalog.ElementsShareImage(index, old))
        InvalidateAll();
}

bool CMultiFilmStripDrawer::SetOpacity(double opacity)
{
    return m_catalog.SetElementOpacity(m_pictureIndex, opacity);
}

bool CMultiFilmStripDrawer::IsTransparent()
{
    return m_catalog.IsElementTransparent(m_pictureIndex);
}

bool CMultiFilmStripDrawer::HitTest(const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    const Velk::Core::C2DSize picture = m_catalog.GetElementSize(m_pictureIndex);
    Velk::Core::C2DPoint p = point;
    if (m_vertical)
        p.y += int32_t(int64_t(picture.height) * m_frame / m_frameCount);
    else
        p.x += int32_t(int64_t(picture.width) * m_frame / m_frameCount);
    return m_catalog.HitTestElement(m_pictureIndex, p, Velk::Core::C2DPoint(0, 0));
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    const Velk::Core::C2DSize picture = m_catalog.GetElementSize(m_pictureIndex);
    ISharedImageResource* resource = m_catalog.GetElementResource(m_pictureIndex);
    if (!resource)
        return;
    // The frame's own cell, cut to the drawer's size: nothing of the
    // neighbouring frames is sampled.
    Velk::Geometry::Rectangle<double> cell{0, 0, double(picture.width), double(picture.height)};
    if (m_vertical) {
        cell.height /= m_frameCount;
        cell.y = double(m_frame) * cell.height;
    } else {
        cell.width /= m_frameCount;
        cell.x = double(m_frame) * cell.width;
    }
    cell.width = std::min(cell.width, double(size.width));
    cell.height = std::min(cell.height, double(size.height));
    if (cell.width > 0 && cell.height > 0)
        resource->DrawPart(surface, cell);
}

} // namespace Velk::Graphics
