#pragma once

// A straight track cut at a value out of two pictures laid over the same
// area: the "full" one up to the value, the "empty" one beyond it, with end
// caps of fixed length at both ends.
#include "graphics/drawers/C2DGraphicsBase.h"
#include "graphics/drawers/ImageCatalog.h"

namespace Velk::Graphics {

class CMultiBitmapLinearDrawer : public C2DGraphicsBase
{
public:
    CMultiBitmapLinearDrawer() = default;

    CDynamicImageCatalog& GetEmptyImages() { return m_empty; }
    CDynamicImageCatalog& GetFullImages() { return m_full; }

    // Each asks for a redraw of the whole track, only on a change.
    void SetValue(float value);
    void SetImageIndex(int32_t index);
    void SetReverse(bool reverse);
    void SetHorizontal(bool horizontal);
    void SetStartMargin(int32_t margin);
    void SetEndMargin(int32_t margin);

    float GetValue() const { return m_value; }
    int32_t GetImageIndex() const { return m_index; }
    bool IsReverse() const { return m_reverse; }
    bool IsHorizontal() const { return m_horizontal; }
    int32_t GetStartMargin() const { return m_startMargin; }
    int32_t GetEndMargin() const { return m_endMargin; }

    // The largest width and height over the pictures of both catalogs.
    void FitSizeToImages();
    // The part of the track drawn with the full picture.
    Velk::Core::C2DRectangle GetValueRect() const;

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override;

private:
    // Length of the filled part between the margins.
    int32_t FilledLength() const;
    // edgeMask: the sides (kEdge* bits) at which the piece meets another;
    // those are moved onto device pixels so that pieces meet without a seam.
    void DrawPiece(IDrawSurface& surface, bool full, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t edgeMask, int32_t sourceShift = 0) const;
    template <class T>
    void Store(T& field, T value);

    CDynamicImageCatalog m_empty;
    CDynamicImageCatalog m_full;
    float m_value = 0.0f;
    int32_t m_index = 0;
    bool m_reverse = false;
    bool m_horizontal = false;
    int32_t m_startMargin = 0;
    int32_t m_endMargin = 0;
};

} // namespace Velk::Graphics
