#include "appengine/collections/CSkinModelCollectionItem.h"

#include "core/utilities/StringFunctions.h"
#include "datamodel/runtime/CollectNames.h"

#include <string>

namespace Velk::AppEngine {

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel& parent, const char* id)
    : m_parent(parent)
    , m_model(parent.GetTimerProvider(), parent.GetThreadInvoker(), parent.GetCustomPropertyContext(),
              parent.GetObjectsDictionary().GetMessageLog())
{
    m_model.SetName(id);
    m_model.SetRunBudget(parent.GetRunBudget());
}

CSkinModelCollectionItem::~CSkinModelCollectionItem()
{
    RemoveFromParent();
    m_model.DisconnectAll();
    m_model.Clear();
    if (m_budget)
        --m_budget->live;
}

void CSkinModelCollectionItem::RemoveFromParent()
{
    for (const std::string& name : Velk::Runtime::CollectNames(m_model.GetObjectsDictionary().GetNames()))
        if (m_parent.GetObjectsDictionary().GetObject(name.c_str()) ==
            m_model.GetObjectsDictionary().GetObject(name.c_str()))
            m_parent.RemoveObject(name.c_str());
}

void CSkinModelCollectionItem::Disconnect()
{
    RemoveFromParent();
    m_model.DisconnectAll();
}

Velk::Runtime::IDynamicObject* CSkinModelCollectionItem::GetObject(const char* name)
{
    const char* id = m_model.GetName();
    const std::string full = Velk::CoreUtilities::IsNullOrEmpty(id) ? std::string(name ? name : "")
                                                                    : std::string(id) + "." + (name ? name : "");
    return m_model.GetObjectsDictionary().GetObject(full.c_str());
}

} // namespace Velk::AppEngine
