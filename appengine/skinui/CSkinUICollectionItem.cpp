#include "appengine/skinui/CSkinUICollectionItem.h"

#include "core/utilities/StringFunctions.h"
#include "datamodel/runtime/CollectNames.h"

#include <string>

namespace Velk::AppEngine {

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& parent, const char* id)
    : m_parent(parent)
    , m_skinUI(parent.GetSkinModel().GetTimerProvider(), parent.GetSkinModel().GetThreadInvoker(), &parent,
               parent.GetSkinModel().GetCustomPropertyContext(), parent.GetSkinModel().GetObjectsDictionary().GetMessageLog())
{
    m_skinUI.GetModel().SetName(id);
}

CSkinUICollectionItem::~CSkinUICollectionItem()
{
    RemoveFromParent();
}

void CSkinUICollectionItem::RemoveFromParent()
{
    ISkinModel& parent = m_parent.GetSkinModel();
    const IAppObjectsDictionary& own = m_skinUI.GetModel().GetObjectsDictionary();
    for (const std::string& name : Velk::Runtime::CollectNames(own.GetNames()))
        if (parent.GetObjectsDictionary().GetObject(name.c_str()) == own.GetObject(name.c_str()))
            parent.RemoveObject(name.c_str());
}

void CSkinUICollectionItem::Disconnect()
{
    RemoveFromParent();
    m_skinUI.GetModel().DisconnectAll();
    m_skinUI.Disconnect();
}

Velk::Runtime::IDynamicObject* CSkinUICollectionItem::GetObject(const char* name)
{
    const char* id = m_skinUI.GetModel().GetName();
    const std::string full = Velk::CoreUtilities::IsNullOrEmpty(id) ? std::string(name ? name : "")
                                                                    : std::string(id) + "." + (name ? name : "");
    return m_skinUI.GetModel().GetObjectsDictionary().GetObject(full.c_str());
}

} // namespace Velk::AppEngine
