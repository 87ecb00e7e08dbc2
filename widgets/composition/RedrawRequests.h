#pragma once

// Asking for a redraw of part of a drawer from outside its base: drawers
// whose pieces move tell exactly the areas that changed.
#include "graphics/drawers/I2DGraphics.h"

namespace Velk::DataModel::GUIWidgets {

// Empty areas ask for nothing.
inline void RequestRedraw(Velk::Graphics::I2DGraphics& drawer, const Velk::Core::C2DRectangle& area)
{
    if (area.width <= 0 || area.height <= 0)
        return;
    if (auto* notify = dynamic_cast<Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>*>(
            drawer.GetInvalidateEvent()))
        notify->Notify(area);
}

} // namespace Velk::DataModel::GUIWidgets
