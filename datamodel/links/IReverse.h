#pragma once

namespace Velk::Core {
class IEventProvider;
}

namespace Velk::DataModel {

// Links and connections that can mirror the values they transfer.
class IReverse
{
public:
    virtual void SetReverse(bool reverse) = 0;
    virtual bool IsReverse() const = 0;
    // Notified when the reverse flag changes.
    virtual Velk::Core::IEventProvider& GetReverseEventProvider() const = 0;
    virtual ~IReverse() = default;
};

} // namespace Velk::DataModel
