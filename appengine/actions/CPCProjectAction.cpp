#include "appengine/actions/CPCProjectAction.h"

#include "appengine/actions/CPCADataPropertyValue.h"
#include "appengine/actions/FindObjectOfType.h"
#include "appengine/actions/PCAActionSupport.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/TICaptureObject.h"

#include <algorithm>
#include <utility>

namespace Velk::AppEngine::ModelActions {

namespace Ids = Velk::Runtime::ModelInterfaceIds;
using Velk::Runtime::ModelInterfaces::ICaptureParam;

CPCProjectAction::CPCProjectAction(std::string propertyId, std::string paramIds, std::string xParamId,
                                   std::string yParamId)
    : m_propertyId(std::move(propertyId))
    , m_paramIds(std::move(paramIds))
    , m_xParamId(std::move(xParamId))
    , m_yParamId(std::move(yParamId))
{
}

bool CPCProjectAction::Connect(IAppModelConnect& connection)
{
    Velk::Core::IMessageLog* log = GetMessageLog();
    for (const std::string* id : {&m_propertyId, &m_xParamId, &m_yParamId})
        if (id->empty())
            ReportActionLookupFailure(log, "", nullptr);
    m_property.Connect(connection, m_propertyId, log, Ids::kConstCaptureCustomProperty, "property");
    m_x.Connect(connection, m_xParamId, log, Ids::kCaptureParam, "param");
    m_y.Connect(connection, m_yParamId, log, Ids::kCaptureParam, "param");
    m_params.clear();
    m_params.reserve(10);
    for (const std::string& id : PCASupport::SplitList(m_paramIds)) {
        m_params.emplace_back();
        if (id.empty())
            ReportActionLookupFailure(log, "", nullptr);
        m_params.back().Connect(connection, id, log, Ids::kCaptureParam, "parameter");
    }
    return m_property.IsConnected() && m_x.IsConnected() && m_y.IsConnected();
}

void CPCProjectAction::Disconnect()
{
    m_property.Reset();
    m_x.Reset();
    m_y.Reset();
    m_params.clear();
}

void CPCProjectAction::Execute()
{
    bool present = AllPresentOrTell(GetRunLog(), "PCProject", m_property, m_x, m_y);
    for (const auto& param : m_params)
        present = param.IsPresentOrTell(GetRunLog(), "PCProject") && present;
    if (!present || !m_property || !m_x || !m_y)
        return;
    const CPCADataPropertyValue* analysis = CPCADataPropertyValue::FromObject(m_property->GetValue());
    if (!analysis)
        return;
    const int m = analysis->GetModel().GetVariableCount();
    if (m != int(m_params.size()) || m <= 1)
        return;
    std::vector<const Velk::Runtime::ModelInterfaces::IConstCaptureParam*> params(m_params.begin(), m_params.end());
    if (std::find(params.begin(), params.end(), nullptr) != params.end())
        return;
    Eigen::RowVectorXd values(m);
    for (int i = 0; i < m; ++i)
        values[i] = PCASupport::ToPosition(params[size_t(i)]->GetInfo(), params[size_t(i)]->GetValue());
    double x = 0.0, y = 0.0;
    analysis->GetMap().Project(values, x, y);
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);
    // Each step looks them up again: what a value change runs may take one away.
    const double both[] = {x, y};
    for (const auto* ref : {&m_x, &m_y})
        if (ICaptureParam* param = *ref)
            param->BeginCapture();
    for (int i = 0; i < 2; ++i)
        if (ICaptureParam* param = i == 0 ? m_x.Get() : m_y.Get())
            param->SetValue(PCASupport::FromPosition(param->GetInfo(), both[i]));
    for (const auto* ref : {&m_x, &m_y})
        if (ICaptureParam* param = *ref)
            param->EndCapture();
}

ICustomAction* CPCProjectActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    auto text = [&](const char* name) { return std::string(Velk::CoreUtilities::NonNull(attributes.GetValue(name))); };
    return new CPCProjectAction(text("property_id"), text("param_ids"), text("x_param_id"), text("y_param_id"));
}

} // namespace Velk::AppEngine::ModelActions
