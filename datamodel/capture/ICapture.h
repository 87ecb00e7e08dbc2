#pragma once

namespace Velk::Core {

class IEventProvider;

// The capture state of an object: a capture brackets one user gesture (a drag,
// an edit) so that listeners can tell its begin and end from the value
// changes inside it. Captures do not nest.
class IConstCapture
{
public:
    virtual IEventProvider& GetBeginCaptureEventProvider() const = 0;
    virtual IEventProvider& GetEndCaptureEventProvider() const = 0;
    virtual bool IsCaptured() const = 0;
    // Another name of IsCaptured: true between BeginCapture and EndCapture.
    bool IsCaptureEnabled() const { return IsCaptured(); }
    virtual ~IConstCapture() = default;
};

class ICapture : public virtual IConstCapture
{
public:
    // Each notifies only on a real transition.
    virtual void BeginCapture() = 0;
    virtual void EndCapture() = 0;
    ~ICapture() override = default;
};

} // namespace Velk::Core
