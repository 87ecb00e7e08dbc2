#include "audio/plugin/gui/dialogs/CMIDITriggerLearner.h"

namespace Velk::Audio::Plugin {

CMIDITriggerLearner::CMIDITriggerLearner(const IConstMIDICCMessage* source, IMIDIActionTriggerSetting* target,
                                         bool enabled)
    : TMIDILearner<IMIDIActionTriggerSetting>(source, target, enabled)
{
}

CMIDITriggerLearner::~CMIDITriggerLearner() = default;

} // namespace Velk::Audio::Plugin
