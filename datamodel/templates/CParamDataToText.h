#pragma once

#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "datamodel/objects/CParamValueToText.h"

namespace Velk::DataModel::Objects {

// Renders a text template for one parameter: "{value}", "{unit}", "{min}",
// "{max}", "{default}", "{comment}", "{name}", "{display_name}",
// "{text_value}" and "{as_string}" are replaced; "{{" gives "{"; anything
// else is copied as it is.
class CParamDataToText
{
public:
    CParamDataToText(const char* format, bool metricPrefixes, const char* textTemplate);
    CParamDataToText(const CParamDataToText&) = delete;
    CParamDataToText& operator=(const CParamDataToText&) = delete;
    virtual ~CParamDataToText();

    // Stores in *out a new text (array new) that the caller frees.
    virtual void ToText(const IConstCaptureParamObject& param, char** out) const;

    void SetTemplate(const char* textTemplate);
    const char* GetTemplate() const { return m_template.GetString(); }
    Velk::Core::IEventProvider& GetEventProvider() const { return m_events; }

    // Formats the numbers of the placeholders; the owner configures it.
    CParamValueToText m_converter;

private:
    void OnConverterChanged();

    Velk::Core::TCommand<CParamDataToText> m_converterListener;
    Velk::Core::CCharString m_template;
    mutable Velk::Core::CEventProvider m_events;
};

} // namespace Velk::DataModel::Objects
