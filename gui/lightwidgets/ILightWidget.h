#pragma once

// Window-less widgets drawn by their host. A light widget lives in a tree:
// an ordered list of children and at most one parent; the root is hosted by
// a native widget (the light-widget adapter), which owns the window and the
// input manager of the tree.
#include "core/runtime/TStdIterator.h"
#include "datamodel/capture/TIValue.h"
#include "gui/core/IWidget.h"

namespace Velk::GUI {

class IKeyboardTarget;
class IMouseTarget;
class ILightWidget;

// Keyboard focus and mouse capture inside one tree of light widgets, and the
// tree's drag-and-drop registrations with the host.
class IInputManager
{
public:
    // Returns the previously focused widget.
    virtual ILightWidget* SetFocus(ILightWidget* widget) = 0;
    virtual ILightWidget* GetFocus() = 0;
    // Gives the focus to the widget under the mouse when it asks for focus
    // on hover.
    virtual void UpdateFocusOnHover() = 0;
    // Returns the previous capturing widget.
    virtual ILightWidget* SetCapture(ILightWidget* widget) = 0;
    virtual ILightWidget* GetCapture() = 0;
    virtual bool IsCapturing(ILightWidget* widget) = 0;
    // One widget got its first drag source (true) or lost its last one.
    virtual void EnableDragSource(bool enable) = 0;
    // One drop target of the tree accepts (add) or no longer accepts a format.
    virtual void RegisterDropType(const char* formatName, bool add) = 0;
    // The widget (with everything below it) leaves the tree.
    virtual void ForgetWidget(ILightWidget* widget) = 0;
    virtual ~IInputManager() = default;
};

using LightWidgetIterator = Velk::Containers::I2WaysIterator<ILightWidget*>;

class ILightWidget : public virtual IWidgetBase
{
public:
    // The parent's for a child, the one given by SetHost for a root; null
    // when the tree is not hosted.
    virtual IInputManager* GetInputManager() = 0;
    // Null detaches the widget from its parent.
    virtual void SetParent(ILightWidget* parent, bool owned, ILightWidget* after) = 0;
    // Makes the widget the root hosted by a native widget.
    virtual void SetHost(IWidget* host, IInputManager* manager) = 0;
    // Position in the parent and size.
    virtual Velk::Core::C2DRectangle GetRect() = 0;
    // Told when the widget or one of its ancestors was shown or hidden.
    virtual Velk::Core::IEventProvider* GetVisibilityChangedEvent() = 0;
    virtual void NotifyVisibilityChanged() = 0;
    virtual void NotifyRootPositionChanged() = 0;
    virtual ILightWidget* GetParent() = 0;
    virtual void AddChild(ILightWidget* child, bool owned, ILightWidget* after) = 0;
    // The owned flag the child had.
    virtual bool RemoveChild(ILightWidget* child) = 0;
    virtual void RemoveAllChildren() = 0;
    // The caller's (null is possible); it must not outlive the widget or a
    // change of the children.
    virtual LightWidgetIterator* CreateChildrenIterator() = 0;
    virtual const Velk::Graphics::I2DGraphics* GetGraphics() const = 0;
    // The widget's own drawer; never null once the widget is constructed.
    virtual Velk::Graphics::I2DGraphics* GetGraphics() = 0;
    // Draws the widget with all its descendants.
    virtual const Velk::Graphics::I2DGraphics* GetWidgetGraphics() const = 0;
    virtual Velk::Graphics::I2DGraphics* GetWidgetGraphics() = 0;
    virtual IKeyboardTarget& GetKeyboardTarget() = 0;
    virtual IMouseTarget& GetMouseTarget() = 0;
    virtual IDragDropSource* FindDragSource(const Velk::Core::C2DPoint& point) = 0;
    virtual IDragDropTarget* FindDropTarget(const Velk::Core::C2DPoint& point) = 0;
    virtual Velk::Core::TIValue<EWidgetState>& GetStateValue() = 0;
    // Draws through a cached off-screen image.
    virtual void SetBuffered(bool buffered) = 0;
    virtual bool IsBuffered() const = 0;
    // How the widget is painted onto its parent, numbered as cairo's operators.
    virtual void SetOperator(int op) = 0;
    virtual int GetOperator() const = 0;
    // The skins' name of the operator.
    virtual void SetBlendMode(int mode) = 0;
    virtual int GetBlendMode() const = 0;
};

} // namespace Velk::GUI
