#pragma once

// What the plug-in commands tell the sanitizer build's leak check.

#include <string>

namespace VelkHost {

// True in the sanitizer build (hosted modules are then kept mapped to the
// end, so that a leak report can name them).
bool IsLeakCheckedBuild();
// The module the user chose: memory it keeps is its own.
void SetHostedModuleForLeakReports(const std::string& path);
// Called just before the plug-in is loaded: every library loaded from here on
// came with the plug-in (its own libraries, what it opens) and is as much the
// plug-in's in a leak report as its module.
void NoteLibrariesBeforePlugin();
// In the sanitizer build, the leak check the process would run at its end,
// run now: when it finds a leak it reports it and ends the process with the
// sanitizer's exit status. Nothing in the release build.
void CheckLeaksNow();
// In the sanitizer build, the GL and X libraries that plug-in editors use are
// loaded now and stay mapped to the end, so that a leak report can name them.
void KeepEditorLibrariesMapped();

} // namespace VelkHost
