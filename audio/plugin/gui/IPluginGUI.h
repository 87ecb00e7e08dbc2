#pragma once

#include "core/serialization/ISerialize.h"
#include "platform/win32/WinTypes.h"

namespace Velk::Core {
class C2DSize;
class IEventProvider;
} // namespace Velk::Core

namespace Velk::Audio::Plugin {

class IPluginGUIConnections;

// The plug-in's window as the core and the host binding drive it. Any
// thread may call; what needs the GUI thread is posted there.
class IPluginGUI : public virtual Velk::Serialization::ISerializable
{
public:
    // Binds to the core's objects (a copy of the record); null disconnects.
    virtual void SetConnections(const IPluginGUIConnections* connections) = 0;
    // The first attachment creates the window and loads the skin; later ones
    // re-parent it. False for a null parent.
    virtual bool AttachToParentWindow(HWND parent) = 0;
    virtual void DetachFromParentWindow() = 0;
    virtual bool SetHostZoom(double zoom) = 0;
    virtual void Show(bool show) = 0;
    virtual void SetBounds(int left, int top, int right, int bottom) = 0;
    virtual void Reserved() = 0;
    // The window's size in pixels (0 x 0 without a window).
    virtual Velk::Core::C2DSize GetSize() const = 0;
    virtual const char* GetName() const = 0;
    virtual HWND GetWindowHandle() const = 0;
    virtual Velk::Core::IEventProvider* GetSizeChangedEvents() = 0;
    virtual Velk::Core::IEventProvider* GetStateChangedEvents() = 0;
    virtual double GetOpacity() const = 0;
    virtual Velk::Core::IEventProvider* GetOpacityChangedEvent() = 0;
    virtual void SuspendSkinModelAsync() = 0;
    virtual void ResumeSkinModelAsync() = 0;
    ~IPluginGUI() override = default;
};

} // namespace Velk::Audio::Plugin
