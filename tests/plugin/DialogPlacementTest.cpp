// The product's dialogs lie wholly on their monitor, at 96 and 192 DPI: the
// set-up dialogs open at the mouse and move inside the monitor where they
// would cross an edge, the settings dialog and the about box are centred
// over the plug-in window and kept on the monitor when that window is at an
// edge.
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "audio/plugin/gui/PluginGUIControlMenus.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "audio/plugin/gui/dialogs/CMIDIActionTriggerSetting.h"
#include "audio/plugin/gui/dialogs/CPluginSettingsDialog.h"
#include "core/system/CMutexThreadInvoker.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
using MenuCommand = CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand;
using TriggerMenuCommand = CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand;

namespace {

constexpr RECT kScreen{0, 0, 1600, 1200};

std::string Describe(const RECT& r)
{
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " at " +
           std::to_string(r.left) + "," + std::to_string(r.top);
}

// Wholly on the screen; one larger than the screen has its client area
// whole on it (a frame is not drawn on a desktop without a window manager).
bool OnScreen(const RECT& r, const RECT& client)
{
    const auto within = [](const RECT& x) {
        return x.left >= kScreen.left && x.right <= kScreen.right && x.top >= kScreen.top && x.bottom <= kScreen.bottom;
    };
    const bool large = r.right - r.left > kScreen.right - kScreen.left || r.bottom - r.top > kScreen.bottom - kScreen.top;
    return large ? within(client) : within(r);
}

// A window's client area on the screen.
RECT ClientOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

class DialogPlacement : public VelkPluginTest::PluginCoreFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        const StandIn::MonitorSpec monitor{kScreen, UINT(GetParam())};
        StandIn::SetMonitors(&monitor, 1);
        previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        core = MakeCore();
        ASSERT_TRUE(core->LoadPluginModel(&coreTimers, &coreInvoker));
        gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
        host = std::make_unique<CPluginHostFrame>(*gui);
        ASSERT_TRUE(host->Open("Vantrel"));
        Settle();
        m_menus = StandIn::SetMenuResponder([this](HMENU, HWND, POINT) {
            return std::vector<int>{menuAnswer};
        });
    }
    void TearDown() override
    {
        StandIn::SetMenuResponder(m_menus);
        StandIn::ClearModalScript();
        host.reset();
        core.reset();
        StandIn::PumpMessages();
        SetThreadDpiAwarenessContext(previous);
        StandIn::ResetMonitors();
        StandIn::ResetInput();
    }

    static void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            StandIn::PumpMessages();
            StandIn::AdvanceTime(60);
        }
        StandIn::PumpMessages();
    }

    // The plug-in window with its top-left corner at a point of the screen
    // (display pixels), and the mouse over a point.
    void PlaceWindow(int x, int y)
    {
        SetWindowPos(host->GetHandle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Settle();
    }

    // At the mouse where it fits there, else moved in just as far as needed.
    static void ExpectAtTheMouseOnScreen(HWND window, POINT mouse)
    {
        const RECT dialog = RectOf(window);
        EXPECT_TRUE(OnScreen(dialog, ClientOf(window))) << Describe(dialog);
        if (mouse.x + (dialog.right - dialog.left) <= kScreen.right)
            EXPECT_EQ(dialog.left, mouse.x) << Describe(dialog);
        else
            EXPECT_EQ(dialog.right, kScreen.right) << Describe(dialog);
        if (mouse.y + (dialog.bottom - dialog.top) <= kScreen.bottom)
            EXPECT_EQ(dialog.top, mouse.y) << Describe(dialog);
        else
            EXPECT_EQ(dialog.bottom, kScreen.bottom) << Describe(dialog);
    }

    static RECT RectOf(HWND window)
    {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }

    int menuAnswer = -1;
    VelkPluginTest::CDrivenTimers coreTimers;
    Velk::System::CMutexThreadInvoker coreInvoker;
    std::unique_ptr<CAudioPluginInternalsBase> core;
    CAudioPluginSkinGUI* gui = nullptr;
    std::unique_ptr<CPluginHostFrame> host;
    DPI_AWARENESS_CONTEXT previous = nullptr;

private:
    StandIn::MenuResponder m_menus;
};

} // namespace

TEST_P(DialogPlacement, SetUpDialogsOpenAtTheMouseAndMoveInsideTheScreenAtItsEdges)
{
    auto* input = dynamic_cast<MenuCommand*>(gui->GetControlSetupCommand("Show_dsp.input1_ControlSetup"));
    ASSERT_NE(input, nullptr);
    CMIDIActionTriggerSetting setting;
    setting.SetType(2);
    TriggerMenuCommand trigger(&gui->GetSkinWidget(), &setting, gui->GetLastMIDIMessageProxy(), "Tap Tempo", nullptr,
                               nullptr);
    // The mouse in the open, at each edge and in the far corner.
    const struct
    {
        const char* where;
        POINT mouse;
    } cases[] = {{"inside", {400, 300}},        {"left", {0, 600}},    {"top", {800, 0}},
                 {"right", {1599, 600}},        {"bottom", {800, 1199}}, {"corner", {1599, 1199}}};
    PlaceWindow(500, 400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        StandIn::MouseMove(c.mouse);
        Settle();
        menuAnswer = MenuCommand::kSettings;
        input->Execute();
        Settle();
        ASSERT_NE(input->GetDialog(), nullptr);
        ExpectAtTheMouseOnScreen(input->GetDialog()->GetHandle(), c.mouse);

        menuAnswer = TriggerMenuCommand::kSettings;
        trigger.Execute();
        Settle();
        ASSERT_NE(trigger.GetDialog(), nullptr);
        ExpectAtTheMouseOnScreen(trigger.GetDialog()->GetHandle(), c.mouse);
    }
}

TEST_P(DialogPlacement, TheSettingsDialogAndTheAboutBoxStayOnTheScreenWithTheWindowAtAnEdge)
{
    const RECT window = RectOf(host->GetHandle());
    const int width = window.right - window.left, height = window.bottom - window.top;
    const struct
    {
        const char* where;
        POINT corner;
    } cases[] = {{"centre", {(1600 - width) / 2, (1200 - height) / 2}},
                 {"left", {-width / 2, 300}},
                 {"top", {300, -height / 2}},
                 {"right", {1600 - width / 2, 300}},
                 {"bottom", {300, 1200 - height / 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        PlaceWindow(c.corner.x, c.corner.y);
        RECT settings{}, settingsClient{};
        StandIn::AddModalStep(
            [&] {
                CPluginSettingsDialog* dialog = gui->GetRunningSettingsDialog();
                ASSERT_NE(dialog, nullptr);
                settings = RectOf(dialog->GetHandle());
                settingsClient = ClientOf(dialog->GetHandle());
                dialog->DestroySystemObject();
            },
            "look at the settings dialog");
        gui->OpenPresetSettings();
        EXPECT_EQ(StandIn::ModalStepsLeft(), 0u);
        EXPECT_TRUE(OnScreen(settings, settingsClient)) << Describe(settings) << ", client " << Describe(settingsClient);
        if (c.where == std::string("centre")) {
            EXPECT_EQ((settings.left + settings.right) / 2, c.corner.x + width / 2) << Describe(settings);
        }

        RECT about{}, aboutClient{};
        StandIn::AddModalStep(
            [&] {
                HWND box = nullptr;
                for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w && !box; w = GetWindow(w, GW_HWNDNEXT))
                    if (w != host->GetHandle() && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == host->GetHandle())
                        box = w;
                if (!box) {
                    ADD_FAILURE() << "no about box";
                    PostQuitMessage(0);
                    return;
                }
                about = RectOf(box);
                aboutClient = ClientOf(box);
                DestroyWindow(box);
            },
            "look at the about box");
        if (gui->RunSkinAboutDialog()) {
            EXPECT_TRUE(OnScreen(about, aboutClient)) << Describe(about);
        }
        StandIn::ClearModalScript();
    }
}

// The first edit box below a window (depth first), or null.
HWND FindEditBox(HWND parent)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[32] = {};
        GetClassNameW(child, name, 32);
        if (std::u16string(name) == u"Edit" && IsWindowVisible(child))
            return child;
        if (HWND inner = FindEditBox(child))
            return inner;
    }
    return nullptr;
}

// The set-up dialogs close on Escape and Alt+F4 as soon as they are up,
// though the plug-in window held the focus when they opened, and with the
// focus in one of their boxes.
TEST_P(DialogPlacement, SetUpDialogsCloseOnEscapeAndAltF4RightAfterOpeningAndFromABox)
{
    auto* input = dynamic_cast<MenuCommand*>(gui->GetControlSetupCommand("Show_dsp.input1_ControlSetup"));
    ASSERT_NE(input, nullptr);
    CMIDIActionTriggerSetting setting;
    setting.SetType(2);
    TriggerMenuCommand trigger(&gui->GetSkinWidget(), &setting, gui->GetLastMIDIMessageProxy(), "Tap Tempo", nullptr,
                               nullptr);
    const struct
    {
        const char* name;
        std::function<HWND()> open;
    } dialogs[] = {{"Control Settings",
                    [&] {
                        menuAnswer = MenuCommand::kSettings;
                        input->Execute();
                        Settle();
                        return input->GetDialog() ? input->GetDialog()->GetHandle() : nullptr;
                    }},
                   {"MIDI trigger settings", [&] {
                        menuAnswer = TriggerMenuCommand::kSettings;
                        trigger.Execute();
                        Settle();
                        return trigger.GetDialog() ? trigger.GetDialog()->GetHandle() : nullptr;
                    }}};
    enum class EWay { EscapeAtOnce, EscapeInABox, AltF4AtOnce, AltF4InABox };
    const std::pair<EWay, const char*> ways[] = {{EWay::EscapeAtOnce, "Escape right after opening"},
                                                 {EWay::EscapeInABox, "Escape in a box"},
                                                 {EWay::AltF4AtOnce, "Alt+F4 right after opening"},
                                                 {EWay::AltF4InABox, "Alt+F4 in a box"}};
    PlaceWindow(300, 200);
    StandIn::MouseMove(POINT{400, 300});
    for (const auto& dialog : dialogs) {
        for (const auto& [way, wayName] : ways) {
            SCOPED_TRACE(std::string(dialog.name) + ", " + wayName);
            // The plug-in window has the focus, as after a click on it.
            SetFocus(gui->GetSkinWidget().GetHandle());
            ASSERT_EQ(GetFocus(), gui->GetSkinWidget().GetHandle());
            const HWND window = dialog.open();
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(IsWindowVisible(window));
            EXPECT_EQ(GetActiveWindow(), window);
            if (way == EWay::EscapeInABox || way == EWay::AltF4InABox) {
                const HWND box = FindEditBox(window);
                ASSERT_NE(box, nullptr);
                StandIn::Click(box, 4, 4);
                Settle();
                ASSERT_EQ(GetFocus(), box);
            }
            if (way == EWay::EscapeAtOnce || way == EWay::EscapeInABox) {
                StandIn::PressKey(VK_ESCAPE);
            } else {
                StandIn::KeyDown(VK_MENU);
                StandIn::PressKey(VK_F1 + 3);
                StandIn::KeyUp(VK_MENU);
            }
            Settle();
            EXPECT_FALSE(IsWindow(window) && IsWindowVisible(window)) << "the dialog stayed";
            EXPECT_TRUE(IsWindow(host->GetHandle())) << "only the dialog closed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, DialogPlacement, ::testing::Values(96, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });
