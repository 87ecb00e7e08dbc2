#include "widgets/composition/CInactiveWidgetState.h"

#include "gui/lightwidgets/ILightWidget.h"

namespace Velk::DataModel::GUIWidgets {

using namespace InactiveWidget;

CInactiveWidgetState::CInactiveWidgetState(Velk::GUI::ILightWidget& widget)
    : m_widget(widget), m_updateCommand(this, &CInactiveWidgetState::Update)
{
    SetValue(Active);
    m_widget.GetStateValue().GetValueChangedEventProvider().AddListener(&m_updateCommand);
    Update();
}

CInactiveWidgetState::~CInactiveWidgetState()
{
    m_widget.GetStateValue().GetValueChangedEventProvider().RemoveListener(&m_updateCommand);
}

void CInactiveWidgetState::Update()
{
    SetValue(m_widget.IsEnabled() ? Active : Inactive);
}

} // namespace Velk::DataModel::GUIWidgets
