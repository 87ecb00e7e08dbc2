#include "appengine/publish/CWidgetMouseDoubleClickEventWrapper.h"

namespace Velk::AppEngine {

CWidgetMouseDoubleClickEventWrapper::CWidgetMouseDoubleClickEventWrapper(Velk::GUI::IWidgetBase& widget)
    : m_listener(this, &CWidgetMouseDoubleClickEventWrapper::OnDoubleClick)
    , m_widget(&widget)
    , m_provider(widget.GetMouseDoubleClickEvents())
{
    if (m_provider)
        m_provider->AddListener(&m_listener);
}

void CWidgetMouseDoubleClickEventWrapper::Stop()
{
    if (m_provider)
        m_provider->RemoveListener(&m_listener);
    m_provider = nullptr;
    m_widget = nullptr;
}

} // namespace Velk::AppEngine
