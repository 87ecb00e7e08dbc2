#include "audio/pluginhost/core/CHostParamBase.h"

namespace Velk::Audio::PluginHost {

void CHostParamBase::NotifyBeginCapture()
{
    if (!m_captured.exchange(true))
        m_captureBegin.Notify();
}

void CHostParamBase::NotifyEndCapture()
{
    if (m_captured.exchange(false))
        m_captureEnd.Notify();
}

} // namespace Velk::Audio::PluginHost
