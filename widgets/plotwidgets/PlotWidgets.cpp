// The constructors, destructors and skin options of the plot widgets.
#include "widgets/controls/ControlAttributes.h"
#include "widgets/plots/PlotAttributes.h"
#include "widgets/plotwidgets/CGUIColorScaleViewer.h"
#include "widgets/plotwidgets/CGUICurveGridViewer.h"
#include "widgets/plotwidgets/CGUICurveOverTimeColorMap.h"
#include "widgets/plotwidgets/CGUICurveViewer.h"
#include "widgets/plotwidgets/CGUIGrid.h"
#include "widgets/plotwidgets/CGUIRuler.h"
#include "widgets/plotwidgets/CGUISurfaceColorMap.h"
#include "widgets/plotwidgets/CXYCurvesViewer.h"

#include <string>

namespace Velk::DataModel::GUIWidgets {

using Velk::Containers::IConstNamedAttributes;
using Velk::DataModel::Controls::ApplyViewerConfigAttributes;
using Velk::DataModel::Controls::CPrefixedAttributes;
using Velk::DataModel::Objects::IConstCaptureCurveObject;
using Velk::DataModel::Objects::IConstCaptureSurfaceObject;

namespace {

bool IsVertical(const IConstNamedAttributes& element)
{
    return CPrefixedAttributes(element).Is("orientation", "vertical");
}

} // namespace

void ApplyCurveViewerAttributes(Velk::DataModel::Controls::ICurveViewer& viewer, const IConstNamedAttributes& element,
                                const char* prefix)
{
    const std::string start(prefix ? prefix : "");
    ApplyViewerConfigAttributes(viewer.GetXConfig(), element, (start + "x_").c_str());
    ApplyViewerConfigAttributes(viewer.GetYConfig(), element, (start + "y_").c_str());
    viewer.SetVertical(CPrefixedAttributes(element, start.c_str()).Is("orientation", "vertical"));
}

// Curve graph

CGUICurveViewer::CGUICurveViewer(IConstCaptureCurveObject* curve) : TPlotWidget(curve) {}

CGUICurveViewer::~CGUICurveViewer() = default;

void CGUICurveViewer::ApplyOptions(const IConstNamedAttributes& element, double scale)
{
    ApplyCurveViewerAttributes(m_parts.viewer, element);
    ApplyCurveGraphOptions(m_parts.drawer, element, scale);
}

// XY curves

CXYCurvesViewer::CXYCurvesViewer(IConstCaptureCurveObject* xCurve, IConstCaptureCurveObject* yCurve)
    : TPlotWidget(xCurve, yCurve)
{
}

CXYCurvesViewer::~CXYCurvesViewer() = default;

void CXYCurvesViewer::ApplyOptions(const IConstNamedAttributes& element, double scale)
{
    ApplyCurveViewerAttributes(m_parts.xViewer, element, "x_curve.");
    ApplyCurveViewerAttributes(m_parts.yViewer, element, "y_curve.");
    ApplyXYCurvesOptions(m_parts.drawer, element, scale);
}

// Grid

CGUIGrid::CGUIGrid() = default;

CGUIGrid::~CGUIGrid() = default;

void CGUIGrid::SetXParamInfo(const Velk::DataModel::Objects::IConstParamInfo* info)
{
    m_parts.x.SetParamInfo(info);
    m_parts.drawer.SetXEnabled(info != nullptr);
}

void CGUIGrid::SetYParamInfo(const Velk::DataModel::Objects::IConstParamInfo* info)
{
    m_parts.y.SetParamInfo(info);
    m_parts.drawer.SetYEnabled(info != nullptr);
}

void CGUIGrid::ApplyOptions(const IConstNamedAttributes& element, double scale)
{
    ApplyViewerConfigAttributes(m_parts.x, element, "x_");
    ApplyViewerConfigAttributes(m_parts.y, element, "y_");
    ApplyGridOptions(m_parts.drawer, element, scale);
}

// Ruler

CGUIRuler::CGUIRuler() = default;

CGUIRuler::~CGUIRuler() = default;

void CGUIRuler::ApplyOptions(const IConstNamedAttributes& element, double scale)
{
    ApplyViewerConfigAttributes(m_parts.config, element);
    ApplyRulerOptions(m_parts.drawer, element, scale);
}

// Colour scale

CGUIColorScaleViewer::CGUIColorScaleViewer() = default;

CGUIColorScaleViewer::~CGUIColorScaleViewer() = default;

void CGUIColorScaleViewer::ApplyOptions(const IConstNamedAttributes& element)
{
    ApplyViewerConfigAttributes(m_parts.config, element);
    m_parts.drawer.SetVertical(IsVertical(element) ? 1 : 0);
}

// Curve grid and curve rulers

CCurveRulerParts::CCurveRulerParts(IConstCaptureCurveObject* curve, bool yAxis)
    : viewer(curve), drawer(yAxis ? viewer.GetYConfig() : viewer.GetXConfig())
{
    drawer.SetVertical(yAxis);
}

CGUICurveGridViewer::CGUICurveGridViewer(IConstCaptureCurveObject* curve) : TPlotWidget(curve) {}

CGUICurveGridViewer::~CGUICurveGridViewer() = default;

void CGUICurveGridViewer::ApplyOptions(const IConstNamedAttributes& element, double scale)
{
    ApplyCurveViewerAttributes(m_parts.viewer, element);
    ApplyGridOptions(m_parts.drawer, element, scale);
}

CGUIXCurveRuler::CGUIXCurveRuler(IConstCaptureCurveObject* curve) : TPlotWidget(curve, false) {}

CGUIXCurveRuler::~CGUIXCurveRuler() = default;

void CGUIXCurveRuler::ApplyOptions(const IConstNamedAttributes& element)
{
    ApplyCurveViewerAttributes(m_parts.viewer, element);
    ApplyCurveRulerOptions(m_parts.drawer, element, false);
}

CGUIYCurveRuler::CGUIYCurveRuler(IConstCaptureCurveObject* curve) : TPlotWidget(curve, true) {}

CGUIYCurveRuler::~CGUIYCurveRuler() = default;

void CGUIYCurveRuler::ApplyOptions(const IConstNamedAttributes& element)
{
    ApplyCurveViewerAttributes(m_parts.viewer, element);
    ApplyCurveRulerOptions(m_parts.drawer, element, true);
}

// Surface colour map

CGUISurfaceColorMap::CGUISurfaceColorMap(IConstCaptureSurfaceObject* surface) : TPlotWidget(surface) {}

CGUISurfaceColorMap::~CGUISurfaceColorMap() = default;

void CGUISurfaceColorMap::ApplyOptions(const IConstNamedAttributes& element)
{
    ApplyViewerConfigAttributes(m_parts.viewer.GetXConfig(), element, "x_");
    ApplyViewerConfigAttributes(m_parts.viewer.GetYConfig(), element, "y_");
    ApplyViewerConfigAttributes(m_parts.viewer.GetZConfig(), element, "z_");
    ApplySurfaceColorMapOptions(m_parts.drawer, element);
}

// Curve over time

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(Velk::System::ITimerProvider* timers,
                                                     IConstCaptureCurveObject* curve,
                                                     Velk::System::IPerformanceClock* clock)
    : TPlotWidget(timers, curve, clock)
{
    SetRefreshPeriod(CCurveOverTimeRefreshTimer::kDefaultPeriodMs);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap() = default;

void CGUICurveOverTimeColorMap::ApplyOptions(const IConstNamedAttributes& element)
{
    ApplyViewerConfigAttributes(m_parts.viewer.GetXConfig(), element, "y_");
    ApplyViewerConfigAttributes(m_parts.viewer.GetYConfig(), element, "z_");
    ApplyCurveOverTimeOptions(m_parts.drawer, element);
}

} // namespace Velk::DataModel::GUIWidgets
