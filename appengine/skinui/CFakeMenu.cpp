#include "appengine/skinui/CFakeMenu.h"

namespace Velk::AppEngine {

CFakeMenu::~CFakeMenu()
{
    Clear(true);
}

int CFakeMenu::Append(SEntry&& entry)
{
    m_entries.push_back(std::move(entry));
    return int(m_entries.size()) - 1;
}

int CFakeMenu::AddTextItem(const char* label, const char* shortcut)
{
    SEntry entry;
    entry.kind = kItem;
    entry.label = label ? label : "";
    entry.shortcut = shortcut ? shortcut : "";
    return Append(std::move(entry));
}

int CFakeMenu::AddActionItem(Velk::DataModel::Objects::IConstAction* action, bool owned, const char* shortcut)
{
    SEntry entry;
    entry.kind = kItem;
    entry.action = action;
    entry.owned = owned;
    entry.shortcut = shortcut ? shortcut : "";
    return Append(std::move(entry));
}

int CFakeMenu::AddSeparator()
{
    SEntry entry;
    entry.kind = kSeparator;
    return Append(std::move(entry));
}

int CFakeMenu::AddSubMenu(Velk::GUI::IMenu* menu, bool owned)
{
    SEntry entry;
    entry.kind = kSubMenu;
    entry.subMenu = menu;
    entry.owned = owned;
    return Append(std::move(entry));
}

void CFakeMenu::Clear(bool recursive)
{
    if (recursive)
        for (SEntry& entry : m_entries)
            if (entry.subMenu)
                entry.subMenu->Clear(true);
    std::vector<SEntry> entries;
    entries.swap(m_entries);
    for (SEntry& entry : entries) {
        if (!entry.owned)
            continue;
        delete entry.subMenu;
        delete entry.action;
    }
}

void CFakeMenu::StopListening(bool recursive)
{
    if (!recursive)
        return;
    for (SEntry& entry : m_entries)
        if (entry.subMenu)
            entry.subMenu->StopListening(true);
}

void CFakeMenu::SetItemChecked(int position, bool checked)
{
    if (position < 0 || size_t(position) >= m_entries.size())
        return;
    SEntry& entry = m_entries[size_t(position)];
    entry.ticked = checked;
    if (entry.replayedInto && entry.replayedIndex >= 0)
        entry.replayedInto->SetItemChecked(entry.replayedIndex, checked);
}

void CFakeMenu::EnableItem(int position, bool enabled)
{
    if (position < 0 || size_t(position) >= m_entries.size())
        return;
    SEntry& entry = m_entries[size_t(position)];
    entry.enabled = enabled;
    if (entry.replayedInto && entry.replayedIndex >= 0)
        entry.replayedInto->EnableItem(entry.replayedIndex, enabled);
}

void CFakeMenu::Replay(Velk::GUI::IMenu& menu)
{
    for (SEntry& entry : m_entries) {
        int index = -1;
        if (entry.kind == kSubMenu) {
            if (entry.subMenu)
                index = menu.AddSubMenu(entry.subMenu, false);
        } else if (entry.kind == kSeparator) {
            index = menu.AddSeparator();
        } else if (!entry.action) {
            index = menu.AddTextItem(entry.label.GetString(), entry.shortcut.GetString());
        } else {
            index = menu.AddActionItem(entry.action, false, entry.shortcut.GetString());
        }
        if (index >= 0) {
            if (entry.ticked)
                menu.SetItemChecked(index, true);
            if (!entry.enabled)
                menu.EnableItem(index, false);
        }
        entry.replayedInto = &menu;
        entry.replayedIndex = index;
    }
}

void CFakeMenu::ForgetReplay()
{
    for (SEntry& entry : m_entries) {
        entry.replayedInto = nullptr;
        entry.replayedIndex = -1;
    }
}

} // namespace Velk::AppEngine
