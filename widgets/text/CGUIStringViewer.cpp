#include "widgets/text/CGUIStringViewer.h"

namespace Velk::DataModel::GUIWidgets {

CGUIStringViewer::CGUIStringViewer(Velk::DataModel::Objects::IConstCaptureStringObject* string, bool transparent,
                                   bool fit)
    : m_viewer(string), m_text(&m_viewer, fit)
{
    m_text.SetTransparent(transparent);
    ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer()
{
    DisconnectGraphics();
}

CGUIStringEditableViewer::CGUIStringEditableViewer(Velk::DataModel::Objects::ICaptureStringObject* string,
                                                   bool transparent, bool fit)
    : m_control(string), m_text(&m_control, fit), m_mouse(&CLightWidget::GetUserMouseTarget(), *this)
{
    m_text.SetTransparent(transparent);
    SetMouseSensitive(true);
    ConnectGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer()
{
    DisconnectGraphics();
}

CGUIStringEditableViewer::CMouseEvents::CMouseEvents(Velk::GUI::IMouseTarget* inner, CGUIStringEditableViewer& widget)
    : CMouseTarget(inner), m_widget(widget)
{
}

CGUIStringEditableViewer::CMouseEvents::~CMouseEvents()
{
    m_dialog.reset();
}

void CGUIStringEditableViewer::CMouseEvents::OpenEditor(const Velk::GUI::IMouseEvent& event)
{
    OpenStringFineEditDialog(m_dialog, m_widget, m_widget.m_control, WidgetToScreenPoint(m_widget, event.GetPosition()));
}

bool CGUIStringEditableViewer::CMouseEvents::OnClick(const Velk::GUI::IMouseEvent& event)
{
    if (m_singleClick)
        OpenEditor(event);
    return CMouseTarget::OnClick(event);
}

bool CGUIStringEditableViewer::CMouseEvents::OnDoubleClick(const Velk::GUI::IMouseEvent& event)
{
    if (!m_singleClick)
        OpenEditor(event);
    return CMouseTarget::OnDoubleClick(event);
}

bool CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(const Velk::GUI::IMouseEvent&)
{
    Velk::DataModel::Controls::CStringControl& control = m_widget.m_control;
    control.BeginCapture();
    control.SetValue(control.GetInfo().GetDefaultValue());
    control.EndCapture();
    return true;
}

} // namespace Velk::DataModel::GUIWidgets
