#pragma once

#include "core/events/TCommand.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "datamodel/links/TBaseCaptureObjectLink.h"
#include "datamodel/templates/CParamDataToText.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::DataModel::Objects {

// Keeps a string equal to a parameter's text: re-renders on changes of the
// source's value, of its description and of the text maker ("modify": only
// value changes count).
class CCaptureParamToStringLink : public TBaseCaptureObjectLink<IConstCaptureParamObject, ICaptureStringObject>
{
public:
    CCaptureParamToStringLink(IConstCaptureParamObject* source = nullptr, ICaptureStringObject* target = nullptr);
    ~CCaptureParamToStringLink() override;

    // Format "%.1f", no metric prefixes, template "{as_string}".
    CParamDataToText m_textMaker;

protected:
    void Update() override;
    void BeforeSourceChange() override;
    void AfterSourceChange() override;

private:
    void OnFormatChanged();

    Velk::Core::TCommand<CCaptureParamToStringLink> m_formatListener;
    Velk::Core::TCommand<CCaptureParamToStringLink> m_descriptionListener;
    // The description the description listener is registered with.
    const IConstParamInfo* m_listenedInfo = nullptr;
};

// The parameter type of a skin attribute text: "boolean" 0, "integer" and
// "enumeration" 1, anything else (or absent) the given default.
int ParseParamTypeAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                            int defaultType);

} // namespace Velk::DataModel::Objects
