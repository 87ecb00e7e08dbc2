#pragma once

// A skin host for the loader tests: a skin widget double over real skin UI
// data, with an optional stand-in root widget, recording what the skin's
// root element hands over.
#include "appengine/parser/CSkinParser.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/CSkinUIFactory.h"
#include "appengine/skinwidget/CGUISkinData.h"
#include "appengine/skinwidget/ISkinWidget.h"
#include "core/events/CEventProvider.h"
#include "core/events/ICommand.h"
#include "graphics/drawers/I2DGraphics.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "tests/appengine/AppEngineTestSupport.h"
#include "tests/appengine/RecordingLog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SkinUITest {

using AppEngineTest::CManualTimerProvider;
using AppEngineTest::CRecordingLog;

// Remembers the sizes it is given (the layout resizes it afterwards).
class CSizedLightWidget : public Velk::GUI::LightWidgets::CGraphicsLightWidget
{
public:
    CSizedLightWidget() : CGraphicsLightWidget(Velk::AppEngine::CSkinUIElementsHandler::CreateEmptyGraphics(true, true), true)
    {
    }
    void SetSize(const Velk::Core::C2DSize& size) override
    {
        sizes.push_back(size);
        CGraphicsLightWidget::SetSize(size);
    }
    std::vector<Velk::Core::C2DSize> sizes;
};

class CFakeSkinWidget : public Velk::AppEngine::ISkinWidget
{
public:
    explicit CFakeSkinWidget(Velk::Core::IMessageLog* log, Velk::AppEngine::ISkinUI* parent = nullptr)
        : ui(&timers, nullptr, parent, nullptr, log)
    {
    }
    ~CFakeSkinWidget() override
    {
        if (rightClickOwned)
            delete rightClick;
    }

    // A window-less root of the given size.
    void GiveLightWidget(int width, int height)
    {
        light = std::make_unique<CSizedLightWidget>();
        light->SetSize(Velk::Core::C2DSize(width, height));
        light->sizes.clear();
    }

    Velk::GUI::ICreatableWidget* GetCreatableWidget() override { return nullptr; }
    Velk::GUI::ILightWidget* GetContentWidget() override { return light.get(); }
    void SetAuthor(const char* text) override { author = text ? text : ""; }
    void SetComment(const char* text) override { comment = text ? text : ""; }
    void SetName(const char* text) override { name = text ? text : ""; }
    void SetLanguageVersion(const char* text) override { languageVersion = text ? text : ""; }
    void SetEngineVersion(const char* text) override { engineVersion = text ? text : ""; }
    void SetShowInfo(bool show) override { showInfo = show; }
    void SetShowWarnings(bool show) override { showWarnings = show; }
    void SetShowMessages(bool show) override { showMessages = show; }
    void SetLogFilePath(const char* path) override { logFilePath = path ? path : ""; }
    const Velk::AppEngine::ISkinUI& GetSkinUI() const override { return ui; }
    Velk::AppEngine::ISkinUI& GetSkinUI() override { return ui; }
    void SetRefreshPriority(int priority) override { refreshPriority = priority; }
    bool IsActive() const override { return true; }
    Velk::Core::IEventProvider& GetActiveChangedEvent() override { return activeChanged; }
    void SetBackground(Velk::Graphics::I2DGraphics* drawer) override { background.reset(drawer); }
    void SetOpacity(double value) override
    {
        opacity = value;
        ++opacityWrites;
    }
    double GetOpacity() const override { return opacity; }
    void SetRightClickAction(Velk::Core::ICommand* action, bool owned) override
    {
        if (rightClickOwned)
            delete rightClick;
        rightClick = action;
        rightClickOwned = owned;
        ++rightClickWrites;
    }
    void ConnectRightClickAction(Velk::Core::ICommand* action) override { SetRightClickAction(action, false); }
    Velk::Core::ICommand* GetRightClickAction() const override { return rightClick; }
    Velk::GUI::IWidget* GetWidget() override { return nullptr; }
    Velk::GUI::ILightWidget* GetLightWidget() override { return light.get(); }
    bool IsLoaded() const override { return loaded; }
    Velk::Core::IEventProvider& GetLoadedEventProvider() override { return loadedChanged; }
    void SetRightClickAction(Velk::DataModel::Objects::IConstAction* action) override
    {
        connectedAction = action;
        ++connectedWrites;
    }

    // The root and the events outlive what the skin UI built on them.
    std::unique_ptr<CSizedLightWidget> light;
    Velk::Core::CEventProvider activeChanged;
    Velk::Core::CEventProvider loadedChanged;
    CManualTimerProvider timers;
    Velk::AppEngine::CGUISkinData ui;
    std::unique_ptr<Velk::Graphics::I2DGraphics> background;
    std::string author = "?", comment = "?", name = "?", languageVersion = "?", engineVersion, logFilePath;
    std::optional<bool> showInfo, showWarnings, showMessages;
    std::optional<int> refreshPriority;
    double opacity = 1.0;
    int opacityWrites = 0;
    Velk::Core::ICommand* rightClick = nullptr;
    bool rightClickOwned = false;
    int rightClickWrites = 0;
    Velk::DataModel::Objects::IConstAction* connectedAction = nullptr;
    int connectedWrites = 0;
    bool loaded = false;
};

// A loader over the double, with its own parser and log.
struct SLoaderFixture
{
    SLoaderFixture() : parser(&log), host(&log), loader(&log, &parser, &host, nullptr) {}

    CRecordingLog log;
    Velk::AppEngine::CSkinParser parser;
    CFakeSkinWidget host;
    Velk::AppEngine::CSkinUIFactory loader;

    bool Load(const char* text)
    {
        const bool result = loader.LoadString(text, nullptr);
        loader.ResetBuildContext();
        return result;
    }
    int CountText(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : log.messages)
            n += m.second == text ? 1 : 0;
        return n;
    }
};

} // namespace SkinUITest
