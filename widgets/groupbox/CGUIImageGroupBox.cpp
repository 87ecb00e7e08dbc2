#include "widgets/groupbox/CGUIImageGroupBox.h"

#include "widgets/composition/RedrawRequests.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;

namespace {

constexpr int32_t kEdgeMasks[CImageGroupBoxGraphics::kPieces] = {12, 14, 6, 13, 15, 7, 9, 11, 3};
// Top, bottom, left and right edges, then the centre.
constexpr int32_t kFilledPieces[] = {1, 7, 3, 5, 4};

} // namespace

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
{
    for (int32_t i : kFilledPieces)
        m_pieces[i].SetFillMode(m_fillMode);
    for (int32_t i = 0; i < kPieces; ++i)
        m_pieces[i].SetEdgeMask(kEdgeMasks[i]);
}

CImageGroupBoxGraphics::~CImageGroupBoxGraphics() = default;

void CImageGroupBoxGraphics::SetImage(int32_t index, Velk::Graphics::ISharedImageResource* image,
                                      Velk::Graphics::ISharedImageResource* hitTest)
{
    if (index < 0 || index >= kPieces) {
        delete image;
        delete hitTest;
        return;
    }
    m_pieces[index].SetImage(image, hitTest);
    InvalidateAll();
}

void CImageGroupBoxGraphics::SetFillMode(int32_t mode)
{
    const bool changed = mode != m_fillMode;
    m_fillMode = mode;
    for (int32_t i : kFilledPieces)
        m_pieces[i].SetFillMode(mode);
    if (changed)
        InvalidateAll();
}

void CImageGroupBoxGraphics::SetSize(const C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    Layout();
}

void CImageGroupBoxGraphics::Layout()
{
    const int32_t w = GetCurrentSize().width;
    const int32_t h = GetCurrentSize().height;
    std::array<C2DSize, kPieces> n;
    for (int32_t i = 0; i < kPieces; ++i) {
        n[i] = m_pieces[i].GetImageSize();
        m_sizes[i] = n[i];
        m_pieces[i].SetSize(n[i]);
    }
    m_positions = {C2DPoint(0, 0),
                   C2DPoint(n[0].width, 0),
                   C2DPoint(w - n[2].width, 0),
                   C2DPoint(0, n[0].height),
                   C2DPoint(n[3].width, n[1].height),
                   C2DPoint(w - n[5].width, n[2].height),
                   C2DPoint(0, h - n[6].height),
                   C2DPoint(n[6].width, h - n[7].height),
                   C2DPoint(w - n[8].width, h - n[8].height)};
    m_sizes[1].width = std::max(0, w - n[2].width - n[0].width);
    m_sizes[7].width = std::max(0, w - n[8].width - n[6].width);
    m_sizes[3].height = std::max(0, h - n[6].height - n[0].height);
    m_sizes[5].height = std::max(0, h - n[8].height - n[2].height);
    m_sizes[4].height = std::max(0, h - n[7].height - n[1].height);
    m_sizes[4].width = std::max(0, w - n[5].width - n[3].width);
    for (int32_t i = 0; i < kPieces; ++i) {
        m_pieces[i].SetSize(m_sizes[i]);
        const bool fillsAcross = i == 1 || i == 4 || i == 7;
        const bool fillsDown = i == 3 || i == 4 || i == 5;
        m_pieces[i].SetStretchHorizontally(!fillsAcross && m_sizes[i].width == n[i].width);
        m_pieces[i].SetStretchVertically(!fillsDown && m_sizes[i].height == n[i].height);
    }
}

void CImageGroupBoxGraphics::Draw(Velk::Graphics::IDrawSurface& surface)
{
    for (int32_t i = 0; i < kPieces; ++i) {
        surface.SaveState();
        surface.GetTransform().Translate(double(m_positions[i].x), double(m_positions[i].y));
        m_pieces[i].Draw(surface);
        surface.RestoreState();
    }
}

bool CImageGroupBoxGraphics::HitTest(const C2DPoint& point)
{
    for (int32_t i = 0; i < kPieces; ++i) {
        const C2DPoint& p = m_positions[i];
        const C2DSize& s = m_sizes[i];
        if (point.x >= p.x && point.y >= p.y && point.x < p.x + s.width && point.y < p.y + s.height &&
            m_pieces[i].HitTest(C2DPoint(point.x - p.x, point.y - p.y)))
            return true;
    }
    return false;
}

bool CImageGroupBoxGraphics::SetOpacity(double opacity)
{
    bool all = true;
    for (auto& piece : m_pieces)
        all = piece.SetOpacity(opacity) && all;
    return all;
}

bool CImageGroupBoxGraphics::IsTransparent()
{
    for (auto& piece : m_pieces)
        if (piece.IsTransparent())
            return true;
    std::array<bool, kPieces> empty;
    int32_t emptyCount = 0;
    for (int32_t i = 0; i < kPieces; ++i) {
        const C2DSize s = m_pieces[i].GetImageSize();
        empty[i] = s.width == 0 || s.height == 0;
        emptyCount += empty[i] ? 1 : 0;
    }
    if (emptyCount == kPieces)
        return true;
    if (emptyCount == kPieces - 1 && !empty[4])
        return false;
    for (int32_t k = 0; k < 3; ++k) {
        const bool rowMixed = empty[3 * k] != empty[3 * k + 1] || empty[3 * k + 1] != empty[3 * k + 2];
        const bool columnMixed = empty[k] != empty[k + 3] || empty[k + 3] != empty[k + 6];
        if (rowMixed || columnMixed)
            return true;
    }
    return false;
}

void CImageGroupBoxGraphics::ExcludeOpaqueArea(Velk::Graphics::IDrawSurface& surface, const C2DPoint& origin,
                                               const C2DRectangle& area)
{
    if (!IsTransparent()) {
        C2DGraphicsBase::ExcludeOpaqueArea(surface, origin, area);
        return;
    }
    const C2DSize& size = GetCurrentSize();
    const int32_t x0 = std::max(origin.x, area.x);
    const int32_t y0 = std::max(origin.y, area.y);
    const int32_t x1 = std::min(origin.x + size.width, area.x + area.width);
    const int32_t y1 = std::min(origin.y + size.height, area.y + area.height);
    if (x1 - x0 < 1 || y1 - y0 < 1)
        return;
    const C2DRectangle r(x0, y0, x1 - x0, y1 - y0);
    for (int32_t i = 0; i < kPieces; ++i) {
        m_pieces[i].ExcludeOpaqueArea(surface, C2DPoint(origin.x + m_positions[i].x, origin.y + m_positions[i].y), r);
        const Velk::Graphics::DoubleRectangle clip = surface.GetClipping().GetClipExtents();
        if (clip.width <= 0 || clip.height <= 0)
            break;
    }
}

CGUIImageGroupBox::CGUIImageGroupBox()
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageGroupBox::~CGUIImageGroupBox()
{
    DisconnectGraphics();
}

} // namespace Velk::DataModel::GUIWidgets
