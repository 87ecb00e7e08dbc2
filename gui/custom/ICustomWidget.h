#pragma once

// What a custom widget object implements: skins contain elements that no
// part of the toolkit knows, made by factories that outside code registers;
// each object draws with GDI on a device context and takes input first.
#include "platform/win32/WinTypes.h"

namespace Velk::GUI {
class IEvent;
class IKeyEvent;
class IMouseTarget;
} // namespace Velk::GUI

namespace Velk::AppEngine {

class IAppGuiConnect;

class ICustomWidgetDrawer
{
public:
    // Preferred size in logical units; negative means no preference.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // The size the widget now has.
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    // The whole widget with GDI: the DC's origin is the widget's top-left
    // corner, its clip the area to draw; the scales are device pixels per
    // logical unit.
    virtual void Draw(HDC dc, double scaleX, double scaleY) = 0;
    virtual bool IsTransparent() = 0;
    // In the widget's logical coordinates.
    virtual bool HitTest(int x, int y) = 0;
    virtual ~ICustomWidgetDrawer() = default;
};

class ICustomWidgetKeyboardHandler
{
public:
    virtual bool WantsKey(const Velk::GUI::IKeyEvent& event) = 0;
    virtual bool OnKeyDown(const Velk::GUI::IKeyEvent& event) = 0;
    virtual bool OnKeyUp(const Velk::GUI::IKeyEvent& event) = 0;
    virtual void OnSetFocus(const Velk::GUI::IEvent& event) = 0;
    virtual void OnKillFocus(const Velk::GUI::IEvent& event) = 0;
    virtual ~ICustomWidgetKeyboardHandler() = default;
};

class ICustomWidget
{
public:
    // Returns the previous pointer; set while the skin element connects it.
    virtual void* SetContext(void* context) = 0;
    // To the skin model.
    virtual bool Connect(IAppGuiConnect* connect) = 0;
    virtual void Disconnect() = 0;
    // Each may be null.
    virtual ICustomWidgetDrawer* GetDrawer() = 0;
    virtual ICustomWidgetKeyboardHandler* GetKeyboardHandler() = 0;
    virtual Velk::GUI::IMouseTarget* GetMouseHandler() = 0;
    virtual ~ICustomWidget() = default;
};

// Offered to the custom widget: redraws and a new size on request.
class IAppGuiNotifier
{
public:
    virtual void Invalidate(int x, int y, int width, int height) = 0;
    // The drawer's preferred size becomes the widget's.
    virtual void UpdateSize() = 0;
    virtual ~IAppGuiNotifier() = default;
};

} // namespace Velk::AppEngine
