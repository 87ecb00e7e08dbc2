#pragma once

#include <functional>

namespace Velk::Serialization {
class IReadDataStream;
}

namespace Velk::Audio::Plugin {

// A part of the plug-in state that is read whole before anything changes:
// the core reads every part first and applies them only when all were read,
// so that a state that fails leaves the plug-in as it was.
class IStagedStatePart
{
public:
    // Reads and checks the part without changing anything; the answer
    // applies what was read and cannot fail. Empty: the stream is refused.
    virtual std::function<void()> StageState(const Velk::Serialization::IReadDataStream& stream) = 0;
    virtual ~IStagedStatePart() = default;
};

} // namespace Velk::Audio::Plugin
