// Menus, pop-up tracking answered by the menu responder, system menus and
// accelerator tables.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/HandleTable.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

struct CMenuItem
{
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU subMenu = nullptr;
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;
    std::u16string text;
};

class CMenuObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::Menu;
    CMenuObject() : CObject(kKind) {}

    std::vector<CMenuItem> items;
    bool popup = false;
    DWORD style = 0;
    UINT maxHeight = 0;
    HBRUSH background = nullptr;
    DWORD helpId = 0;
    ULONG_PTR menuData = 0;
};

class CAcceleratorObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::Accelerator;
    CAcceleratorObject() : CObject(kKind) {}

    std::vector<ACCEL> entries;
};

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

Velk::Platform::CPlatformMutex g_responderLock;
Velk::Platform::Test::MenuResponder& Responder()
{
    static auto* responder = new Velk::Platform::Test::MenuResponder;
    return *responder;
}

// The popup menus the calling thread tracks (one inside another's choice
// is a new loop), and whether EndMenu asked the innermost to end.
thread_local int t_tracking = 0;
thread_local bool t_endAsked = false;

// System menus live with their window.
std::map<HWND, HMENU>& SystemMenus()
{
    static auto* menus = new std::map<HWND, HMENU>;
    return *menus;
}

HMENU NewMenu(bool popup)
{
    auto menu = std::make_unique<CMenuObject>();
    menu->popup = popup;
    return static_cast<HMENU>(AddObject(std::move(menu)));
}

// The index of an item given by position or by command identifier (which
// also searches sub-menus); the menu that holds it comes back too.
CMenuObject* Locate(HMENU handle, UINT item, bool byPosition, size_t& index, int depth = 0)
{
    auto* menu = Find<CMenuObject>(handle);
    if (!menu || depth > 32)
        return nullptr;
    if (byPosition) {
        if (item >= menu->items.size())
            return nullptr;
        index = item;
        return menu;
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const CMenuItem& it = menu->items[i];
        if (!it.subMenu && !(it.type & MFT_SEPARATOR) && it.id == item) {
            index = i;
            return menu;
        }
        if (it.subMenu)
            if (CMenuObject* inner = Locate(it.subMenu, item, false, index, depth + 1))
                return inner;
    }
    return nullptr;
}

void DestroyMenuTree(HMENU handle, int depth)
{
    auto* menu = Find<CMenuObject>(handle);
    if (!menu || depth > 32)
        return;
    std::vector<HMENU> subMenus;
    for (const CMenuItem& it : menu->items)
        if (it.subMenu)
            subMenus.push_back(it.subMenu);
    RemoveObject(handle);
    for (HMENU sub : subMenus)
        DestroyMenuTree(sub, depth + 1);
}

void Apply(CMenuItem& item, const MENUITEMINFOW& info)
{
    if (info.fMask & MIIM_FTYPE)
        item.type = info.fType;
    if (info.fMask & MIIM_TYPE) {
        item.type = info.fType;
        if (!(info.fType & MFT_SEPARATOR) && info.dwTypeData)
            item.text = info.dwTypeData;
    }
    if (info.fMask & MIIM_STATE)
        item.state = info.fState;
    if (info.fMask & MIIM_ID)
        item.id = info.wID;
    if (info.fMask & MIIM_SUBMENU)
        item.subMenu = info.hSubMenu;
    if (info.fMask & MIIM_DATA)
        item.data = info.dwItemData;
    if (info.fMask & MIIM_STRING)
        item.text = info.dwTypeData ? std::u16string(info.dwTypeData) : std::u16string();
    if (info.fMask & MIIM_BITMAP)
        item.bitmap = info.hbmpItem;
}

bool Usable(const CMenuItem& item)
{
    return !(item.type & MFT_SEPARATOR) && !(item.state & MFS_GRAYED);
}

// Whether a virtual key's modifiers are exactly those of an entry.
bool ModifiersMatch(BYTE flags)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    return shift == ((flags & FSHIFT) != 0) && control == ((flags & FCONTROL) != 0) && alt == ((flags & FALT) != 0);
}

HACCEL NewAccelerators(const ACCEL* entries, int count)
{
    if (!entries || count <= 0 || count > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto table = std::make_unique<CAcceleratorObject>();
    table->entries.assign(entries, entries + count);
    return static_cast<HACCEL>(AddObject(std::move(table)));
}

} // namespace

namespace Velk::Platform::Detail {

void ForgetSystemMenuOf(HWND window)
{
    HMENU menu = nullptr;
    {
        Lock lock(TableLock());
        auto& menus = SystemMenus();
        auto it = menus.find(window);
        if (it == menus.end())
            return;
        menu = it->second;
        menus.erase(it);
    }
    DestroyMenuTree(menu, 0);
}

} // namespace Velk::Platform::Detail

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    if (!Find<CMenuObject>(menu))
        return FALSE;
    DestroyMenuTree(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    const CObject* object = PeekObject(menu);
    return object && object->GetKind() == EObjectKind::Menu ? TRUE : FALSE;
}

BOOL SetMenuInfo(HMENU handle, const MENUINFO* info)
{
    auto* menu = Find<CMenuObject>(handle);
    if (!menu || !info || info->cbSize != sizeof(MENUINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto apply = [&](CMenuObject& m) {
        if (info->fMask & MIM_STYLE)
            m.style = info->dwStyle;
        if (info->fMask & MIM_MAXHEIGHT)
            m.maxHeight = info->cyMax;
        if (info->fMask & MIM_BACKGROUND)
            m.background = info->hbrBack;
        if (info->fMask & MIM_HELPID)
            m.helpId = info->dwContextHelpID;
        if (info->fMask & MIM_MENUDATA)
            m.menuData = info->dwMenuData;
    };
    apply(*menu);
    if (info->fMask & MIM_APPLYTOSUBMENUS)
        for (const CMenuItem& it : menu->items)
            if (auto* sub = Find<CMenuObject>(it.subMenu))
                apply(*sub);
    return TRUE;
}

BOOL GetMenuInfo(HMENU handle, MENUINFO* info)
{
    auto* menu = Find<CMenuObject>(handle);
    if (!menu || !info || info->cbSize != sizeof(MENUINFO))
        return FALSE;
    if (info->fMask & MIM_STYLE)
        info->dwStyle = menu->style;
    if (info->fMask & MIM_MAXHEIGHT)
        info->cyMax = menu->maxHeight;
    if (info->fMask & MIM_BACKGROUND)
        info->hbrBack = menu->background;
    if (info->fMask & MIM_HELPID)
        info->dwContextHelpID = menu->helpId;
    if (info->fMask & MIM_MENUDATA)
        info->dwMenuData = menu->menuData;
    return TRUE;
}

BOOL InsertMenuItemW(HMENU handle, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    auto* menu = Find<CMenuObject>(handle);
    if (!menu || !info || info->cbSize != sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t at = menu->items.size();
    if (byPosition) {
        at = std::min<size_t>(item, menu->items.size());
    } else {
        for (size_t i = 0; i < menu->items.size(); ++i)
            if (menu->items[i].id == item && !menu->items[i].subMenu) {
                at = i;
                break;
            }
    }
    CMenuItem entry;
    Apply(entry, *info);
    menu->items.insert(menu->items.begin() + long(at), std::move(entry));
    return TRUE;
}

BOOL GetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, MENUITEMINFOW* info)
{
    size_t index = 0;
    CMenuObject* menu = info ? Locate(handle, item, byPosition != FALSE, index) : nullptr;
    if (!menu) {
        SetLastError(1456); // ERROR_MENU_ITEM_NOT_FOUND
        return FALSE;
    }
    const CMenuItem& it = menu->items[index];
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        info->fType = it.type;
    if (info->fMask & MIIM_STATE)
        info->fState = it.state;
    if (info->fMask & MIIM_ID)
        info->wID = it.id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = it.subMenu;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it.data;
    if (info->fMask & MIIM_BITMAP)
        info->hbmpItem = it.bitmap;
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        if (info->dwTypeData && info->cch > 0) {
            const size_t n = std::min<size_t>(it.text.size(), info->cch - 1);
            std::copy_n(it.text.begin(), n, info->dwTypeData);
            info->dwTypeData[n] = 0;
            info->cch = UINT(n);
        } else {
            info->cch = UINT(it.text.size());
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    size_t index = 0;
    CMenuObject* menu = info ? Locate(handle, item, byPosition != FALSE, index) : nullptr;
    if (!menu)
        return FALSE;
    Apply(menu->items[index], *info);
    return TRUE;
}

BOOL RemoveMenu(HMENU handle, UINT item, UINT flags)
{
    size_t index = 0;
    CMenuObject* menu = Locate(handle, item, (flags & MF_BYPOSITION) != 0, index);
    if (!menu)
        return FALSE;
    menu->items.erase(menu->items.begin() + long(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU handle, UINT item, UINT flags)
{
    size_t index = 0;
    CMenuObject* menu = Locate(handle, item, (flags & MF_BYPOSITION) != 0, index);
    if (!menu)
        return FALSE;
    const HMENU sub = menu->items[index].subMenu;
    menu->items.erase(menu->items.begin() + long(index));
    if (sub)
        DestroyMenuTree(sub, 0);
    return TRUE;
}

int GetMenuItemCount(HMENU handle)
{
    auto* menu = Find<CMenuObject>(handle);
    return menu ? int(menu->items.size()) : -1;
}

HMENU GetSubMenu(HMENU handle, int position)
{
    auto* menu = Find<CMenuObject>(handle);
    if (!menu || position < 0 || size_t(position) >= menu->items.size())
        return nullptr;
    return menu->items[size_t(position)].subMenu;
}

UINT GetMenuItemID(HMENU handle, int position)
{
    auto* menu = Find<CMenuObject>(handle);
    if (!menu || position < 0 || size_t(position) >= menu->items.size() || menu->items[size_t(position)].subMenu)
        return UINT(-1);
    return menu->items[size_t(position)].id;
}

UINT EnableMenuItem(HMENU handle, UINT item, UINT enable)
{
    size_t index = 0;
    CMenuObject* menu = Locate(handle, item, (enable & MF_BYPOSITION) != 0, index);
    if (!menu)
        return UINT(-1);
    CMenuItem& it = menu->items[index];
    const UINT previous = it.state & (MF_GRAYED | MF_DISABLED);
    it.state = (it.state & ~UINT(MFS_GRAYED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

DWORD CheckMenuItem(HMENU handle, UINT item, UINT check)
{
    size_t index = 0;
    CMenuObject* menu = Locate(handle, item, (check & MF_BYPOSITION) != 0, index);
    if (!menu)
        return DWORD(-1);
    CMenuItem& it = menu->items[index];
    const DWORD previous = it.state & MFS_CHECKED;
    it.state = (it.state & ~MFS_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int /*reserved*/, HWND owner, const RECT* /*rect*/)
{
    if (!Find<CMenuObject>(handle) || !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Velk::Platform::Test::MenuResponder responder;
    {
        std::lock_guard guard(g_responderLock);
        responder = Responder();
    }
    // Without a test's responder, a presenter lets the user choose.
    Velk::Platform::CheckNoPlatformLockHeld("a menu's choice");
    const Velk::Platform::Detail::CPresenterHooks* hooks = Velk::Platform::Detail::PresenterHooks();
    const bool outerEndAsked = std::exchange(t_endAsked, false);
    ++t_tracking;
    std::vector<int> path = responder ? responder(handle, owner, POINT{x, y})
                            : hooks && hooks->trackMenu ? hooks->trackMenu(handle, owner, POINT{x, y})
                                                        : std::vector<int>();
    --t_tracking;
    // A menu ended meanwhile chose nothing, whatever its loop came back with.
    if (std::exchange(t_endAsked, outerEndAsked))
        path.clear();
    // Follow the path: every step an enabled item, sub-menus on the way.
    HMENU menu = handle;
    for (size_t step = 0; step < path.size(); ++step) {
        auto* m = Find<CMenuObject>(menu);
        const int at = path[step];
        if (!m || at < 0 || size_t(at) >= m->items.size() || !Usable(m->items[size_t(at)]))
            return FALSE;
        const CMenuItem& it = m->items[size_t(at)];
        if (step + 1 < path.size()) {
            if (!it.subMenu)
                return FALSE;
            menu = it.subMenu;
            continue;
        }
        if (it.subMenu)
            return FALSE;
        if (flags & TPM_RETURNCMD)
            return BOOL(it.id);
        if (!(flags & TPM_NONOTIFY)) {
            if (m->style & MNS_NOTIFYBYPOS)
                PostMessageW(owner, WM_MENUCOMMAND, WPARAM(at), reinterpret_cast<LPARAM>(menu));
            else
                PostMessageW(owner, WM_COMMAND, MAKEWPARAM(int(it.id), 0), 0);
        }
        return TRUE;
    }
    return FALSE;
}

BOOL EndMenu()
{
    if (t_tracking == 0)
        return FALSE;
    // Called on this thread, so from inside the menu's loop: the loop sees
    // it as the call returns.
    t_endAsked = true;
    return TRUE;
}

HMENU GetSystemMenu(HWND window, BOOL revert)
{
    if (!IsWindow(window))
        return nullptr;
    if (revert) {
        ForgetSystemMenuOf(window);
        return nullptr;
    }
    {
        Lock lock(TableLock());
        auto it = SystemMenus().find(window);
        if (it != SystemMenus().end())
            return it->second;
    }
    const HMENU menu = NewMenu(true);
    MENUITEMINFOW close{};
    close.cbSize = sizeof(MENUITEMINFOW);
    close.fMask = MIIM_ID | MIIM_STRING;
    close.wID = UINT(SC_CLOSE);
    close.dwTypeData = const_cast<WCHAR*>(u"&Close");
    InsertMenuItemW(menu, 0, TRUE, &close);
    Lock lock(TableLock());
    SystemMenus()[window] = menu;
    return menu;
}

HACCEL CreateAcceleratorTableA(ACCEL* entries, int count)
{
    return NewAccelerators(entries, count);
}

HACCEL CreateAcceleratorTableW(ACCEL* entries, int count)
{
    return NewAccelerators(entries, count);
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    if (!Find<CAcceleratorObject>(table))
        return FALSE;
    RemoveObject(table);
    return TRUE;
}

int CopyAcceleratorTableW(HACCEL handle, ACCEL* entries, int count)
{
    auto* table = Find<CAcceleratorObject>(handle);
    if (!table)
        return 0;
    if (!entries)
        return int(table->entries.size());
    const int n = std::min(count, int(table->entries.size()));
    std::copy_n(table->entries.begin(), std::max(n, 0), entries);
    return n;
}

int TranslateAcceleratorW(HWND window, HACCEL handle, MSG* message)
{
    auto* table = Find<CAcceleratorObject>(handle);
    if (!table || !message || !window || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return 0;
    for (const ACCEL& entry : table->entries) {
        if (!(entry.fVirt & FVIRTKEY) || entry.key != (message->wParam & 0xFFFF) || !ModifiersMatch(entry.fVirt))
            continue;
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}

namespace Velk::Platform::Detail {

bool MenuEndAsked()
{
    return t_endAsked;
}

} // namespace Velk::Platform::Detail

namespace Velk::Platform::Test {

MenuResponder SetMenuResponder(MenuResponder responder)
{
    std::lock_guard guard(g_responderLock);
    return std::exchange(Responder(), std::move(responder));
}

bool MenuEndAsked()
{
    return Detail::MenuEndAsked();
}

} // namespace Velk::Platform::Test
