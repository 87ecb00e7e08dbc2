// CURVE_VALUE_PARAM, SURFACE_VALUE_PARAM, CURVE_FROM_PARAM_OVER_TIME,
// SURFACE_FROM_CURVE_OVER_TIME and PARAM_ANIMATOR: values the data model
// derives from other objects (at an input, over time, or gliding).
#include "appengine/factory/CSkinModelFactory.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/animation/CCaptureParamAnimation.h"
#include "datamodel/derived/CCaptureCurveValueParam.h"
#include "datamodel/derived/CCurveFromParamOverTime.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/templates/CCaptureParamToStringLink.h"

#include <string>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;
using namespace Velk::DataModel::Objects;

namespace {

constexpr int kDefaultHistoryMs = 5000;

} // namespace

bool CSkinModelFactory::StartCurveValueParam(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create curve, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* object = new CCaptureCurveValueParam();
    if (!GetTargetModel()->AddConstParamWithDisconnect(id, object, m_requiredIds, true))
        return false;
    const char* curve = attributes.GetValue("curve_id");
    const char* x = attributes.GetValue("x_param_id");
    if (curve)
        Connect<CCaptureCurveValueParam, IConstCaptureCurveObject>(object, &CCaptureCurveValueParam::SetCurve, curve);
    if (curve && x)
        Connect<CCaptureCurveValueParam, IConstCaptureParamObject>(object, &CCaptureCurveValueParam::SetInput, x);
    if (!curve || !x) {
        Log(0, "Cannot create curve, an id field is missing.");
        return false;
    }
    return true;
}

bool CSkinModelFactory::StartSurfaceValueParam(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create surface, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* object = new CCaptureSurfaceValueParam();
    if (!GetTargetModel()->AddConstParamWithDisconnect(id, object, m_requiredIds, true))
        return false;
    const char* surface = attributes.GetValue("surface_id");
    const char* x = attributes.GetValue("x_param_id");
    const char* y = attributes.GetValue("y_param_id");
    using S = CCaptureSurfaceValueParam;
    if (surface)
        Connect<S, IConstCaptureSurfaceObject>(object, &S::SetSurface, surface);
    if (surface && x)
        Connect<S, IConstCaptureParamObject>(object, &S::SetXInput, x);
    if (surface && x && y)
        Connect<S, IConstCaptureParamObject>(object, &S::SetYInput, y);
    if (!surface || !x || !y) {
        Log(0, "Cannot create surface, an id field is missing.");
        return false;
    }
    return true;
}

template <class TRecorder>
bool CSkinModelFactory::ExposePausedParam(TRecorder& recorder, const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id))
        return true;
    const std::string full = std::string(id) + ".paused";
    if (!IsRequired(full.c_str()))
        return true;
    CParamInfo info;
    info.SetType(2);
    info.SetName(full.c_str());
    const bool described = ApplyObjectAttributesWithPrefix(info, attributes, "paused");
    info.SetMin(0);
    info.SetMax(1);
    info.SetValueToText(new CEnumToText("running;paused"), true);
    info.SetDefault(recorder.IsPaused() ? 1 : 0);
    info.SetType(0);
    return GetTargetModel()->AddParam(full.c_str(), CreatePausedWrapper(&recorder, info), m_requiredIds, true) &&
           described;
}

template <class TRecorder, class TInput>
bool CSkinModelFactory::StartRecorder(const IConstNamedAttributes& attributes, const char* idError,
                                      const char* inputAttribute)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, idError);
        return false;
    }
    if (!IsRequired(id))
        return true;
    Velk::System::ITimerProvider* timers = GetTargetModel()->GetTimerProvider();
    if (!timers) {
        Log(0, (std::string(id) + ": cannot record over time, the model has no timer.").c_str());
        return false;
    }
    auto* recorder = new TRecorder(nullptr, *timers);
    recorder->SetWindow(GetIntAttribute(attributes, "duration_ms", kDefaultHistoryMs));
    const bool refresh = ExposeRefreshTimeParam(*recorder, attributes);
    recorder->GetWritableInfo().SetComment(attributes.GetValue("comment"));
    recorder->GetWritableInfo().SetName(attributes.GetValue("name"));
    recorder->SetPaused(IsAttributeTrue(attributes, "paused"));
    bool published = false;
    if constexpr (std::is_same_v<TRecorder, CCurveFromParamOverTime>)
        published = GetTargetModel()->AddConstCurveWithDisconnect(id, recorder, m_requiredIds, true);
    else
        published = GetTargetModel()->AddConstSurfaceWithDisconnect(id, recorder, m_requiredIds, true);
    if (!published)
        return false;
    RegisterPersistenceIds(id, attributes);
    Connect<TRecorder, TInput>(recorder, &TRecorder::SetInput, attributes.GetValue(inputAttribute));
    if (!refresh)
        return false;
    return ExposePausedParam(*recorder, attributes);
}

bool CSkinModelFactory::StartCurveFromParamOverTime(const IConstNamedAttributes& attributes)
{
    return StartRecorder<CCurveFromParamOverTime, IConstCaptureParamObject>(
        attributes, "Cannot create curve, id field is empty.", "param_id");
}

bool CSkinModelFactory::StartSurfaceFromCurveOverTime(const IConstNamedAttributes& attributes)
{
    return StartRecorder<CCaptureSurfaceFromCurveOverTime, IConstCaptureCurveObject>(
        attributes, "Cannot create surface, id field is empty.", "curve_id");
}

bool CSkinModelFactory::StartParamAnimator(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    const char* target = attributes.GetValue("param_id");
    if (IsNullOrEmpty(id) || IsNullOrEmpty(target)) {
        Log(0, "Cannot create parameter animator, id or param_id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    Velk::System::ITimerProvider* timers = GetTargetModel()->GetTimerProvider();
    if (!timers) {
        Log(0, (std::string(id) + ": cannot animate, the model has no timer.").c_str());
        return false;
    }
    // The animator takes its description from its target when connected.
    auto* animator = new CCaptureParamAnimation(*timers);
    if (!IsNullOrEmpty(attributes.GetValue("type")))
        animator->SetTypeOverride(ParseParamTypeAttribute(attributes, "type", 2));
    if (!GetTargetModel()->AddParamWithDisconnect(id, animator, m_requiredIds, true))
        return false;
    RegisterPersistenceIds(id, attributes);
    GetTargetModel()->AddDisconnectAndPause(animator, false);
    Connect<CCaptureParamAnimation, ICaptureParamObject>(animator, &CCaptureParamAnimation::Connect, target);
    const bool refresh = ExposeRefreshTimeParam(*animator, attributes);
    const bool enabled = ExposeEnabledParam(*animator, attributes, nullptr);
    const int duration = GetIntAttribute(attributes, "duration_ms", -1);
    if (duration != -1)
        animator->SetDuration(duration);
    return refresh && enabled;
}

} // namespace Velk::AppEngine
