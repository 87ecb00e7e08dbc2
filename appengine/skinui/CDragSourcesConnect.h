#pragma once

// Binds a widget's drag source to the model objects it offers, once the
// skin has been parsed and every identifier can be resolved.
#include "core/events/ICommand.h"
#include "core/events/TIReturnCommand.h"

#include <string>

namespace Velk::Runtime {
class IDynamicObject;
}

namespace Velk::GUI {
class IWidgetBase;
}

namespace Velk::AppEngine {

class CModelDragSourceCapture;
class CSkinUIElementsHandler;
class ISkinModel;

class CDragSourcesConnect : public Velk::Core::TIReturnCommand<bool>
{
public:
    // Resets a dragged object to its default after a completed move.
    class CCleanupCb : public Velk::Core::ICommand
    {
    public:
        CCleanupCb(Velk::Runtime::IDynamicObject* object, ISkinModel* model)
            : m_object(object)
            , m_model(model)
        {
        }
        void Execute() override;

    private:
        Velk::Runtime::IDynamicObject* m_object;
        ISkinModel* m_model;
    };

    // The handler, the source and the widget are not owned.
    CDragSourcesConnect(std::string identifiers, std::string applicativeTypes, std::string context,
                        CModelDragSourceCapture* source, CSkinUIElementsHandler* handler, Velk::GUI::IWidgetBase* widget,
                        bool resetOnMove)
        : m_identifiers(std::move(identifiers))
        , m_applicativeTypes(std::move(applicativeTypes))
        , m_context(std::move(context))
        , m_source(source)
        , m_handler(handler)
        , m_widget(widget)
        , m_resetOnMove(resetOnMove)
    {
    }

    bool Execute() override;

private:
    std::string m_identifiers;
    std::string m_applicativeTypes;
    std::string m_context;
    CModelDragSourceCapture* m_source;
    CSkinUIElementsHandler* m_handler;
    Velk::GUI::IWidgetBase* m_widget;
    bool m_resetOnMove;
};

} // namespace Velk::AppEngine
