#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Velk::Core {
class ICommand;
class IMessageLog;
class IRefreshTime;
} // namespace Velk::Core
namespace Velk::AppEngine {
class ICustomAppModel;
class ISkinModel;
class ISkinModelExposure;
} // namespace Velk::AppEngine
namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::Audio::Plugin {

class IPluginGUIConnections;

// Publishes the plug-in's DSP model into `model` under "dsp." identifiers
// (only those `exposure` accepts; null accepts all), each value from the
// audio side behind a timer proxy on the model's timer, then its MIDI
// control under "dsp.controller" and "midi.".
void PublishDSPModel(const IPluginGUIConnections& connections, Velk::AppEngine::ISkinModel& model,
                     const Velk::AppEngine::ISkinModelExposure* exposure, Velk::Core::ICommand* changeCommandA,
                     Velk::Core::ICommand* changeCommandB, Velk::Core::ICommand* midiInputCommand,
                     Velk::Core::ICommand* midiOutputCommand, bool pollValues);

// The MIDI controller's metadata, its last message and five parameters per
// control setting.
void PublishMIDIControl(const IPluginGUIConnections& connections, Velk::AppEngine::ISkinModel& model,
                        const Velk::AppEngine::ISkinModelExposure* exposure, Velk::Core::ICommand* changeCommandA,
                        Velk::Core::ICommand* changeCommandB, Velk::Core::ICommand* midiInputCommand,
                        Velk::Core::ICommand* midiOutputCommand, bool pollValues);

using SkinActionBinding = std::pair<std::string, Velk::DataModel::Objects::IConstAction*>;
using NamedRefreshTime = std::pair<std::string, Velk::Core::IRefreshTime*>;

// What the window does to each skin's model: the DSP model, its actions
// with an "enabled" parameter each, named refresh-time objects and the
// plug-in core's own models (through cross-thread proxies).
bool SetUpSkinModel(Velk::AppEngine::ISkinModel& model, const IPluginGUIConnections& connections,
                    const Velk::AppEngine::ISkinModelExposure* exposure,
                    const std::vector<Velk::AppEngine::ISkinModel*>& subModels,
                    const std::vector<NamedRefreshTime>* namedObjects, const std::vector<SkinActionBinding>& bindings,
                    Velk::Core::ICommand* changeCommandA, Velk::Core::ICommand* changeCommandB,
                    Velk::Core::ICommand* midiInputCommand, Velk::Core::ICommand* midiOutputCommand, bool pollValues);

using ModelFileHook = std::function<void(Velk::AppEngine::ICustomAppModel&, const char*)>;

// Loads the plug-in's model file into `model` (new and empty): the file
// sees the "PLUGIN_" constants, the "dsp." and "midi." identifiers it uses
// and the objects of the two export models (each may be null). The hook,
// when given, runs before the file is read. False when the pre-parse or
// the parse failed (nothing is published after a failed pre-parse); the
// messages are in `log`.
bool LoadPluginModelFile(const char* path, Velk::AppEngine::ISkinModel& model, const IPluginGUIConnections& connections,
                         Velk::Core::IMessageLog* log, Velk::Core::ICommand* changeCommandA,
                         Velk::Core::ICommand* changeCommandB, const Velk::AppEngine::ISkinModel* exportA,
                         const Velk::AppEngine::ISkinModel* exportB, const ModelFileHook& hook);

} // namespace Velk::Audio::Plugin
