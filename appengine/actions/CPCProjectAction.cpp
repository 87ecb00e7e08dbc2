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
    m_property = FindObjectOfType<Velk::Runtime::ModelInterfaces::IConstCaptureCustomProperty>(
        connection, m_propertyId.c_str(), log, Ids::kConstCaptureCustomProperty, "property");
    m_x = FindObjectOfType<ICaptureParam>(connection, m_xParamId.c_str(), log, Ids::kCaptureParam, "param");
    m_y = FindObjectOfType<ICaptureParam>(connection, m_yParamId.c_str(), log, Ids::kCaptureParam, "param");
    m_params.clear();
    m_params.reserve(10);
    for (const std::string& id : PCASupport::SplitList(m_paramIds))
        m_params.push_back(
            FindObjectOfType<ICaptureParam>(connection, id.c_str(), log, Ids::kCaptureParam, "parameter"));
    return m_property && m_x && m_y;
}

void CPCProjectAction::Disconnect()
{
    m_property = nullptr;
    m_x = nullptr;
    m_y = nullptr;
}

void CPCProjectAction::Execute()
{
    if (!m_property || !m_x || !m_y)
        return;
    const CPCADataPropertyValue* analysis = CPCADataPropertyValue::FromObject(m_property->GetValue());
    if (!analysis)
        return;
    const int m = analysis->GetModel().GetVariableCount();
    if (m != int(m_params.size()) || m <= 1)
        return;
    if (std::find(m_params.begin(), m_params.end(), nullptr) != m_params.end())
        return;
    Eigen::RowVectorXd values(m);
    for (int i = 0; i < m; ++i)
        values[i] = PCASupport::ToPosition(m_params[size_t(i)]->GetInfo(), m_params[size_t(i)]->GetValue());
    double x = 0.0, y = 0.0;
    analysis->GetMap().Project(values, x, y);
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);
    m_x->BeginCapture();
    m_y->BeginCapture();
    m_x->SetValue(PCASupport::FromPosition(m_x->GetInfo(), x));
    m_y->SetValue(PCASupport::FromPosition(m_y->GetInfo(), y));
    m_x->EndCapture();
    m_y->EndCapture();
}

ICustomAction* CPCProjectActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    auto text = [&](const char* name) { return std::string(Velk::CoreUtilities::NonNull(attributes.GetValue(name))); };
    return new CPCProjectAction(text("property_id"), text("param_ids"), text("x_param_id"), text("y_param_id"));
}

} // namespace Velk::AppEngine::ModelActions
