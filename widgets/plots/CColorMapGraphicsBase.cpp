#include "widgets/plots/CColorMapGraphicsBase.h"

#include "widgets/controls/IParamViewerConfig.h"

#include <algorithm>

namespace Velk::DataModel::GUIWidgets {

CColorMapGraphicsBase::CColorMapGraphicsBase(const Velk::DataModel::Controls::IParamViewerConfig& x,
                                             const Velk::DataModel::Controls::IParamViewerConfig& y)
    : m_x(x)
    , m_y(y)
{
}

CColorMapGraphicsBase::~CColorMapGraphicsBase() = default;

void CColorMapGraphicsBase::SetLowColor(const Velk::Graphics::CColor3& color)
{
    m_gradient.SetLowFromRGB(color);
    SetNotifying(m_lowColor, color);
}

void CColorMapGraphicsBase::SetHighColor(const Velk::Graphics::CColor3& color)
{
    m_gradient.SetHighFromRGB(color);
    SetNotifying(m_highColor, color);
}

void CColorMapGraphicsBase::SetSmoothing(bool smoothing)
{
    SetNotifying(m_smoothing, smoothing);
}

void CColorMapGraphicsBase::SetSampleRate(float rate)
{
    SetNotifying(m_sampleRate, rate);
}

double CColorMapGraphicsBase::GetXExtraPixels() const
{
    return (m_x.GetZoom() - 1) * GetCurrentSize().width;
}

double CColorMapGraphicsBase::GetYExtraPixels() const
{
    return (m_y.GetZoom() - 1) * GetCurrentSize().height;
}

int CColorMapGraphicsBase::CellsOf(int pixels, double positions) const
{
    const int cells = positions != -1 ? TruncToInt(positions + 0.5) : TruncToInt(double(float(pixels) * m_sampleRate));
    return std::clamp(cells, 0, MaxCells(pixels));
}

} // namespace Velk::DataModel::GUIWidgets
