#include "widgets/native/CGUISysControls.h"

#include <cmath>

namespace Velk::DataModel::GUIWidgets {

// Edit boxes

CGUISysStringEditBox::CGUISysStringEditBox(Objects::ICaptureStringObject* string)
    : Velk::Core::THolder<Controls::CStringControl>(string), CTextEditBoxBase(&GetHeld())
{
    SetChangeOnType(true);
}

CGUISysStringEditBox::~CGUISysStringEditBox()
{
    DestroySystemObject();
}

CGUISysParamTextEditBox::CGUISysParamTextEditBox(Objects::ICaptureParamObject* param)
    : Velk::Core::THolder<Controls::CParamTextControl>(param), CTextEditBoxBase(&GetHeld())
{
    SetChangeOnType(false);
}

CGUISysParamTextEditBox::~CGUISysParamTextEditBox()
{
    DestroySystemObject();
}

// Check box

CGUISysParamCheckBox::CGUISysParamCheckBox(Objects::ICaptureParamObject* param)
    : m_control(param), m_refreshCommand(this, &CGUISysParamCheckBox::InvalidateAll), m_handler(this)
{
    m_control.GetPositionChangedEvent().AddListener(&m_refreshCommand);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox()
{
    DestroySystemObject();
    m_control.GetPositionChangedEvent().RemoveListener(&m_refreshCommand);
}

void CGUISysParamCheckBox::InvalidateAll()
{
    const bool on = m_control.GetPosition() > 0.5;
    if (on != IsChecked())
        SetChecked(on);
    CCheckBoxBase::InvalidateAll();
}

void CGUISysParamCheckBox::CGUISysParamCheckBoxEventsHandler::OnClicked()
{
    // The box has toggled already: the gesture writes the value it had,
    // then the new state. The state is read first, since writing the old
    // value refreshes the box from the parameter.
    Controls::CParamControl& control = m_box->m_control;
    const bool checked = m_box->IsChecked();
    control.BeginCapture();
    control.SetPosition(control.GetPosition());
    control.SetPosition(checked ? 1.0 : 0.0);
    control.EndCapture();
}

// Action button

CGUISysActionButton::CGUISysActionButton(Objects::IConstAction* action)
    : m_control(action),
      m_enableCommand(this, &CGUISysActionButton::FollowEnabled),
      m_captionCommand(this, &CGUISysActionButton::TakeCaption)
{
    m_control.GetEnabledEventProvider()->AddListener(&m_enableCommand);
    m_control.GetActionConnectedEvent().AddListener(&m_captionCommand);
    FollowEnabled();
    if (m_control.GetAction())
        TakeCaption();
}

CGUISysActionButton::~CGUISysActionButton()
{
    DestroySystemObject();
    m_control.GetEnabledEventProvider()->RemoveListener(&m_enableCommand);
    m_control.GetActionConnectedEvent().RemoveListener(&m_captionCommand);
}

void CGUISysActionButton::FollowEnabled()
{
    Enable(m_control.IsEnabled());
}

void CGUISysActionButton::TakeCaption()
{
    if (const Objects::IConstAction* action = m_control.GetAction())
        SetText(action->GetInfo().GetName());
}

void CGUISysActionButton::OnClicked()
{
    Objects::IConstAction* action = m_control.GetAction();
    if (!action || !m_control.IsEnabled())
        return;
    m_control.BeginCapture();
    action->Execute();
    m_control.EndCapture();
}

// Drop-down list

CGUISysParamDropDownList::CGUISysParamDropDownList(Objects::ICaptureParamObject* param, bool fillItems)
    : m_control(param),
      m_viewer(param),
      m_fillCommand(this, &CGUISysParamDropDownList::FillItems),
      m_refreshCommand(this, &CGUISysParamDropDownList::InvalidateAll),
      m_handler(this),
      m_fillItems(fillItems)
{
    m_control.GetPositionChangedEvent().AddListener(&m_refreshCommand);
    if (m_fillItems) {
        m_control.GetChangedEvent().AddListener(&m_fillCommand);
        m_viewer.GetValueChangedEventProvider().AddListener(&m_fillCommand);
    }
}

CGUISysParamDropDownList::~CGUISysParamDropDownList()
{
    DestroySystemObject();
    m_control.GetPositionChangedEvent().RemoveListener(&m_refreshCommand);
    if (m_fillItems) {
        m_control.GetChangedEvent().RemoveListener(&m_fillCommand);
        m_viewer.GetValueChangedEventProvider().RemoveListener(&m_fillCommand);
    }
}

int CGUISysParamDropDownList::ListedPositionCount(double count)
{
    if (!std::isfinite(count) || count < 1)
        return 0;
    return count >= kMaxListedPositions ? kMaxListedPositions : int(count);
}

int CGUISysParamDropDownList::PositionCount() const
{
    return ListedPositionCount(m_control.GetVisiblePositionsCount());
}

int CGUISysParamDropDownList::IndexOf(double position, int count)
{
    return int(position * (count - 1) + 0.5);
}

bool CGUISysParamDropDownList::CreateUnder(Velk::GUI::IWidget* parent)
{
    const bool created = CDropDownListWidgetBase::CreateUnder(parent);
    if (created && m_fillItems)
        FillItems();
    return created;
}

void CGUISysParamDropDownList::FillItems()
{
    if (!m_fillItems || !GetHandle())
        return;
    const bool wasActive = m_handlerActive;
    m_handlerActive = false;
    const int count = PositionCount();
    if (count > 0) {
        Clear();
        InitStorage(count, 128);
        // A single position lists its one text, at position 0.
        const double step = count > 1 ? 1.0 / (count - 1) : 0.0;
        for (int i = 0; i < count; ++i) {
            const double value = m_control.PositionToValue(i * step);
            AddItem(m_viewer.GetTextOfValue(value).GetString());
        }
        SetSelection(IndexOf(m_control.GetPosition(), count));
    }
    m_handlerActive = wasActive;
}

void CGUISysParamDropDownList::InvalidateAll()
{
    const int count = GetCount();
    if (count > 0)
        SetSelection(IndexOf(m_control.GetPosition(), count));
    CDropDownListWidgetBase::InvalidateAll();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionAccepted()
{
    if (m_list->m_handlerActive)
        m_list->m_control.BeginCapture();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionChanged(int index)
{
    if (!m_list->m_handlerActive)
        return;
    const int count = m_list->GetCount();
    if (count > 0 && index >= 0)
        m_list->m_control.SetPosition(count > 1 ? double(index) / (count - 1) : 0.0);
    m_list->m_control.EndCapture();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionCancelled()
{
    if (m_list->m_handlerActive)
        m_list->m_control.EndCapture();
}

} // namespace Velk::DataModel::GUIWidgets
