#pragma once
// Script steps of `velk-host gui` around modal windows: a step that opens a
// modal window (a click, a key, an action...) gets the script's next steps
// played inside that window's loop, until the window closes; then the steps
// go on over the plug-in window.
#include "platform/win32/WinUser.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Velk::Audio::Plugin {
class CAudioPluginSkinGUI;
}

namespace VelkHost {

struct SModalStepHooks
{
    // Plays step `index` over `window` (the plug-in window or a modal one).
    std::function<void(size_t index, HWND window)> play;
    // Whether step `index` may open a modal window.
    std::function<bool(size_t index)> opensModal;
    // A "modal FILE|close" answer given before the window opened takes it
    // (true when one was there).
    std::function<bool(HWND modal)> takeQueuedAnswer;
};

// Plays steps 0 to count - 1.
void PlayGuiScript(HWND host, size_t count, const SModalStepHooks& hooks);

// "modal FILE|close" played inside a modal window: FILE writes the window as
// a PNG first; then the window is closed as by its close box.
bool CloseModalWindow(HWND modal, const std::string& answer);

// Runs the window's action `id`: one the skin binds, else one of the
// window's own that every skin may bind. False (reported) when there is none.
bool RunWindowAction(Velk::Audio::Plugin::CAudioPluginSkinGUI& gui, const std::string& id);

} // namespace VelkHost
