#pragma once

#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "gui/windows/Menus.h"

#include <vector>

namespace Velk::AppEngine {

// A menu that records what is added to it instead of showing it, so that the
// entries can be replayed into a real menu later (and again after that menu
// is cleared). Ticks and enables follow the entries into the real menu.
class CFakeMenu : public Velk::GUI::IMenu
{
public:
    enum EKind : int32_t { kSubMenu = 0, kSeparator = 1, kItem = 2 };

    struct SEntry
    {
        int32_t kind = kItem;
        bool ticked = false;
        bool enabled = true;
        Velk::GUI::IMenu* subMenu = nullptr;
        Velk::DataModel::Objects::IConstAction* action = nullptr;
        bool owned = false;
        Velk::Core::CCharString label;
        Velk::Core::CCharString shortcut;
        Velk::GUI::IMenu* replayedInto = nullptr;
        int32_t replayedIndex = -1;
    };

    CFakeMenu() = default;
    ~CFakeMenu() override;
    CFakeMenu(const CFakeMenu&) = delete;
    CFakeMenu& operator=(const CFakeMenu&) = delete;

    const char* GetTitle() override { return ""; }
    int AddTextItem(const char* label, const char* shortcut) override;
    int AddActionItem(Velk::DataModel::Objects::IConstAction* action, bool owned, const char* shortcut) override;
    int AddSeparator() override;
    int AddSubMenu(Velk::GUI::IMenu* menu, bool owned) override;
    void Clear(bool recursive) override;
    void StopListening(bool recursive) override;
    int GetItemCount() override { return int(m_entries.size()); }
    void SetItemChecked(int position, bool checked) override;
    void EnableItem(int position, bool enabled) override;
    Velk::Core::IEventProvider* GetChosenEvent() override { return &m_events; }
    HMENU GetHandle() override { return nullptr; }

    // Adds every entry to the menu (not owned there) and remembers where.
    void Replay(Velk::GUI::IMenu& menu);
    // Forgets where the entries were replayed (the real menu was cleared).
    void ForgetReplay();
    const std::vector<SEntry>& GetEntries() const { return m_entries; }

private:
    int Append(SEntry&& entry);

    Velk::Core::CEventProvider m_events;
    std::vector<SEntry> m_entries;
};

} // namespace Velk::AppEngine
