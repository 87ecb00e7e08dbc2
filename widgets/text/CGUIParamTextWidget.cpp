#include "widgets/text/CGUIParamTextWidget.h"

#include "gui/windows/GUIUtilities.h"

namespace Velk::DataModel::GUIWidgets {

namespace {

constexpr int kWindowTextColour = 0;
constexpr int kWindowColour = 3;

} // namespace

CGUIParamTextWidget::CGUIParamTextWidget(Velk::DataModel::Objects::IConstCaptureParamObject* param, bool fit)
    : m_viewer(param), m_text(&m_viewer, fit)
{
    m_text.SetBackgroundColor(Velk::GUI::GetSystemColor(kWindowColour));
    m_text.SetTextColor(Velk::GUI::GetSystemColor(kWindowTextColour));
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget()
{
    DisconnectGraphics();
}

CGUIParamTextControl::CGUIParamTextControl(Velk::DataModel::Objects::ICaptureParamObject* param,
                                           Velk::System::ITimerProvider* timers, bool transparent, bool fit)
    : m_control(param), m_viewer(param), m_state(*this), m_graphics(&m_viewer, m_state, fit),
      m_input(*this, m_state, m_control, timers)
{
    SetFocusOnHover(true);
    SetMouseSensitive(true);
    ConnectGraphics();
    Velk::Graphics::CTextDrawer& text = m_graphics.GetTextDrawer();
    text.SetTransparent(transparent);
    text.SetBackgroundColor(Velk::GUI::GetSystemColor(kWindowColour));
    const Velk::Graphics::CColor3 colour = Velk::GUI::GetSystemColor(kWindowTextColour);
    text.SetTextColor(colour);
    for (int32_t state = 0; state < PushableWidget::kStateCount; ++state)
        m_graphics.SetStateTextColor(state, colour);
}

CGUIParamTextControl::~CGUIParamTextControl()
{
    DisconnectGraphics();
}

void CGUIParamTextControl::Connect(Velk::DataModel::Objects::ICaptureParamObject* param)
{
    m_control.Connect(param);
    m_viewer.Connect(param);
}

} // namespace Velk::DataModel::GUIWidgets
