#include "widgets/controls/CStringControl.h"

#include "core/containers/CCharString.h"

namespace Velk::DataModel::Controls {

using Velk::DataModel::Objects::IConstCaptureStringObject;

CBaseStringViewer::CBaseStringViewer(IConstCaptureStringObject* string)
    : m_forwardCommand(this, &CBaseStringViewer::OnValueChanged)
{
    SetString(string);
}

CBaseStringViewer::~CBaseStringViewer()
{
    if (m_string)
        m_string->GetValueChangedEventProvider().RemoveListener(&m_forwardCommand);
}

void CBaseStringViewer::SetString(IConstCaptureStringObject* string)
{
    // Null and "" are the same text here.
    Velk::Core::CCharString previous;
    if (m_string) {
        previous = m_string->GetValue();
        m_string->GetValueChangedEventProvider().RemoveListener(&m_forwardCommand);
    }
    m_string = string;
    if (!m_string)
        return;
    m_string->GetValueChangedEventProvider().AddListener(&m_forwardCommand);
    if (previous != m_string->GetValue())
        m_valueChanged.Notify();
}

const Velk::DataModel::Objects::IConstStringInfo& CBaseStringViewer::GetInfo() const
{
    if (m_string)
        return m_string->GetInfo();
    return m_emptyInfo;
}

} // namespace Velk::DataModel::Controls
