#pragma once

// The factories of the actions that host other plug-ins inside a skin; the
// plug-in window registers them under their skin names.
#include "audio/pluginhost/gui/CLoadAudioPluginActionFactory.h"
#include "audio/pluginhost/gui/PluginHostActionFactories.h"
