#include "appengine/actions/CSequenceAction.h"

#include "appengine/actions/FindObjectOfType.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <string>

namespace Velk::AppEngine::ModelActions {

CSequenceAction::CSequenceAction(const char* actionIds)
    : m_actionIds(Velk::CoreUtilities::NonNull(actionIds))
{
}

void CSequenceAction::Execute()
{
    for (Velk::DataModel::Objects::IConstAction* action : m_actions)
        if (action)
            action->Execute();
}

bool CSequenceAction::Connect(IAppModelConnect& connection)
{
    m_actions.reserve(m_actions.size() + 100);
    bool all = true;
    const std::string ids(m_actionIds.GetString());
    size_t start = 0;
    while (true) {
        const size_t end = ids.find(';', start);
        const std::string id = ids.substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto* action = FindObjectOfType<Velk::DataModel::Objects::IConstAction>(
            connection, id.c_str(), GetMessageLog(), Velk::Runtime::ModelInterfaceIds::kConstAction, "action");
        all = all && action != nullptr;
        m_actions.push_back(action);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    m_actions.shrink_to_fit();
    return all;
}

void CSequenceAction::Disconnect()
{
    m_actions.clear();
}

ICustomAction* CSequenceActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    const char* ids = attributes.GetValue("action_ids");
    if (Velk::CoreUtilities::IsNullOrEmpty(ids)) {
        if (Velk::Core::IMessageLog* log = GetMessageLog())
            log->Log(0, "cannot create action: action_ids attribute should be a valid list of actions identifiers",
                     0);
        return nullptr;
    }
    return new CSequenceAction(ids);
}

} // namespace Velk::AppEngine::ModelActions
