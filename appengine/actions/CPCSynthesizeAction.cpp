#include "appengine/actions/CPCSynthesizeAction.h"

#include "appengine/actions/CPCADataPropertyValue.h"
#include "appengine/actions/FindObjectOfType.h"
#include "appengine/actions/PCAActionSupport.h"
#include "core/attributes/INamedAttributes.h"
#include "core/events/IEventProvider.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/persistence/ModelObjectInfo.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velk::AppEngine::ModelActions {

namespace Ids = Velk::Runtime::ModelInterfaceIds;
using Velk::Runtime::ModelInterfaces::ICaptureParam;
using Velk::Runtime::ModelInterfaces::IConstCaptureParam;

CPCSynthesizeAction::CPCSynthesizeAction(SSettings settings)
    : m_settings(std::move(settings))
    , m_beginRelay(this, &CPCSynthesizeAction::BeginCaptures)
    , m_endRelay(this, &CPCSynthesizeAction::EndCaptures)
{
}

CPCSynthesizeAction::~CPCSynthesizeAction() { DetachRelays(); }

bool CPCSynthesizeAction::Connect(IAppModelConnect& connection)
{
    Velk::Core::IMessageLog* log = GetMessageLog();
    DetachRelays();
    for (const std::string* id : {&m_settings.propertyId, &m_settings.xParamId, &m_settings.yParamId})
        if (id->empty())
            ReportActionLookupFailure(log, "", nullptr);
    m_property.Connect(connection, m_settings.propertyId, log, Ids::kConstCaptureCustomProperty, "property");
    m_x.Connect(connection, m_settings.xParamId, log, Ids::kConstCaptureParam, "param");
    m_y.Connect(connection, m_settings.yParamId, log, Ids::kConstCaptureParam, "param");
    m_listened[0] = m_x;
    m_listened[1] = m_y;
    for (IConstCaptureParam* axis : m_listened) {
        if (!axis)
            continue;
        axis->GetBeginCaptureEventProvider().AddListener(&m_beginRelay);
        axis->GetEndCaptureEventProvider().AddListener(&m_endRelay);
    }
    m_closestItem.Connect(connection, m_settings.closestItemParamId, log, Ids::kCaptureParam, "param");
    m_params.clear();
    m_params.reserve(10);
    for (const std::string& id : PCASupport::SplitList(m_settings.paramIds)) {
        m_params.emplace_back();
        if (id.empty())
            ReportActionLookupFailure(log, "", nullptr);
        m_params.back().Connect(connection, id, log, Ids::kCaptureParam, "parameter");
    }
    return m_property.IsConnected() && m_x.IsConnected() && m_y.IsConnected();
}

void CPCSynthesizeAction::DetachRelays()
{
    // An axis that went (an item of a collection) took its listeners along.
    const IConstCaptureParam* now[] = {m_x, m_y};
    for (int i = 0; i < 2; ++i) {
        IConstCaptureParam* axis = m_listened[i];
        m_listened[i] = nullptr;
        if (!axis || axis != now[i])
            continue;
        axis->GetBeginCaptureEventProvider().RemoveListener(&m_beginRelay);
        axis->GetEndCaptureEventProvider().RemoveListener(&m_endRelay);
    }
    m_x.Reset();
    m_y.Reset();
}

void CPCSynthesizeAction::Disconnect()
{
    DetachRelays();
    m_property.Reset();
    m_closestItem.Reset();
    m_params.clear();
}

void CPCSynthesizeAction::BeginCaptures()
{
    if (m_captureDepth++ != 0)
        return;
    for (ICaptureParam* param : m_params)
        if (param)
            param->BeginCapture();
}

void CPCSynthesizeAction::EndCaptures()
{
    if (--m_captureDepth != 0)
        return;
    for (ICaptureParam* param : m_params)
        if (param)
            param->EndCapture();
}

bool CPCSynthesizeAction::IsLocked(const ICaptureParam& param) const
{
    double locked = 0.0;
    return Velk::DataModel::ReadMetaDataNumber(param.GetInfo().GetMetaDataFactory(), "locked", locked) &&
           locked != 0.0;
}

void CPCSynthesizeAction::Execute()
{
    bool present = AllPresentOrTell(GetRunLog(), "PCSynthesize", m_property, m_x, m_y, m_closestItem);
    for (const auto& param : m_params)
        present = param.IsPresentOrTell(GetRunLog(), "PCSynthesize") && present;
    if (!present || !m_property || !m_x || !m_y)
        return;
    const CPCADataPropertyValue* analysis = CPCADataPropertyValue::FromObject(m_property->GetValue());
    if (!analysis)
        return;
    const int m = analysis->GetModel().GetVariableCount();
    const size_t driven = std::min(m_params.size(), size_t(std::max(m, 0)));
    if (driven == 0)
        return;
    const double x = PCASupport::ToPosition(m_x->GetInfo(), m_x->GetValue());
    const double y = PCASupport::ToPosition(m_y->GetInfo(), m_y->GetValue());
    Eigen::RowVectorXd values = Eigen::RowVectorXd::Zero(m);
    const int closest = analysis->GetMap().Synthesize(x, y, values);
    if (closest < 0)
        return;
    BeginCaptures();
    for (size_t i = 0; i < m_params.size(); ++i) {
        ICaptureParam* param = m_params[i];
        if (!param || (m_settings.ignoreLockedParams && IsLocked(*param)))
            continue;
        const auto& info = param->GetInfo();
        // Parameters beyond the analysed variables go back to their defaults.
        if (i >= driven) {
            param->SetValue(info.GetDefault());
            continue;
        }
        double v = std::clamp(values[Eigen::Index(i)], 0.0, 1.0);
        const double defaultPosition = PCASupport::ToPosition(info, info.GetDefault());
        if (v < 1e-10)
            v = 0.0;
        else if (v > 0.9999999999)
            v = 1.0;
        else if (std::fabs(v - defaultPosition) < 1e-10)
            v = defaultPosition;
        if (std::isnan(v))
            continue;
        param->SetValue(PCASupport::FromPosition(info, v));
    }
    EndCaptures();
    if (ICaptureParam* closestItem = m_closestItem) {
        closestItem->BeginCapture();
        closestItem->SetValue(double(closest));
        closestItem->EndCapture();
    }
}

ICustomAction* CPCSynthesizeActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    auto text = [&](const char* name) { return std::string(Velk::CoreUtilities::NonNull(attributes.GetValue(name))); };
    CPCSynthesizeAction::SSettings settings;
    settings.propertyId = text("property_id");
    settings.xParamId = text("x_param_id");
    settings.yParamId = text("y_param_id");
    settings.paramIds = text("param_ids");
    settings.closestItemParamId = text("closest_item_param_id");
    settings.ignoreLockedParams = text("ignore_locked_params") == "true";
    return new CPCSynthesizeAction(std::move(settings));
}

} // namespace Velk::AppEngine::ModelActions
