#pragma once

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/CGUISkinData.h"
#include "appengine/skinwidget/CSkinWidgetMouseTarget.h"
#include "appengine/skinwidget/GraphicsWrapper.h"
#include "appengine/skinwidget/ISkinWidget.h"
#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/files/ContentReads.h"
#include "core/serialization/CMemMessageLog.h"
#include "datamodel/links/IDisconnect.h"
#include "gui/lightwidgets/CLightWidget.h"

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velk::AppEngine {

class CModelState;
class CSkinAuthority;
class CSkinParserContext;
class ISkinResourceProvider;

// A skin inside a running skin: a skin file or skin text loaded into a
// window-less widget of the enclosing skin, with a skin UI of its own whose
// model sees the objects of the enclosing skin's model that it uses. It can
// be reloaded with another source, kept unloaded until loading is enabled,
// fall back to the file it was created with, and save and restore the state
// of its model. GUI thread only.
//
// What the skin's own author wrote is trusted; sources that arrive at run
// time (model strings, restored data) are not: a file must lie under the
// sub-skin's folders, and skin text other than the element's own loads
// without scripts, 3D script objects and actions unless the element allows
// them ("allow_runtime_scripts").
class CGUISubSkinLightWidget : public Velk::GUI::CLightWidget, public virtual Velk::Core::IDisconnect
{
public:
    enum ESourceKind : int { kFile = 0, kText = 1 };

    // Takes the parser context (may be null).
    CGUISubSkinLightWidget(ISkinUI* parent, ISkinResourceProvider* resources,
                           const CSkinUIElementsHandler::CHandlerState& state, CSkinParserContext* context);
    ~CGUISubSkinLightWidget() override;

    // Set-up by the element, before the first load.
    void SetCustomActionFactories(const CSkinModelFactory::ActionFactoryRegistry& factories);
    void SetDefines(const Velk::Containers::IConstNamedAttributes& defines);
    void SetRootPath(const char* path);
    // The folder relative paths resolve against (the enclosing skin's).
    void SetBaseFolder(const char* folder);
    void SetFallbackToDefault(bool fallback) { m_fallbackToDefault = fallback; }
    void SetDefaultSource(const char* path) { m_defaultSource = path; }
    // The element's own inline text, trusted.
    void SetTrustedText(const char* text) { m_trustedText = text; }
    void SetAllowRuntimeScripts(bool allow) { m_allowRuntimeScripts = allow; }
    // The source the element gives, stored without loading.
    void InitSource(const char* text, int kind);
    void SetLoadEnabledQuietly(bool enabled) { m_loadEnabled = enabled; }

    bool PreParse(const char* source, int kind, Velk::Core::IMessageLog* log);
    bool Load(CModelState* state);
    // enclosingLog: the load log of the skin being built, which receives the
    // sub-skin's report in place of a box of its own.
    bool LoadWhenBuilt(Velk::Core::IMessageLog* enclosingLog = nullptr);
    // The writers of <id>.src (kind 0) and <id>.innerVUIML (kind 1): a
    // source that arrives at run time.
    void SetSource(const char* text, int kind, const CModelState* state);
    const char* GetSource() const;
    const char* GetInlineText() const;
    const char* GetCurrentSource() const { return m_sources[m_kind].GetString(); }
    int GetSourceKind() const { return m_kind; }
    const char* GetDefaultSource() const { return m_defaultSource.GetString(); }
    void SaveModelState(CModelState& state);
    bool GetLoadEnabled() const { return m_loadEnabled; }
    void SetLoadEnabled(bool enabled);
    bool IsAlive() const { return m_alive; }
    int GetPendingRequestCount() const { return int(m_pending.size()); }
    // What the last report held: type (0 error, 1 warning, 2 information)
    // and text.
    const std::vector<std::pair<int, std::string>>& GetLastMessages() const { return m_lastMessages; }

    CGUISkinData& GetSkinData() { return m_skinData; }
    Velk::Core::IEventProvider& GetSourceChangedEvent() { return m_sourceChanged; }
    Velk::Core::IEventProvider& GetInlineTextChangedEvent() { return m_inlineTextChanged; }
    // Raised when the model of a loaded sub-skin changes a persistent value.
    Velk::Core::IEventProvider& GetStateChangedEvent() { return m_stateChanged; }

    virtual const char* GetAuthor() const { return m_author.GetString(); }
    virtual const char* GetComment() const { return m_comment.GetString(); }
    virtual const char* GetName() const { return m_name.GetString(); }
    virtual const char* GetLanguageVersion() const { return m_languageVersion.GetString(); }
    virtual const char* GetEngineVersion() const { return m_engineVersion.GetString(); }

    // CLightWidget
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_background; }
    Velk::GUI::IMouseTarget& GetMouseTarget() override { return m_rightClick; }

    // What the loaded skin's root element configures (a forwarding object:
    // the widget's own opacity is a float of another interface).
    ISkinWidget& GetSkinHost() { return m_host; }
    void SetBackground(Velk::Graphics::I2DGraphics* drawer);
    void SetRightClickAction(Velk::Core::ICommand* action, bool owned);
    bool IsLoaded() const { return m_loaded; }

    // IDisconnect
    void Disconnect() override;

    bool GetShowMessages() const { return m_showMessages; }
    bool GetShowWarnings() const { return m_showWarnings; }
    bool GetShowInfo() const { return m_showInfo; }
    bool GetFallbackToDefault() const { return m_fallbackToDefault; }
    const char* GetRootPath() const { return m_rootPath.GetString(); }

private:
    class CReloadCommand;
    class CHost : public ISkinWidget
    {
    public:
        explicit CHost(CGUISubSkinLightWidget& widget) : m_widget(widget) {}
        Velk::GUI::ICreatableWidget* GetCreatableWidget() override { return nullptr; }
        Velk::GUI::ILightWidget* GetContentWidget() override { return &m_widget; }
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
        void SetRefreshPriority(int) override {}
        bool IsActive() const override { return m_widget.m_skinData.IsActive(); }
        Velk::Core::IEventProvider& GetActiveChangedEvent() override
        {
            return m_widget.m_skinData.GetActiveChangedEvent();
        }
        void SetBackground(Velk::Graphics::I2DGraphics* drawer) override { m_widget.SetBackground(drawer); }
        void SetOpacity(double) override {}
        double GetOpacity() const override { return 1.0; }
        void SetRightClickAction(Velk::Core::ICommand* action, bool owned) override
        {
            m_widget.SetRightClickAction(action, owned);
        }
        void ConnectRightClickAction(Velk::Core::ICommand* action) override
        {
            m_widget.SetRightClickAction(action, false);
        }
        Velk::Core::ICommand* GetRightClickAction() const override
        {
            return m_widget.m_rightClick.GetRightClickAction();
        }
        Velk::GUI::IWidget* GetWidget() override { return nullptr; }
        Velk::GUI::ILightWidget* GetLightWidget() override { return &m_widget; }
        bool IsLoaded() const override { return m_widget.m_skinData.IsActive(); }
        Velk::Core::IEventProvider& GetLoadedEventProvider() override
        {
            return m_widget.m_skinData.GetActiveChangedEvent();
        }
        void SetRightClickAction(Velk::DataModel::Objects::IConstAction* action) override;

    private:
        CGUISubSkinLightWidget& m_widget;
    };
    friend class CReloadCommand;

    // The sub-skin's log: a load's messages are kept for its report; once
    // loaded, what the sub-skin logs while it runs (its scripts, actions and
    // the counts of what they repeat) goes on at once to the log of the
    // window it shows in, after the sub-skin's name.
    class CSubSkinLog : public Velk::CoreUtilities::CMemMessageLog
    {
    public:
        explicit CSubSkinLog(CGUISubSkinLightWidget& widget) : m_widget(widget) {}
        void Log(int type, const char* text, int level) override;
        // name empty: kept again.
        void PassOn(const std::string& name) { m_name = name; }
        const std::string& GetName() const { return m_name; }

    private:
        CGUISubSkinLightWidget& m_widget;
        std::string m_name;
    };

    // The folder a relative path resolves against.
    std::string Folder() const;
    // The sub-skin's folder is the one its actions read and save for, as
    // the skin's own: a root path may only narrow the enclosing skin's
    // folder, reached through no link. False (logged into log) otherwise.
    bool IsRootAllowed(Velk::Core::IMessageLog* log) const;
    std::string ResolveFile(const char* path) const;
    bool IsUnderFolders(const std::string& resolved) const;
    bool IsTrusted(const char* source, int kind) const;
    void TearDown();
    bool LoadInto(const char* source, int kind, CModelState* state, bool& missingFile);
    // box: a failed load's report may show a box (a load that only warned
    // is told in the logs alone).
    void Report(const char* name, bool box = true);
    bool IsWorthReporting() const;
    // Where a report goes besides its box.
    Velk::Core::IMessageLog* GetReportLog() const;
    // A missing file is told in the log only (it is no load error).
    void TellMissing(const std::string& name, bool fallsBack);
    void Post(CReloadCommand* command);
    void RunRequest(CReloadCommand* command);
    void OnParentEnabledChanged();
    void OnModelChanged();

    Velk::Core::CCharString m_defaultSource;
    Velk::Core::CCharString m_sources[2];
    int m_kind = kFile;
    bool m_loadEnabled = true;
    bool m_fallbackToDefault = false;
    GraphicsWrapper m_background;
    CSkinWidgetMouseTarget m_rightClick;
    ISkinUI* m_parent;
    ISkinResourceProvider* m_resources;
    CSkinUIElementsHandler::CHandlerState m_state;
    std::unique_ptr<CSkinParserContext> m_context;
    CSubSkinLog m_log{*this};
    CGUISkinData m_skinData;
    Velk::Core::CCharString m_author, m_name, m_comment, m_languageVersion, m_engineVersion;
    bool m_showWarnings = true;
    bool m_showInfo = false;
    bool m_showMessages = true;
    Velk::Core::CCharString m_logFilePath;
    Velk::Core::TCommand<CGUISubSkinLightWidget> m_parentEnableRelay;
    Velk::Core::TCommand<CGUISubSkinLightWidget> m_modelChangeRelay;
    Velk::Core::CEventProvider m_sourceChanged;
    Velk::Core::CEventProvider m_inlineTextChanged;
    Velk::Core::CEventProvider m_stateChanged;
    bool m_loaded = false;
    bool m_alive = true;
    Velk::Core::CCharString m_rootPath;
    Velk::Core::CCharString m_baseFolder;
    Velk::Core::CCharString m_trustedText;
    bool m_allowRuntimeScripts = false;
    bool m_restricted = false;
    std::list<CReloadCommand*> m_pending;
    std::unique_ptr<CReloadCommand> m_deferred;
    CSkinModelFactory::ActionFactoryRegistry m_actionFactories;
    Velk::Containers::CNamedAttributes m_defines;
    std::vector<std::pair<int, std::string>> m_lastMessages;
    Velk::Core::IMessageLog* m_enclosingLog = nullptr;
    CHost m_host{*this};
    // The account of the skin window this sub-skin shows in (that of the
    // load that built it), and the share the loaded sub-skin's pictures take.
    // The window's authority, which its reloads load for.
    std::shared_ptr<CSkinAuthority> m_authority;
    std::shared_ptr<Velk::System::CContentPixelAccount> m_pixels;
    std::shared_ptr<Velk::System::CContentPixelAccount> m_pixelShare;
};

} // namespace Velk::AppEngine
