#include "platform/win32/UserActivation.h"
#include "GuiModalSteps.h"
#include "GuiAnswers.h"

#include "appengine/factory/ModelLookups.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "datamodel/actions/IAction.h"
#include "platform/win32/StandInTest.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace VelkHost {

namespace {

namespace StandIn = Velk::Platform::Test;
using Velk::Audio::Plugin::CAudioPluginSkinGUI;

struct SFeed
{
    HWND host;
    size_t count;
    size_t* cursor;
    const SModalStepHooks* hooks;
};

// Runs when the thread's modal loop has nothing to do: the next step goes
// to the modal window; without one the window is closed. Until a modal
// window shows, the clock moves as it does while waiting (at most a
// minute), so a step that opens none costs nothing.
void ArmFeed(SFeed feed, int ticksLeft)
{
    StandIn::AddModalStep(
        [feed, ticksLeft] {
            const HWND active = GetActiveWindow();
            if (!active || active == feed.host || !IsWindowVisible(active)) {
                if (ticksLeft > 0) {
                    StandIn::AdvanceTime(10);
                    ArmFeed(feed, ticksLeft - 1);
                }
                return;
            }
            if (feed.hooks->takeQueuedAnswer && feed.hooks->takeQueuedAnswer(active)) {
                ArmFeed(feed, 6000);
                return;
            }
            if (*feed.cursor < feed.count) {
                const size_t index = (*feed.cursor)++;
                feed.hooks->play(index, active);
            } else {
                CloseModalWindow(active, "close");
            }
            ArmFeed(feed, 6000);
        },
        "play a step in a modal window");
}

} // namespace

bool CloseModalWindow(HWND modal, const std::string& answer)
{
    bool ok = true;
    if (answer != "close") {
        ok = StandIn::CaptureWindow(modal, answer.c_str());
        if (ok)
            std::printf("window written to %s\n", answer.c_str());
        else
            std::printf("error: the window could not be written to %s\n", answer.c_str());
    }
    std::printf("modal window \"%s\" closed\n", WindowTitle(modal).c_str());
    PostMessageW(modal, WM_CLOSE, 0, 0);
    return ok;
}

void PlayGuiScript(HWND host, size_t count, const SModalStepHooks& hooks)
{
    size_t cursor = 0;
    while (cursor < count) {
        const size_t index = cursor++;
        if (!hooks.opensModal(index)) {
            hooks.play(index, host);
            continue;
        }
        ArmFeed(SFeed {host, count, &cursor, &hooks}, 6000);
        hooks.play(index, host);
        StandIn::ClearModalScript();
    }
}

bool RunWindowAction(CAudioPluginSkinGUI& gui, const std::string& id)
{
    using Velk::DataModel::Objects::IConstAction;
    const auto& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
    IConstAction* action = Velk::AppEngine::FindTypedObject<IConstAction>(objects, id.c_str(), false);
    if (!action) {
        static const std::pair<const char*, CAudioPluginSkinGUI::EAction> kOwn[] = {
            {"OpenMenu", CAudioPluginSkinGUI::kOpenMenu},
            {"OpenPresetsMenu", CAudioPluginSkinGUI::kOpenPresetsMenu},
            {"DisplayAbout", CAudioPluginSkinGUI::kDisplayAbout},
            {"OpenPresetSettings", CAudioPluginSkinGUI::kOpenPresetSettings},
            {"OpenGlobalSettings", CAudioPluginSkinGUI::kOpenGlobalSettings},
        };
        for (const auto& [name, which] : kOwn)
            if (id == name)
                action = &gui.GetAction(which);
    }
    if (!action) {
        std::printf("error: %s: Unknown action identifier.\n", id.c_str());
        return false;
    }
    std::printf("action: %s\n", id.c_str());
    // An action the user names is the user's input, as a key would be.
    const Velk::Platform::CUserInputScope input(Velk::Platform::EUserInput::Start);
    action->Execute();
    return true;
}

} // namespace VelkHost
