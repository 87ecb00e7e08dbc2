#pragma once

// A small modal dialog that asks the user to pick one text out of a list: a
// message line above a drop-down list of the choices, and "Ok" and "Cancel".
#include "core/containers/CCharString.h"
#include "core/events/TCommand.h"
#include "gui/controls/CButtons.h"
#include "gui/controls/CDropDownList.h"
#include "gui/windows/CWindow.h"

#include <list>
#include <memory>

namespace Velk::GUI::Dialogs {

class CDropDownDialog : public CWindow
{
public:
    CDropDownDialog();
    ~CDropDownDialog() override;

    // A null text adds an empty choice.
    void AddChoice(const char* text);
    void SetMessage(const char* text);
    // Runs the dialog modally; whether the user confirmed, with the chosen
    // index (-1 when closed otherwise).
    bool Run(int& index);

    bool Create(HWND parent) override;
    IWidgetEventsTarget* GetEventsTarget() override { return &m_eventsTarget; }

    // For callers that look at the dialog while it runs.
    Widgets::CDropDownList& GetChoiceList() { return m_list; }
    Widgets::CButton& GetOkButton() { return m_ok; }
    Widgets::CButton& GetCancelButton() { return m_cancel; }
    IWidget& GetMessageWidget();

private:
    class CEventsTarget : public CWidgetEventsTarget
    {
    public:
        explicit CEventsTarget(CDropDownDialog& dialog) : m_dialog(dialog) {}
        bool OnCreate(const IWindowCreateEvent& event) override;

    private:
        CDropDownDialog& m_dialog;
    };

    class CLabel;

    bool Build();
    void LayOut(IWidget* content);
    void OnOk();
    void OnCancel();

    CEventsTarget m_eventsTarget;
    std::unique_ptr<CLabel> m_label;
    Widgets::CDropDownList m_list;
    Widgets::CButton m_ok;
    Widgets::CButton m_cancel;
    std::unique_ptr<Velk::Core::TCommand<CDropDownDialog>> m_okCommand;
    std::unique_ptr<Velk::Core::TCommand<CDropDownDialog>> m_cancelCommand;
    bool m_confirmed = false;
    std::list<Velk::Core::CCharString> m_choices;
    int m_choiceCount = 0;
    int m_longest = 0;
    int m_chosen = -1;
};

} // namespace Velk::GUI::Dialogs
