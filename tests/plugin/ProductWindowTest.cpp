// The product window on a 192-DPI monitor: its skin made and loaded again
// inside a message box's loop (the box is measured with the thread
// DPI-unaware) takes the window's own awareness, loads, and a click on the
// menu button opens the main menu; its file dialogs are owned by it.
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "core/system/CMutexThreadInvoker.h"
#include "gui/windows/MessageBox.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;

namespace {

// The middle of the menu button of the factory skin, in skin units.
constexpr int kMenuButtonX = 572, kMenuButtonY = 22;

class ProductWindowTest : public VelkPluginTest::PluginCoreFixture
{
protected:
    void SetUp() override
    {
        const StandIn::MonitorSpec monitor{RECT{0, 0, 3200, 2400}, 192};
        StandIn::SetMonitors(&monitor, 1);
        m_previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        m_core = MakeCore();
        ASSERT_TRUE(m_clock.Create(nullptr));
        ASSERT_TRUE(m_core->LoadPluginModel(m_clock.GetTimerProvider(), &m_modelThread));
        m_gui = dynamic_cast<CAudioPluginSkinGUI*>(m_core->CreatePluginGUI());
        ASSERT_NE(m_gui, nullptr);
        m_gui->GetSkinWidget().GetSkinHost().SetShowMessages(false);
        m_host = std::make_unique<CPluginHostFrame>(*m_gui);
        ASSERT_TRUE(m_host->Open("Corvanel's Vantrel"));
        m_frame = m_host->GetHandle();
        ShowWindow(m_frame, SW_SHOW);
        SetActiveWindow(m_frame);
        StandIn::PumpMessages();
        m_menus = StandIn::SetMenuResponder([this](HMENU menu, HWND, POINT) {
            m_tracked.push_back(GetMenuItemCount(menu));
            return std::vector<int>();
        });
        m_boxes = StandIn::SetMessageBoxResponder([this](const std::u16string& text, const std::u16string&, UINT) {
            m_boxTexts.push_back(text);
            return IDOK;
        });
    }

    void TearDown() override
    {
        StandIn::ClearModalScript();
        StandIn::SetMenuResponder(m_menus);
        StandIn::SetMessageBoxResponder(m_boxes);
        if (m_host)
            m_host->Close();
        m_host.reset();
        m_core.reset();
        m_clock.DestroySystemObject();
        SetThreadDpiAwarenessContext(m_previous);
        StandIn::ResetMonitors();
    }

    HWND Skin() { return m_gui->GetSkinWidget().GetHandle(); }

    // A click on the menu button where the window draws it (twice its skin
    // units); the item count of each menu it opened.
    std::vector<int> ClickMenuButton()
    {
        m_tracked.clear();
        StandIn::Click(Skin(), 2 * kMenuButtonX, 2 * kMenuButtonY);
        StandIn::PumpMessages();
        return m_tracked;
    }

    DPI_AWARENESS_CONTEXT m_previous = nullptr;
    Velk::GUI::CFrameWindow m_clock;
    Velk::System::CMutexThreadInvoker m_modelThread;
    std::unique_ptr<CAudioPluginInternalsBase> m_core;
    CAudioPluginSkinGUI* m_gui = nullptr;
    std::unique_ptr<CPluginHostFrame> m_host;
    HWND m_frame = nullptr;
    std::vector<int> m_tracked;
    std::vector<std::u16string> m_boxTexts;
    StandIn::MenuResponder m_menus;
    StandIn::MessageBoxResponder m_boxes;
};

// While a box is up, its loop runs what was posted to the window's thread:
// the host attaching the window again (its skin's window made anew) and a
// reload of the skin.
TEST_F(ProductWindowTest, ASkinMadeAgainInsideAMessageBoxsLoopTakesClicksWhereItDraws)
{
    const std::vector<int> before = ClickMenuButton();
    ASSERT_EQ(before.size(), 1u) << "the menu button opened no menu before the box";
    const int loadsBefore = m_gui->GetSkinLoadCount();

    StandIn::AddModalStep(
        [this] {
            m_gui->DetachFromParentWindow();
            m_gui->AttachToParentWindow(m_frame);
            m_gui->ReloadSkin();
        },
        "the window attached again and its skin reloaded while the box is up");
    StandIn::AddModalStep(
        [this] {
            for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                if (w != m_frame && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == m_frame)
                    PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
        },
        "the box closed");
    Velk::GUI::CMessageBoxDescription box;
    box.text = "A box of the skin";
    box.caption = "Skin";
    Velk::GUI::ShowMessageBox(box);
    StandIn::PumpMessages();

    EXPECT_GE(m_gui->GetSkinLoadCount(), loadsBefore + 1) << "the reload did not run inside the box's loop";
    EXPECT_EQ(m_gui->GetFailedSkinLoadCount(), 0);
    EXPECT_TRUE(m_boxTexts.empty()) << "a box told a failed load";
    ASSERT_NE(Skin(), nullptr);
    EXPECT_EQ(GetWindowDpiAwarenessContext(Skin()), GetWindowDpiAwarenessContext(m_frame))
        << "the skin's window took the box's awareness";
    EXPECT_EQ(ClickMenuButton(), before) << "a click on the menu button did not open the main menu";
}

// "Load Preset", "Save Preset As" and the skin's file dialog of the menu are
// owned by the product window, which takes no input while they are up.
TEST_F(ProductWindowTest, TheMenusFileDialogsAreOwnedByTheProductWindow)
{
    std::vector<std::string> titles;
    std::vector<HWND> owners;
    const StandIn::FileDialogResponder previous = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& request) {
        titles.emplace_back(request.title.begin(), request.title.end());
        owners.push_back(request.owner);
        return StandIn::FileDialogAnswer();
    });
    m_gui->LoadPresetWithDialog();
    m_gui->SavePresetAs();
    m_gui->ChooseSkinForCurrentPreset();
    StandIn::SetFileDialogResponder(previous);
    EXPECT_EQ(titles, (std::vector<std::string>{"Load Preset", "Save Preset As", "Choose skin for current preset"}));
    EXPECT_EQ(owners, std::vector<HWND>(3, m_frame));
}

} // namespace
