#pragma once

// The graduations of a curve graph taken from the curve's own axes: a grid
// over both, and a ruler per axis.
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/CGUIRulerGraphics.h"
#include "widgets/plots/CGridGraphics.h"
#include "widgets/plotwidgets/TPlotWidget.h"

namespace Velk::DataModel::GUIWidgets {

struct CCurveGridParts
{
    explicit CCurveGridParts(Velk::DataModel::Objects::IConstCaptureCurveObject* curve)
        : viewer(curve), drawer(viewer.GetXConfig(), viewer.GetYConfig())
    {
    }
    Velk::DataModel::Controls::CCurveViewer viewer;
    CGridGraphics drawer;
};

// The ruler of the curve's x axis (horizontal) or y axis (vertical).
struct CCurveRulerParts
{
    CCurveRulerParts(Velk::DataModel::Objects::IConstCaptureCurveObject* curve, bool yAxis);
    Velk::DataModel::Controls::CCurveViewer viewer;
    CGUIRulerGraphics drawer;
};

class CGUICurveGridViewer : public TPlotWidget<CCurveGridParts>
{
public:
    explicit CGUICurveGridViewer(Velk::DataModel::Objects::IConstCaptureCurveObject* curve = nullptr);
    ~CGUICurveGridViewer() override;

    Velk::DataModel::Controls::CCurveViewer& GetCurveViewer() { return m_parts.viewer; }
    // The curve's axes and the grid's options as a grid reads them: pen
    // styles, sub-division counts and line widths (one pixel when not given)
    // times the skin's scale, so the lines widen with the rest of the skin.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element, double scale);
};

class CGUIXCurveRuler : public TPlotWidget<CCurveRulerParts>
{
public:
    explicit CGUIXCurveRuler(Velk::DataModel::Objects::IConstCaptureCurveObject* curve = nullptr);
    ~CGUIXCurveRuler() override;

    Velk::DataModel::Controls::CCurveViewer& GetCurveViewer() { return m_parts.viewer; }
    // The curve's axes, "h_margin" (not scaled) and "text_h_align".
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element);
};

class CGUIYCurveRuler : public TPlotWidget<CCurveRulerParts>
{
public:
    explicit CGUIYCurveRuler(Velk::DataModel::Objects::IConstCaptureCurveObject* curve = nullptr);
    ~CGUIYCurveRuler() override;

    Velk::DataModel::Controls::CCurveViewer& GetCurveViewer() { return m_parts.viewer; }
    // The curve's axes, "v_margin" (not scaled) and "text_v_align".
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element);
};

} // namespace Velk::DataModel::GUIWidgets
