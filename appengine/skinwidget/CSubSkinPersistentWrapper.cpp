#include "appengine/skinwidget/CSubSkinPersistentWrapper.h"

#include "appengine/skinwidget/CGUISubSkinLightWidget.h"
#include "core/events/AddMemberListener.h"

namespace Velk::AppEngine {

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(CGUISubSkinLightWidget* widget)
    : m_info("", "")
    , m_widget(widget)
{
    if (!m_widget)
        return;
    // A new load is a new model: its state is saved again when read.
    m_loadedRelay.reset(Velk::Core::AddMemberListener(m_widget->GetSkinData().GetActiveChangedEvent(), this,
                                                      &CSubSkinPersistentWrapper::OnModelChanged));
    m_sourceRelay.reset(Velk::Core::AddMemberListener(m_widget->GetSourceChangedEvent(), this,
                                                      &CSubSkinPersistentWrapper::NotifyValue));
    m_stateRelay.reset(Velk::Core::AddMemberListener(m_widget->GetStateChangedEvent(), this,
                                                     &CSubSkinPersistentWrapper::OnModelChanged));
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper()
{
    Disconnect();
}

void CSubSkinPersistentWrapper::Disconnect()
{
    if (!m_widget)
        return;
    m_widget->GetSkinData().GetActiveChangedEvent().RemoveListener(m_loadedRelay.get());
    m_widget->GetSourceChangedEvent().RemoveListener(m_sourceRelay.get());
    m_widget->GetStateChangedEvent().RemoveListener(m_stateRelay.get());
    m_widget = nullptr;
}

const Velk::DataModel::Objects::IDynamicPropertyValue& CSubSkinPersistentWrapper::GetValue() const
{
    if (!m_widget)
        return m_data;
    if (m_dirty) {
        m_data.GetState().Clear();
        if (m_widget->IsLoaded())
            m_widget->SaveModelState(m_data.GetState());
        m_dirty = false;
    }
    m_data.SetSource(m_widget->GetCurrentSource());
    m_data.SetSourceType(m_widget->GetSourceKind());
    return m_data;
}

void CSubSkinPersistentWrapper::SetValue(const Velk::DataModel::Objects::IDynamicPropertyValue& value)
{
    if (!m_widget)
        return;
    m_setting = true;
    const auto* data = static_cast<const CSubSkinPersistentData*>(value.GetConstInterface(CSubSkinPersistentData::ClassId));
    if (data) {
        m_data = *data;
    } else {
        // Not ours: back to the file the element asked for, from scratch.
        m_data.SetSource(m_widget->GetDefaultSource());
        m_data.SetSourceType(0);
        m_data.GetState().Clear();
    }
    m_widget->SetSource(m_data.GetSource(), m_data.GetSourceType(), &m_data.GetState());
    m_dirty = false;
    m_setting = false;
}

char* CSubSkinPersistentWrapper::GetValueAsText() const
{
    char* text = new char[1];
    text[0] = 0;
    return text;
}

void CSubSkinPersistentWrapper::BeginCapture()
{
    if (m_capturing)
        return;
    m_capturing = true;
    m_captureBegin.Notify();
}

void CSubSkinPersistentWrapper::EndCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    m_captureEnd.Notify();
}

void CSubSkinPersistentWrapper::OnModelChanged()
{
    if (!m_setting)
        m_dirty = true;
    m_valueChanged.Notify();
}

} // namespace Velk::AppEngine
