#include "widgets/controls/CFunctionViewers.h"

#include "datamodel/objects/ICurveInfo.h"
#include "math/functions/IFunction.h"

namespace Velk::DataModel::Controls {

using Velk::DataModel::Objects::IConstCaptureCurveObject;
using Velk::DataModel::Objects::IConstCaptureSurfaceObject;
using Velk::DataModel::Objects::IConstCurveInfo;
using Velk::DataModel::Objects::IConstParamInfo;
using Velk::DataModel::Objects::IConstSurfaceInfo;

namespace {

// The description of the function's axis i (X, Y, then Z).
const IConstParamInfo* AxisInfo(const IConstCurveInfo& info, int i)
{
    return i == 0 ? info.GetXInfo() : info.GetYInfo();
}

const IConstParamInfo* AxisInfo(const IConstSurfaceInfo& info, int i)
{
    return i == 0 ? info.GetXInfo() : (i == 1 ? info.GetYInfo() : info.GetZInfo());
}

} // namespace

template <class TObject, int N>
TFunctionViewer<TObject, N>::TFunctionViewer()
    : m_updateCommand(this, &TFunctionViewer::Update)
    , m_beginCommand(this, &TFunctionViewer::OnCaptureBegin)
    , m_endCommand(this, &TFunctionViewer::OnCaptureEnd)
{
    for (int i = 0; i < N; ++i) {
        m_configCommands[i].Set(this, &TFunctionViewer::OnConfigChanged);
        m_zoomCommands[i].Set(this, &TFunctionViewer::OnZoomChanged);
        m_configs[i].GetChangedEvent().AddListener(&m_configCommands[i]);
        m_configs[i].GetZoomChangedEvent().AddListener(&m_zoomCommands[i]);
    }
}

template <class TObject, int N>
TFunctionViewer<TObject, N>::~TFunctionViewer()
{
    SetObject(nullptr);
    for (int i = 0; i < N; ++i) {
        m_configs[i].GetChangedEvent().RemoveListener(&m_configCommands[i]);
        m_configs[i].GetZoomChangedEvent().RemoveListener(&m_zoomCommands[i]);
    }
}

template <class TObject, int N>
void TFunctionViewer<TObject, N>::SetObject(TObject* object)
{
    if (m_object) {
        m_object->GetValueChangedEventProvider().RemoveListener(&m_updateCommand);
        m_object->GetBeginCaptureEventProvider().RemoveListener(&m_beginCommand);
        m_object->GetEndCaptureEventProvider().RemoveListener(&m_endCommand);
    }
    m_object = object;
    if (!m_object) {
        for (CParamViewerConfig& config : m_configs)
            config.Disconnect();
        return;
    }
    m_object->GetValueChangedEventProvider().AddListener(&m_updateCommand);
    m_object->GetBeginCaptureEventProvider().AddListener(&m_beginCommand);
    m_object->GetEndCaptureEventProvider().AddListener(&m_endCommand);
    for (int i = 0; i < N; ++i)
        m_configs[i].SetParamInfo(AxisInfo(m_object->GetInfo(), i));
    m_functionChanged.Notify();
}

template <class TObject, int N>
void TFunctionViewer<TObject, N>::ResetAllPositionsCounts()
{
    for (CParamViewerConfig& config : m_configs)
        config.ResetPositionsCount();
}

template class TFunctionViewer<IConstCaptureCurveObject, 2>;
template class TFunctionViewer<IConstCaptureSurfaceObject, 3>;

CCurveViewer::CCurveViewer(IConstCaptureCurveObject* curve)
{
    SetCurve(curve);
}

void CCurveViewer::SetVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    m_displayChanged.Notify();
    m_functionChanged.Notify();
}

double CCurveViewer::GetCurvePosition(double xPosition, bool clamp) const
{
    if (!m_object)
        return m_configs[1].GetDefaultPosition(true);
    const double x = m_configs[0].PositionToValue(xPosition);
    return m_configs[1].ValueToPosition(m_object->GetValue().Evaluate(x), clamp);
}

CSurfaceViewer::CSurfaceViewer(IConstCaptureSurfaceObject* surface)
{
    SetSurface(surface);
}

double CSurfaceViewer::GetSurfacePosition(double xPosition, double yPosition, bool clamp) const
{
    if (!m_object)
        return 0.0;
    const double x = m_configs[0].PositionToValue(xPosition);
    const double y = m_configs[1].PositionToValue(yPosition);
    return m_configs[2].ValueToPosition(m_object->GetValue().Evaluate(x, y), clamp);
}

} // namespace Velk::DataModel::Controls
