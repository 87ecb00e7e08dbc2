#pragma once

// Buttons bound to a parameter that open a pop-up menu of its values, the
// current one checked; the wheel, the keys and a right click change the
// value without the menu. The image button and its invisible form.
#include "core/events/TCommand.h"
#include "datamodel/actions/CActionInfo.h"
#include "datamodel/capture/CCaptureParam.h"
#include "widgets/buttons/CGUIImageActionButton.h"
#include "widgets/composition/CWheelCaptureTimer.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/controls/CParamTextControl.h"
#include "widgets/controls/CParamViewerConfig.h"

#include <memory>

namespace Velk::DataModel::GUIWidgets {

// The main action of drop-down buttons: runs the menu.
class CDropDownListButtonAction : public virtual Velk::DataModel::Objects::IConstAction, public Velk::Core::CEnable
{
public:
    explicit CDropDownListButtonAction(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr);
    ~CDropDownListButtonAction() override;
    CDropDownListButtonAction(const CDropDownListButtonAction&) = delete;
    CDropDownListButtonAction& operator=(const CDropDownListButtonAction&) = delete;

    // The widget on whose centre the menu opens.
    void SetWidget(Velk::GUI::ILightWidget* widget) { m_widget = widget; }

    // ICommand: the menu, run modally; a chosen item writes its position.
    void Execute() override;
    // IConstAction
    bool IsRunning() const override { return m_running != 0; }
    Velk::Core::IEventProvider& GetRunningEventProvider() const override { return m_runningChanged; }
    const Velk::DataModel::Objects::IConstActionInfo& GetInfo() const override { return m_info; }
    // IConstEnable
    bool IsEnabled() const override { return CEnable::IsEnabled(); }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return CEnable::GetEnabledEventProvider(); }

    Velk::DataModel::Controls::CParamControl& GetParamControl() { return m_control; }
    Velk::DataModel::Controls::CParamTextViewer& GetItemTextViewer() { return m_itemText; }
    // Used for listing when it has a description of its own.
    Velk::DataModel::Controls::CParamViewerConfig& GetDisplayConfig() { return m_display; }

private:
    void Run();

    Velk::DataModel::Objects::CActionInfo m_info;
    Velk::DataModel::Objects::CCaptureParam m_local;
    int m_running = 0;
    mutable Velk::Core::CEventProvider m_runningChanged;
    Velk::GUI::ILightWidget* m_widget = nullptr;
    Velk::DataModel::Controls::CParamControl m_control;
    Velk::DataModel::Controls::CParamTextViewer m_itemText;
    Velk::DataModel::Controls::CParamViewerConfig m_display;
    // Expires with the action: a menu that returns after the widget went
    // touches nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// In front of the action button's own control: wheel, keys and right click.
class CSkinParamDropDownUserControl : public Velk::GUI::CMouseTarget,
                                      public Velk::GUI::CKeyboardTarget,
                                      public virtual Velk::Core::CEnable
{
public:
    CSkinParamDropDownUserControl(Velk::GUI::IMouseTarget* innerMouse, Velk::GUI::IKeyboardTarget* innerKeys,
                                  Velk::DataModel::Controls::IParamControl& control,
                                  Velk::System::ITimerProvider* timers);
    CSkinParamDropDownUserControl(const CSkinParamDropDownUserControl&) = delete;
    CSkinParamDropDownUserControl& operator=(const CSkinParamDropDownUserControl&) = delete;

    bool OnRightClick(const Velk::GUI::IMouseEvent& event) override;
    bool OnMouseWheel(const Velk::GUI::IMouseWheelEvent& event) override;
    bool WantsKey(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyDown(const Velk::GUI::IKeyEvent& event) override;
    bool OnKeyUp(const Velk::GUI::IKeyEvent& event) override;
    bool OnKillFocus(const Velk::GUI::IEvent& event) override;

    void SetWheelEndDelay(int32_t delay) { m_wheelDelay = delay; }
    void SetReverseMouseWheel(bool reverse) { m_reverseWheel = reverse; }

private:
    bool IsOwnKey(const Velk::GUI::IKeyEvent& event) const;
    void Step(double positions);

    int32_t m_wheelDelay = 200;
    Velk::DataModel::Controls::IParamControl& m_control;
    bool m_reverseWheel = false;
    CWheelCaptureTimer m_wheelTimer;
};

// The drop-down action lives before the button that runs it and after it.
class CDropDownActionHolder
{
protected:
    explicit CDropDownActionHolder(Velk::DataModel::Objects::ICaptureParamObject* param) : m_dropDownAction(param) {}
    CDropDownListButtonAction m_dropDownAction;
};

template <class TButton>
class TParamDropDownList : protected CDropDownActionHolder, public TButton
{
public:
    explicit TParamDropDownList(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr,
                                Velk::System::ITimerProvider* timers = nullptr)
        : CDropDownActionHolder(param), TButton(&m_dropDownAction, nullptr),
          m_dropDown(&TButton::GetUserControl(), &TButton::GetUserControl(), m_dropDownAction.GetParamControl(),
                     timers)
    {
        m_dropDownAction.SetWidget(this);
    }
    ~TParamDropDownList() override { m_dropDownAction.SetWidget(nullptr); }

    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_dropDown; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_dropDown; }

    CDropDownListButtonAction& GetDropDownAction() { return m_dropDownAction; }
    Velk::DataModel::Controls::CParamControl& GetParamControl() { return m_dropDownAction.GetParamControl(); }
    CSkinParamDropDownUserControl& GetDropDownControl() { return m_dropDown; }

private:
    CSkinParamDropDownUserControl m_dropDown;
};

class CGUIImageParamDropDownList : public TParamDropDownList<CGUIImageActionButton>
{
public:
    using TParamDropDownList::TParamDropDownList;
};

class CGUIInvisibleParamDropDownList : public TParamDropDownList<CGUIInvisibleActionButton>
{
public:
    using TParamDropDownList::TParamDropDownList;
};

} // namespace Velk::DataModel::GUIWidgets
