#pragma once

// Invisible areas whose pointer position drives parameters: the XY pad,
// and the zoom selector that also drags out a rectangle to zoom a graph
// into.
#include "core/events/TIArgCommand.h"
#include "widgets/composition/C2DEmptyGraphics.h"
#include "widgets/controls/CParamControl.h"
#include "gui/lightwidgets/CLightWidget.h"

#include <cstdint>

namespace Velk::DataModel::GUIWidgets {

// Every move over the area writes x (0 at the left column, 1 at the right)
// and y (0 at the bottom row, 1 at the top); no capture.
class CMouseCoordinatesMouseControl : public Velk::GUI::CMouseTarget
{
public:
    CMouseCoordinatesMouseControl(Velk::GUI::IMouseTarget* inner, Velk::Graphics::IConst2DSize& size,
                                  Velk::DataModel::Controls::IParamControl& x,
                                  Velk::DataModel::Controls::IParamControl& y)
        : CMouseTarget(inner), m_size(size), m_x(x), m_y(y)
    {
    }

    bool OnMouseMove(const Velk::GUI::IMouseEvent& event) override;

protected:
    Velk::Graphics::IConst2DSize& m_size;
    Velk::DataModel::Controls::IParamControl& m_x;
    Velk::DataModel::Controls::IParamControl& m_y;
};

class CGUIParamMouseCoordinates : public Velk::GUI::CLightWidget
{
public:
    explicit CGUIParamMouseCoordinates(Velk::DataModel::Objects::ICaptureParamObject* x = nullptr,
                                       Velk::DataModel::Objects::ICaptureParamObject* y = nullptr);
    ~CGUIParamMouseCoordinates() override;

    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouse; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
    Velk::DataModel::Controls::CParamControl& GetXControl() { return m_x; }
    Velk::DataModel::Controls::CParamControl& GetYControl() { return m_y; }

private:
    Velk::DataModel::Controls::CParamControl m_x;
    Velk::DataModel::Controls::CParamControl m_y;
    Velk::Graphics::C2DEmptyGraphics m_drawer;
    CMouseCoordinatesMouseControl m_mouse;
};

} // namespace Velk::DataModel::GUIWidgets

namespace Velk::Graphics {

// A one-pixel outline of its size, on the pixel centres.
class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
    void SetColor(uint8_t r, uint8_t g, uint8_t b);
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint&) override { return false; }
    bool SetOpacity(double opacity) override
    {
        m_alpha = opacity;
        return true;
    }
    bool IsTransparent() override { return true; }

private:
    uint8_t m_color[3] = {255, 255, 255};
    double m_alpha = 1.0;
};

} // namespace Velk::Graphics

namespace Velk::DataModel::GUIWidgets {

// The selection outline over the whole pad, which it hits everywhere.
class CGUIXYZoomSelectorGraphics : public Velk::Graphics::C2DGraphicsBase
{
public:
    CGUIXYZoomSelectorGraphics();
    ~CGUIXYZoomSelectorGraphics() override;

    // Redraws the old and the new selection when either moved or resized.
    void SetSelection(const Velk::Core::C2DRectangle& selection);
    Velk::Core::C2DRectangle GetSelection() const;
    Velk::Graphics::C2DRectangleGraphics& GetRectangle() { return m_rectangle; }

    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override { return m_rectangle.SetOpacity(opacity); }
    bool IsTransparent() override { return true; }

private:
    void Forward(const Velk::Core::C2DRectangle& area);

    Velk::Graphics::C2DRectangleGraphics m_rectangle;
    Velk::Core::C2DPoint m_position;
    Velk::Core::TArgCommand<CGUIXYZoomSelectorGraphics, const Velk::Core::C2DRectangle&> m_forward;
};

class CGUIXYZoomSelector;

class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl
{
public:
    CGUIXYZoomSelectorMouseControl(Velk::GUI::IMouseTarget* inner, CGUIXYZoomSelector& pad);

    bool OnButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnButtonUp(const Velk::GUI::IMouseEvent& event) override;
    bool KeepsMouseDrag(const Velk::GUI::IMouseEvent& event) override;
    bool KeepsMouseDrag() override { return m_selecting || CMouseCoordinatesMouseControl::KeepsMouseDrag(); }
    bool OnRightButtonDown(const Velk::GUI::IMouseEvent& event) override;
    bool OnRightButtonUp(const Velk::GUI::IMouseEvent& event) override;

    void SetResetModifierKey(int32_t modifier) { m_resetModifier = modifier; }
    bool IsSelecting() const { return m_selecting; }

    // From the anchor a to the point p, both pixels included when dragged
    // right and down, only those strictly between otherwise.
    static Velk::Core::C2DRectangle SelectionRect(const Velk::Core::C2DPoint& a, const Velk::Core::C2DPoint& p);

private:
    void Zoom(Velk::Core::C2DPoint p);

    CGUIXYZoomSelector& m_pad;
    Velk::Core::C2DPoint m_anchor;
    bool m_selecting = false;
    int32_t m_resetModifier = 0;
};

class CGUIXYZoomSelector : public Velk::GUI::CLightWidget
{
public:
    using Param = Velk::DataModel::Objects::ICaptureParamObject;

    explicit CGUIXYZoomSelector(Param* x = nullptr, Param* y = nullptr, Param* xZoom = nullptr,
                                Param* yZoom = nullptr, Param* xOffset = nullptr, Param* yOffset = nullptr);
    ~CGUIXYZoomSelector() override;

    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouse; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }

    Velk::DataModel::Controls::CParamControl& GetXControl() { return m_x; }
    Velk::DataModel::Controls::CParamControl& GetYControl() { return m_y; }
    Velk::DataModel::Controls::CParamControl& GetXZoomControl() { return m_xZoom; }
    Velk::DataModel::Controls::CParamControl& GetYZoomControl() { return m_yZoom; }
    Velk::DataModel::Controls::CParamControl& GetXOffsetControl() { return m_xOffset; }
    Velk::DataModel::Controls::CParamControl& GetYOffsetControl() { return m_yOffset; }
    CGUIXYZoomSelectorGraphics& GetSelectorGraphics() { return m_drawer; }
    CGUIXYZoomSelectorMouseControl& GetMouseControl() { return m_mouse; }

    // The zoom and offset controls, in the order they are captured.
    Velk::DataModel::Controls::CParamControl* const* GetViewControls() const { return m_view; }

private:
    Velk::DataModel::Controls::CParamControl m_x;
    Velk::DataModel::Controls::CParamControl m_y;
    Velk::DataModel::Controls::CParamControl m_xZoom;
    Velk::DataModel::Controls::CParamControl m_yZoom;
    Velk::DataModel::Controls::CParamControl m_xOffset;
    Velk::DataModel::Controls::CParamControl m_yOffset;
    Velk::DataModel::Controls::CParamControl* m_view[4];
    CGUIXYZoomSelectorGraphics m_drawer;
    CGUIXYZoomSelectorMouseControl m_mouse;
};

} // namespace Velk::DataModel::GUIWidgets
