// PARAM_ANIMATED_LINK and PARAM_TO_STRING_LINK: a parameter link that glides
// over time, and one that writes a parameter's text into a string.
#include "appengine/factory/CSkinModelFactory.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "datamodel/animation/CCaptureParamTimeLink.h"
#include "datamodel/templates/CCaptureParamToStringLink.h"

#include <string>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using namespace Velk::DataModel::Objects;

namespace {

void ApplyLinkTrigger(const IConstNamedAttributes& attributes, auto& link)
{
    link.SetOnlyOnModify(AttributeEquals(attributes, "trigger_condition", "modify"));
    link.SetForwardCapture(!IsAttributeFalse(attributes, "capture_enabled"));
}

} // namespace

bool CSkinModelFactory::StartParamAnimatedLink(const IConstNamedAttributes& attributes)
{
    std::string from, to;
    if (!CheckLinkAttributes(attributes, from, to))
        return false;
    Velk::System::ITimerProvider* timers = GetTargetModel()->GetTimerProvider();
    if (!timers) {
        Log(0, "Cannot create animated link: the model has no timer.");
        return false;
    }
    auto* link = new CCaptureParamTimeLink(*timers);
    GetTargetModel()->AddDisconnectAndPause(link, true);
    Connect<CCaptureParamTimeLink, IConstCaptureParamObject>(link, &CCaptureParamTimeLink::SetSource, from.c_str());
    Connect<CCaptureParamTimeLink, ICaptureParamObject>(link, &CCaptureParamTimeLink::SetTarget, to.c_str());
    ApplyLinkTrigger(attributes, *link);
    bool result = ExposeRefreshTimeParam(*link, attributes);
    const int duration = GetIntAttribute(attributes, "duration_ms", -1);
    if (duration != -1)
        link->SetDuration(duration);
    return ExposeEnabledParam(*link, attributes, nullptr) && result;
}

bool CSkinModelFactory::StartParamToStringLink(const IConstNamedAttributes& attributes)
{
    std::string from, to;
    if (!CheckLinkAttributes(attributes, from, to))
        return false;
    auto* link = new CCaptureParamToStringLink();
    GetTargetModel()->AddDisconnectAndPause(link, true);
    Connect<CCaptureParamToStringLink, IConstCaptureParamObject>(link, &CCaptureParamToStringLink::SetSource,
                                                                 from.c_str());
    Connect<CCaptureParamToStringLink, ICaptureStringObject>(link, &CCaptureParamToStringLink::SetTarget, to.c_str());
    ApplyLinkTrigger(attributes, *link);
    const bool enabled = ExposeEnabledParam(*link, attributes, nullptr);
    // A skin's link shows the value unless it says otherwise.
    link->m_textMaker.SetTemplate("{value}");
    const bool formatted = ApplyValueTextAttributes(link->m_textMaker, attributes, nullptr);
    return enabled && formatted;
}

} // namespace Velk::AppEngine
