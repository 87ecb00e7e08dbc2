#pragma once

// Light widgets that only show something: any drawer, a text, an image.
// Each answers GetGraphics with a drawer it holds; the rest is the base's.
#include "datamodel/capture/CCaptureText.h"
#include "graphics/drawers/CImageGraphics.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/lightwidgets/CLightWidget.h"

namespace Velk::GUI::LightWidgets {

class CGraphicsLightWidget : public CLightWidget
{
public:
    // An owned drawer goes with the widget.
    CGraphicsLightWidget(Velk::Graphics::I2DGraphics* drawer, bool owned);
    ~CGraphicsLightWidget() override;

    Velk::Graphics::I2DGraphics* GetGraphics() override { return m_drawer.Get(); }

private:
    Velk::Core::TOwnership<Velk::Graphics::I2DGraphics> m_drawer;
};

// A text in the window text colour on the window background (none when
// transparent); with fit the widget's size follows the text.
class CTextLightWidget : public CLightWidget
{
public:
    CTextLightWidget(bool transparent, bool fit);
    ~CTextLightWidget() override;

    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_textDrawer; }

    // Set by the widget's creator.
    Velk::DataModel::CCaptureText m_text;
    Velk::Graphics::CTextDrawer m_textDrawer;
};

// Draws nothing until its image drawer gets an image.
class CBitmapLightWidget : public CLightWidget
{
public:
    CBitmapLightWidget();
    ~CBitmapLightWidget() override;

    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_imageDrawer; }

    // Set by the widget's creator.
    Velk::Graphics::CImageGraphics m_imageDrawer;
};

} // namespace Velk::GUI::LightWidgets
