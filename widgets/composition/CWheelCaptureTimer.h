#pragma once

// The end of a wheel gesture: a series of notches is one capture that ends
// at the first tick of a periodic timer that follows a whole period without
// notches; without a timer provider, or with a delay of 0, every notch ends
// its own capture.
#include "core/events/TCommand.h"

#include <cstdint>

namespace Velk::System {
class ITimerProvider;
}

namespace Velk::Core {
class ICapture;
}

namespace Velk::DataModel::GUIWidgets {

class CWheelCaptureTimer
{
public:
    CWheelCaptureTimer(Velk::System::ITimerProvider* timers, Velk::Core::ICapture& capture)
        : m_timers(timers), m_capture(capture)
    {
    }
    // A pending timer goes, and its capture ends.
    ~CWheelCaptureTimer();
    CWheelCaptureTimer(const CWheelCaptureTimer&) = delete;
    CWheelCaptureTimer& operator=(const CWheelCaptureTimer&) = delete;

    // At each notch, after the capture began: starts the timer when none is
    // pending.
    void OnNotch(int32_t delayMs);
    // After the notch's own work: without a pending timer the capture ends.
    void EndUnlessPending();
    bool IsPending() const { return m_command != nullptr; }
    void OnTick();

private:
    Velk::System::ITimerProvider* m_timers;
    Velk::Core::ICapture& m_capture;
    Velk::Core::TCommand<CWheelCaptureTimer>* m_command = nullptr;
    bool m_quiet = false;
};

} // namespace Velk::DataModel::GUIWidgets
