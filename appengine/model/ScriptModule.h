#pragma once
// The script binding (and AngelScript under it) is a module beside libvelk.so,
// opened when an engine factory is first asked for and none is installed: its
// static initialisers install the application's and the skin parser's.

namespace Velk::AppEngine {

inline constexpr const char* kScriptModuleFileName = "libvelk-script.so";
// A C function the module exports; finding it means the module is loaded.
inline constexpr const char* kScriptModuleSymbol = "velk_script_module";

// Opens the module once (later calls wait for the first); false when it
// could not be opened.
bool LoadScriptModule();

} // namespace Velk::AppEngine
