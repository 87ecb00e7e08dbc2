#pragma once

// The shape of the widgets that only show a plot: a light widget over a
// group of parts (the binding objects first, then the drawer that reads
// them), built before the widget listens to the drawer and destroyed after it
// stopped listening. Plots take no mouse input of their own.
#include "gui/lightwidgets/CLightWidget.h"

#include <utility>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::DataModel::Controls {
class ICurveViewer;
}

namespace Velk::DataModel::GUIWidgets {

// TParts holds a member `drawer`; its other members come first.
template <class TParts>
class TPlotWidget : public Velk::GUI::CLightWidget
{
public:
    TPlotWidget(const TPlotWidget&) = delete;
    TPlotWidget& operator=(const TPlotWidget&) = delete;
    ~TPlotWidget() override { DisconnectGraphics(); }

    Velk::Graphics::I2DGraphics* GetGraphics() final { return &m_parts.drawer; }
    auto& GetDrawer() { return m_parts.drawer; }

protected:
    template <class... TArgs>
    explicit TPlotWidget(TArgs&&... args) : m_parts(std::forward<TArgs>(args)...)
    {
        ConnectGraphics();
        SetMouseSensitive(false);
    }

    TParts m_parts;
};

// The options of a curve's axes and its orientation under a prefix: the
// display attributes with "x_" and "y_", and "orientation" "vertical".
void ApplyCurveViewerAttributes(Velk::DataModel::Controls::ICurveViewer& viewer,
                                const Velk::Containers::IConstNamedAttributes& element, const char* prefix = "");

} // namespace Velk::DataModel::GUIWidgets
