#pragma once

#include "audio/plugin/gui/dialogs/TMIDILearner.h"

namespace Velk::Audio::Plugin {

// MIDI learn for one parameter's control setting.
class CMIDILearner : public TMIDILearner<IMIDICCSetting>
{
public:
    CMIDILearner(const IConstMIDICCMessage* source, IMIDICCSetting* target, bool enabled = false);
    ~CMIDILearner() override;
};

} // namespace Velk::Audio::Plugin
