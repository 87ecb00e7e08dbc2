#pragma once

#include "datamodel/capture/CCaptureParam.h"
#include "widgets/controls/CParamTextControl.h"
#include "widgets/plots/PlotDrawing.h"
#include "graphics/drawers/CTextDrawer.h"

namespace Velk::Graphics {
class IFont;
class IFontDescription;
} // namespace Velk::Graphics

namespace Velk::DataModel::Controls {
class IParamViewerConfig;
}

namespace Velk::DataModel::GUIWidgets {

// The drawer of a ruler: the value labels of one axis configuration (not
// owned) at the positions of its value grid, each formatted as the axis
// parameter formats its own values, through a private parameter that takes
// the axis' description and each label's value in turn.
class CGUIRulerGraphics : public CPlotGraphicsBase
{
public:
    explicit CGUIRulerGraphics(Velk::DataModel::Controls::IParamViewerConfig& config);
    ~CGUIRulerGraphics() override;

    // Labels stacked from bottom to top instead of from left to right.
    void SetVertical(bool vertical) { SetOption(m_vertical, vertical); }
    bool IsVertical() const { return m_vertical; }
    // Pixels kept free at both ends of the ruler's length.
    void SetMargin(int margin) { SetOption(m_margin, margin); }
    int GetMargin() const { return m_margin; }
    // Each label centred on its position along the ruler.
    void SetCenterLabels(bool center) { SetOption(m_centerLabels, center); }
    bool IsCenteringLabels() const { return m_centerLabels; }
    void SetTextColor(const Velk::Graphics::CColor3& color);
    // A new font made from the description; redraws in any case.
    void SetFont(const Velk::Graphics::IFontDescription& description);
    const Velk::Graphics::IFont* GetFont() const { return m_textDrawer.GetFont(); }
    // Makes the drawer as high as one line of label text.
    void FitToText();

    // What the skin configures: the value format of the labels and the text
    // options (alignment, case, truncation) of the drawer that writes them.
    Velk::DataModel::Controls::CParamTextViewer& GetLabelText() { return m_labelText; }
    Velk::Graphics::CTextDrawer& GetTextDrawer() { return m_textDrawer; }

    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    bool SetOpacity(double opacity) override { return m_textDrawer.SetOpacity(opacity); }
    void SetScaleFactor(double scale) override { m_textDrawer.SetScaleFactor(scale); }

private:
    // Sets the label parameter to the value of position p and draws its text
    // `along` pixels from the near end.
    void DrawLabel(Velk::Graphics::IDrawSurface& surface, double p, int along, int verticalShift);

    Velk::DataModel::Controls::IParamViewerConfig& m_config;
    bool m_vertical = false;
    Velk::DataModel::Objects::CCaptureParam m_labelParam;
    Velk::DataModel::Controls::CParamTextViewer m_labelText;
    Velk::Graphics::CTextDrawer m_textDrawer;
    int m_margin = 0;
    bool m_centerLabels = true;
};

} // namespace Velk::DataModel::GUIWidgets
