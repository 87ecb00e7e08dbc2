#pragma once

// velk-host skin --drag and --drop: drags between points of the skin's window
// and files dropped on it from outside, through the stand-in's drag loop.
#include "CommandLine.h"

#include <string>
#include <vector>

namespace Velk::AppEngine {
class CGUISkinWidget;
}

struct HWND__;

namespace VelkHost {

struct SSkinDragDropOptions
{
    // Pairs of "X,Y" points: from, to.
    std::vector<std::string> drags;
    bool ctrl = false;
    // Pairs of FILE and "X,Y".
    std::vector<std::string> drops;
};

void AddSkinDragDropOptions(CCommand& command, SSkinDragDropOptions& options);
// Plays the drags, then the drops, on the window that shows the skin; the
// window takes the skin's size first. Prints what each gesture did.
void PlaySkinDragDrop(HWND__* window, Velk::AppEngine::CGUISkinWidget& widget, const SSkinDragDropOptions& options);

} // namespace VelkHost
