#pragma once

#include "core/containers/CCharString.h"
#include "core/events/TArgCommand.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/runtime/IDynamicObjectsDictionary.h"

namespace Velk::DataModel {
class IObjectsGroup;
}

namespace Velk::AppEngine {

// Keeps an object group in step with a dictionary by name pattern: every
// entry whose name matches the pattern ('*' any run of characters) joins the
// group under the alias made from the alias pattern, and leaves it again when
// the entry goes. Neither the dictionary nor the group is owned.
class CGroupModelListener : public virtual Velk::Core::IDisconnect
{
public:
    using Entry = Velk::Runtime::IConstDynamicObjectsDictionary::Entry;

    // An empty alias pattern means the name pattern.
    CGroupModelListener(Velk::Runtime::IDynamicObjectsDictionary* dictionary, Velk::DataModel::IObjectsGroup* group,
                        const char* namePattern, const char* aliasPattern);
    ~CGroupModelListener() override;
    CGroupModelListener(const CGroupModelListener&) = delete;
    CGroupModelListener& operator=(const CGroupModelListener&) = delete;

    // Takes in the entries already there, then follows the dictionary.
    // False without a dictionary.
    bool Start();
    void Disconnect() override;

private:
    void OnAdded(const Entry& entry);
    void OnRemoved(const Entry& entry);
    // The alias of a matching name; false when the name does not match.
    bool MakeAlias(const char* name, Velk::Core::CCharString& alias) const;

    Velk::Core::TArgCommand<CGroupModelListener, const Entry&> m_addedListener;
    Velk::Core::TArgCommand<CGroupModelListener, const Entry&> m_removedListener;
    Velk::Runtime::IDynamicObjectsDictionary* m_dictionary;
    Velk::DataModel::IObjectsGroup* m_group;
    Velk::Core::CCharString m_namePattern;
    Velk::Core::CCharString m_aliasPattern;
    bool m_listening = false;
};

} // namespace Velk::AppEngine
