#pragma once

#include "appengine/access/CRequestAccount.h"
#include "appengine/access/CRunBudget.h"
#include "appengine/access/CScriptMemoryAccount.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/skinui/CSkinUIFactory.h"
#include "appengine/skinui/ISkinResourceProvider.h"
#include "appengine/skinwidget/CGUISkinData.h"
#include "appengine/skinwidget/CInternalSkinLightWidget.h"
#include "appengine/skinwidget/ISkinWidget.h"
#include "appengine/state/CModelState.h"
#include "core/containers/CCharString.h"
#include "core/files/ContentReads.h"
#include "core/ownership/THolder.h"
#include "core/serialization/CMemMessageLog.h"
#include "core/serialization/ISerialize.h"
#include "core/system/CMTEventProvider.h"
#include "core/system/CThreadInvokerSerializer.h"
#include "core/system/CThreadedTimer.h"
#include "core/system/CTimerSerializer.h"
#include "graphics/images/CResourcesManager.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velk::AppEngine {

class CSkinAuthority;

// The native child widget that hosts one complete skin in a window (the
// plug-in window, the about box). Its owner, for every skin: UnloadSkin,
// optionally PreParseSkin (to learn which identifiers the skin uses),
// SetSystemScaleFactor, LoadSkin, and Create once. The skin runs (timers,
// model commands, open widgets) while it is loaded and the window exists.
// The skin model's state survives reloads and goes into the plug-in state.
// GUI thread only.
//
// The skin talks to it through ISkinWidget (GetSkinHost): a forwarding
// object, since the window's own opacity (a float of IObject) and the skin's
// (a double) cannot share one class.
class CGUISkinWidget : public Velk::Core::THolder<CInternalSkinLightWidget>,
                       public Velk::GUI::CLightWidgetAdapter,
                       public virtual Velk::Serialization::ISerializable
{
public:
    // Identifiers the skin does not define are looked up in the custom
    // property context (may be null).
    explicit CGUISkinWidget(ISkinModel::CustomPropertyContext* context = nullptr);
    ~CGUISkinWidget() override;

    virtual const char* GetAuthor() const { return m_author.GetString(); }
    virtual const char* GetComment() const { return m_comment.GetString(); }
    virtual const char* GetName() const { return m_name.GetString(); }
    virtual const char* GetLanguageVersion() const { return m_languageVersion.GetString(); }
    virtual const char* GetEngineVersion() const { return m_engineVersion.GetString(); }
    // The skin's opacity changes. Thread-safe to listen to (a plug-in's host
    // does, from its own threads), and gateable as such.
    Velk::Core::IEventProvider& GetSkinOpacityChangedEvent() { return m_opacityChanged; }

    // The identifiers the skin uses, or null when the pre-parse failed.
    const ISkinModelExposure* PreParseSkin(const char* path);
    // The window's DPI / 96; before LoadSkin.
    void SetSystemScaleFactor(double scale) { m_skinData.SetScaleFactor(scale); }
    // True when the skin was built without an error message.
    bool LoadSkin(const char* path, double zoom);
    bool IsSameSkin(const char* path, double zoom) const;
    // Refused (false) while a widget's modal loop runs on the thread: the
    // widgets under it must outlive it. Called from one of the skin's own
    // events (a script run by a key, a click...), the skin goes off screen at
    // once and its objects go when that event has returned; a load asked for
    // before then is refused.
    bool UnloadSkin();
    // True between such an unload and the end of the event it came from.
    bool IsUnloadPending() const { return m_unloadPending; }
    // Whether one of the skin's input events (a click, a key) is on the
    // window's thread's stack, a loop it started (a message box) included.
    bool IsInEvent() const { return m_eventDepth > 0; }
    // Whether the window's thread is inside one of this window's messages
    // (input, posted work, a timer, a paint), a modal loop it started
    // included: what it uses is on that thread's stack.
    bool IsDispatching() const { return m_dispatchDepth > 0; }
    // Told on the window's thread when the outermost message has returned.
    Velk::Core::IEventProvider& GetDispatchLeftEvent() { return m_dispatchLeft; }
    // The native window, visible, in the parent window.
    bool Create(HWND parent);
    Velk::Core::IEventProvider& GetStateChangedEvent() { return m_stateChanged; }

    // What the last load or pre-parse logged (the log itself is emptied
    // after each): type (0 error, 1 warning, 2 information) and text.
    const std::vector<std::pair<int, std::string>>& GetLastLoadMessages() const { return m_lastMessages; }
    // What the skin logged since that report while it ran (its actions,
    // timers and scripts), in order, taken out of the log: the next load's
    // report holds only what that load logs.
    std::vector<std::pair<int, std::string>> TakeRunMessages();
    const char* GetLoadedPath() const { return m_loadedPath.GetString(); }
    double GetLoadedZoom() const { return m_loadedZoom; }
    bool GetShowMessages() const { return m_showMessages; }
    // Whether load reports may come up in a box (the skin's own choice
    // aside); loads the user did not ask for tell theirs only in the log.
    void SetLoadReportBoxes(bool shown) { m_loadReportBoxes = shown; }
    const char* GetLogFilePath() const { return m_logFilePath.GetString(); }
    CGUISkinData& GetSkinData() { return m_skinData; }
    CSkinUIFactory& GetLoader() { return m_loader; }
    Velk::System::CThreadedTimer& GetThreadedTimer() { return m_threadedTimer; }
    Velk::System::CTimerSerializer& GetModelTimer() { return m_modelTimer; }
    // The skin's own references of pictures, fonts and cursors.
    Velk::GUI::CResourcesManagerProxy& GetResources() { return m_resources; }
    const CModelState& GetSavedState() const { return m_savedState; }
    // The pixels the loaded skin's pictures take, its sub-skins', windows'
    // and scripts' included: one budget while it is shown. Null before a load.
    const Velk::System::CContentPixelAccount* GetPixelAccount() const { return m_pixels.get(); }
    // The authority of the skin shown (null before the first load).
    const std::shared_ptr<CSkinAuthority>& GetAuthority() const { return m_authority; }
    // The window opacity that a skin opacity stands for: never fully
    // transparent, so the window can still be found.
    static float WindowOpacityFor(double opacity);

    // A load of the window that its skin asks for (a reload, another skin
    // file or zoom): `reload` (which asks the owner's deferred load) runs at
    // once when it answers a click or key given to this window; otherwise no
    // sooner than ContentBudgets::kMinContentReloadIntervalMs of the window's
    // clock after the last such load ended, and only while the window's
    // processor-time account has room. Requests meanwhile make one; the
    // first that waits is told once in the skin's log.
    void RequestContentReload(std::function<void()> reload);
    // Around the owner's deferred load: when a request of the skin asked for
    // it, its processor time counts in the window's account, the next one
    // waits from its end, and its reports come in no box.
    class CContentReloadScope
    {
    public:
        explicit CContentReloadScope(CGUISkinWidget& widget);
        ~CContentReloadScope();
        CContentReloadScope(const CContentReloadScope&) = delete;
        CContentReloadScope& operator=(const CContentReloadScope&) = delete;

    private:
        CGUISkinWidget& m_widget;
        const bool m_counted;
        const int64_t m_start;
        const bool m_boxes;
    };

    // What the skin sets through ISkinWidget.
    ISkinWidget& GetSkinHost() { return m_host; }
    const ISkinWidget& GetSkinHost() const { return m_host; }
    void SetRefreshPriority(int priority);
    bool IsSkinActive() const { return m_skinData.IsActive(); }
    // Owned; the widget keeps its size.
    void SetBackground(Velk::Graphics::I2DGraphics* drawer);
    // 0..1; stored without a window, applied to the top-level window.
    void SetSkinOpacity(double opacity);
    // 1 while the window is not transparent.
    double GetSkinOpacity() const;
    void SetRightClickAction(Velk::Core::ICommand* action, bool owned);
    Velk::Core::ICommand* GetRightClickAction() const;

    // ISerializable
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    // Why the last SerializeTo failed (the first value not written), or "".
    const std::string& GetStateWriteFailure() const { return m_savedState.GetWriteFailure(); }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    // Events target
    bool OnCreate(const Velk::GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const Velk::GUI::IEvent& event) override;

protected:
    // Counts the events on the way through the skin, so that an unload
    // inside one waits for it to return.
    void ProcessNativeEvent(Velk::GUI::INativeEvent& event) override;
    void OnRootChanged(const Velk::GUI::IEvent& event) override;
    // Said once a load in the skin's log.
    void OnSizeLimited(const Velk::Core::C2DSize& asked) override;

private:
    // The resources a skin's elements load, images and cursor files, through
    // the proxy: one of each per file for the whole process.
    class CResourceProvider : public ISkinResourceProvider
    {
    public:
        explicit CResourceProvider(Velk::GUI::CResourcesManagerProxy& proxy) : m_proxy(proxy) {}
        Velk::Graphics::IGraphicResourcesManager* GetGraphicResourcesManager() override
        {
            return m_proxy.GetGraphicResourcesManager();
        }
        Velk::GUI::ICursor* LoadCursor(const char* path, const char* opened) override
        {
            return m_proxy.GetFileCursor(path, opened);
        }

    private:
        Velk::GUI::CResourcesManagerProxy& m_proxy;
    };

    // ISkinWidget for the skin's elements, forwarded to the widget.
    class CSkinHost : public ISkinWidget
    {
    public:
        explicit CSkinHost(CGUISkinWidget& widget) : m_widget(widget) {}
        Velk::GUI::ICreatableWidget* GetCreatableWidget() override { return &m_widget; }
        Velk::GUI::ILightWidget* GetContentWidget() override { return &m_widget.GetHeld(); }
        void SetAuthor(const char* text) override { m_widget.m_author = text; }
        void SetComment(const char* text) override { m_widget.m_comment = text; }
        void SetName(const char* text) override { m_widget.m_name = text; }
        void SetLanguageVersion(const char* text) override { m_widget.m_languageVersion = text; }
        void SetEngineVersion(const char* text) override { m_widget.m_engineVersion = text; }
        void SetShowInfo(bool show) override { m_widget.m_showInfo = show; }
        void SetShowWarnings(bool show) override { m_widget.m_showWarnings = show; }
        void SetShowMessages(bool show) override { m_widget.m_showMessages = show; }
        void SetLogFilePath(const char* path) override { m_widget.m_logFilePath = path; }
        const ISkinUI& GetSkinUI() const override { return m_widget.m_skinData; }
        ISkinUI& GetSkinUI() override { return m_widget.m_skinData; }
        void SetRefreshPriority(int priority) override { m_widget.SetRefreshPriority(priority); }
        bool IsActive() const override { return m_widget.m_skinData.IsActive(); }
        Velk::Core::IEventProvider& GetActiveChangedEvent() override
        {
            return m_widget.m_skinData.GetActiveChangedEvent();
        }
        void SetBackground(Velk::Graphics::I2DGraphics* drawer) override { m_widget.SetBackground(drawer); }
        void SetOpacity(double opacity) override { m_widget.SetSkinOpacity(opacity); }
        double GetOpacity() const override { return m_widget.GetSkinOpacity(); }
        void SetRightClickAction(Velk::Core::ICommand* action, bool owned) override
        {
            m_widget.SetRightClickAction(action, owned);
        }
        void ConnectRightClickAction(Velk::Core::ICommand* action) override { m_widget.SetRightClickAction(action, false); }
        Velk::Core::ICommand* GetRightClickAction() const override { return m_widget.GetRightClickAction(); }
        Velk::GUI::IWidget* GetWidget() override { return &m_widget; }
        Velk::GUI::ILightWidget* GetLightWidget() override { return &m_widget.GetHeld(); }
        bool IsLoaded() const override { return m_widget.m_skinData.IsActive(); }
        Velk::Core::IEventProvider& GetLoadedEventProvider() override
        {
            return m_widget.m_skinData.GetActiveChangedEvent();
        }
        void SetRightClickAction(Velk::DataModel::Objects::IConstAction* action) override;

    private:
        CGUISkinWidget& m_widget;
    };

    void Activate();
    void TearDownUI();
    void TearDownModel();
    // False (with the reason logged and reported) while an unload waits for
    // the event it came from.
    bool RefuseWhileUnloading(const char* path);
    void RelayStateChange();
    // Shows and writes the load report, keeps its messages, empties the log.
    void Report(const char* path);
    void WriteLogFile(const char* path);
    HWND GetTopLevelHandle() const;
    // How long (window clock, ms) the skin's next reload waits; 0: none.
    int ContentReloadWait() const;
    void OnContentReloadTick();
    void StopContentReloadWait();

    Velk::GUI::CResourcesManagerProxy m_resources;
    Velk::CoreUtilities::CMemMessageLog m_log;
    Velk::Core::TCommand<CGUISkinWidget> m_stateRelay;
    Velk::Core::CCharString m_author;
    Velk::Core::CCharString m_name;
    Velk::Core::CCharString m_comment;
    Velk::Core::CCharString m_languageVersion;
    Velk::Core::CCharString m_engineVersion;
    bool m_showWarnings = true;
    bool m_showInfo = false;
    bool m_showMessages = true;
    bool m_loadReportBoxes = true;
    Velk::Core::CCharString m_logFilePath;
    Velk::Core::CEventProvider m_stateChanged;
    Velk::System::CMTEventProvider m_opacityChanged;
    Velk::System::CThreadedTimer m_threadedTimer;
    Velk::System::CTimerSerializer m_modelTimer;
    Velk::System::CThreadInvokerSerializer m_modelInvoker;
    CGUISkinData m_skinData;
    CSkinParser m_parser;
    CResourceProvider m_resourceProvider;
    CSkinHost m_host;
    CSkinUIFactory m_loader;
    Velk::Core::CCharString m_preParsedPath;
    Velk::Core::CCharString m_loadedPath;
    double m_loadedZoom = 0;
    double m_opacity = 1.0;
    bool m_topWasLayered = false;
    int m_eventDepth = 0;
    int m_dispatchDepth = 0;
    Velk::Core::CEventProvider m_dispatchLeft;
    bool m_unloadPending = false;
    CModelState m_savedState;
    std::vector<std::pair<int, std::string>> m_lastMessages;
    std::shared_ptr<CSkinAuthority> m_authority;
    std::shared_ptr<Velk::System::CContentPixelAccount> m_pixels;
    std::chrono::steady_clock::time_point m_pixelsSince;
    // The window's requests (threads, look-ups left behind, bodies), kept
    // across its loads.
    const std::shared_ptr<CRequestAccount> m_requests = std::make_shared<CRequestAccount>();
    const std::shared_ptr<CScriptMemoryAccount> m_scriptMemory = std::make_shared<CScriptMemoryAccount>();
    bool m_sizeLimitTold = false;
    // The run time of the window's timers and triggers, its sub-skins',
    // collection items' and workers' included, for as long as the window
    // lives (reloads keep it): handed to its model, shared by every model
    // built under it.
    std::shared_ptr<CRunBudget> m_runBudget = std::make_shared<CRunBudget>();
    // The skin's reloads: the load asked for last, whether one waits for its
    // turn (on the window's timer), whether one was let go and has not run
    // yet, when the last ended (window clock) and whether a wait was told.
    std::function<void()> m_contentReload;
    Velk::Core::TCommand<CGUISkinWidget> m_contentReloadTick;
    bool m_contentReloadWaits = false;
    bool m_contentReloadGranted = false;
    bool m_contentReloadRan = false;
    uint32_t m_contentReloadEnd = 0;
    bool m_contentReloadWaitTold = false;
};

} // namespace Velk::AppEngine
