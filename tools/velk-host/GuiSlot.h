#pragma once
// velk-host gui --slot: the demo plug-in whose skin hosts one plug-in slot.
#include "InputSteps.h"

#include <string>
#include <vector>

namespace VelkHost {

struct SGuiSlotOptions
{
    std::string output;
    std::vector<SInputStep> steps;
    // The module that "file $PLUGIN" answers with; empty: the project's test VST2 effect.
    std::string plugin;
    // Empty: the sample slot skin.
    std::string skin;
    double zoom = 100;
    bool tone = false;
    // --show: the window on the display, the plug-in loaded and its editor
    // shown, until the close request.
    class CShowAudio* live = nullptr;
};

// Opens the demo core's window with the slot skin, plays the steps (every menu
// shown is printed as a tree before it is answered) and writes the window, then
// each other window still shown (the plug-in's editor) beside it.
int RunGuiSlot(const SGuiSlotOptions& options);

} // namespace VelkHost
