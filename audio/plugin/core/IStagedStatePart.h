#pragma once

#include <functional>
#include <memory>

namespace Velk::Serialization {
class IReadDataStream;
class ISerializable;
} // namespace Velk::Serialization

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

    struct SStaged
    {
        std::function<void()> apply;
        // What a save made before the answer ran writes for the part; null:
        // the part as it is.
        std::shared_ptr<const Velk::Serialization::ISerializable> saved;
    };
    // As StageState, with what saves write while the answer is pending, so
    // that a save during a restore gives that restore whole.
    virtual SStaged StageStateForSaves(const Velk::Serialization::IReadDataStream& stream)
    {
        return {StageState(stream), nullptr};
    }
    virtual ~IStagedStatePart() = default;
};

} // namespace Velk::Audio::Plugin
