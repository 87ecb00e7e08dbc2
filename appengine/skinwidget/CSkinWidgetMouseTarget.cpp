#include "appengine/skinwidget/CSkinWidgetMouseTarget.h"

namespace Velk::AppEngine {

bool CSkinWidgetMouseTarget::OnClick(const Velk::GUI::IMouseEvent& event)
{
    if (event.IsModifierDown(Velk::GUI::kModifierCtrl))
        return OnRightClick(event);
    return false;
}

bool CSkinWidgetMouseTarget::OnRightClick(const Velk::GUI::IMouseEvent&)
{
    Velk::Core::ICommand* action = m_rightClick ? m_rightClick.Get() : m_default.Get();
    if (!action)
        return false;
    action->Execute();
    return true;
}

} // namespace Velk::AppEngine
