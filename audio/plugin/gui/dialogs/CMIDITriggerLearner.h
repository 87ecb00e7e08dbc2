#pragma once

#include "audio/plugin/gui/dialogs/TMIDILearner.h"

namespace Velk::Audio::Plugin {

// MIDI learn for one action trigger.
class CMIDITriggerLearner : public TMIDILearner<IMIDIActionTriggerSetting>
{
public:
    CMIDITriggerLearner(const IConstMIDICCMessage* source, IMIDIActionTriggerSetting* target, bool enabled = false);
    ~CMIDITriggerLearner() override;
};

} // namespace Velk::Audio::Plugin
