#include "appengine/skinui/CDropTargetsConnect.h"

#include "appengine/actions/CPasteObjectAction.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/skinui/CObjectFileDataReceiver.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/DragDropLists.h"
#include "core/serialization/IValueSerialize.h"
#include "gui/core/IWidget.h"
#include "gui/dragdrop/DragDropBases.h"

namespace Velk::AppEngine {

namespace {

using Velk::DataModel::ModelFaces::IParam;
using Velk::DataModel::ModelFaces::IString;

// A string named by an item; a name that is not found is reported.
IString* FindString(const IAppObjectsDictionary& objects, const std::string& id)
{
    return id.empty() ? nullptr : FindTypedObject<IString>(objects, id.c_str(), true);
}

} // namespace

bool CDropTargetsConnect::Execute()
{
    CSkinModelFactory& factory = m_handler->GetModelFactory();
    const IAppObjectsDictionary& objects = factory.GetObjectsDictionary();
    const std::vector<std::string> ids = SplitDragDropList(m_lists.identifiers);
    const std::vector<std::string> fileTypes = SplitDragDropList(m_lists.fileTypes);
    const std::vector<std::string> types = SplitDragDropList(m_lists.applicativeTypes);
    const std::vector<std::string> nameIds = SplitDragDropList(m_lists.fileNameStringIds);
    const std::vector<std::string> pathIds = SplitDragDropList(m_lists.filePathStringIds);
    const std::vector<std::string> roots = SplitDragDropList(m_lists.rootPaths);
    bool ok = true;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i].empty())
            continue;
        Velk::Runtime::IDynamicObject* object =
            FindTypedObject<Velk::Runtime::IDynamicObject>(objects, ids[i].c_str(), true);
        if (!object) {
            ok = false;
            continue;
        }
        if (!Velk::DataModel::ModelFaces::Query<Velk::Serialization::IValueDeSerialize>(object)) {
            factory.Log(0, (ids[i] + ": cannot use as drop target, object is not deserializable.").c_str());
            ok = false;
            continue;
        }
        const std::string& type = DragDropItem(types, i);
        const bool filesOnly = type == "system::filepath";
        IParam* alive = FindTypedObject<IParam>(objects, "alive", true);
        if (!filesOnly) {
            auto* receiver = new GUIActions::CObjectDataReceiver(type, m_lists.context);
            factory.HandToModel(receiver);
            receiver->SetObject(object);
            receiver->SetAlive(alive);
            m_target->AddDataReceiver(receiver, Velk::GUI::kDragDropCopy | Velk::GUI::kDragDropMove);
        }
        if (filesOnly || !DragDropItem(fileTypes, i).empty()) {
            auto* receiver = new CObjectFileDataReceiver(type, alive, object, DragDropItem(fileTypes, i),
                                                         FindString(objects, DragDropItem(pathIds, i)),
                                                         FindString(objects, DragDropItem(nameIds, i)),
                                                         DragDropItem(roots, i));
            factory.HandToModel(receiver);
            m_target->AddDataReceiver(receiver, Velk::GUI::kDragDropCopy);
        }
    }
    return m_widget->AddDragDropTarget(m_target) && ok;
}

} // namespace Velk::AppEngine
