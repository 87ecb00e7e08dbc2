#include "appengine/model/CSkinCaptureLinks.h"

#include "appengine/model/ISkinModel.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "gui/core/IWidget.h"

namespace Velk::AppEngine {

bool CSkinCaptureLinks::ResolveLinks(ISkinModel& model)
{
    auto lookup = [&](const char* id, const char* interfaceId) -> void* {
        Velk::Runtime::IDynamicObject* object = model.GetObjectsDictionary().GetObject(id);
        return object ? object->GetInterface(interfaceId) : nullptr;
    };
    m_beginCapture = static_cast<Velk::DataModel::Objects::IConstAction*>(
        lookup(kBeginCaptureId, Velk::Runtime::ModelInterfaceIds::kConstAction));
    m_endCapture = static_cast<Velk::DataModel::Objects::IConstAction*>(
        lookup(kEndCaptureId, Velk::Runtime::ModelInterfaceIds::kConstAction));
    m_skinWidget = static_cast<Velk::GUI::IWidget*>(lookup(kWidgetId, Velk::GUI::kWidgetHolderTypeId));
    return true;
}

void CSkinCaptureLinks::ClearLinks()
{
    m_skinWidget = nullptr;
    m_beginCapture = nullptr;
    m_endCapture = nullptr;
}

} // namespace Velk::AppEngine
