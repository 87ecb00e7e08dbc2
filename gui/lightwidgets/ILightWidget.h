#pragma once

// Window-less widgets drawn by their host. What native widgets need of
// them: their host (GetParentWidget) and their position in the root.
#include "gui/core/IWidget.h"

namespace Velk::GUI {

class ILightWidget : public virtual IWidgetBase
{
};

} // namespace Velk::GUI
