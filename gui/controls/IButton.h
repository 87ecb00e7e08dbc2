#pragma once

#include "gui/core/IWidget.h"

namespace Velk::GUI {

// What a window's default-button manager drives on a push button.
class IButton : public virtual IWidget
{
public:
    // Show (or stop showing) the button as the window's default one.
    virtual void SetDefault(bool isDefault) = 0;
    // Press it as the user would.
    virtual void Click() = 0;
};

} // namespace Velk::GUI
