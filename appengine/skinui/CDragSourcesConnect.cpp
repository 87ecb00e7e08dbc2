#include "appengine/skinui/CDragSourcesConnect.h"

#include "appengine/actions/CCopyObjectAction.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/skinui/CModelDragSourceCapture.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/DragDropLists.h"
#include "core/serialization/IValueSerialize.h"
#include "datamodel/persistence/ModelObjectInfo.h"
#include "gui/core/IWidget.h"

#include <algorithm>

namespace Velk::AppEngine {

namespace {

// Restores what a scope switched, however the scope ends.
struct SCaptureGuard
{
    explicit SCaptureGuard(Velk::Core::ICapture* capture)
        : capture(capture)
    {
        if (capture)
            capture->BeginCapture();
    }
    ~SCaptureGuard()
    {
        if (capture)
            capture->EndCapture();
    }
    Velk::Core::ICapture* capture;
};

struct SModelPause
{
    explicit SModelPause(Velk::Core::IEnable* model)
        : model(model && model->IsEnabled() ? model : nullptr)
    {
        if (this->model)
            this->model->Enable(false);
    }
    ~SModelPause()
    {
        if (model)
            model->Enable(true);
    }
    Velk::Core::IEnable* model;
};

} // namespace

void CDragSourcesConnect::CCleanupCb::Execute()
{
    SCaptureGuard capture(Velk::DataModel::ModelFaces::Query<Velk::Core::ICapture>(m_object));
    SModelPause pause(m_model);
    Velk::DataModel::ResetToDefaultValues(m_object);
}

bool CDragSourcesConnect::Execute()
{
    CSkinModelFactory& factory = m_handler->GetModelFactory();
    const std::vector<std::string> ids = SplitDragDropList(m_identifiers);
    const std::vector<std::string> types = SplitDragDropList(m_applicativeTypes);
    bool ok = true;
    if (std::all_of(ids.begin(), ids.end(), [](const std::string& id) { return id.empty(); })) {
        factory.Log(0, "drag_source_ids string is empty");
        ok = false;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i].empty())
            continue;
        Velk::Runtime::IDynamicObject* object =
            FindTypedObject<Velk::Runtime::IDynamicObject>(factory.GetObjectsDictionary(), ids[i].c_str(), true);
        if (!object) {
            ok = false;
            continue;
        }
        if (!Velk::DataModel::ModelFaces::QueryConst<Velk::Serialization::IValueSerialize>(object)) {
            factory.Log(0, (ids[i] + ": cannot use as drag source, object is not serializable.").c_str());
            ok = false;
            continue;
        }
        auto* provider = new CObjectDataProvider(DragDropItem(types, i), m_context);
        factory.HandToModel(provider);
        provider->SetObject(object);
        m_source->AddDataProvider(provider);
        if (m_resetOnMove) {
            auto* cleanup = new CCleanupCb(object, factory.GetLookupModel());
            factory.HandToModel(cleanup);
            m_source->AddMoveCommand(cleanup);
        }
    }
    return m_widget->AddDragDropSource(m_source) && ok;
}

} // namespace Velk::AppEngine
