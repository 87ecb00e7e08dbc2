#include "widgets/plots/CColorScaleGraphics.h"

#include "datamodel/objects/IParamInfo.h"
#include "widgets/controls/IParamViewerConfig.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DSize;

CColorScaleGraphics::CColorScaleGraphics(Velk::DataModel::Controls::IParamViewerConfig& config)
    : m_config(config)
    , m_strip(C2DSize(0, 0), 32)
{
    RedrawOn(m_config.GetChangedEvent());
}

CColorScaleGraphics::~CColorScaleGraphics() = default;

void CColorScaleGraphics::SetLowColor(const Velk::Graphics::CColor3& color)
{
    m_gradient.SetLowFromRGB(color);
    InvalidateAll();
}

void CColorScaleGraphics::SetHighColor(const Velk::Graphics::CColor3& color)
{
    m_gradient.SetHighFromRGB(color);
    InvalidateAll();
}

void CColorScaleGraphics::Draw(Velk::Graphics::IDrawSurface& surface)
{
    const Velk::DataModel::Objects::IConstParamInfo* info = m_config.GetParamInfo();
    if (!info)
        return;
    const C2DSize& size = GetCurrentSize();
    const int length = m_vertical ? size.height : size.width;
    const double positions = m_config.GetVisiblePositionsCount();
    const int count = std::min(positions == -1 ? length : TruncToInt(positions + 0.5), MaxCells(length));
    if (count > 1) {
        const int side = std::min(std::max(count, length), kMaxColorMapSide);
        const C2DSize needed = m_vertical ? C2DSize(1, side) : C2DSize(side, 1);
        const C2DSize current = m_strip.GetSize();
        if (current.width < needed.width || current.height < needed.height)
            m_strip.Resize(needed);
        const CCellRows strip(m_strip);
        if (strip.IsEmpty())
            return;
        const int alpha = OpacityToAlpha(m_opacity);
        const double minimum = info->GetMin(), maximum = info->GetMax();
        Velk::Graphics::CColor3 color;
        for (int i = 0; i < count; ++i) {
            const double value = m_config.PositionToValue(double(i) / double(count - 1));
            const double t = maximum != minimum ? (value - minimum) / (maximum - minimum) : value - minimum;
            m_gradient.GetColor(t, color);
            // The high end at the top of a vertical strip.
            *(m_vertical ? strip.Row(count - 1 - i) : strip.Row(0) + i) = PremultipliedPixel(color, alpha);
        }
    }
    if (count >= 1)
        PaintCellsStretched(surface, m_strip, m_vertical ? 1 : count, m_vertical ? count : 1, size, 1.0);
}

} // namespace Velk::DataModel::GUIWidgets
