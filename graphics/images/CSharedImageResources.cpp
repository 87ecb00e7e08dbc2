#include "graphics/images/CSharedImageResources.h"

#include "core/files/ContentReads.h"
#include "core/geometry/C2DRectangle.h"
#include "graphics/bitmaps/BitmapOperations.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/SVGImages.h"
#include "graphics/surface/IDrawSurface.h"
#include "graphics/surface/Rounding.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace Velk::Graphics {

bool IsPixelHit(const IBitmap& bitmap, const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DSize size = bitmap.GetSize();
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    uint8_t rgb[3];
    GetBitmapPixel(bitmap, point, rgb);
    return ((rgb[0] + 2 * rgb[1] + rgb[2]) >> 2) / 255.0 > 0.2;
}

void ISharedImageResource::DrawPart(IDrawSurface& surface, const Velk::Geometry::Rectangle<double>& part)
{
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, part.width, part.height);
    surface.ClipWithPath();
    surface.GetPath().Clear();
    surface.GetTransform().Translate(-part.x, -part.y);
    Draw(surface);
    surface.RestoreState();
}

// CSharedBitmapResource

CSharedBitmapResource::CSharedBitmapResource(ISharedBitmap* bitmap, double loadScale, double drawScale,
                                             bool hasAlpha, bool fromCopies, IGraphicResourcesManager* manager,
                                             const char* path)
    : m_fromCopies(fromCopies)
    , m_loadScale(loadScale)
    , m_bitmap(bitmap)
    , m_drawScale(drawScale)
    , m_hasAlpha(hasAlpha)
    , m_manager(manager)
    , m_path(path)
    , m_reads(Velk::System::RetainContentReadContext())
{
}

CSharedBitmapResource::~CSharedBitmapResource()
{
    delete m_part;
    delete m_denseBitmap;
    delete m_deviceBitmap;
    delete m_bitmap;
}

Velk::Core::C2DSize CSharedBitmapResource::GetSize() const
{
    // The bitmap holds the picture at its load scale: its pixels times the
    // draw scale make the logical size.
    const Velk::Core::C2DSize size = m_bitmap ? m_bitmap->GetSize() : Velk::Core::C2DSize();
    return Velk::Core::C2DSize(RoundHalfAway(size.width * m_drawScale), RoundHalfAway(size.height * m_drawScale));
}

const void* CSharedBitmapResource::GetNativeBitmap() const
{
    return m_bitmap ? m_bitmap->GetNativeHandle() : nullptr;
}

bool CSharedBitmapResource::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

ISharedBitmap* CSharedBitmapResource::GetBitmap(double s)
{
    if (!m_bitmap)
        return nullptr;
    // e is relative to the picture at scale 1, whose size is the bitmap's
    // size divided by the load scale.
    double e = m_loadScale * m_drawScale * s;
    const Velk::Core::C2DSize logical = GetSize();
    const Velk::Core::C2DSize pixels = m_bitmap->GetSize();
    const double ow = pixels.width / m_loadScale, oh = pixels.height / m_loadScale;
    if (logical.width != 0 && logical.height != 0 && ow > 0 && oh > 0) {
        const int tw = RoundHalfAway(logical.width * s), th = RoundHalfAway(logical.height * s);
        if (tw != RoundHalfAway(ow * e) || th != RoundHalfAway(oh * e))
            e = oh < ow ? tw / ow : th / oh;
    }
    const Velk::System::CRetainedContentReadScope reads(m_reads);
    if (m_manager)
        return m_manager->GetScaledBitmap(m_path.GetString(), e, m_fromCopies);
    // The copy counts where the picture's pixels count.
    if (!ChargeScaledPixels(m_path.GetString(), pixels.width, pixels.height, e / m_loadScale))
        return nullptr;
    return ScaleBitmap(*m_bitmap, e / m_loadScale);
}

void CSharedBitmapResource::Draw(IDrawSurface& surface)
{
    if (!m_bitmap)
        return;
    double sx = 0, sy = 0;
    surface.GetDeviceScale(sx, sy);
    const Velk::Core::C2DSize logical = GetSize();
    const IBitmap* bitmap = m_bitmap;
    const double dw = logical.width * sx, dh = logical.height * sx;
    if (sx == sy && sx > 0 && dw == std::floor(dw) && dh == std::floor(dh) && dw <= 32767 && dh <= 32767) {
        const Velk::Core::C2DSize target{int32_t(dw), int32_t(dh)};
        if (!m_deviceBitmap || m_deviceBitmap->GetSize() != target) {
            delete m_deviceBitmap;
            m_deviceBitmap = GetBitmap(sx);
        }
        if (m_deviceBitmap)
            bitmap = m_deviceBitmap;
    }
    const Velk::Core::C2DSize pixels = bitmap->GetSize();
    if (pixels.width == 0 || pixels.height == 0)
        return;
    surface.SaveState();
    surface.GetTransform().Scale(double(logical.width) / pixels.width, double(logical.height) / pixels.height);
    surface.GetSource().SetBitmap(bitmap, 0, 0, m_extendEdges ? kExtendPad : kExtendNone, kFilterBilinear);
    surface.GetPath().Rectangle(0, 0, pixels.width, pixels.height);
    surface.ClipWithPath();
    if (m_opacity != 1.0)
        surface.PaintWithAlpha(m_opacity);
    else
        surface.Paint();
    surface.RestoreState();
}

void CSharedBitmapResource::DrawPart(IDrawSurface& surface, const Velk::Geometry::Rectangle<double>& part)
{
    const Velk::Core::C2DSize logical = GetSize();
    if (!m_bitmap || logical.width <= 0 || logical.height <= 0 || part.width <= 0 || part.height <= 0)
        return;
    // A device that needs more pixels than were loaded cuts the frame from
    // the denser picture when there is one, so that a zoomed frame is not
    // an upscale of the loaded one (the cell is still scaled alone).
    const IBitmap* source = m_bitmap;
    double sx = 0, sy = 0;
    surface.GetDeviceScale(sx, sy);
    const double wanted = sx > 0 && sx == sy ? logical.width * sx / m_bitmap->GetSize().width : 0.0;
    if (wanted > 1.0 && m_manager) {
        if (!m_denseChecked) {
            m_denseChecked = true;
            const Velk::System::CRetainedContentReadScope reads(m_reads);
            const std::string dense = DensePicturePath(m_path.GetString(), wanted);
            if (!dense.empty())
                m_denseBitmap = m_fromCopies ? m_manager->GetBitmapCopy(dense.c_str(), 1.0)
                                             : m_manager->GetImage(dense.c_str(), 1.0);
        }
        if (m_denseBitmap)
            source = m_denseBitmap;
    }
    const Velk::Core::C2DSize pixels = source->GetSize();
    if (pixels.width <= 0 || pixels.height <= 0)
        return;
    // The part's cell in the loaded pixels. Scaled copies of the whole
    // picture mix neighbouring cells at their borders, so the cell is taken
    // from the loaded bitmap and scaled alone, its edges padded.
    const double kx = double(pixels.width) / logical.width, ky = double(pixels.height) / logical.height;
    const int32_t left = std::clamp(RoundHalfAway(part.x * kx), 0, pixels.width);
    const int32_t top = std::clamp(RoundHalfAway(part.y * ky), 0, pixels.height);
    const int32_t right = std::clamp(RoundHalfAway((part.x + part.width) * kx), 0, pixels.width);
    const int32_t bottom = std::clamp(RoundHalfAway((part.y + part.height) * ky), 0, pixels.height);
    if (right <= left || bottom <= top)
        return;
    const Velk::Core::C2DRectangle cell(left, top, right - left, bottom - top);
    if (!m_part || !(m_partCell == cell) || m_partSource != source) {
        delete m_part;
        auto* copy = new CDIBBitmap(Velk::Core::C2DSize(cell.width, cell.height), 32);
        m_part = copy;
        m_partCell = cell;
        m_partSource = source;
        copy->Clear();
        std::unique_ptr<IDrawSurface> target(copy->CreateDrawSurface());
        if (target) {
            target->GetSource().SetBitmap(source, left, top, kExtendNone, kFilterNearest);
            target->Paint();
        }
    }
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, part.width, part.height);
    surface.ClipWithPath();
    surface.GetPath().Clear();
    surface.GetTransform().Scale(part.width / cell.width, part.height / cell.height);
    surface.GetSource().SetBitmap(m_part, 0, 0, kExtendPad, kFilterBilinear);
    if (m_opacity != 1.0)
        surface.PaintWithAlpha(m_opacity);
    else
        surface.Paint();
    surface.RestoreState();
}

bool CSharedBitmapResource::HitTest(const Velk::Core::C2DPoint& point)
{
    if (!m_bitmap)
        return false;
    Velk::Core::C2DPoint p = point;
    if (m_drawScale != 0 && m_drawScale != 1)
        p = Velk::Core::C2DPoint(RoundHalfAway(p.x / m_drawScale), RoundHalfAway(p.y / m_drawScale));
    return IsPixelHit(*m_bitmap, p);
}

// CSharedSVGResource

namespace {

// At most this many tiles are kept per resource.
constexpr size_t kKeptTiles = 4;

bool AnyPixelNotOpaque(const IBitmap& bitmap)
{
    const auto* pixels = static_cast<const uint32_t*>(bitmap.GetPixels());
    const Velk::Core::C2DSize size = bitmap.GetSize();
    if (!pixels)
        return true;
    for (size_t i = 0; i < size_t(size.width) * size_t(size.height); ++i)
        if ((pixels[i] >> 24) != 0xFF)
            return true;
    return false;
}

} // namespace

CSharedSVGResource::CSharedSVGResource(SVGItem* item, double scale, IGraphicResourcesManager* manager,
                                       const char* path, EHitTest hitTest)
    : m_item(item)
    , m_scale(scale)
    , m_width(RoundHalfAway(item->GetItem().GetWidth() * scale))
    , m_height(RoundHalfAway(item->GetItem().GetHeight() * scale))
    , m_hitTest(hitTest)
    , m_manager(manager)
    , m_path(path)
    , m_reads(Velk::System::RetainContentReadContext())
{
}

CSharedSVGResource::~CSharedSVGResource()
{
    m_item->Release();
}

const void* CSharedSVGResource::GetNativeBitmap() const
{
    return &m_item->GetItem();
}

void CSharedSVGResource::Draw(IDrawSurface& surface)
{
    const Velk::System::CRetainedContentReadScope reads(m_reads);
    const IConstSVGImage& image = m_item->GetItem();
    if (image.GetWidth() > 0 && image.GetHeight() > 0)
        surface.GetTransform().Scale(m_width / image.GetWidth(), m_height / image.GetHeight());
    image.Draw(surface);
}

ISharedBitmap* CSharedSVGResource::GetBitmap(double s)
{
    if (m_manager)
        if (ISharedBitmap* bitmap = m_manager->GetScaledBitmap(m_path.GetString(), m_scale * s, false))
            return bitmap;
    HBITMAP raster = RasterizeSVGImage(m_item->GetItem(), m_scale * s, nullptr);
    return raster ? new CSharedBitmap(raster) : nullptr;
}

ISharedBitmap* CSharedSVGResource::RasterizePart(const Velk::Core::C2DRectangle& part, double deviceScale) const
{
    // The part in device pixels; the transform is the whole raster's, moved
    // by whole pixels, so that every pixel is the one the whole would hold.
    const int32_t left = std::clamp(part.x, 0, m_width), top = std::clamp(part.y, 0, m_height);
    const int32_t right = std::clamp(part.x + part.width, left, m_width);
    const int32_t bottom = std::clamp(part.y + part.height, top, m_height);
    const IConstSVGImage& image = m_item->GetItem();
    const double width = RoundHalfAway(m_width * deviceScale), height = RoundHalfAway(m_height * deviceScale);
    const int32_t x0 = RoundHalfAway(left * deviceScale), y0 = RoundHalfAway(top * deviceScale);
    const int32_t x1 = RoundHalfAway(right * deviceScale), y1 = RoundHalfAway(bottom * deviceScale);
    if (x1 <= x0 || y1 <= y0 || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return nullptr;
    // The picture's raster at the scale, made here for the first part asked
    // about, is the one its paints are drawn from: charged where theirs are.
    const Velk::System::CRetainedContentReadScope reads(m_reads);
    const CSVGWholeDraws kept;
    auto* bitmap = new CDIBBitmap(Velk::Core::C2DSize(x1 - x0, y1 - y0), 32);
    bitmap->Clear();
    if (std::unique_ptr<IDrawSurface> surface{bitmap->CreateDrawSurface()}) {
        surface->GetTransform().Translate(-x0, -y0);
        surface->GetTransform().Scale(width / image.GetWidth(), height / image.GetHeight());
        image.Draw(*surface);
    }
    return bitmap;
}

const CSharedSVGResource::CTile* CSharedSVGResource::TileAt(const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DRectangle area(point.x / kTileSide * kTileSide, point.y / kTileSide * kTileSide,
                                        std::min(kTileSide, m_width - point.x / kTileSide * kTileSide),
                                        std::min(kTileSide, m_height - point.y / kTileSide * kTileSide));
    for (size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i].area == area) {
            std::rotate(m_tiles.begin(), m_tiles.begin() + ptrdiff_t(i), m_tiles.begin() + ptrdiff_t(i) + 1);
            CTile& tile = m_tiles.front();
            if (tile.unfinished) {
                const CSVGWholeDraws kept;
                if (ISharedBitmap* pixels = RasterizePart(area, 1.0))
                    tile.pixels.reset(pixels);
                tile.unfinished = kept.LeftUnfinished();
            }
            return &tile;
        }
    // Counted where the picture's other rasters are, for as long as it is kept.
    std::shared_ptr<Velk::System::CContentPixelAccount> held;
    {
        const Velk::System::CRetainedContentReadScope reads(m_reads);
        if (!Velk::System::HoldContentPixels(m_path.GetString(), uint64_t(area.width), uint64_t(area.height), held,
                                             false))
            return nullptr;
    }
    const CSVGWholeDraws kept;
    std::unique_ptr<ISharedBitmap> pixels(RasterizePart(area, 1.0));
    if (!pixels)
        return nullptr;
    if (m_tiles.size() == kKeptTiles)
        m_tiles.pop_back();
    m_tiles.insert(m_tiles.begin(), CTile{area, std::move(pixels), std::move(held), kept.LeftUnfinished()});
    return &m_tiles.front();
}

bool CSharedSVGResource::HasTransparency()
{
    if (m_transparency < 0) {
        // Unknown (a picture too large to look at whole, or refused by the
        // load running) counts as transparent: what lies under it is drawn.
        m_transparency = 1;
        const uint64_t pixels = uint64_t(std::max(m_width, 0)) * uint64_t(std::max(m_height, 0));
        const Velk::System::CRetainedContentReadScope reads(m_reads);
        std::shared_ptr<Velk::System::CContentPixelAccount> held;
        if (pixels > 0 && pixels <= kMaxSVGRasterPixels &&
            Velk::System::HoldContentPixels(m_path.GetString(), uint64_t(m_width), uint64_t(m_height), held,
                                            false)) {
            std::unique_ptr<ISharedBitmap> whole(RasterizePart(Velk::Core::C2DRectangle(0, 0, m_width, m_height), 1.0));
            m_transparency = !whole || AnyPixelNotOpaque(*whole) ? 1 : 0;
        }
    }
    return m_transparency != 0;
}

bool CSharedSVGResource::HitTest(const Velk::Core::C2DPoint& point)
{
    if (point.x < 0 || point.y < 0 || point.x >= m_width || point.y >= m_height)
        return false;
    const CTile* tile = TileAt(point);
    if (!tile)
        return false;
    const Velk::Core::C2DPoint local(point.x - tile->area.x, point.y - tile->area.y);
    if (m_hitTest == kHitBrightness)
        return IsPixelHit(*tile->pixels, local);
    const auto* pixels = static_cast<const uint32_t*>(static_cast<const IBitmap&>(*tile->pixels).GetPixels());
    return pixels && (pixels[size_t(local.y) * size_t(tile->area.width) + size_t(local.x)] >> 24) / 255.0 > 0.2;
}

} // namespace Velk::Graphics
