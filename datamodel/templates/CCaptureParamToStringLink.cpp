#include "datamodel/templates/CCaptureParamToStringLink.h"

#include "core/attributes/INamedAttributes.h"
#include "datamodel/objects/IParamInfo.h"

#include <cstring>

namespace Velk::DataModel::Objects {

CCaptureParamToStringLink::CCaptureParamToStringLink(IConstCaptureParamObject* source, ICaptureStringObject* target)
    : TBaseCaptureObjectLink(source, target)
    , m_textMaker("%.1f", false, "{as_string}")
    , m_formatListener(this, &CCaptureParamToStringLink::OnFormatChanged)
    , m_descriptionListener(this, &CCaptureParamToStringLink::OnFormatChanged)
{
    m_textMaker.GetEventProvider().AddListener(&m_formatListener);
    if (m_source) {
        m_listenedInfo = &m_source->GetInfo();
        m_listenedInfo->GetEventProvider()->AddListener(&m_descriptionListener);
    }
    if (!m_onlyOnModify)
        Update();
}

CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
    m_textMaker.GetEventProvider().RemoveListener(&m_formatListener);
    if (m_listenedInfo) {
        m_listenedInfo->GetEventProvider()->RemoveListener(&m_descriptionListener);
        m_listenedInfo = nullptr;
    }
}

void CCaptureParamToStringLink::OnFormatChanged()
{
    if (!m_onlyOnModify)
        Update();
}

void CCaptureParamToStringLink::Update()
{
    if (!m_source || !m_target)
        return;
    char* text = nullptr;
    m_textMaker.ToText(*m_source, &text);
    m_target->SetValue(text);
    delete[] text;
}

void CCaptureParamToStringLink::BeforeSourceChange()
{
    if (m_listenedInfo) {
        m_listenedInfo->GetEventProvider()->RemoveListener(&m_descriptionListener);
        m_listenedInfo = nullptr;
    }
    if (!m_onlyOnModify)
        Update();
}

void CCaptureParamToStringLink::AfterSourceChange()
{
    if (m_source) {
        m_listenedInfo = &m_source->GetInfo();
        m_listenedInfo->GetEventProvider()->AddListener(&m_descriptionListener);
    }
    if (!m_onlyOnModify)
        Update();
}

int ParseParamTypeAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                            int defaultType)
{
    const char* text = attributes.GetValue(name);
    if (!text)
        return defaultType;
    if (std::strcmp(text, "boolean") == 0)
        return 0;
    if (std::strcmp(text, "integer") == 0 || std::strcmp(text, "enumeration") == 0)
        return 1;
    return defaultType;
}

} // namespace Velk::DataModel::Objects
