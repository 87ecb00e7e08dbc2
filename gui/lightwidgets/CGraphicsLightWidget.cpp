#include "gui/lightwidgets/CGraphicsLightWidget.h"

#include "gui/windows/GUIUtilities.h"

namespace Velk::GUI::LightWidgets {

CGraphicsLightWidget::CGraphicsLightWidget(Velk::Graphics::I2DGraphics* drawer, bool owned) : m_drawer(drawer, owned)
{
    ConnectGraphics();
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
    DisconnectGraphics();
}

CTextLightWidget::CTextLightWidget(bool transparent, bool fit) : m_text(""), m_textDrawer(&m_text, fit)
{
    m_textDrawer.SetTransparent(transparent);
    m_textDrawer.SetBackgroundColor(GetSystemColor(3));
    m_textDrawer.SetTextColor(GetSystemColor(0));
    ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
    DisconnectGraphics();
}

CBitmapLightWidget::CBitmapLightWidget()
{
    ConnectGraphics();
}

CBitmapLightWidget::~CBitmapLightWidget()
{
    DisconnectGraphics();
}

} // namespace Velk::GUI::LightWidgets
