#pragma once

namespace Velk::Core {
class ICommand;
class IEventProvider;
} // namespace Velk::Core

namespace Velk::Graphics {
class I2DGraphics;
}

namespace Velk::GUI {
class ICreatableWidget;
class ILightWidget;
class IWidget;
} // namespace Velk::GUI

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::AppEngine {

class ISkinUI;

// How a loaded skin configures the widget that hosts it: its root element
// hands over the skin's description, report options, refresh priority,
// background, opacity and right-click action. Texts are copied; null reads
// as empty.
class ISkinWidget
{
public:
    // The host as a native widget to create in a window; null for a
    // window-less host.
    virtual Velk::GUI::ICreatableWidget* GetCreatableWidget() = 0;
    // The root light widget the skin's widgets are placed in.
    virtual Velk::GUI::ILightWidget* GetContentWidget() = 0;
    virtual void SetAuthor(const char* text) = 0;
    virtual void SetComment(const char* text) = 0;
    virtual void SetName(const char* text) = 0;
    virtual void SetLanguageVersion(const char* text) = 0;
    virtual void SetEngineVersion(const char* text) = 0;
    virtual void SetShowInfo(bool show) = 0;
    virtual void SetShowWarnings(bool show) = 0;
    // The load report itself.
    virtual void SetShowMessages(bool show) = 0;
    virtual void SetLogFilePath(const char* path) = 0;
    virtual const ISkinUI& GetSkinUI() const = 0;
    virtual ISkinUI& GetSkinUI() = 0;
    // 0 low, 1 normal, 2 high; nothing happens when unchanged.
    virtual void SetRefreshPriority(int priority) = 0;
    virtual bool IsActive() const = 0;
    virtual Velk::Core::IEventProvider& GetActiveChangedEvent() = 0;
    // Owned; painted behind the skin. The host keeps its size.
    virtual void SetBackground(Velk::Graphics::I2DGraphics* drawer) = 0;
    // 0..1.
    virtual void SetOpacity(double opacity) = 0;
    // 1 when the window cannot be made transparent.
    virtual double GetOpacity() const = 0;
    // A previous owned action is destroyed.
    virtual void SetRightClickAction(Velk::Core::ICommand* action, bool owned) = 0;
    // Not owned: an action of the skin model, connected after the build.
    virtual void ConnectRightClickAction(Velk::Core::ICommand* action) = 0;
    virtual Velk::Core::ICommand* GetRightClickAction() const = 0;
    virtual ~ISkinWidget() = default;

    // The forms the root element uses: the host as a native widget and as a
    // window-less widget (either may be null), its loaded state ("window.loaded")
    // and the connect form of the right-click action by identifier.
    virtual Velk::GUI::IWidget* GetWidget() = 0;
    virtual Velk::GUI::ILightWidget* GetLightWidget() = 0;
    virtual bool IsLoaded() const = 0;
    virtual Velk::Core::IEventProvider& GetLoadedEventProvider() = 0;
    virtual void SetRightClickAction(Velk::DataModel::Objects::IConstAction* action) = 0;
};

} // namespace Velk::AppEngine
