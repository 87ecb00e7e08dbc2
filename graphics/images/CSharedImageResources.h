#pragma once

#include "core/containers/CCharString.h"
#include "core/geometry/C2DRectangle.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/images/ISharedImageResource.h"

#include <memory>
#include <vector>

namespace Velk::System {
class CContentPixelAccount;
class IContentReadContext;
}

namespace Velk::Graphics {

// A bitmap of the cache drawn at a logical size; it keeps a bitmap made for
// the last device scale.
class CSharedBitmapResource : public ISharedImageResource
{
public:
    // Takes the bitmap. drawScale turns the bitmap's pixels into the logical
    // size; loadScale is the scale the bitmap was loaded at.
    CSharedBitmapResource(ISharedBitmap* bitmap, double loadScale, double drawScale, bool hasAlpha, bool fromCopies,
                          IGraphicResourcesManager* manager, const char* path);
    CSharedBitmapResource(const CSharedBitmapResource&) = delete;
    CSharedBitmapResource& operator=(const CSharedBitmapResource&) = delete;
    ~CSharedBitmapResource() override;

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    Velk::Core::C2DSize GetSize() const override;
    ISharedBitmap* GetBitmap(double scale) override;
    bool HasTransparency() override { return m_hasAlpha; }
    void SetExtendEdges(bool extend) override { m_extendEdges = extend; }
    const void* GetNativeBitmap() const override;
    void DrawPart(IDrawSurface& surface, const Velk::Geometry::Rectangle<double>& part) override;

private:
    bool m_fromCopies;
    double m_loadScale;
    ISharedBitmap* m_bitmap;
    double m_drawScale;
    bool m_hasAlpha;
    IGraphicResourcesManager* m_manager;
    Velk::Core::CCharString m_path;
    ISharedBitmap* m_deviceBitmap = nullptr;
    double m_opacity = 1.0;
    bool m_extendEdges = false;
    // The last part drawn, copied out of the bitmap, and where it came from.
    ISharedBitmap* m_part = nullptr;
    Velk::Core::C2DRectangle m_partCell;
    // The bitmap the part was cut from (the loaded one or the denser one).
    const IBitmap* m_partSource = nullptr;
    // The picture drawn at twice the density, looked for once when a device
    // first needs more pixels than were loaded.
    ISharedBitmap* m_denseBitmap = nullptr;
    bool m_denseChecked = false;
    // The reads of the load that made the resource, for the pictures read
    // when drawn (the denser picture): its folders and a pixel budget.
    std::shared_ptr<Velk::System::IContentReadContext> m_reads;
};

// An SVG image of the cache drawn as vectors at a scale. Hit tests and the
// transparency read pixels of the picture at its logical size, rasterised
// only where they are asked for: a tile around each point tested, the whole
// picture only while it is small. A huge declared size costs nothing until
// it is drawn, and then only what shows.
class CSharedSVGResource : public ISharedImageResource
{
public:
    // What a hit test reads of a pixel: its brightness (the picture and
    // copies of it) or its alpha (the picture's alpha mask).
    enum EHitTest
    {
        kHitBrightness,
        kHitAlpha,
    };

    // Takes the item reference.
    CSharedSVGResource(SVGItem* item, double scale, IGraphicResourcesManager* manager, const char* path,
                       EHitTest hitTest = kHitBrightness);
    CSharedSVGResource(const CSharedSVGResource&) = delete;
    CSharedSVGResource& operator=(const CSharedSVGResource&) = delete;
    ~CSharedSVGResource() override;

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double) override { return false; }
    Velk::Core::C2DSize GetSize() const override { return Velk::Core::C2DSize(m_width, m_height); }
    ISharedBitmap* GetBitmap(double scale) override;
    bool HasTransparency() override;
    void SetExtendEdges(bool) override {}
    const void* GetNativeBitmap() const override;

    // The picture's pixels at its logical size over part of it (clipped to
    // it), as a raster of the whole would hold them; null when empty.
    ISharedBitmap* RasterizePart(const Velk::Core::C2DRectangle& part, double deviceScale) const;

    // Side of the square tiles hit tests rasterise, in logical pixels.
    static constexpr int32_t kTileSide = 128;

private:
    struct CTile
    {
        Velk::Core::C2DRectangle area;
        std::unique_ptr<ISharedBitmap> pixels;
        // Its pixels on the account of the load that made the resource.
        std::shared_ptr<Velk::System::CContentPixelAccount> held;
        // Read from a raster the paints had not finished: read again.
        bool unfinished = false;
    };
    // The tile holding the point, made on first need (again while the
    // picture's raster was unfinished); null when the load running refuses
    // its pixels.
    const CTile* TileAt(const Velk::Core::C2DPoint& point);

    SVGItem* m_item;
    double m_scale;
    int32_t m_width;
    int32_t m_height;
    // -1 until the transparency is known.
    int32_t m_transparency = -1;
    EHitTest m_hitTest;
    // The tiles made last, the most recent first.
    std::vector<CTile> m_tiles;
    IGraphicResourcesManager* m_manager;
    Velk::Core::CCharString m_path;
    // The reads of the load that made the resource: the rasters the picture
    // keeps to be drawn from are charged to its pixel account.
    std::shared_ptr<Velk::System::IContentReadContext> m_reads;
};

// The pixel test of image hit tests: grey (c0 + 2 c1 + c2) / 4 above 0.2.
bool IsPixelHit(const IBitmap& bitmap, const Velk::Core::C2DPoint& point);

} // namespace Velk::Graphics
