#pragma once

#include "graphics/bitmaps/CBitmap.h"
#include "graphics/drawers/C2DGraphicsBase.h"
#include "graphics/drawers/ImageCatalog.h"

namespace Velk::Graphics {

// Edge mask bits: the sides at which a piece touches a neighbour piece.
constexpr int32_t kEdgeTop = 1;
constexpr int32_t kEdgeLeft = 2;
constexpr int32_t kEdgeBottom = 4;
constexpr int32_t kEdgeRight = 8;

// Moves the masked edges of an area onto device pixels at fractional device
// scales (whole scales need nothing).
void SnapArea(IDrawSurface& surface, Velk::Geometry::Rectangle<double>& area, int32_t edgeMask);

// An image in a widget's area: as is (optionally stretched), tiled, or
// scaled to the area.
class CImageGraphics : public C2DGraphicsBase
{
public:
    enum EFillMode : int32_t { kFillAsIs = 0, kFillRepeat = 1, kFillScaled = 2 };

    CImageGraphics();

    // Takes both resources.
    void SetImage(ISharedImageResource* image, ISharedImageResource* hitTest = nullptr);
    Velk::Core::C2DSize GetImageSize() const { return m_catalog.GetElementSize(0); }
    void FitToImage() { SetSize(GetImageSize()); }
    void SetFillMode(int32_t mode);
    int32_t GetFillMode() const { return m_fillMode; }
    void SetStretchHorizontally(bool stretch);
    void SetStretchVertically(bool stretch);
    void SetEdgeMask(int32_t mask);

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override;

private:
    // The 32-bit cache of the repeat and scaled modes, for a device scale.
    void UpdateRepeatCache(double sx, double sy);
    void UpdateScaledCache(double sx, double sy);

    CImageCatalog m_catalog;
    int32_t m_fillMode = kFillAsIs;
    CDIBBitmap m_cache;
    bool m_cacheDirty = false;
    double m_cachedScale = 0.0;
    double m_opacity = 1.0;
    int32_t m_edgeMask = 0;
    bool m_stretchHorizontally = false;
    bool m_stretchVertically = false;
};

// One frame out of film strips: frames stacked in each picture, one picture
// shown at a time.
class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
    CMultiFilmStripDrawer() = default;

    // Pictures are set by the owner.
    CDynamicImageCatalog& GetCatalog() { return m_catalog; }
    void SetElement(int32_t index, ISharedImageResource* image, ISharedImageResource* hitTest = nullptr)
    {
        m_catalog.SetElement(index, image, hitTest);
    }
    void SetElementCount(int32_t count) { m_catalog.SetElementCount(count); }
    // A count below 1 counts as 1.
    void SetFrameCount(int32_t count);
    void SetVertical(bool vertical) { m_vertical = vertical ? 1 : 0; }
    // The largest picture, with the stacking side divided by the frame count.
    void UpdateSize();
    void SetFrame(int32_t frame);
    void SetPictureIndex(int32_t index);

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override;

private:
    CDynamicImageCatalog m_catalog;
    int32_t m_frameCount = 1;
    int32_t m_vertical = 1;
    int32_t m_pictureIndex = 0;
    int32_t m_frame = 0;
};

} // namespace Velk::Graphics
