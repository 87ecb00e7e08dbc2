// PARAM_LINK and PARAM_MULTI_LINK, and the optional "enabled" and "reverse"
// sub-object parameters that links (and other objects) publish.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/TFollowedConnectCommand.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "core/system/IEnable.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/links/CCaptureParamConnection.h"
#include "datamodel/links/CCaptureParamLink.h"
#include "datamodel/links/CMultipleCaptureLinks.h"
#include "datamodel/links/CaptureObjectLinks.h"
#include "math/functions/TFunctionsOperation.h"
#include "datamodel/links/IReverse.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/ResponseCurveAttribute.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "math/formula/FormulaBuilders.h"

#include <memory>
#include <string>
#include <utility>

namespace Velk::AppEngine {

template <class T, class TObject, class R, class TBase>
void CSkinModelFactory::ConnectFollowed(T* target, R (TBase::*member)(TObject*), const char* identifier)
{
    // Stopped when the model holding the link disconnects, before the
    // objects it watches go.
    auto watch = std::make_shared<CDeferredWatch>();
    AddLinkCommand(new TFollowedMemberConnectCommand<T, TObject>(m_objects, target, member, identifier, watch));
    GetTargetModel()->AddDisconnect(new CStopWatchOnDisconnect(watch), true);
}

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;
using namespace Velk::DataModel::Objects;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IParam;

bool CSkinModelFactory::ApplyObjectAttributesWithPrefix(DataModel::IObjectInfo& info,
                                                        const IConstNamedAttributes& attributes, const char* prefix)
{
    return ApplyObjectMetadataAttributes(info, attributes, (std::string(prefix ? prefix : "") + ".").c_str());
}

bool CSkinModelFactory::ExposeSwitchParam(const IConstNamedAttributes& attributes, const std::string& name,
                                          const char* texts, bool value, IParamObject* (*make)(void*, const IConstParamInfo&),
                                          void* owner)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id))
        return true;
    const std::string full = std::string(id) + "." + name;
    if (!IsRequired(full.c_str()))
        return true;
    CParamInfo info;
    info.SetType(2);
    info.SetName(full.c_str());
    const bool described = ApplyObjectAttributesWithPrefix(info, attributes, name.c_str());
    info.SetMin(0);
    info.SetMax(1);
    info.SetValueToText(new CEnumToText(texts), true);
    info.SetDefault(value ? 1 : 0);
    info.SetType(0);
    return GetTargetModel()->AddParam(full.c_str(), make(owner, info), m_requiredIds, true) && described;
}

bool CSkinModelFactory::ExposeEnabledParam(Velk::Core::IEnable& object, const IConstNamedAttributes& attributes,
                                           const char* prefix)
{
    const std::string name = std::string(prefix ? prefix : "") + "enabled";
    object.Enable(!IsAttributeFalse(attributes, name.c_str()));
    return ExposeSwitchParam(
        attributes, name, "disabled;enabled", object.IsEnabled(),
        [](void* owner, const IConstParamInfo& info) {
            return CreateEnableWrapper(static_cast<Velk::Core::IEnable*>(owner), info);
        },
        &object);
}

bool CSkinModelFactory::ExposeReverseParam(DataModel::IReverse& object, const IConstNamedAttributes& attributes,
                                           const char* prefix)
{
    const std::string name = std::string(prefix ? prefix : "") + "reverse";
    object.SetReverse(IsAttributeTrue(attributes, name.c_str()));
    return ExposeSwitchParam(
        attributes, name, "normal;reverse", object.IsReverse(),
        [](void* owner, const IConstParamInfo& info) {
            return CreateReverseWrapper(static_cast<DataModel::IReverse*>(owner), info);
        },
        &object);
}

bool CSkinModelFactory::ReadResponseFunction(const IConstNamedAttributes& attributes, const std::function<void(const Velk::Math::IFunction*)>& take,
                                             const std::function<void(int)>& code)
{
    if (const char* formula = attributes.GetValue("formula")) {
        const char* variable = attributes.GetValue("variable");
        Velk::Math::IFunction* function = ::BuildFunctionFormula(formula, variable ? variable : "x");
        if (!function) {
            Log(0, "Cannot create curve for link, invalid formula.");
            return false;
        }
        take(function);
        return true;
    }
    code(static_cast<int>(Velk::DataModel::ParseResponseCurveAttribute(attributes, "response_curve")));
    return true;
}

template <class TLink>
bool CSkinModelFactory::ExposeModeParam(TLink* link, const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id))
        return true;
    const std::string full = std::string(id) + ".mode";
    if (!IsRequired(full.c_str()))
        return true;
    CParamInfo info;
    info.SetType(2);
    info.SetName(full.c_str());
    const bool described = ApplyObjectAttributesWithPrefix(info, attributes, "mode");
    info.SetMin(0);
    info.SetMax(1);
    info.SetValueToText(new CEnumToText("normal;diff", 0), true);
    info.SetDefault(link->IsDiffMode() ? 1 : 0);
    info.SetType(0);
    return GetTargetModel()->AddParam(full.c_str(), CreateModeWrapper(link, info), m_requiredIds, true) && described;
}

bool CSkinModelFactory::StartParamConnection(const IConstNamedAttributes& attributes)
{
    std::string id1, id2;
    if (!CheckConnectionAttributes(attributes, id1, id2))
        return false;
    auto* connection = new CCaptureParamConnection();
    GetTargetModel()->AddDisconnectAndPause(connection, true);
    ConnectFollowed<CCaptureParamConnection, IParam>(connection, &CCaptureParamConnection::SetFirst, id1.c_str());
    ConnectFollowed<CCaptureParamConnection, IParam>(connection, &CCaptureParamConnection::SetSecond, id2.c_str());
    connection->SetResponseCurve(static_cast<int>(Velk::DataModel::ParseResponseCurveAttribute(attributes, "response_curve")));
    connection->SetDiffMode(AttributeEquals(attributes, "mode", "diff"));
    connection->SetConstraint(!IsAttributeFalse(attributes, "constraint"));
    bool result = ExposeReverseParam(*connection, attributes, nullptr);
    result = ExposeEnabledParam(*connection, attributes, nullptr) && result;
    connection->SetNormalized(IsAttributeTrue(attributes, "normalized"));
    if (result)
        result = ExposeModeParam(connection, attributes) && result;
    return result;
}

bool CSkinModelFactory::StartParamLink(const IConstNamedAttributes& attributes)
{
    std::string from, to;
    if (!CheckLinkAttributes(attributes, from, to))
        return false;
    auto* link = new CCaptureParamLink();
    GetTargetModel()->AddDisconnectAndPause(link, true);
    ConnectFollowed<CCaptureParamLink, IConstParam>(link, &CCaptureParamLink::SetSource, from.c_str());
    ConnectFollowed<CCaptureParamLink, IParam>(link, &CCaptureParamLink::SetTarget, to.c_str());
    link->SetOnlyOnModify(AttributeEquals(attributes, "trigger_condition", "modify"));
    link->SetForwardCapture(!IsAttributeFalse(attributes, "capture_enabled"));
    link->SetDiffMode(AttributeEquals(attributes, "mode", "diff"));
    bool result = ReadResponseFunction(
        attributes, [link](const Velk::Math::IFunction* f) { link->SetResponseFunction(f, true); },
        [link](int code) { link->SetResponseCurve(code); });
    result = ExposeReverseParam(*link, attributes, nullptr) && result;
    result = ExposeEnabledParam(*link, attributes, nullptr) && result;
    link->SetNormalized(IsAttributeTrue(attributes, "normalized"));
    if (result)
        result = ExposeModeParam(link, attributes) && result;
    return result;
}

bool CSkinModelFactory::StartParamMultiLink(const IConstNamedAttributes& attributes)
{
    auto* link = new CMultipleCaptureParamLink();
    // The element has no "enabled" switch: the link works from the start.
    link->Enable(true);
    GetTargetModel()->AddDisconnectAndPause(link, true);
    bool result = BuildParamMultiLinkConnections(attributes, *link);
    result = ReadResponseFunction(
        attributes, [link](const Velk::Math::IFunction* f) { link->SetResponseFunction(f, true); },
        [link](int code) { link->SetResponseCurve(code); }) && result;
    link->SetMuxFunction(GetMultiLinkFunction(attributes));
    link->SetNormalized(IsAttributeTrue(attributes, "normalized"));
    result = ExposeReverseParam(*link, attributes, nullptr) && result;
    if (attributes.GetValue("trigger_min")) {
        link->SetHasTriggerMinimum(true);
        link->SetTriggerMinimum(GetFloatAttribute(attributes, "trigger_min", 0.0));
    }
    if (attributes.GetValue("trigger_max")) {
        link->SetHasTriggerMaximum(true);
        link->SetTriggerMaximum(GetFloatAttribute(attributes, "trigger_max", 0.0));
    }
    return result;
}

template <class TLink>
bool CSkinModelFactory::StartObjectLink(const IConstNamedAttributes& attributes)
{
    using Source = std::remove_pointer_t<decltype(std::declval<TLink&>().GetSource())>;
    using Target = std::remove_pointer_t<decltype(std::declval<TLink&>().GetTarget())>;
    std::string from, to;
    if (!CheckLinkAttributes(attributes, from, to))
        return false;
    auto* link = new TLink();
    GetTargetModel()->AddDisconnectAndPause(link, true);
    ConnectFollowed<TLink, Source>(link, &TLink::SetSource, from.c_str());
    ConnectFollowed<TLink, Target>(link, &TLink::SetTarget, to.c_str());
    link->SetOnlyOnModify(AttributeEquals(attributes, "trigger_condition", "modify"));
    link->SetForwardCapture(!IsAttributeFalse(attributes, "capture_enabled"));
    return ExposeEnabledParam(*link, attributes, nullptr);
}

bool CSkinModelFactory::StartCurveLink(const IConstNamedAttributes& attributes)
{
    return StartObjectLink<CCaptureCurveLink>(attributes);
}

bool CSkinModelFactory::StartSurfaceLink(const IConstNamedAttributes& attributes)
{
    return StartObjectLink<CCaptureSurfaceLink>(attributes);
}

bool CSkinModelFactory::StartStringLink(const IConstNamedAttributes& attributes)
{
    return StartObjectLink<CCaptureStringLink>(attributes);
}

bool CSkinModelFactory::StartPropertyLink(const IConstNamedAttributes& attributes)
{
    return StartObjectLink<CCaptureCustomPropertyLink>(attributes);
}

bool CSkinModelFactory::StartCurveMultiLink(const IConstNamedAttributes& attributes)
{
    auto* link = new CMultipleCaptureCurveLink();
    link->Enable(true);
    GetTargetModel()->AddDisconnectAndPause(link, true);
    const bool result = BuildCurveMultiLinkConnections(attributes, *link);
    std::unique_ptr<Velk::Math::TNFunctionsAggregate<Velk::Math::IFunction>> operation(CreateCurveOperation(attributes));
    if (operation)
        link->SetOperation(*operation);
    return result;
}

bool CSkinModelFactory::StartStringMultiLink(const IConstNamedAttributes& attributes)
{
    auto* link = new CMultipleCaptureStringLink();
    link->Enable(true);
    GetTargetModel()->AddDisconnectAndPause(link, true);
    const bool result = BuildStringMultiLinkConnections(attributes, *link);
    link->SetSeparator(attributes.GetValue("separator"));
    return result;
}

} // namespace Velk::AppEngine
