#pragma once

// What the plug-in commands tell the sanitizer build's leak check.

#include <string>

namespace VelkHost {

// True in the sanitizer build (hosted modules are then kept mapped to the
// end, so that a leak report can name them).
bool IsLeakCheckedBuild();
// The module the user chose: memory it keeps is its own.
void SetHostedModuleForLeakReports(const std::string& path);
// In the sanitizer build, the GL and X libraries that plug-in editors use are
// loaded now and stay mapped to the end, so that a leak report can name them.
void KeepEditorLibrariesMapped();

} // namespace VelkHost
