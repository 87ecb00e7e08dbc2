#pragma once

// The attributes every widget element shares and the interaction state a
// widget element with an "id" publishes as <id>.<suffix> model objects.
#include <functional>

namespace Velk::Core {
class ICommand;
}

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::GUI {
class IWidgetBase;
}

namespace Velk::AppEngine {

class CSkinModelFactory;

// An opacity text: its leading number ("true" 1, "false" 0; without one,
// 100 when the text holds a '%', else 1), times 0.01 with a '%', limited to
// 0..1. False for a null or empty text (nothing to set).
bool ReadOpacityText(const char* text, float& opacity);

// Visibility, auto and accept focus, mouse sensitivity (by default when
// mouseSensitive is set), the enable state with <id>.enabled, the opacity.
// False when publishing <id>.enabled failed.
bool ApplyCommonWidgetAttributes(CSkinModelFactory& factory, Velk::GUI::IWidgetBase& widget,
                                 const Velk::Containers::IConstNamedAttributes& attributes, bool mouseSensitive);

// The event rows of an element with a non-empty "id", each only when the
// skin refers to it: mouse over, position (scaled by the pixel scale factor)
// and screen position, buttons, wheel, double click, keys, focus, opacity.
// The publishers go to the model. They hold the widget by pointer, so each
// hands addStop (when set) a command, its to own, that detaches it from the
// widget: the skin runs them while both the widgets and the model live,
// before either goes. A failed registration skips the groups that follow
// and gives false.
using StopCommandSink = std::function<void(Velk::Core::ICommand*)>;
bool PublishWidgetEvents(CSkinModelFactory& factory, Velk::GUI::IWidgetBase& widget,
                         const Velk::Containers::IConstNamedAttributes& attributes, double scale,
                         const StopCommandSink& addStop);

} // namespace Velk::AppEngine
