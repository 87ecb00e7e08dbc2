#pragma once

namespace Velk::Core {

// An object tied to others (sources, targets, commands) that can let go of
// them; afterwards it never touches them again.
class IDisconnect
{
public:
    virtual void Disconnect() = 0;
    virtual ~IDisconnect() = default;
};

} // namespace Velk::Core

namespace Velk::DataModel {

// Links and animations: disconnectable and pausable. Pausing stops the
// forwarding without losing the connections; resuming re-synchronises.
class IDisconnectAndPause : public virtual Velk::Core::IDisconnect
{
public:
    virtual void Pause(bool pause) = 0;
    ~IDisconnectAndPause() override = default;
};

} // namespace Velk::DataModel
