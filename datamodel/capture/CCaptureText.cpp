#include "datamodel/capture/CCaptureText.h"

namespace Velk::DataModel {

CCaptureText::CCaptureText(const char* text)
    : m_text(text ? text : "")
{
}

void CCaptureText::SetValue(const char* text)
{
    m_text = text ? text : "";
    m_valueChangedEvents.Notify();
}

void CCaptureText::BeginCapture()
{
    if (m_captured)
        return;
    m_captured = true;
    m_beginCaptureEvents.Notify();
}

void CCaptureText::EndCapture()
{
    if (!m_captured)
        return;
    m_captured = false;
    m_endCaptureEvents.Notify();
}

} // namespace Velk::DataModel
