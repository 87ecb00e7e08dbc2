#pragma once

// The commands of velk-host. Each one lives in its own file with a function
// that adds it to the tool (its arguments, checks and run); main.cpp lists
// them. A new command is one more file and one more line there.

namespace CLI {
class App;
}

namespace VelkHost {

void RegisterInfoCommand(CLI::App& tool);
void RegisterGainCommand(CLI::App& tool);
void RegisterChainCommand(CLI::App& tool);
void RegisterPluginsCommand(CLI::App& tool);
void RegisterPluginCommand(CLI::App& tool);
void RegisterControlsCommand(CLI::App& tool);
void RegisterVuimlCommand(CLI::App& tool);
void RegisterModelCommand(CLI::App& tool);
void RegisterSkinCommand(CLI::App& tool);
void RegisterAboutCommand(CLI::App& tool);
void RegisterGuiCommand(CLI::App& tool);

} // namespace VelkHost
