#pragma once

// The XY curves graph: two model curves at a common parameter, one across
// and one upwards.
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/CXYCurvesGraphics.h"
#include "widgets/plotwidgets/TPlotWidget.h"

namespace Velk::DataModel::GUIWidgets {

struct CXYCurvesParts
{
    CXYCurvesParts(Velk::DataModel::Objects::IConstCaptureCurveObject* xCurve,
                   Velk::DataModel::Objects::IConstCaptureCurveObject* yCurve)
        : xViewer(xCurve), yViewer(yCurve), drawer(xViewer, yViewer)
    {
    }
    Velk::DataModel::Controls::CCurveViewer xViewer;
    Velk::DataModel::Controls::CCurveViewer yViewer;
    CXYCurvesGraphics drawer;
};

class CXYCurvesViewer : public TPlotWidget<CXYCurvesParts>
{
public:
    explicit CXYCurvesViewer(Velk::DataModel::Objects::IConstCaptureCurveObject* xCurve = nullptr,
                             Velk::DataModel::Objects::IConstCaptureCurveObject* yCurve = nullptr);
    ~CXYCurvesViewer() override;

    Velk::DataModel::Controls::CCurveViewer& GetXCurveViewer() { return m_parts.xViewer; }
    Velk::DataModel::Controls::CCurveViewer& GetYCurveViewer() { return m_parts.yViewer; }
    // Each curve's axes under "x_curve." and "y_curve.", then the drawer's
    // options.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element, double scale);
};

} // namespace Velk::DataModel::GUIWidgets
