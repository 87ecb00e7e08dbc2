#include "widgets/dropdown/CGUIImageParamDropDownList.h"

#include "datamodel/actions/CAction.h"
#include "widgets/buttons/ModalLoopGuard.h"
#include "widgets/native/CGUISysControls.h"
#include "widgets/buttons/WidgetKeys.h"
#include "gui/lightwidgets/ILightWidget.h"
#include "gui/windows/Menus.h"
#include "gui/windows/Win32Windows.h"

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DPoint;
using Velk::GUI::kModifierShift;

namespace {

// The position of item i of n; a single item sits at 0.
double ItemPosition(int i, int n)
{
    return n > 1 ? double(i) / double(n - 1) : 0.0;
}

} // namespace

CDropDownListButtonAction::CDropDownListButtonAction(Velk::DataModel::Objects::ICaptureParamObject* param)
    : m_control(param), m_itemText(&m_local)
{
}

CDropDownListButtonAction::~CDropDownListButtonAction()
{
    // Gone under its own menu: the menu's capture still ends once.
    if (m_running != 0)
        m_control.EndCapture();
}

void CDropDownListButtonAction::Execute()
{
    if (++m_running == 1)
        m_runningChanged.Notify();
    const std::weak_ptr<bool> alive = m_alive;
    Run();
    if (alive.expired())
        return;
    if (--m_running == 0)
        m_runningChanged.Notify();
}

void CDropDownListButtonAction::Run()
{
    if (!m_widget)
        return;
    Velk::GUI::IWidget* host = m_widget->GetParentWidget();
    if (!host)
        return;
    // Spread over the whole range, at most as many items as a list shows:
    // a huge count would build the menu for minutes (and int(count) may not
    // even exist).
    const int n = CGUISysParamDropDownList::ListedPositionCount(m_control.GetVisiblePositionsCount());
    if (n < 1)
        return;
    Velk::DataModel::Controls::IParamViewerConfig* listing = &m_control;
    if (const Velk::DataModel::Objects::IConstParamInfo* display = m_display.GetParamInfo()) {
        m_local.GetWritableInfo().CopyFrom(display);
        m_display.SetOffset(m_control.GetOffset());
        m_display.SetReverse(m_control.IsReverse());
        m_display.SetPositionsCount(m_control.GetPositionsCount());
        m_display.SetZoom(m_control.GetZoom());
        m_display.EnablePositionsZoom(m_control.IsPositionsZoomEnabled());
        listing = &m_display;
    } else if (const Velk::DataModel::Objects::IConstParamInfo* own = m_control.GetParamInfo()) {
        m_local.GetWritableInfo().CopyFrom(own);
    }
    auto menu = std::make_unique<Velk::GUI::CPopupMenu>();
    for (int i = 0; i < n; ++i) {
        m_local.SetValue(listing->PositionToValue(ItemPosition(i, n)));
        m_itemText.UpdateText();
        auto* item = new Velk::DataModel::Objects::CAction();
        item->GetWritableInfo().SetName(m_itemText.GetValue());
        menu->AddActionItem(item, true, nullptr);
    }
    const int current = int(m_control.GetPosition() * (n - 1) + 0.5);
    if (!m_control.IsValueOutOfRange() && m_control.IsPositionInRange())
        menu->SetItemChecked(current, true);
    m_control.BeginCapture();
    const Velk::Core::C2DRectangle rect = m_widget->GetRect();
    const C2DPoint root = m_widget->GetPositionInRoot();
    C2DPoint point(root.x + rect.width / 2, root.y + rect.height / 2);
    if (host->GetHandle())
        point = Velk::GUI::Win32::ClientToScreen(host->GetHandle(), point);
    const std::weak_ptr<bool> alive = m_alive;
    int chosen;
    {
        // The widgets must outlive the menu's loop: no skin unloads under it.
        const CModalLoopGuard guard;
        chosen = menu->TrackFor(host, point);
    }
    if (alive.expired())
        return;
    if (chosen >= 0)
        m_control.SetPosition(ItemPosition(chosen, n));
    m_control.EndCapture();
}

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(Velk::GUI::IMouseTarget* innerMouse,
                                                             Velk::GUI::IKeyboardTarget* innerKeys,
                                                             Velk::DataModel::Controls::IParamControl& control,
                                                             Velk::System::ITimerProvider* timers)
    : CMouseTarget(innerMouse), CKeyboardTarget(innerKeys), m_control(control), m_wheelTimer(timers, control)
{
}

bool CSkinParamDropDownUserControl::OnRightClick(const Velk::GUI::IMouseEvent& event)
{
    const bool result = CMouseTarget::OnRightClick(event);
    m_control.BeginCapture();
    m_control.ResetToDefault();
    m_control.EndCapture();
    return result;
}

bool CSkinParamDropDownUserControl::OnMouseWheel(const Velk::GUI::IMouseWheelEvent& event)
{
    const bool result = CMouseTarget::OnMouseWheel(event);
    m_control.SetFineMode(event.IsModifierDown(kModifierShift));
    const int32_t steps = m_reverseWheel ? -event.GetDelta() : event.GetDelta();
    const double m = m_control.GetVisiblePositionsCount();
    // A single position has nowhere to step to.
    const double d = m > 1.0 ? steps / (m - 1.0) : 0.0;
    m_control.BeginCapture();
    m_wheelTimer.OnNotch(m_wheelDelay);
    m_control.SetPosition(m_control.GetPosition() + d);
    m_wheelTimer.EndUnlessPending();
    m_control.SetFineMode(false);
    return result;
}

bool CSkinParamDropDownUserControl::IsOwnKey(const Velk::GUI::IKeyEvent& event) const
{
    return WidgetKeys::IsCharacter(event, "+-Dd") || WidgetKeys::IsArrow(event.GetKeyCode());
}

bool CSkinParamDropDownUserControl::WantsKey(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && IsOwnKey(event))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

void CSkinParamDropDownUserControl::Step(double positions)
{
    m_control.BeginCapture();
    const int p = m_control.GetPositionsCount();
    if (p >= 2)
        m_control.SetPosition(m_control.GetPosition() + positions / (p - 1));
}

bool CSkinParamDropDownUserControl::OnKeyDown(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled()) {
        const double r = event.GetRepeatCount();
        if (WidgetKeys::IsCharacter(event, "+-")) {
            const double sign = (event.GetCharacter() == '+') != m_control.IsReversed() ? 1.0 : -1.0;
            Step(sign * r);
        } else if (WidgetKeys::IsCharacter(event, "Dd")) {
            m_control.BeginCapture();
            m_control.ResetToDefault();
            m_control.EndCapture();
        } else if (event.GetKeyCode() == WidgetKeys::kArrowUp || event.GetKeyCode() == WidgetKeys::kArrowLeft) {
            Step(-r);
        } else if (event.GetKeyCode() == WidgetKeys::kArrowDown || event.GetKeyCode() == WidgetKeys::kArrowRight) {
            Step(r);
        }
    }
    return CKeyboardTarget::OnKeyDown(event);
}

bool CSkinParamDropDownUserControl::OnKeyUp(const Velk::GUI::IKeyEvent& event)
{
    if (IsEnabled() && IsOwnKey(event))
        m_control.EndCapture();
    return CKeyboardTarget::OnKeyUp(event);
}

bool CSkinParamDropDownUserControl::OnKillFocus(const Velk::GUI::IEvent& event)
{
    m_control.EndCapture();
    return CKeyboardTarget::OnKillFocus(event);
}

} // namespace Velk::DataModel::GUIWidgets
