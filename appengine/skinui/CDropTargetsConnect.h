#pragma once

// Binds a widget's drop target to the model objects that take dropped
// objects or files, once the skin has been parsed.
#include "core/events/TIReturnCommand.h"

#include <string>

namespace Velk::GUI {
class CDragDropTargetBase;
class IWidgetBase;
} // namespace Velk::GUI

namespace Velk::AppEngine {

class CSkinUIElementsHandler;

class CDropTargetsConnect : public Velk::Core::TIReturnCommand<bool>
{
public:
    // The ';' lists of the element, matched by position with the identifiers.
    struct SLists
    {
        std::string identifiers;
        std::string fileTypes;
        std::string applicativeTypes;
        std::string context;
        std::string fileNameStringIds;
        std::string filePathStringIds;
        std::string rootPaths;
    };

    // The target, the handler and the widget are not owned.
    CDropTargetsConnect(SLists lists, Velk::GUI::CDragDropTargetBase* target, CSkinUIElementsHandler* handler,
                        Velk::GUI::IWidgetBase* widget)
        : m_lists(std::move(lists))
        , m_target(target)
        , m_handler(handler)
        , m_widget(widget)
    {
    }

    bool Execute() override;

private:
    SLists m_lists;
    Velk::GUI::CDragDropTargetBase* m_target;
    CSkinUIElementsHandler* m_handler;
    Velk::GUI::IWidgetBase* m_widget;
};

} // namespace Velk::AppEngine
