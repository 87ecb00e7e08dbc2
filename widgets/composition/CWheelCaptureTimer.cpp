#include "widgets/composition/CWheelCaptureTimer.h"

#include "core/system/ITimerProvider.h"
#include "datamodel/capture/ICapture.h"

namespace Velk::DataModel::GUIWidgets {

CWheelCaptureTimer::~CWheelCaptureTimer()
{
    if (!m_command)
        return;
    if (m_timers)
        m_timers->RemoveTimer(m_command, true);
    else
        delete m_command;
    m_command = nullptr;
    m_capture.EndCapture();
}

void CWheelCaptureTimer::OnNotch(int32_t delayMs)
{
    if (delayMs != 0 && m_timers && !m_command) {
        m_command = new Velk::Core::TCommand<CWheelCaptureTimer>(this, &CWheelCaptureTimer::OnTick);
        m_timers->AddTimer(delayMs, m_command);
        m_quiet = true;
    } else {
        m_quiet = false;
    }
}

void CWheelCaptureTimer::EndUnlessPending()
{
    if (!m_command)
        m_capture.EndCapture();
}

void CWheelCaptureTimer::OnTick()
{
    if (m_quiet && m_command) {
        // The running command goes with its timer; nothing touches it after.
        Velk::Core::ICommand* command = m_command;
        m_command = nullptr;
        m_timers->RemoveTimer(command, true);
        m_capture.EndCapture();
    }
    m_quiet = true;
}

} // namespace Velk::DataModel::GUIWidgets
