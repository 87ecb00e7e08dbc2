#pragma once

// The skin command's options for skin windows and the skin widget's state:
// --window ID OUT.png, --state-in F, --state-out F.
#include "CommandLine.h"

#include <string>
#include <vector>

namespace Velk::AppEngine {
class CGUISkinWidget;
}

namespace VelkHost {

struct SSkinWindowOptions
{
    // ID and OUT.png, or empty.
    std::vector<std::string> window;
    std::string stateIn;
    std::string stateOut;
};

void AddSkinWindowOptions(CLI::App& command, SSkinWindowOptions& options);

// Run by the skin command at two moments: after the load (the state is
// restored) and before the window is written (the skin window is shown and
// written, the state saved). Returns the lines to print; false when
// something asked for could not be done.
enum class ESkinStep { AfterLoad, BeforeCapture };
bool RunSkinWindowOptions(const SSkinWindowOptions& options, Velk::AppEngine::CGUISkinWidget& widget, ESkinStep step,
                          std::string& report);

} // namespace VelkHost
