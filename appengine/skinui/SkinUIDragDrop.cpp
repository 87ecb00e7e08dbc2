// Drag sources and drop targets of widget elements: made while the element
// is built, bound to model objects once the skin is parsed.
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinui/CDragSourcesConnect.h"
#include "appengine/skinui/CDropTargetsConnect.h"
#include "appengine/skinui/CModelDragSourceCapture.h"
#include "appengine/skinui/CModelDropTargetCapture.h"
#include "appengine/skinui/CRecursiveWidgetGraphics.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/DragDropLists.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CParamInfo.h"
#include "gui/core/IWidget.h"

#include <string>

namespace Velk::AppEngine {

namespace {

using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::IConstParamInfo;

std::string Text(const CSkinUIElementsHandler::Attributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value ? value : "";
}

// Publishes one read-only state value of a source or target under id + suffix.
template <class TOwner, class TValue, class TGetter>
bool PublishState(CSkinModelFactory& factory, const std::string& id, const char* suffix, int type, double max,
                  TOwner* owner, TGetter getter, Velk::Core::IEventProvider* events)
{
    const std::string full = id + suffix;
    CParamInfo info(type, 0.0, max, 0.0, full.c_str());
    auto* object = Velk::DataModel::CreateConstCaptureValueWrapper<IConstParamInfo, TOwner, TValue>(owner, info, getter,
                                                                                                   events);
    return factory.GetTargetModel()->AddConstParam(full.c_str(), object, &factory.GetRequiredIdSet(), true);
}

// Takes the source and the target off the widget when the skin disconnects,
// while both still live.
class CDragDropDetach : public Velk::Core::ICommand
{
public:
    CDragDropDetach(Velk::GUI::IWidgetBase* widget, CModelDragSourceCapture* source, CModelDropTargetCapture* target)
        : m_widget(widget)
        , m_source(source)
        , m_target(target)
    {
    }
    void Execute() override
    {
        if (m_source)
            m_widget->RemoveDragDropSource(m_source);
        if (m_target)
            m_widget->RemoveDragDropTarget(m_target);
        m_source = nullptr;
        m_target = nullptr;
    }

private:
    Velk::GUI::IWidgetBase* m_widget;
    CModelDragSourceCapture* m_source;
    CModelDropTargetCapture* m_target;
};

} // namespace

int CSkinUIElementsHandler::ReadDragOperations(const char* text)
{
    int operations = 0;
    for (std::string item : SplitDragDropList(text ? text : "")) {
        for (char& c : item)
            c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        operations |= item == "copy"   ? Velk::GUI::kDragDropCopy
                      : item == "move" ? Velk::GUI::kDragDropMove
                      : item == "link" ? Velk::GUI::kDragDropLink
                                       : 0;
    }
    return operations;
}

bool CSkinUIElementsHandler::ApplyDragDropAttributes(Velk::GUI::IWidgetBase& widget, const Attributes& attributes,
                                                     Velk::Graphics::I2DDrawer* dragImage)
{
    CSkinModelFactory& factory = GetModelFactory();
    if (!factory.GetTargetModel())
        return false;
    const std::string id = Text(attributes, "id");
    const char* dragIds = attributes.GetValue("drag_source_ids");
    const char* dropIds = attributes.GetValue("drop_target_ids");
    bool ok = true;
    CModelDragSourceCapture* source = nullptr;
    CModelDropTargetCapture* target = nullptr;
    using Velk::DataModel::Objects::kParamTypeBoolean;
    using Velk::DataModel::Objects::kParamTypeInteger;

    if (!Velk::CoreUtilities::IsNullOrEmpty(dragIds)) {
        source = new CModelDragSourceCapture();
        factory.HandToModel(source);
        if (const char* operations = attributes.GetValue("drag_operations"))
            source->SetAllowedOperations(ReadDragOperations(operations));
        auto* image = dynamic_cast<Velk::Graphics::I2DGraphics*>(dragImage);
        if (!image)
            if (auto* native = dynamic_cast<Velk::GUI::IWidget*>(&widget)) {
                auto* graphics = new CRecursiveWidgetGraphics(native);
                factory.HandToModel(graphics);
                image = graphics;
            }
        source->SetDragImage(image);
        if (m_skinUI)
            m_skinUI->AddCaptureSource(source);
        AddLinkCommand(new CDragSourcesConnect(dragIds, Text(attributes, "drag_applicative_types"),
                                               Text(attributes, "drag_context"), source, this, &widget,
                                               !IsAttributeFalse(attributes, "reset_drag_source_on_move")));
        if (!id.empty()) {
            factory.ExposeEnabledParam(*source, attributes, "drag_");
            using Source = Velk::GUI::CDragDropSourceBase;
            ok = PublishState<Source, bool>(factory, id, ".dragging", kParamTypeBoolean, 1.0, source,
                                            &Source::IsDragging, source->GetDraggingChangedEvent()) && ok;
            ok = PublishState<Source, int>(factory, id, ".drag_operation", kParamTypeInteger, 4.0, source,
                                           &Source::GetCurrentOperation, source->GetOperationChangedEvent()) && ok;
        }
    }

    if (dropIds) {
        target = new CModelDropTargetCapture();
        factory.HandToModel(target);
        if (m_skinUI)
            m_skinUI->AddCaptureSource(target);
        CDropTargetsConnect::SLists lists;
        lists.identifiers = dropIds;
        lists.fileTypes = Text(attributes, "drop_file_types");
        lists.applicativeTypes = Text(attributes, "drop_applicative_types");
        lists.context = Text(attributes, "drop_context");
        lists.fileNameStringIds = Text(attributes, "dropped_file_name_string_ids");
        lists.filePathStringIds = Text(attributes, "dropped_file_path_string_ids");
        lists.rootPaths = Text(attributes, "dropped_file_root_paths");
        AddLinkCommand(new CDropTargetsConnect(std::move(lists), target, this, &widget));
        if (!id.empty()) {
            factory.ExposeEnabledParam(*target, attributes, "drop_");
            using Target = Velk::GUI::CDragDropTargetBase;
            ok = PublishState<Target, bool>(factory, id, ".dropping", kParamTypeBoolean, 1.0, target,
                                            &Target::IsHovering, target->GetHoveringChangedEvent()) && ok;
            ok = PublishState<Target, int>(factory, id, ".drop_operation", kParamTypeInteger, 4.0, target,
                                           &Target::GetCurrentOperation, target->GetOperationChangedEvent()) && ok;
            ok = factory.GetTargetModel()->AddEventProvider((id + ".dropped").c_str(), target->GetDroppedEvent(),
                                                            &factory.GetRequiredIdSet(), false) && ok;
        }
    }

    if ((source || target) && m_skinUI)
        m_skinUI->AddDisconnectCommand(new CDragDropDetach(&widget, source, target));
    return ok;
}

} // namespace Velk::AppEngine
