#include "audio/plugin/gui/dialogs/CMIDILearner.h"

namespace Velk::Audio::Plugin {

CMIDILearner::CMIDILearner(const IConstMIDICCMessage* source, IMIDICCSetting* target, bool enabled)
    : TMIDILearner<IMIDICCSetting>(source, target, enabled)
{
}

CMIDILearner::~CMIDILearner() = default;

} // namespace Velk::Audio::Plugin
