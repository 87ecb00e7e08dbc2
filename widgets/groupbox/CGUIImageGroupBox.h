#pragma once

// A frame of nine pictures (corners at their natural size, edges and centre
// repeated or scaled over the rest) that fits any size; it shows nothing of
// the model and takes no input.
#include "gui/lightwidgets/CLightWidget.h"
#include "graphics/drawers/CImageGraphics.h"

#include <array>

namespace Velk::DataModel::GUIWidgets {

class CImageGroupBoxGraphics : public Velk::Graphics::C2DGraphicsBase
{
public:
    static constexpr int32_t kPieces = 9;

    CImageGroupBoxGraphics();
    ~CImageGroupBoxGraphics() override;

    // Pieces 0 to 8 in reading order; takes both resources (destroyed for
    // another index). The pieces move at the next SetSize.
    void SetImage(int32_t index, Velk::Graphics::ISharedImageResource* image,
                  Velk::Graphics::ISharedImageResource* hitTest = nullptr);
    // Of the edges and the centre: 1 repeated, 2 scaled.
    void SetFillMode(int32_t mode);
    int32_t GetFillMode() const { return m_fillMode; }
    // Lays the pieces out on every call, also at the same size.
    void SetSize(const Velk::Core::C2DSize& size) override;

    const Velk::Core::C2DPoint& GetPiecePosition(int32_t index) const { return m_positions[index]; }
    const Velk::Core::C2DSize& GetPieceSize(int32_t index) const { return m_sizes[index]; }

    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override;
    void ExcludeOpaqueArea(Velk::Graphics::IDrawSurface& surface, const Velk::Core::C2DPoint& origin,
                           const Velk::Core::C2DRectangle& area) override;

private:
    void Layout();

    std::array<Velk::Graphics::CImageGraphics, kPieces> m_pieces;
    std::array<Velk::Core::C2DPoint, kPieces> m_positions{};
    std::array<Velk::Core::C2DSize, kPieces> m_sizes{};
    int32_t m_fillMode = 1;
};

class CGUIImageGroupBox : public Velk::GUI::CLightWidget
{
public:
    CGUIImageGroupBox();
    ~CGUIImageGroupBox() override;

    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    CImageGroupBoxGraphics& GetGroupBoxGraphics() { return m_graphics; }

private:
    CImageGroupBoxGraphics m_graphics;
};

} // namespace Velk::DataModel::GUIWidgets
