#include "appengine/helpers/CGroupModelListener.h"

#include "core/utilities/StringFunctions.h"
#include "core/utilities/StringUtilities.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/CollectNames.h"

namespace Velk::AppEngine {

CGroupModelListener::CGroupModelListener(Velk::Runtime::IDynamicObjectsDictionary* dictionary,
                                         Velk::DataModel::IObjectsGroup* group, const char* namePattern,
                                         const char* aliasPattern)
    : m_addedListener(this, &CGroupModelListener::OnAdded)
    , m_removedListener(this, &CGroupModelListener::OnRemoved)
    , m_dictionary(dictionary)
    , m_group(group)
    , m_namePattern(namePattern)
    , m_aliasPattern(Velk::CoreUtilities::IsNullOrEmpty(aliasPattern) ? namePattern : aliasPattern)
{
}

CGroupModelListener::~CGroupModelListener()
{
    Disconnect();
}

bool CGroupModelListener::Start()
{
    if (!m_dictionary)
        return false;
    for (const std::string& name : Velk::Runtime::CollectNames(m_dictionary->GetNames()))
        OnAdded(Entry {name.c_str(), m_dictionary->GetObject(name.c_str())});
    if (!m_listening) {
        m_dictionary->GetAddedEventProvider()->AddListener(&m_addedListener);
        m_dictionary->GetRemovedEventProvider()->AddListener(&m_removedListener);
        m_listening = true;
    }
    return true;
}

void CGroupModelListener::Disconnect()
{
    if (m_dictionary && m_listening) {
        m_dictionary->GetAddedEventProvider()->RemoveListener(&m_addedListener);
        m_dictionary->GetRemovedEventProvider()->RemoveListener(&m_removedListener);
    }
    m_listening = false;
    m_dictionary = nullptr;
    m_group = nullptr;
}

bool CGroupModelListener::MakeAlias(const char* name, Velk::Core::CCharString& alias) const
{
    if (!name || !Velk::CoreUtilities::WildcardMatch(name, m_namePattern.GetString(), true))
        return false;
    Velk::CoreUtilities::TranslateWildcardName(alias, name, m_namePattern.GetString(), m_aliasPattern.GetString(), '*');
    return !alias.IsEmpty();
}

void CGroupModelListener::OnAdded(const Entry& entry)
{
    if (!m_group || !entry.object)
        return;
    // A group never takes itself in (a pattern such as "*" would match it).
    if (Velk::DataModel::ModelFaces::Query<Velk::DataModel::IObjectsGroup>(entry.object) == m_group)
        return;
    Velk::Core::CCharString alias;
    if (MakeAlias(entry.name, alias))
        m_group->AddObject(alias.GetString(), entry.object);
}

void CGroupModelListener::OnRemoved(const Entry& entry)
{
    if (!m_group)
        return;
    Velk::Core::CCharString alias;
    if (MakeAlias(entry.name, alias))
        m_group->RemoveObject(alias.GetString());
}

} // namespace Velk::AppEngine
