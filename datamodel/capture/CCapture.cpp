#include "datamodel/capture/CCapture.h"

namespace Velk::Core {

void CCapture::BeginCapture()
{
    if (m_captured)
        return;
    m_captured = true;
    m_beginCaptureEvents.Notify();
}

void CCapture::EndCapture()
{
    if (!m_captured)
        return;
    m_captured = false;
    m_endCaptureEvents.Notify();
}

} // namespace Velk::Core
