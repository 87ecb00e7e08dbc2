#pragma once

// Top-level windows as the toolkit hands them around.
#include "gui/core/IWidget.h"

namespace Velk::GUI {

class CDefaultButtonManager;

class IWindow : public virtual IObject, public virtual ISystemObject
{
public:
    virtual HWND GetHandle() const = 0;
    virtual void SetTopMost() = 0;
    virtual Velk::Core::IEventProvider* GetClosedByUserEvent() = 0;
    virtual Velk::Core::IEventProvider* GetMovedEvent() = 0;
    // UTF-8.
    virtual void SetTitle(const char* title) = 0;
    virtual const char* GetTitle() = 0;
    virtual IWidget* GetContentWidget() = 0;
    virtual void SetContentWidget(IWidget* widget, bool owned) = 0;
    virtual CDefaultButtonManager* GetDefaultButtonManager() = 0;
    virtual void SetCloseOnEscape(bool close) = 0;
    virtual void SetOwnerHandle(HWND owner) = 0;
    // Returns when the loop ends.
    virtual void RunModal(bool disableOwner) = 0;
    virtual void EndModal() = 0;
    virtual void SetModal(bool modal) = 0;
};

class ICreatableWindow : public virtual IWindow
{
public:
    virtual bool Create(HWND parent) = 0;
};

} // namespace Velk::GUI
