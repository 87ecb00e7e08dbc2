#include "appengine/skinwidget/CInternalSkinLightWidget.h"

namespace Velk::AppEngine {

CInternalSkinLightWidget::CInternalSkinLightWidget() : m_rightClick(&CLightWidget::GetMouseTarget())
{
    ConnectGraphics();
}

CInternalSkinLightWidget::~CInternalSkinLightWidget()
{
    DisconnectGraphics();
    delete m_background.SetDrawer(nullptr);
}

void CInternalSkinLightWidget::ReplaceBackground(Velk::Graphics::I2DGraphics* drawer)
{
    Velk::Graphics::I2DGraphics* previous = m_background.SetDrawer(drawer);
    if (previous != drawer)
        delete previous;
}

} // namespace Velk::AppEngine
