#pragma once

// Doubles shared by the skin widget suites: input events handed to targets
// directly, commands that count their runs and deletions, native objects
// that record their window's destruction, and a widget event publisher that
// keeps a raw pointer to its widget as the real ones do.
#include "core/events/TIArgCommand.h"
#include "core/events/TIReturnCommand.h"
#include "core/ownership/IDestroy.h"
#include "gui/core/IWidget.h"
#include "gui/core/InputTargets.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <functional>
#include <string>
#include <vector>

namespace SkinWidgetTest {

class CMouseEvent : public virtual Velk::GUI::IEvent, public Velk::GUI::IMouseEvent
{
public:
    explicit CMouseEvent(bool ctrl = false, int x = 1, int y = 1) : m_point(x, y), m_ctrl(ctrl) {}
    Velk::GUI::INativeEvent& GetNativeEvent() const override { return m_native; }
    Velk::Core::C2DPoint GetPosition() const override { return m_point; }
    bool IsModifierDown(int modifier) const override { return m_ctrl && modifier == Velk::GUI::kModifierCtrl; }
    bool IsButtonDown(int button) const override { return button == 0; }
    bool IsAnyButtonDown() const override { return true; }

private:
    mutable Velk::GUI::CWin32NativeEvent m_native{nullptr, 0, 0, 0};
    Velk::Core::C2DPoint m_point;
    bool m_ctrl;
};

// Appends its name to a journal when run and when deleted.
class CJournalCommand : public Velk::Core::ICommand
{
public:
    CJournalCommand(std::vector<std::string>& journal, std::string name, std::function<void()> action = {})
        : m_journal(journal), m_name(std::move(name)), m_action(std::move(action))
    {
    }
    ~CJournalCommand() override { m_journal.push_back("~" + m_name); }
    void Execute() override
    {
        m_journal.push_back(m_name);
        if (m_action)
            m_action();
    }

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
    std::function<void()> m_action;
};

// The open-list form of the journal command.
class COpenCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    COpenCommand(std::vector<std::string>& journal, std::string name, bool result = true)
        : m_journal(journal), m_name(std::move(name)), result(result)
    {
    }
    ~COpenCommand() override { m_journal.push_back("~" + m_name); }
    bool Execute() override
    {
        m_journal.push_back(m_name);
        return result;
    }

private:
    std::vector<std::string>& m_journal;
    std::string m_name;

public:
    bool result;
};

class CNativeObject : public Velk::GUI::ISystemObjectDestroy, public Velk::Core::IDestroy
{
public:
    CNativeObject(std::vector<std::string>& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    ~CNativeObject() override { m_journal.push_back("~" + m_name); }
    void DestroySystemObject() override { m_journal.push_back("close " + m_name); }

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
};

// Listens to a widget's mouse buttons and unsubscribes through its raw
// widget pointer when destroyed: the widget must still exist then.
class CMousePublisher : public Velk::Core::IDestroy, public Velk::Core::TIArgCommand<const Velk::GUI::IMouseEvent&>
{
public:
    CMousePublisher(Velk::GUI::ILightWidget* widget, int& events) : m_widget(widget), m_events(events)
    {
        m_widget->GetMouseButtonEvents()->AddListener(this);
    }
    ~CMousePublisher() override { m_widget->GetMouseButtonEvents()->RemoveListener(this); }
    void Execute(const Velk::GUI::IMouseEvent&) override { ++m_events; }

private:
    Velk::GUI::ILightWidget* m_widget;
    int& m_events;
};

} // namespace SkinWidgetTest
