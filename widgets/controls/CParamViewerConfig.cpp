#include "widgets/controls/CParamViewerConfig.h"

#include "datamodel/objects/IParamInfo.h"
#include "math/functions/ResponseCurves.h"

#include <climits>
#include <cmath>

namespace Velk::DataModel::Controls {

using Velk::DataModel::Objects::IConstParamInfo;
using Velk::DataModel::Objects::IParamPositionMapper;
namespace ParamType = Velk::DataModel::Objects;

namespace {

constexpr int kLinearCurve = 6;

// A count computed in doubles, kept within what an int holds.
int SaturatedCount(double count)
{
    return count >= double(INT_MAX) ? INT_MAX : int(count);
}

} // namespace

CParamViewerConfig::CParamViewerConfig(const IConstParamInfo* info)
    : m_updateCommand(this, &CParamViewerConfig::UpdateFromParamInfo)
{
    Velk::Math::GetResponseCurveFunctions(kLinearCurve, m_curve, m_inverseCurve);
    SetParamInfo(info);
}

CParamViewerConfig::~CParamViewerConfig()
{
    if (m_info && m_info->GetEventProvider())
        m_info->GetEventProvider()->RemoveListener(&m_updateCommand);
}

void CParamViewerConfig::SetParamInfo(const IConstParamInfo* info)
{
    if (m_info && m_info->GetEventProvider())
        m_info->GetEventProvider()->RemoveListener(&m_updateCommand);
    m_info = info;
    if (!m_info)
        return;
    if (m_info->GetEventProvider())
        m_info->GetEventProvider()->AddListener(&m_updateCommand);
    UpdateFromParamInfo();
    m_infoConnected.Notify();
}

void CParamViewerConfig::Disconnect()
{
    if (m_info && m_info->GetEventProvider())
        m_info->GetEventProvider()->RemoveListener(&m_updateCommand);
    m_info = nullptr;
}

int CParamViewerConfig::GetNaturalPositionsCount() const
{
    if (!m_info)
        return -1;
    switch (m_info->GetType()) {
    case ParamType::kParamTypeBoolean:
    case ParamType::kParamTypeTwoState: return 2;
    case ParamType::kParamTypeInteger: {
        const double count = std::trunc(m_info->GetMax() - m_info->GetMin() + 1);
        // An unbounded range has no positions to count; an empty one has a single position.
        if (!std::isfinite(count))
            return -1;
        return count < 1 ? 1 : SaturatedCount(count);
    }
    default: return -1;
    }
}

void CParamViewerConfig::ApplyPositionsCount(int count)
{
    if (m_info) {
        // Only a discrete parameter has a count to cap at.
        const int natural = GetNaturalPositionsCount();
        if (natural != -1 && (count > natural || count < 0))
            count = natural;
    }
    if (count == m_positionsCount)
        return;
    m_positionsCount = count == 0 ? 1 : (count < 0 ? -1 : count);
}

void CParamViewerConfig::UpdateFromParamInfo()
{
    const int natural = GetNaturalPositionsCount();
    ApplyPositionsCount(m_positionsCount == -1 || natural != -1 ? natural : m_positionsCount);
    if (m_info) {
        m_min = m_info->GetMin();
        m_max = m_info->GetMax();
    }
    m_inverseSpan = 0.0;
    m_inverseLogRatio = 0.0;
    m_inverseMin = 0.0;
    if (m_max - m_min != 0)
        m_inverseSpan = 1.0 / (m_max - m_min);
    if (m_min != 0) {
        m_ratio = m_max / m_min;
        m_inverseMin = 1.0 / m_min;
        if (m_ratio != 1)
            m_inverseLogRatio = 1.0 / std::log(m_ratio);
    }
    Changed();
}

void CParamViewerConfig::SetReverse(bool reverse)
{
    if (reverse == m_reversed)
        return;
    m_reversed = reverse;
    m_reverseChanged.Notify();
    Changed();
}

void CParamViewerConfig::SetResponseCurveFunctions(const Velk::Math::IFunction* curve,
                                                   const Velk::Math::IFunction* inverse)
{
    if (!curve || !inverse) {
        // Half a pair cannot map both ways: take the straight line.
        Velk::Math::GetResponseCurveFunctions(kLinearCurve, m_curve, m_inverseCurve);
    } else {
        m_curve = curve;
        m_inverseCurve = inverse;
    }
    Changed();
}

void CParamViewerConfig::SetResponseCurve(int code)
{
    // Negative codes become large ones, which give the straight line.
    Velk::Math::GetResponseCurveFunctions(static_cast<unsigned>(code), m_curve, m_inverseCurve);
    Changed();
}

void CParamViewerConfig::SetLogScale(bool logScale)
{
    if (logScale == m_logScale)
        return;
    m_logScale = logScale;
    Changed();
}

void CParamViewerConfig::SetUseParameterCurve(bool use)
{
    if (use == m_useParameterCurve)
        return;
    m_useParameterCurve = use;
    Changed();
}

void CParamViewerConfig::SetZoom(double zoom)
{
    // Never below 1 (NaN included).
    const double stored = zoom >= 1.0 ? zoom : 1.0;
    if (stored == m_zoom)
        return;
    m_zoom = stored;
    m_inverseZoom = 1.0 / m_zoom;
    m_zoomOffset = (m_zoom - 1.0) * m_offset;
    m_zoomChanged.Notify();
    Changed();
}

void CParamViewerConfig::SetOffset(double offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    m_zoomOffset = (m_zoom - 1.0) * m_offset;
    m_offsetChanged.Notify();
    Changed();
}

void CParamViewerConfig::EnablePositionsZoom(bool enable)
{
    if (enable == m_positionsZoomEnabled)
        return;
    m_positionsZoomEnabled = enable;
    Changed();
}

void CParamViewerConfig::SetPositionsZoomBaseFactor(int factor)
{
    if (double(factor) == m_positionsZoomBaseFactor)
        return;
    m_positionsZoomBaseFactor = factor;
    Changed();
}

void CParamViewerConfig::SetMaxPositionsZoom(int maximum)
{
    if (double(maximum) == m_maxPositionsZoom)
        return;
    m_maxPositionsZoom = maximum;
    Changed();
}

void CParamViewerConfig::SetPositionsCount(int count)
{
    const int before = m_positionsCount;
    ApplyPositionsCount(count);
    if (m_positionsCount != before)
        Changed();
}

void CParamViewerConfig::ResetPositionsCount()
{
    SetPositionsCount(GetNaturalPositionsCount());
}

double CParamViewerConfig::GetPositionsZoomFactor() const
{
    if (!m_positionsZoomEnabled || !(m_zoom >= 1.0))
        return 1.0;
    double factor;
    if (m_positionsZoomBaseFactor > 1.0) {
        // The small allowance keeps exact powers (zoom 1000, base 10) from
        // rounding down a whole step.
        const double exponent = std::floor(std::log(m_zoom) / std::log(m_positionsZoomBaseFactor) + 1e-9);
        factor = std::pow(m_positionsZoomBaseFactor, exponent);
    } else {
        factor = std::floor(m_zoom);
    }
    if (m_maxPositionsZoom != -1.0 && factor > m_maxPositionsZoom)
        factor = m_maxPositionsZoom;
    return factor > 1.0 ? factor : 1.0;
}

int CParamViewerConfig::GetZoomedPositionsCount() const
{
    const int n = m_positionsCount;
    if (n <= 0)
        return n;
    return SaturatedCount(double(n - 1) * std::trunc(GetPositionsZoomFactor()) + 1.0);
}

double CParamViewerConfig::GetVisiblePositionsCount() const
{
    const int n = m_positionsCount;
    if (n <= 0)
        return n;
    return GetPositionsZoomFactor() * (n - 1) / m_zoom + 1.0;
}

double CParamViewerConfig::ValueToNormalized(double value) const
{
    // Values at or below 0 lie below the minimum of a positive range.
    if (UsesLogScale())
        return std::log(value > 0 ? value * m_inverseMin : 0.0) * m_inverseLogRatio;
    const IParamPositionMapper* mapper = m_info && m_useParameterCurve ? m_info->GetPositionMapper() : nullptr;
    if (mapper)
        return mapper->ValueToPosition(value);
    return (value - m_min) * m_inverseSpan;
}

double CParamViewerConfig::NormalizedToValue(double normalized) const
{
    if (UsesLogScale())
        return std::pow(m_ratio, normalized) * m_min;
    const IParamPositionMapper* mapper = m_info && m_useParameterCurve ? m_info->GetPositionMapper() : nullptr;
    if (mapper)
        return mapper->PositionToValue(normalized);
    return m_min + (m_max - m_min) * normalized;
}

double CParamViewerConfig::ValueToPosition(double value, bool clamp) const
{
    double p = m_inverseCurve->Evaluate(ValueToNormalized(value));
    if (m_reversed)
        p = 1.0 - p;
    if (m_positionsCount != -1) {
        // A single position sits at 0: no step to divide by.
        const int n = GetZoomedPositionsCount();
        p = n > 1 ? std::trunc((n - 1) * p + 0.5) / (n - 1) : 0.0;
    }
    double r = m_zoom * p - m_zoomOffset;
    // NaN passes through: callers that draw tell it apart.
    if (clamp) {
        if (r < 0.0)
            r = 0.0;
        else if (r > 1.0)
            r = 1.0;
    }
    return r;
}

double CParamViewerConfig::PositionToValue(double position) const
{
    if (!m_info)
        return 0.0;
    double u = (position + m_zoomOffset) * m_inverseZoom;
    const int n = GetZoomedPositionsCount();
    if (n > 1) {
        u = std::trunc((n - 1) * u + 0.5) / (n - 1);
        if (m_reversed)
            u = 1.0 - u;
    } else if (n == 1) {
        // The single position is the minimum, reversed or not.
        u = 0.0;
    } else if (m_reversed) {
        u = 1.0 - u;
    }
    const double v = NormalizedToValue(m_curve->Evaluate(u));
    switch (m_info->GetType()) {
    case ParamType::kParamTypeBoolean:
    case ParamType::kParamTypeTwoState: return v - m_min > (m_max - m_min) / 2 ? m_max : m_min;
    case ParamType::kParamTypeContinuous: return v;
    default:
        // Adding 0 turns the -0 that rounds from zero or a small negative into 0: a written
        // integer reads and prints as "0", never "-0".
        return (v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5)) + 0.0;
    }
}

double CParamViewerConfig::GetDefaultPosition(bool clamp) const
{
    return m_info ? ValueToPosition(m_info->GetDefault(), clamp) : 0.0;
}

double CParamViewerConfig::GetMinPosition(bool clamp) const
{
    if (!m_info)
        return 0.0;
    return ValueToPosition(m_reversed ? m_info->GetMax() : m_info->GetMin(), clamp);
}

double CParamViewerConfig::GetMaxPosition(bool clamp) const
{
    if (!m_info)
        return 0.0;
    return ValueToPosition(m_reversed ? m_info->GetMin() : m_info->GetMax(), clamp);
}

} // namespace Velk::DataModel::Controls
