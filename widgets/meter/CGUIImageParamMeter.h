#pragma once

// A read-only film-strip picture of a parameter: the frame follows the
// position, the strip whether the widget is enabled.
#include "widgets/composition/CInactiveWidgetState.h"
#include "widgets/composition/TParamFilmStripGraphics.h"
#include "widgets/controls/CParamControl.h"
#include "gui/lightwidgets/CLightWidget.h"

namespace Velk::DataModel::GUIWidgets {

class CGUIImageParamMeterGraphics
    : public TParamFilmStripGraphics<InactiveWidget::EStateValue, InactiveWidget::kStateCount>
{
public:
    using TParamFilmStripGraphics::TParamFilmStripGraphics;

    // Unless the positions are kept, the viewer gets one position per frame.
    void SetImagesCount(int32_t count);
    void SetKeepPositions(bool keep) { m_keepPositions = keep; }
    bool GetKeepPositions() const { return m_keepPositions; }

private:
    bool m_keepPositions = false;
};

class CGUIImageParamMeter : public Velk::GUI::CLightWidget
{
public:
    explicit CGUIImageParamMeter(Velk::DataModel::Objects::IConstCaptureParamObject* param = nullptr);
    ~CGUIImageParamMeter() override;

    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

    Velk::DataModel::Controls::CParamViewer& GetViewer() { return m_viewer; }
    CInactiveWidgetState& GetInactiveState() { return m_state; }
    CGUIImageParamMeterGraphics& GetMeterGraphics() { return m_graphics; }

private:
    Velk::DataModel::Controls::CParamViewer m_viewer;
    CInactiveWidgetState m_state;
    CGUIImageParamMeterGraphics m_graphics;
};

} // namespace Velk::DataModel::GUIWidgets
