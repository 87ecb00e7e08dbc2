#pragma once

// One image out of a list, each with an optional hit-test image.
#include "graphics/drawers/C2DGraphicsBase.h"
#include "graphics/drawers/ImageCatalog.h"

namespace Velk::Graphics {

class CMultiImageDrawer : public C2DGraphicsBase
{
public:
    CMultiImageDrawer() = default;

    // The owner sizes the catalog and sets its images; indexes outside it
    // are ignored.
    CImageCatalog& GetCatalog() { return m_catalog; }
    // A redraw of the whole area only when the index changes.
    void SetImageIndex(int32_t index);
    int32_t GetImageIndex() const { return m_index; }
    // The largest width and the largest height over the images.
    void FitSizeToImages();

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    // Without an image at the index: handled, and transparent.
    bool SetOpacity(double opacity) override { return m_catalog.SetElementOpacity(m_index, opacity); }
    bool IsTransparent() override { return m_catalog.IsElementTransparent(m_index); }

private:
    CImageCatalog m_catalog;
    int32_t m_index = 0;
};

} // namespace Velk::Graphics
