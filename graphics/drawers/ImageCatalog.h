#pragma once

#include "core/containers/TDynamicVector.h"
#include "core/geometry/C2DDoublePoint.h"
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DRectangle.h"
#include "core/geometry/Rectangle.h"
#include "graphics/images/ISharedImageResource.h"

namespace Velk::Graphics {

// The picture of nothing, while nothing is loaded.
class CEmptyResource : public ISharedImageResource
{
public:
    void Draw(IDrawSurface&) override {}
    bool HitTest(const Velk::Core::C2DPoint&) override { return false; }
    bool SetOpacity(double) override { return true; }
    Velk::Core::C2DSize GetSize() const override { return Velk::Core::C2DSize(); }
    ISharedBitmap* GetBitmap(double) override { return nullptr; }
    bool HasTransparency() override { return true; }
    void SetExtendEdges(bool) override {}
    const void* GetNativeBitmap() const override { return nullptr; }
};

// An image resource and an optional hit-test resource, both owned.
class CImageElement
{
public:
    CImageElement(ISharedImageResource* image, ISharedImageResource* hitTest) : m_image(image), m_hitTest(hitTest) {}
    virtual ~CImageElement();
    CImageElement(const CImageElement&) = delete;
    CImageElement& operator=(const CImageElement&) = delete;

    // The area of the picture that starts at (x, y) lands on the origin,
    // clipped to the area's size.
    virtual void DrawClipped(IDrawSurface& surface, const Velk::Geometry::Rectangle<double>& area,
                             const Velk::Core::C2DDoublePoint& origin) = 0;
    virtual void DrawClipped(IDrawSurface& surface, const Velk::Core::C2DRectangle& area,
                             const Velk::Core::C2DPoint& origin);
    virtual void DrawAt(IDrawSurface& surface, const Velk::Core::C2DPoint& point) = 0;

    ISharedImageResource* GetImage() const { return m_image; }
    ISharedImageResource* GetHitTest() const { return m_hitTest; }

protected:
    ISharedImageResource* m_image;
    ISharedImageResource* m_hitTest;
};

class CNormalImageElement : public CImageElement
{
public:
    using CImageElement::CImageElement;
    using CImageElement::DrawClipped;
    void DrawClipped(IDrawSurface& surface, const Velk::Geometry::Rectangle<double>& area,
                     const Velk::Core::C2DDoublePoint& origin) override;
    void DrawAt(IDrawSurface& surface, const Velk::Core::C2DPoint& point) override;
};

// Image resources by index; the catalog owns its elements. Indexes at or
// beyond the count are ignored (resources given for them are destroyed).
class CImageCatalog
{
public:
    explicit CImageCatalog(int32_t count = 0);
    virtual ~CImageCatalog();
    CImageCatalog(const CImageCatalog&) = delete;
    CImageCatalog& operator=(const CImageCatalog&) = delete;

    virtual void SetElement(int32_t index, ISharedImageResource* image, ISharedImageResource* hitTest);
    void SetElementCount(int32_t count);
    int32_t GetElementCount() const { return m_elements.GetCount(); }
    // The caller passes the index of an existing element.
    ISharedImageResource* GetElementResource(int32_t index) const;
    Velk::Core::C2DSize GetElementSize(int32_t index) const;
    bool SetElementOpacity(int32_t index, double opacity);
    bool HitTestElement(int32_t index, const Velk::Core::C2DPoint& point, const Velk::Core::C2DPoint& origin) const;
    bool IsElementTransparent(int32_t index) const;
    bool ElementsShareImage(int32_t first, int32_t second) const;
    void DrawElement(int32_t index, IDrawSurface& surface, const Velk::Geometry::Rectangle<double>& area,
                     const Velk::Core::C2DDoublePoint& origin) const;

protected:
    CImageElement* ElementAt(int32_t index) const;

    Velk::Core::TDynamicVector<CImageElement*> m_elements;
};

// A catalog that grows when an element is set beyond its count.
class CDynamicImageCatalog : public CImageCatalog
{
public:
    void SetElement(int32_t index, ISharedImageResource* image, ISharedImageResource* hitTest) override;
};

} // namespace Velk::Graphics
