#include "gui/windows/Menus.h"

#include "core/win32/Win32UTF8Dialogs.h"
#include "gui/windows/IWindow.h"
#include "gui/windows/Win32Dpi.h"

#include <cctype>
#include <unordered_set>

namespace Velk::GUI {

using Velk::Core::CCharString;
using Velk::DataModel::Objects::IConstAction;

namespace {

constexpr UINT kActionMask = MIIM_FTYPE | MIIM_BITMAP | MIIM_STRING | MIIM_DATA | MIIM_ID; // 0x1E2
constexpr UINT kTextMask = MIIM_FTYPE | MIIM_STRING | MIIM_DATA | MIIM_ID;                 // 0x162
constexpr UINT kSubMenuMask = kActionMask | MIIM_SUBMENU;                                  // 0x1E6

// Item data is only read as a record when it is one: data of other items
// may be anything.
std::unordered_set<const void*>& LiveRecords()
{
    static auto* records = new std::unordered_set<const void*>;
    return *records;
}

CCharString Label(const char* text)
{
    CCharString label(text ? text : "");
    label.Replace("&", "&&");
    return label;
}

CAcceleratorManager* g_accelerators = nullptr;

} // namespace

// CMenuItemRecord

CMenuItemRecord::CMenuItemRecord(CMenuBase* menu, int position)
    : enableCommand(this, &CMenuItemRecord::FollowEnabled), position(position), menu(menu)
{
    LiveRecords().insert(this);
}

CMenuItemRecord::~CMenuItemRecord()
{
    StopListening();
    LiveRecords().erase(this);
    tag = 0;
}

void CMenuItemRecord::FollowEnabled()
{
    if (action)
        menu->EnableItem(position, action->IsEnabled());
}

void CMenuItemRecord::Listen()
{
    if (listening)
        return;
    if (action)
        action->GetEnabledEventProvider()->AddListener(&enableCommand);
    if (subMenu)
        subMenu->GetChosenEvent()->AddListener(menu->GetChosenCommand());
    listening = true;
}

void CMenuItemRecord::StopListening()
{
    if (!listening)
        return;
    if (action)
        action->GetEnabledEventProvider()->RemoveListener(&enableCommand);
    if (subMenu)
        subMenu->GetChosenEvent()->RemoveListener(menu->GetChosenCommand());
    listening = false;
}

// CMenuBase

CMenuBase::CMenuBase(HMENU menu, const char* title)
    : m_menu(menu), m_title(title), m_command(this, &CMenuBase::NotifyChosen)
{
    const MENUINFO info{sizeof(MENUINFO), MIM_STYLE, MNS_NOTIFYBYPOS, 0, nullptr, 0, 0};
    SetMenuInfo(m_menu, &info);
}

CMenuBase::~CMenuBase()
{
    Clear(false);
    DestroyMenu(m_menu);
}

int CMenuBase::Insert(CMenuItemRecord* record, const CCharString& label, UINT mask, HMENU subMenu)
{
    const int position = GetItemCount();
    Velk::System::Win32UTF8::MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = mask;
    info.wID = UINT(position + 1);
    info.hSubMenu = subMenu;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(record);
    info.dwTypeData = const_cast<char*>(label.GetString());
    Velk::System::Win32UTF8::InsertMenuItemA(m_menu, UINT(position), TRUE, &info);
    return position;
}

int CMenuBase::AddTextItem(const char* label, const char* shortcut)
{
    CCharString text = Label(label);
    if (shortcut && *shortcut) {
        text.Append("\tCtrl+");
        text.Append(shortcut);
    }
    auto* record = new CMenuItemRecord(this, GetItemCount());
    return Insert(record, text, kTextMask, nullptr);
}

int CMenuBase::AddActionItem(IConstAction* action, bool owned, const char* shortcut)
{
    CCharString text = Label(action ? action->GetInfo().GetName() : nullptr);
    int32_t identifier = -1;
    if (g_accelerators && shortcut && *shortcut && action) {
        identifier = g_accelerators->Register(shortcut[0], action);
        if (identifier >= 0) {
            text.Append("\tCtrl+");
            if (std::isupper(static_cast<unsigned char>(shortcut[0])))
                text.Append("Shift+");
            const char key[2] = {char(std::toupper(static_cast<unsigned char>(shortcut[0]))), 0};
            text.Append(key);
        }
    }
    auto* record = new CMenuItemRecord(this, GetItemCount());
    record->action.Set(action, owned);
    record->acceleratorId = identifier;
    record->Listen();
    const int position = Insert(record, text, kActionMask, nullptr);
    if (action)
        EnableItem(position, action->IsEnabled());
    return position;
}

int CMenuBase::AddSeparator()
{
    const int position = GetItemCount();
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    info.fType = MFT_SEPARATOR;
    InsertMenuItemW(m_menu, UINT(position), TRUE, &info);
    return position;
}

int CMenuBase::AddSubMenu(IMenu* menu, bool owned)
{
    const CCharString text = Label(menu ? menu->GetTitle() : nullptr);
    auto* record = new CMenuItemRecord(this, GetItemCount());
    record->subMenu.Set(menu, owned);
    record->Listen();
    return Insert(record, text, kSubMenuMask, menu ? menu->GetHandle() : nullptr);
}

CMenuItemRecord* CMenuBase::GetRecord(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    if (position < 0 || !GetMenuItemInfoW(menu, UINT(position), TRUE, &info))
        return nullptr;
    const auto* data = reinterpret_cast<const void*>(info.dwItemData);
    if (!data || !LiveRecords().count(data))
        return nullptr;
    auto* record = static_cast<CMenuItemRecord*>(const_cast<void*>(data));
    return record->tag == CMenuItemRecord::kTag ? record : nullptr;
}

void CMenuBase::Clear(bool recursive)
{
    for (int position = GetItemCount() - 1; position >= 0; --position) {
        if (CMenuItemRecord* record = GetRecord(m_menu, position)) {
            if (recursive && record->subMenu)
                record->subMenu->Clear(true);
            record->StopListening();
            if (record->acceleratorId >= 0 && g_accelerators)
                g_accelerators->Remove(record->acceleratorId);
            delete record; // an owned action or sub-menu goes with it
        }
        RemoveMenu(m_menu, UINT(position), MF_BYPOSITION);
    }
}

void CMenuBase::StopListening(bool recursive)
{
    const int count = GetItemCount();
    for (int position = 0; position < count; ++position)
        if (CMenuItemRecord* record = GetRecord(m_menu, position)) {
            record->StopListening();
            if (recursive && record->subMenu)
                record->subMenu->StopListening(true);
        }
}

int CMenuBase::GetItemCount()
{
    const int count = GetMenuItemCount(m_menu);
    return count < 0 ? 0 : count;
}

void CMenuBase::SetItemChecked(int position, bool checked)
{
    CheckMenuItem(m_menu, UINT(position), MF_BYPOSITION | (checked ? MF_CHECKED : 0));
}

void CMenuBase::EnableItem(int position, bool enabled)
{
    EnableMenuItem(m_menu, UINT(position), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

int CMenuBase::OnMenuCommand(HMENU menu, int position)
{
    CMenuItemRecord* record = GetRecord(menu, position);
    if (!record)
        return -1;
    if (record->action)
        record->action->Execute();
    // The action may have cleared the menu.
    if (LiveRecords().count(record))
        record->menu->GetChosenCommand()->Execute();
    return position;
}

// CMenu, CPopupMenu

CMenu::CMenu(const char* title) : CMenuBase(CreateMenu(), title) {}

CPopupMenu::CPopupMenu() : CMenuBase(CreatePopupMenu(), nullptr) {}

int CPopupMenu::Track(HWND owner, const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DPoint physical = Win32::GetPhysicalScreenPosition(point);
    TrackPopupMenu(GetHandle(), TPM_RIGHTBUTTON, physical.x, physical.y, 0, owner, nullptr);
    MSG message;
    if (!PeekMessageW(&message, owner, WM_MENUCOMMAND, WM_MENUCOMMAND, PM_REMOVE))
        return -1;
    if (message.hwnd == owner) {
        const int position = OnMenuCommand(reinterpret_cast<HMENU>(message.lParam), int(message.wParam));
        if (position != -1)
            return position;
        return -1;
    }
    DispatchMessageW(&message);
    return -1;
}

int CPopupMenu::TrackFor(IWidget* widget, const Velk::Core::C2DPoint& point)
{
    return Track(widget ? widget->GetHandle() : nullptr, point);
}

int CPopupMenu::TrackFor(IWindow* window, const Velk::Core::C2DPoint& point)
{
    return Track(window ? window->GetHandle() : nullptr, point);
}

// CAcceleratorManager

CAcceleratorManager::~CAcceleratorManager()
{
    if (m_table)
        DestroyAcceleratorTable(m_table);
    if (g_accelerators == this)
        g_accelerators = nullptr;
}

CAcceleratorManager* CAcceleratorManager::GetInstance()
{
    return g_accelerators;
}

void CAcceleratorManager::SetInstance(CAcceleratorManager* manager)
{
    g_accelerators = manager;
}

int CAcceleratorManager::Register(char character, Velk::Core::ICommand* command)
{
    if (!command || !character)
        return -1;
    const char lower = char(std::tolower(static_cast<unsigned char>(character)));
    const SHORT scan = VkKeyScanA(lower);
    ACCEL entry{};
    entry.fVirt = FVIRTKEY | FCONTROL;
    if (std::isupper(static_cast<unsigned char>(character)))
        entry.fVirt |= FSHIFT;
    entry.key = scan == -1 ? WORD(static_cast<unsigned char>(lower)) : WORD(LOBYTE(uintptr_t(scan)));
    // A free slot keeps the identifiers of the others as they are.
    size_t slot = 0;
    while (slot < m_commands.size() && m_commands[slot])
        ++slot;
    if (slot == m_commands.size()) {
        m_entries.emplace_back();
        m_commands.push_back(nullptr);
    }
    entry.cmd = WORD(kFirstIdentifier + int(slot));
    m_entries[slot] = entry;
    m_commands[slot] = command;
    Rebuild();
    return kFirstIdentifier + int(slot);
}

void CAcceleratorManager::Remove(int identifier)
{
    const int slot = identifier - kFirstIdentifier;
    if (slot < 0 || size_t(slot) >= m_commands.size() || !m_commands[size_t(slot)])
        return;
    m_commands[size_t(slot)] = nullptr;
    m_entries[size_t(slot)] = ACCEL{};
    while (!m_commands.empty() && !m_commands.back()) {
        m_commands.pop_back();
        m_entries.pop_back();
    }
    Rebuild();
}

bool CAcceleratorManager::Dispatch(int identifier)
{
    const int slot = identifier - kFirstIdentifier;
    if (slot < 0 || size_t(slot) >= m_commands.size() || !m_commands[size_t(slot)])
        return false;
    m_commands[size_t(slot)]->Execute();
    return true;
}

int CAcceleratorManager::GetEntryCount() const
{
    int count = 0;
    for (Velk::Core::ICommand* command : m_commands)
        count += command ? 1 : 0;
    return count;
}

void CAcceleratorManager::Rebuild()
{
    if (m_table)
        DestroyAcceleratorTable(m_table);
    m_table = nullptr;
    std::vector<ACCEL> live;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_commands[i])
            live.push_back(m_entries[i]);
    if (!live.empty())
        m_table = CreateAcceleratorTableA(live.data(), int(live.size()));
}

bool CAcceleratorManager::Translate(HWND window, MSG* message)
{
    return m_table && window && TranslateAcceleratorW(window, m_table, message) != 0;
}

} // namespace Velk::GUI
