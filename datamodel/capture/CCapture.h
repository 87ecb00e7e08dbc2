#pragma once

#include "core/events/CEventProvider.h"
#include "datamodel/capture/ICapture.h"

namespace Velk::Core {

// The capture state on its own, for objects that a user gesture can capture
// without being model values (property wrappers, controls).
class CCapture : public virtual ICapture
{
public:
    CCapture() = default;
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;
    ~CCapture() override = default;

    IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCaptureEvents; }
    IEventProvider& GetEndCaptureEventProvider() const override { return m_endCaptureEvents; }
    bool IsCaptured() const override { return m_captured; }
    void BeginCapture() override;
    void EndCapture() override;

    // Never notified here: for the classes built on this one.
    CEventProvider& GetChangeEventProvider() const { return m_changeEvents; }

private:
    mutable CEventProvider m_changeEvents;
    mutable CEventProvider m_beginCaptureEvents;
    mutable CEventProvider m_endCaptureEvents;
    bool m_captured = false;
};

} // namespace Velk::Core
