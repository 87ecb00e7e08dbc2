// Menus of model actions, pop-up tracking with scripted choices, and the
// process-wide accelerator manager.
#include "datamodel/actions/CAction.h"
#include "gui/windows/Menus.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/TestWidgets.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::DataModel::Objects::CAction;
using VelkWidgetsTest::CEventRecorder;
using VelkWidgetsTest::Events;
namespace StandIn = Velk::Platform::Test;

namespace {

std::u16string ItemText(HMENU menu, int position)
{
    WCHAR buffer[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = buffer;
    info.cch = 256;
    GetMenuItemInfoW(menu, UINT(position), TRUE, &info);
    return buffer;
}

MENUITEMINFOW ItemInfo(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_DATA | MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
    GetMenuItemInfoW(menu, UINT(position), TRUE, &info);
    return info;
}

// Counts its destruction.
class CCountedMenu : public CMenu
{
public:
    CCountedMenu(const char* title, int& destroyed) : CMenu(title), m_destroyed(destroyed) {}
    ~CCountedMenu() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

class MenusTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(owner.Create(nullptr));
        save.GetWritableInfo().SetName("Save & Close");
        load.GetWritableInfo().SetName("Load");
    }
    void TearDown() override
    {
        StandIn::SetMenuResponder(nullptr);
        owner.DestroySystemObject();
        GuiTest::TearDown();
    }

    CFrameWindow owner;
    Velk::Test::CCountingCommand saveRuns, loadRuns;
    CAction save{&saveRuns}, load{&loadRuns};
};

TEST_F(MenusTest, ItemsCarryTheirRecordAndShowAmpersandsAsText)
{
    CPopupMenu menu;
    EXPECT_EQ(menu.AddActionItem(&save, false, nullptr), 0);
    EXPECT_EQ(menu.AddSeparator(), 1);
    EXPECT_EQ(menu.AddTextItem("R&D", "K"), 2);
    EXPECT_EQ(menu.GetItemCount(), 3);
    EXPECT_EQ(ItemText(menu.GetHandle(), 0), u"Save && Close");
    EXPECT_EQ(ItemText(menu.GetHandle(), 2), u"R&&D\tCtrl+K") << "display only: no accelerator is registered";

    const MENUITEMINFOW first = ItemInfo(menu.GetHandle(), 0);
    EXPECT_EQ(first.wID, 1u);
    ASSERT_NE(first.dwItemData, 0u);
    uint32_t tag = 0;
    std::memcpy(&tag, reinterpret_cast<const void*>(first.dwItemData), sizeof(tag));
    EXPECT_EQ(tag, 0x49746D44u);
    EXPECT_EQ(ItemInfo(menu.GetHandle(), 1).dwItemData, 0u) << "separators have no record";
    EXPECT_EQ(ItemInfo(menu.GetHandle(), 2).wID, 3u);
    EXPECT_EQ(CMenuBase::GetRecord(menu.GetHandle(), 1), nullptr);

    // An item whose data is not a record is never run.
    MENUITEMINFOW foreign{};
    foreign.cbSize = sizeof(foreign);
    foreign.fMask = MIIM_DATA | MIIM_STRING;
    uint32_t notATag = 7;
    foreign.dwItemData = reinterpret_cast<ULONG_PTR>(&notATag);
    foreign.dwTypeData = const_cast<WCHAR*>(u"Other");
    InsertMenuItemW(menu.GetHandle(), 3, TRUE, &foreign);
    EXPECT_EQ(CMenuBase::OnMenuCommand(menu.GetHandle(), 3), -1);
}

TEST_F(MenusTest, ChoosingASubMenuItemRunsItsActionAndNotifiesUpTheChain)
{
    CPopupMenu menu;
    auto* sub = new CMenu("File & Edit");
    CEventRecorder events;
    events.Watch(*sub->GetChosenEvent(), "sub");
    events.Watch(*menu.GetChosenEvent(), "menu");
    menu.AddActionItem(&load, false, nullptr);
    EXPECT_EQ(menu.AddSubMenu(sub, true), 1);
    sub->AddActionItem(&save, false, nullptr);
    EXPECT_EQ(ItemText(menu.GetHandle(), 1), u"File && Edit");
    EXPECT_EQ(ItemInfo(menu.GetHandle(), 1).hSubMenu, sub->GetHandle());

    POINT seen{};
    StandIn::SetMenuResponder([&](HMENU, HWND window, POINT screen) {
        EXPECT_EQ(window, owner.GetHandle());
        seen = screen;
        return std::vector<int>{1, 0};
    });
    EXPECT_EQ(menu.Track(owner.GetHandle(), C2DPoint(40, 50)), 0);
    EXPECT_EQ(seen.x, 40);
    EXPECT_EQ(seen.y, 50);
    EXPECT_EQ(saveRuns.runs, 1);
    EXPECT_EQ(loadRuns.runs, 0);
    EXPECT_EQ(events.Take(), (Events{"sub", "menu"}));

    // Dismissed: nothing runs.
    StandIn::SetMenuResponder([](HMENU, HWND, POINT) { return std::vector<int>{}; });
    EXPECT_EQ(menu.TrackFor(static_cast<IWindow*>(&owner), C2DPoint(0, 0)), -1);
    EXPECT_EQ(saveRuns.runs + loadRuns.runs, 1);
    EXPECT_TRUE(events.Take().empty());
}

TEST_F(MenusTest, ItemsFollowTheirActionsEnabledState)
{
    CPopupMenu menu;
    save.SetEnabled(false);
    menu.AddActionItem(&save, false, nullptr);
    EXPECT_EQ(ItemInfo(menu.GetHandle(), 0).fState & (MFS_GRAYED | MFS_DISABLED), UINT(MFS_GRAYED | MFS_DISABLED));
    save.SetEnabled(true);
    EXPECT_EQ(ItemInfo(menu.GetHandle(), 0).fState & (MFS_GRAYED | MFS_DISABLED), 0u);
    save.SetEnabled(false);
    EXPECT_NE(ItemInfo(menu.GetHandle(), 0).fState & MFS_GRAYED, 0u);

    menu.SetItemChecked(0, true);
    EXPECT_NE(ItemInfo(menu.GetHandle(), 0).fState & MFS_CHECKED, 0u);
    menu.StopListening(true);
    save.SetEnabled(true);
    EXPECT_NE(ItemInfo(menu.GetHandle(), 0).fState & MFS_GRAYED, 0u) << "no longer listening";
}

TEST_F(MenusTest, ClearDestroysOwnedSubMenusAndRecursionEmptiesThem)
{
    int destroyed = 0;
    {
        CPopupMenu menu;
        auto* sub = new CCountedMenu("Sub", destroyed);
        sub->AddActionItem(&save, false, nullptr);
        menu.AddSubMenu(sub, true);
        menu.Clear(false);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(menu.GetItemCount(), 0);

        CMenu kept("Kept");
        kept.AddActionItem(&load, false, nullptr);
        menu.AddSubMenu(&kept, false);
        menu.Clear(true);
        EXPECT_EQ(kept.GetItemCount(), 0) << "recursive clearing empties the sub-menu";
        EXPECT_EQ(destroyed, 1);
    }
}

TEST_F(MenusTest, AcceleratorsKeepIdentifiersStableAndNeverRunARemovedCommand)
{
    CAcceleratorManager manager;
    CAcceleratorManager::SetInstance(&manager);
    CAction third(&loadRuns);
    third.GetWritableInfo().SetName("Third");
    auto* first = new CPopupMenu;
    CPopupMenu second;
    first->AddActionItem(&save, false, "s");
    second.AddActionItem(&load, false, "L");
    second.AddActionItem(&third, false, "t");
    EXPECT_EQ(ItemText(first->GetHandle(), 0), u"Save && Close\tCtrl+S");
    EXPECT_EQ(ItemText(second.GetHandle(), 0), u"Load\tCtrl+Shift+L");
    EXPECT_EQ(CMenuBase::GetRecord(first->GetHandle(), 0)->acceleratorId, 16200);
    EXPECT_EQ(CMenuBase::GetRecord(second.GetHandle(), 0)->acceleratorId, 16201);
    EXPECT_EQ(CMenuBase::GetRecord(second.GetHandle(), 1)->acceleratorId, 16202);

    delete first; // removes 16200; the others keep theirs
    EXPECT_EQ(manager.GetEntryCount(), 2);
    EXPECT_FALSE(manager.Dispatch(16200));
    EXPECT_EQ(saveRuns.runs, 0);
    EXPECT_TRUE(manager.Dispatch(16202));
    EXPECT_EQ(loadRuns.runs, 1) << "16202 is still the third action";

    // A window's steady procedure dispatches the table's commands.
    SendMessageW(owner.GetHandle(), WM_COMMAND, MAKEWPARAM(16201, 1), 0);
    EXPECT_EQ(loadRuns.runs, 2);
    // And a message loop translates Ctrl+Shift+L into that command.
    StandIn::SetThreadKeyDown(VK_CONTROL, true);
    StandIn::SetThreadKeyDown(VK_SHIFT, true);
    MSG key{};
    key.hwnd = owner.GetHandle();
    key.message = WM_KEYDOWN;
    key.wParam = 'L';
    EXPECT_TRUE(manager.Translate(owner.GetHandle(), &key));
    StandIn::PumpMessages();
    EXPECT_EQ(loadRuns.runs, 3);
    StandIn::ResetKeyState();

    // A new registration takes the free identifier without moving others.
    CPopupMenu again;
    again.AddActionItem(&save, false, "x");
    EXPECT_EQ(CMenuBase::GetRecord(again.GetHandle(), 0)->acceleratorId, 16200);
    again.Clear(false);
    second.Clear(false);
    EXPECT_EQ(manager.GetEntryCount(), 0);
    EXPECT_EQ(manager.GetTable(), nullptr);
    CAcceleratorManager::SetInstance(nullptr);
}

TEST_F(MenusTest, WithoutAManagerActionItemsHaveNoShortcut)
{
    CPopupMenu menu;
    menu.AddActionItem(&load, false, "l");
    EXPECT_EQ(ItemText(menu.GetHandle(), 0), u"Load");
    EXPECT_EQ(CMenuBase::GetRecord(menu.GetHandle(), 0)->acceleratorId, -1);
}

} // namespace
