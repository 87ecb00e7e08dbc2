#pragma once

// Menus of model actions over Win32 menus, and the optional process-wide
// accelerator manager that gives items Ctrl shortcuts. Items notify by
// position (WM_MENUCOMMAND), so no command identifiers are allocated.
#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/ownership/TOwnership.h"
#include "datamodel/actions/IAction.h"
#include "gui/core/IWidget.h"
#include "platform/win32/WinMenus.h"

#include <cstdint>
#include <vector>

namespace Velk::GUI {

class IWindow;

class IMenu
{
public:
    virtual const char* GetTitle() = 0;
    // Each returns the new item's position.
    virtual int AddTextItem(const char* label, const char* shortcut) = 0;
    virtual int AddActionItem(Velk::DataModel::Objects::IConstAction* action, bool owned, const char* shortcut) = 0;
    virtual int AddSeparator() = 0;
    virtual int AddSubMenu(IMenu* menu, bool owned) = 0;
    virtual void Clear(bool recursive) = 0;
    virtual void StopListening(bool recursive) = 0;
    virtual int GetItemCount() = 0;
    virtual void SetItemChecked(int position, bool checked) = 0;
    virtual void EnableItem(int position, bool enabled) = 0;
    // Told when an item of this menu or of its sub-menus is chosen.
    virtual Velk::Core::IEventProvider* GetChosenEvent() = 0;
    virtual HMENU GetHandle() = 0;
    virtual ~IMenu() = default;
};

class CMenuBase;

// The framework's record behind an item (its data).
struct CMenuItemRecord
{
    static constexpr uint32_t kTag = 0x49746D44; // "DmtI"

    CMenuItemRecord(CMenuBase* menu, int position);
    ~CMenuItemRecord();
    CMenuItemRecord(const CMenuItemRecord&) = delete;
    CMenuItemRecord& operator=(const CMenuItemRecord&) = delete;

    void FollowEnabled();
    void Listen();
    void StopListening();

    uint32_t tag = kTag;
    Velk::Core::TOwnership<Velk::DataModel::Objects::IConstAction> action{nullptr, false};
    Velk::Core::TOwnership<IMenu> subMenu{nullptr, false};
    Velk::Core::TCommand<CMenuItemRecord> enableCommand;
    int position;
    int32_t acceleratorId = -1;
    CMenuBase* menu;
    bool listening = false;
};

class CMenuBase : public IMenu
{
public:
    ~CMenuBase() override;

    const char* GetTitle() override { return m_title.GetString(); }
    int AddTextItem(const char* label, const char* shortcut) override;
    int AddActionItem(Velk::DataModel::Objects::IConstAction* action, bool owned, const char* shortcut) override;
    int AddSeparator() override;
    int AddSubMenu(IMenu* menu, bool owned) override;
    void Clear(bool recursive) override;
    void StopListening(bool recursive) override;
    int GetItemCount() override;
    void SetItemChecked(int position, bool checked) override;
    void EnableItem(int position, bool enabled) override;
    Velk::Core::IEventProvider* GetChosenEvent() override { return &m_chosen; }
    HMENU GetHandle() override { return m_menu; }

    // WM_MENUCOMMAND: runs the item's action, then tells the chosen events
    // up the chain; the position, or -1 for an item that is not ours.
    static int OnMenuCommand(HMENU menu, int position);
    // The record behind an item, or null when the item is not the framework's.
    static CMenuItemRecord* GetRecord(HMENU menu, int position);

    // Notifies the chosen event.
    Velk::Core::ICommand* GetChosenCommand() { return &m_command; }

protected:
    CMenuBase(HMENU menu, const char* title);

private:
    void NotifyChosen() { m_chosen.Notify(); }
    int Insert(CMenuItemRecord* record, const Velk::Core::CCharString& label, UINT mask, HMENU subMenu);

    Velk::Core::CEventProvider m_chosen;
    HMENU m_menu;
    Velk::Core::CCharString m_title;
    Velk::Core::TCommand<CMenuBase> m_command;
};

class CMenu : public CMenuBase
{
public:
    // The title labels the menu when it is added as a sub-menu.
    explicit CMenu(const char* title);
};

class CPopupMenu : public CMenuBase
{
public:
    CPopupMenu();
    // Shows the menu at a point in logical screen coordinates and runs the
    // chosen item; its position, or -1 when nothing was chosen.
    int Track(HWND owner, const Velk::Core::C2DPoint& point);
    int TrackFor(IWidget* widget, const Velk::Core::C2DPoint& point);
    int TrackFor(IWindow* window, const Velk::Core::C2DPoint& point);
};

// Ctrl shortcuts of menu items: one accelerator table for the process.
// Identifiers are 16200 + a slot that stays the item's until it is removed,
// so removing one never moves another and a removed command is never run.
class CAcceleratorManager
{
public:
    static constexpr int kFirstIdentifier = 16200;

    CAcceleratorManager() = default;
    ~CAcceleratorManager();
    CAcceleratorManager(const CAcceleratorManager&) = delete;
    CAcceleratorManager& operator=(const CAcceleratorManager&) = delete;

    // The process-wide manager (null: none installed).
    static CAcceleratorManager* GetInstance();
    static void SetInstance(CAcceleratorManager* manager);

    // Ctrl (and Shift for an upper-case character) with the key of the
    // character; the identifier, or -1.
    int Register(char character, Velk::Core::ICommand* command);
    // Removes the entry of an identifier (others ignored).
    void Remove(int identifier);
    // Runs the command of an identifier; false when it has none.
    bool Dispatch(int identifier);
    HACCEL GetTable() const { return m_table; }
    int GetEntryCount() const;
    // For a message loop: a key of the table becomes WM_COMMAND to the window.
    bool Translate(HWND window, MSG* message);

private:
    void Rebuild();

    std::vector<ACCEL> m_entries; // by slot; key 0: free
    std::vector<Velk::Core::ICommand*> m_commands;
    HACCEL m_table = nullptr;
};

} // namespace Velk::GUI
