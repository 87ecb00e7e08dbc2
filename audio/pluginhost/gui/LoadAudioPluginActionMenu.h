#pragma once

#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"
#include "gui/windows/Menus.h"

#include <functional>
#include <string>

namespace Velk::Audio::PluginHost {

// The slot's context menu for one showing: a popup that owns its entries and
// sub-menus.
class CLoadAudioPluginAction::CPluginMenu
{
public:
    CPluginMenu() = default;
    CPluginMenu(const CPluginMenu&) = delete;
    CPluginMenu& operator=(const CPluginMenu&) = delete;
    // Runs the clean-up of the parts the menu shows without owning them.
    ~CPluginMenu()
    {
        if (m_cleanup)
            m_cleanup();
    }
    Velk::GUI::CPopupMenu& GetMenu() { return m_menu; }
    void SetCleanup(std::function<void()> cleanup) { m_cleanup = std::move(cleanup); }

private:
    // Declared first: it runs after the popup has let go of its items.
    std::function<void()> m_cleanup;
    Velk::GUI::CPopupMenu m_menu;
};

namespace MenuEntries {

// Adds an entry whose command runs `run`; its position.
int Add(Velk::GUI::IMenu& menu, const std::string& label, std::function<void()> run, bool enabled = true);
// Adds entries to `menu`, moving to a new titled group sub-menu every `group`
// entries once more than `group` are listed (titled after their first
// entry, " ..." appended); gives the menu the next entry goes to and whether
// it is a group.
class CGroupedEntries
{
public:
    CGroupedEntries(Velk::GUI::IMenu& menu, int total, int group);
    // The menu of entry i (call for i = 0, 1, ... in order); its label titles
    // a new group.
    Velk::GUI::IMenu& MenuFor(int i, const std::string& label);
    // The position of the current group in the parent, -1 when not grouped.
    int GroupPosition() const { return m_groupPosition; }

private:
    Velk::GUI::IMenu& m_parent;
    bool m_grouped;
    int m_group;
    Velk::GUI::IMenu* m_current;
    int m_groupPosition = -1;
};

} // namespace MenuEntries

} // namespace Velk::Audio::PluginHost
