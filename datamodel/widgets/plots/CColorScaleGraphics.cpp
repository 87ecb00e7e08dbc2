#include "datamodel/widgets/plots/CColorScaleGraphics.h"

#include "datamodel/objects/IParamInfo.h"
#include "datamodel/widgets/controls/IParamViewerConfig.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DRectangle;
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
    const int count = std::min(positions == -1 ? length : TruncToInt(positions + 0.5), kMaxColorMapSide);
    if (count > 1) {
        const int side = std::min(std::max(count, length), kMaxColorMapSide);
        const C2DSize needed = m_vertical ? C2DSize(1, side) : C2DSize(side, 1);
        const C2DSize current = m_strip.GetSize();
        if (current.width < needed.width || current.height < needed.height)
            m_strip.Resize(needed);
        if (!m_strip.GetPixels())
            return;
        const int alpha = OpacityToAlpha(m_opacity);
        const double minimum = info->GetMin(), maximum = info->GetMax();
        Velk::Graphics::CColor3 color;
        for (int i = 0; i < count; ++i) {
            const double value = m_config.PositionToValue(double(i) / double(count - 1));
            const double t = maximum != minimum ? (value - minimum) / (maximum - minimum) : value - minimum;
            m_gradient.GetColor(t, color);
            // The high end at the top of a vertical strip.
            *(m_vertical ? BitmapRow(m_strip, count - 1 - i) : BitmapRow(m_strip, 0) + i) =
                PremultipliedPixel(color, alpha);
        }
    }
    const C2DSize strip = m_strip.GetSize();
    if (count < 1 || (m_vertical ? strip.height : strip.width) < count)
        return;
    Velk::Graphics::PaintBitmapScaled(surface, m_strip, m_vertical ? C2DRectangle(0, 0, 1, count) : C2DRectangle(0, 0, count, 1),
                                      C2DRectangle(0, 0, size.width, size.height), Velk::Graphics::kFilterBilinear, 1.0,
                                      false);
}

} // namespace Velk::DataModel::GUIWidgets
