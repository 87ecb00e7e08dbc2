#pragma once

#include "appengine/skinwidget/CSkinWidgetMouseTarget.h"
#include "appengine/skinwidget/GraphicsWrapper.h"
#include "gui/lightwidgets/CLightWidget.h"

namespace Velk::AppEngine {

// The root light widget of a hosted skin: the skin's widgets are placed in
// it, its drawer is the exchangeable background, and its mouse target runs
// the skin's right-click action.
class CInternalSkinLightWidget : public Velk::GUI::CLightWidget
{
public:
    CInternalSkinLightWidget();
    ~CInternalSkinLightWidget() override;

    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_background; }
    Velk::GUI::IMouseTarget& GetMouseTarget() override { return m_rightClick; }

    GraphicsWrapper& GetBackgroundWrapper() { return m_background; }
    CSkinWidgetMouseTarget& GetRightClickTarget() { return m_rightClick; }

    // Makes the drawer the background (owned) and destroys the previous one.
    void ReplaceBackground(Velk::Graphics::I2DGraphics* drawer);

private:
    GraphicsWrapper m_background;
    CSkinWidgetMouseTarget m_rightClick;
};

} // namespace Velk::AppEngine
