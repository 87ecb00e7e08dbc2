#pragma once

#include "core/events/TIReturnCommand.h"
#include "gui/core/IWidget.h"
#include "gui/lightwidgets/ILightWidget.h"
#include "gui/windows/IWindow.h"

#include <type_traits>

namespace Velk::AppEngine {

// Creates a native widget in its parent when the skin opens its widgets,
// then puts it after the sibling created before it (on top with none).
template <class TParent>
class TOpenWidgetCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    TOpenWidgetCommand(TParent* parent, Velk::GUI::IWidget* child, Velk::GUI::IWidget* after)
        : m_parent(parent), m_child(child), m_after(after)
    {
    }

    bool Execute() override
    {
        auto* create = dynamic_cast<Velk::GUI::IChildCreate*>(m_child);
        if (!create || !m_parent)
            return false;
        bool created = false;
        if constexpr (std::is_same_v<TParent, Velk::GUI::ILightWidget>)
            created = create->CreateInLightWidget(m_parent);
        else if constexpr (std::is_same_v<TParent, Velk::GUI::IWidget>)
            created = create->CreateUnder(m_parent);
        else
            created = create->CreateInWindow(m_parent);
        if (m_after && m_after != m_child && m_after->GetHandle())
            m_child->PlaceAbove(m_after);
        else
            m_child->BringToFront();
        return created;
    }

private:
    TParent* m_parent;
    Velk::GUI::IWidget* m_child;
    Velk::GUI::IWidget* m_after;
};

// Creates a window owned by its host when the skin opens its widgets.
template <class THost>
class TOpenWindowCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    TOpenWindowCommand(THost* host, Velk::GUI::IWindow* window) : m_host(host), m_window(window) {}

    bool Execute() override
    {
        auto* create = dynamic_cast<Velk::GUI::ICreatableWindow*>(m_window);
        if (!create || !m_host)
            return false;
        if (m_window->GetHandle())
            return true;
        HWND owner = nullptr;
        if constexpr (std::is_same_v<THost, Velk::GUI::ILightWidget>)
            owner = m_host->GetOwnerHandle();
        else
            owner = m_host->GetHandle();
        return create->Create(owner);
    }

private:
    THost* m_host;
    Velk::GUI::IWindow* m_window;
};

} // namespace Velk::AppEngine
