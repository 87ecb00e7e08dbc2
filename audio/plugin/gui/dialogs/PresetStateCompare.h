#pragma once

// What a command changed in the plug-in state, and whether the state still
// holds what the loaded preset's file holds: the state is written as "Save"
// writes a preset and compared value by value, each value as the file
// stores it as text.
#include "core/serialization/CXmlDataObject.h"

#include <memory>
#include <string>

namespace Velk::Serialization {
class ISerialize;
}

namespace Velk::Audio::Plugin {

// The state as "Save" writes a preset (its "Preset" context); null when it
// wrote nothing.
std::unique_ptr<Velk::Serialization::CXmlDataObject> WritePresetState(const Velk::Serialization::ISerialize& state);

// Every value alike, the changed-since-loaded flag aside: a command that
// leaves them so changed nothing.
bool SameStateValues(const Velk::Serialization::CXmlBaseDataObject& a, const Velk::Serialization::CXmlBaseDataObject& b);

enum class EPresetFileMatch
{
    Unknown, // no file named, or it cannot be read
    Differs, // a value the file holds differs
    Partly,  // every value the file holds is alike; the state holds more
    Same,    // the state holds what the file holds, nothing more
};

// `state` against the preset file it names (its "presetFile"): its name and
// file, the zoom and the flag aside, and the control settings taken from the
// global ones where both take them from there.
EPresetFileMatch MatchPresetFile(const Velk::Serialization::CXmlBaseDataObject& state);

// A copy of `state`'s values to change before it is read (no context).
std::unique_ptr<Velk::Serialization::CXmlDataObject> CopyState(const Velk::Serialization::CXmlBaseDataObject& state);

// Sets the changed-since-loaded flag `state` holds (its window's part).
void SetPresetChangedFlag(Velk::Serialization::CXmlBaseDataObject& state, bool changed);

} // namespace Velk::Audio::Plugin
