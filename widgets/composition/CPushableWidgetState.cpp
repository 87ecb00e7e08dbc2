#include "widgets/composition/CPushableWidgetState.h"

#include "gui/lightwidgets/ILightWidget.h"

namespace Velk::DataModel::GUIWidgets {

using namespace PushableWidget;

CPushableWidgetState::CPushableWidgetState(Velk::GUI::ILightWidget& widget)
    : m_widget(widget), m_updateCommand(this, &CPushableWidgetState::Update)
{
    // Stored before anybody listens: only changes are told.
    SetValue(Normal);
    m_widget.GetStateValue().GetValueChangedEventProvider().AddListener(&m_updateCommand);
    Update();
}

CPushableWidgetState::~CPushableWidgetState()
{
    m_widget.GetStateValue().GetValueChangedEventProvider().RemoveListener(&m_updateCommand);
}

void CPushableWidgetState::Update()
{
    EStateValue state = Normal;
    if (!m_widget.IsEnabled())
        state = Disabled;
    else if (m_pushed)
        state = Pushed;
    else if (m_widget.IsMouseOver())
        state = MouseOver;
    else if (m_widget.HasFocus())
        state = Focused;
    SetValue(state);
}

void CPushableWidgetState::SetPushed(bool pushed)
{
    if (pushed == m_pushed)
        return;
    m_pushed = pushed;
    Update();
    m_pushedChanged.Notify();
}

} // namespace Velk::DataModel::GUIWidgets
