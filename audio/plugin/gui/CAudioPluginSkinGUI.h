#pragma once

#include "appengine/actions/ContentAccess.h"
#include "appengine/helpers/CTimerCommandAdapter.h"
#include "appengine/objects/TActionWrapper.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "audio/plugin/core/CHostDoor.h"
#include "audio/plugin/gui/CGUIConnections.h"
#include "audio/plugin/gui/CWindowThreadQueue.h"
#include "audio/plugin/gui/ICustomPluginGUI.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/serialization/CMemDataObject.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CMTEventProvider.h"
#include "core/system/HeldLocks.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/actions/CPostGuard.h"
#include "datamodel/actions/TConstAsyncActionWrapper.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

namespace Velk::GUI {
class IMenu;
}

namespace Velk::Serialization {
class IHistoryManager;
class IReadDataStream;
class IWriteDataStream;
} // namespace Velk::Serialization

namespace Velk::Audio::Plugin {

class CConstMIDICCMessageTimerProxy;
class CPluginSettingsDialog;

// One installed skin: the name shown and the absolute path.
struct SkinFile
{
    std::string name;
    std::string path;
};

// A folder of installed skins, entries and sub-folders in the order found.
struct SkinFolder
{
    std::string name;
    std::vector<SkinFolder> folders;
    std::vector<SkinFile> skins;
};

// The plug-in's window: one skin widget showing the current skin, a copy of
// the core's connection record, and the fixed actions that menus and skins
// run (presets, settings, manual, about box, copy and paste). One per plug-in
// instance, created by the core's GUI factory; the host binding attaches it
// to its view.
//
// The skin widget belongs to the GUI thread (the thread of its window).
// IPluginGUI and the state may be called from any thread, by hosts that hold
// locks of their own which the GUI thread may need (an automation callback):
// no call waits for that thread longer than a short bound, and none runs
// that thread's work: connecting, attaching, detaching and a restore's apply
// are queued to it and made there in order, where nothing of the window is
// on its stack (a modal loop it runs is asked to end first); what is left
// when that thread ends is dropped there (the owner's destruction runs there
// as it ends). While no thread is the GUI thread the callers take turns and
// make their calls themselves.
// The state a host saves (skin choice, zoom, changed flag, the skin's
// values) is this object's own, under m_PublishLock: a restore on any
// thread counts for saves at once and one merged apply takes the newest to
// the window; the GUI thread publishes its changes into it (a user's choice
// supersedes a restore not applied yet). A save never waits for the GUI
// thread. The owner's destruction is made on the GUI thread too, and its
// delete waits for it (QueueDestruction). The lock guards the controller's values only and is
// never held while the skin loads, unloads or its window goes. Posted work
// is withdrawn when the controller dies.
class CAudioPluginSkinGUI : public virtual ICustomPluginGUI
{
public:
    // The fixed actions, in construction order; the first seven run on the
    // GUI thread (posted), the others at once.
    enum EAction
    {
        kOpenMenu,
        kOpenPresetsMenu,
        kLoadPreset,
        kNextPreset,
        kPreviousPreset,
        kDisplayAbout,
        kRevertCurrentPreset,
        kSaveCurrentPreset,
        kSavePreset,
        kSaveAsDefaultPreset,
        kClearUserDefault,
        kOpenManual,
        kOpenWebsite,
        kResetPresetMIDISettings,
        kSavePresetMIDISettingsAsGlobal,
        kOpenLegalInformation,
        kCopyPreset,
        kPastePreset,
        kOpenPresetSettings,
        kOpenGlobalSettings,
        kReloadSkin,
        kActionCount
    };
    static constexpr int kAsyncActionCount = 7;

    // The four preset-navigation MIDI settings actions that connection creates.
    enum EMIDINavigation
    {
        kNextPresetMIDI,
        kPreviousPresetMIDI,
        kNextBankMIDI,
        kPreviousBankMIDI,
        kMIDINavigationCount
    };

    // `door`: the owner's door to the host (its own when null); every event
    // a host listens to here goes through it.
    explicit CAudioPluginSkinGUI(std::shared_ptr<CHostDoor> door = nullptr);
    // On the GUI thread, or without a window.
    ~CAudioPluginSkinGUI() override;
    // How long a host's call from another thread waits for the GUI thread.
    static constexpr int kHostCallWaitMs = 250;
    // Runs `destroy` (of the owner, and this with it) on the GUI thread when
    // the caller is another thread and a window's thread runs, and returns
    // once it ran there; on the GUI thread with the window's work on its
    // stack, queues it to run once that work has left. False when the caller
    // destroys now.
    bool QueueDestruction(std::function<void()> destroy);
    // The owner is deleted (any thread): from now on the window tells the
    // host nothing (its events, a preset load, a dialog's answer); what it
    // tells on another thread is waited for (it holds no lock of ours).
    void CutHost();
    bool IsHostCut() const { return m_HostCut.load(); }
    // Whether the caller is the window's thread (one that made the window).
    bool IsCallerWindowThread() { return IsOnWindowThread(); }
    CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
    CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;

    // Own operations.
    virtual void DisplayAbout();
    virtual void OpenSkinsWebPage();
    virtual void OpenWebsite();
    virtual void OpenManual();
    virtual void OpenMenu();
    virtual void OpenPresetsMenu();
    virtual void OpenLegalInformation();
    virtual void WriteGUIState(Velk::Serialization::IWriteDataStream& stream) const;
    virtual void ReadGUIState(const Velk::Serialization::IReadDataStream& stream);
    virtual void SuspendSkinModel();
    virtual void ResumeSkinModel();

    // IPluginGUI
    void SetConnections(const IPluginGUIConnections* connections) override;
    bool AttachToParentWindow(HWND parent) override;
    void DetachFromParentWindow() override;
    bool SetHostZoom(double zoom) override;
    void Show(bool show) override;
    void SetBounds(int left, int top, int right, int bottom) override;
    void Reserved() override {}
    Velk::Core::C2DSize GetSize() const override;
    const char* GetName() const override { return ""; }
    HWND GetWindowHandle() const override;
    Velk::Core::IEventProvider* GetSizeChangedEvents() override { return &m_SizeChanged; }
    Velk::Core::IEventProvider* GetStateChangedEvents() override { return &m_StateChanged; }
    double GetOpacity() const override;
    Velk::Core::IEventProvider* GetOpacityChangedEvent() override;
    void SuspendSkinModelAsync() override;
    void ResumeSkinModelAsync() override;

    // ISerialize / IDeSerialize: the GUI state ("GUI" of the plug-in state).
    // A restore is StageRestore then ApplyRestore.
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;
    // Any thread, touching nothing of the window: a restore read whole
    // counts for saves at once, newer than anything before it. Its
    // generation, for ApplyRestore.
    uint64_t StageRestore(const Velk::Serialization::IReadDataStream& stream);
    // With no lock of the caller held: the newest restore goes to the
    // window, at once on its thread (or while there is none), else one
    // merged apply is queued there. `stream`, the one staged as
    // `generation`, gives the skin its part when still the newest (an
    // incremental one changes only what it names).
    void ApplyRestore(const Velk::Serialization::IReadDataStream* stream, uint64_t generation);

    // ICustomAppModel: factories go to the skin model factory; defines are
    // published after the plug-in constants at the next load.
    bool RegisterActionFactory(const char* name, Velk::AppEngine::ICustomActionFactory* factory,
                               bool owned) override;
    void SetDefine(const char* name, const char* value) override;
    const Velk::Containers::IConstNamedAttributes& GetAttributes() const { return m_Attributes; }
    // ICustomPluginGUI
    bool AddCustomWidgetFactory(const char* name, Velk::AppEngine::ICustomWidgetFactory* factory,
                                bool owned) override;

    // Plug-in hosting drives a controller that shows a hosted plug-in.
    void SetPollValues(bool poll) { m_PollValues = poll; }
    void SetHostedSkinFile(const char* path);
    void SetHostedFlag(bool hosted) { m_Hosted = hosted; }

    // Skin choice (the GUI thread).
    bool LoadCurrentSkin();
    bool ChooseSkinFile();
    void ChooseSkinForCurrentPreset();
    bool SelectListedSkin(const char* path);
    void SetGlobalSkin(const char* path);
    void GetGlobalSkinPath(std::string& path) const;
    void GetFactoryDefaultSkinPath(std::string& path) const;
    // Fills `folder` from the skins in `path`; the number of skins found.
    static int ScanSkinFolder(const char* path, SkinFolder& folder, bool withSubFolders);
    // Reads every value but "skin"; true when the shown skin must reload.
    // Under the lock, on the GUI thread or without a window.
    bool ReadGUIStateValues(const Velk::Serialization::IReadDataStream& stream);
    // Loads m_SkinFilePath at the effective zoom with the bindings the skin
    // uses; only attaches when that skin is already loaded.
    bool LoadSkin(HWND parent);
    // Any number of requests before the GUI thread runs give one reload.
    void RequestDeferredReload();
    // A reload the skin asks for: at once for a click or key given to the
    // window, else at the pace its skin widget allows.
    void RequestContentReload();

    // The edit history: a step now, or one posted to the GUI thread.
    void RecordHistoryStep();
    void PostHistoryStep();

    // The changed-since-preset-loaded flag; notifies on a change when asked.
    // Whether it changed.
    bool IsChangedSincePresetLoaded() const { return m_ChangedSincePresetLoaded.load(); }
    bool SetChangedSincePresetLoaded(bool changed, bool notify);
    // Tells the host through `events` (one gated by the door) unless delete
    // was called; CutHost waits for it on another thread.
    void TellHost(Velk::Core::IEventProvider& events);
    CHostDoor& GetHostDoor() const { return *m_Door; }
    Velk::Core::IEventProvider& GetChangedSincePresetLoadedEvent() { return m_ChangedEvents; }

    // Preset commands (the presets face of the window).
    void LoadPresetWithDialog();
    void LoadNextPreset();
    void LoadPreviousPreset();
    void RevertCurrentPreset();
    void SaveCurrentPreset();
    void SavePresetAs();
    void SaveAsUserDefault();
    void ClearUserDefault();
    void CopyPreset();
    void PastePreset();
    bool CanPaste() const;
    // Whether "Revert" has something to bring back: the loaded preset's file
    // is there and the values differ from it (or the preset was marked
    // changed since it was loaded).
    bool CanRevert() const;
    // Updates the current preset's paths and name and the enable states of
    // "Save" and "Revert".
    void RefreshPresetInfo();
    // Loads a preset file; false when it failed (reported to the user).
    bool LoadPresetFile(const char* path, const char* context);
    // The path setters behind "current_preset.absolute_path" and ".path".
    void SetCurrentPresetAbsolutePath(const char* path);
    void SetCurrentPresetRelativePath(const char* path);
    // Global control settings commands.
    void ResetPresetMIDISettings();
    void SavePresetMIDISettingsAsGlobal();
    // Settings dialogs.
    void OpenPresetSettings();
    void OpenGlobalSettings();
    void OpenPresetSettingsInputTab();
    void OpenPresetSettingsOutputTab();
    // "Reload Skin".
    void ReloadSkin();
    // The user manual's file ("" when the data paths name none).
    std::string GetManualFilePath() const;
    // Tells the user that what a menu entry asked for (`what`, at `target`)
    // was not opened: no program on this computer opens it.
    void TellNotOpened(const char* caption, const char* what, const std::string& target);
    // Opens a document or page with the desktop's opener, or tells that none did.
    void OpenOrTell(const std::string& target, const char* caption, const char* what);
    // Adds the rows of the product's actions to the action class table
    // (once per process).
    static void RegisterActionClasses();
    // The factory of "LoadPresetFile" actions, new and owned by the caller;
    // null when there is none.
    Velk::AppEngine::ICustomActionFactory* NewLoadPresetActionFactory();

    // The window's face: the menus' contents, the about box's texts.
    void FillMainMenu(Velk::GUI::IMenu& menu);
    void FillPresetsMenu(Velk::GUI::IMenu& menu);
    void GetAboutText(std::string& title, std::string& text);
    // The about skin of the data folder in a dialog; false when there is none.
    bool RunSkinAboutDialog();
    // The clipboard's data type of this plug-in's presets.
    std::string GetPresetClipboardType() const;
    // Runs `load` as a preset load: capture on the skin, flags kept; its result.
    bool RunPresetLoad(const std::function<bool()>& load);

    // For menus, skins and tests.
    Velk::DataModel::Objects::IConstAction& GetAction(EAction action);
    Velk::DataModel::Objects::IConstAction* GetUndoAction() const { return m_Undo.get(); }
    Velk::DataModel::Objects::IConstAction* GetRedoAction() const { return m_Redo.get(); }
    Velk::DataModel::Objects::CAction* GetMIDINavigationAction(EMIDINavigation which) const
    {
        return m_MIDINavigation[which].get();
    }
    Velk::AppEngine::CGUISkinWidget& GetSkinWidget() { return m_SkinWidget; }
    const CGUIConnections& GetConnections() const { return m_Connections; }
    Velk::System::CCriticalSection& GetLock() { return m_Lock; }
    const std::string& GetSkinFilePath() const { return m_SkinFilePath; }
    bool GetUseGlobalSkin() const { return m_UseGlobalSkin; }
    // The zoom the user chose (stored in the state) and the zoom the window
    // shows: smaller where the screen has no room for the chosen one.
    double GetSkinZoom() const;
    double GetShownSkinZoom() const;
    double GetHostZoom() const;
    const std::string& GetDataFolder() const { return m_DataFolder; }
    HWND GetParentWindow() const { return m_ParentWindow; }
    // The window the product's file dialogs and boxes are owned by: the
    // skin's, else the window it is attached to.
    HWND GetDialogOwner() const { return m_SkinWidget.GetHandle() ? m_SkinWidget.GetHandle() : m_ParentWindow; }
    int GetCreatedActionsCount() const { return int(m_CreatedActions.size()); }
    CConstMIDICCMessageTimerProxy* GetLastMIDIMessageProxy() const { return m_LastMIDIMessage.get(); }
    // What states, presets and skins asked for and was refused, since the
    // last clear (also logged to the next load report).
    const std::vector<std::string>& GetStateWarnings() const { return m_StateWarnings; }
    void ClearStateWarnings() { m_StateWarnings.clear(); }
    // How many skin loads the widget did (a reload counts once).
    int GetSkinLoadCount() const { return m_SkinLoadCount; }
    // How many of them failed (the skin widget refused the file or its
    // build): after each the window falls back to another skin. The event
    // comes right after the failed load, while the widget still holds its
    // report and before the window tells the user.
    int GetFailedSkinLoadCount() const { return m_FailedSkinLoadCount; }
    Velk::Core::IEventProvider& GetSkinLoadFailedEvent() { return m_SkinLoadFailed; }

    // The current preset as the refresh found it.
    const std::string& GetPresetName() const { return m_PresetName; }
    const std::string& GetPresetPath() const { return m_PresetPath; }
    const std::string& GetRelativePresetPath() const { return m_RelativePresetPath; }
    const std::string& GetSavePath() const { return m_SavePath; }

    // The control set-up menus and dialogs (PluginGUIControlMenus.h/.cpp).
    class CMIDIAutomSetupMenuCommand;
    class CMIDITriggerSetupMenuCommand;
    class CMIDITriggerSetupDialogCommand;
    // The command behind a "Show_..._ControlSetup" identifier, or null.
    Velk::Core::ICommand* GetControlSetupCommand(const char* id) const;
    // The command of a preset-navigation MIDI settings action, or null.
    CMIDITriggerSetupDialogCommand* GetMIDINavigationCommand(EMIDINavigation which) const;

private:
    using AsyncAction = Velk::DataModel::Objects::TConstAsyncActionWrapper<CAudioPluginSkinGUI>;
    using SyncAction = Velk::DataModel::Objects::TActionWrapper<CAudioPluginSkinGUI>;
    using HistoryAction = Velk::DataModel::Objects::TConstAsyncActionWrapper<Velk::Serialization::IHistoryManager>;
    class CBindings;
    struct SStateValues;
    // Holds the lock for one operation; released also when an exception passes.
    class CLockedSection
    {
    public:
        explicit CLockedSection(Velk::System::CCriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
        ~CLockedSection() { m_lock.Unlock(); }
        CLockedSection(const CLockedSection&) = delete;
        CLockedSection& operator=(const CLockedSection&) = delete;

    private:
        Velk::System::CCriticalSection& m_lock;
    };

    // The setters behind "gui.zoom" (percent) and "gui.skin_file".
    void SetSkinZoomFromSkin(double percent);
    void SetSkinFileFromSkin(const char* path);
    // The skin file a skin names, absolute, when it is a skin of the skins
    // folders (as a state's); "" otherwise.
    std::string SkinFileInSkinsFolders(const std::string& path) const;
    // Whether the click or key being handled was given to the skin shown.
    bool AnswersUserInput() const;
    // The skin's request failed to load: the skin shown before it comes back.
    bool LoadShownBeforeContentRequest();
    void Warn(const std::string& text);

    void RunPluginActionDone();
    void OnSizeChange();
    void ReportSizeChange();
    void OnSkinEdit();
    void OnHistory();
    void OnWindowCreated();
    void OnWindowDestroyed();
    void OnParentChange();
    void OnGestureBegin();
    void OnGestureEnd();
    void OnParamEdit();
    void UseGlobalInputsOff();
    void UseGlobalOutputsOff();
    void RunDeferredReload();
    // The skin zoom taken for a wanted one: one whose window would not fit
    // the work area of its monitor gives the largest step that fits.
    double FittingSkinZoom(double wanted) const;
    void DisconnectCore();
    void UpdatePresetActionsEnable();
    // Runs now on the GUI thread or without a window; else posts.
    void RunOnGUIThread(void (CAudioPluginSkinGUI::*member)());
    // A host's call: at once on the GUI thread; without a window (and
    // nothing queued) at once, one such call at a time; else queued to the
    // GUI thread (`endsWindowWork`: a modal loop over the window is asked to
    // end for it) and waited for at most kHostCallWaitMs. Whether it was
    // made by then.
    bool RunForHost(std::function<void()> work, bool endsWindowWork);
    // Runs a host's call on the calling thread: the GUI thread, or while no
    // thread is the GUI thread (the callers then take turns); false, not
    // made, when another thread became the GUI thread meanwhile.
    bool RunHere(const std::function<void()>& work);
    // The preset shown is stale (the manager told so on another thread):
    // refreshed on the GUI thread (queued there, one refresh at most), or,
    // while there is none, by the caller whose turn it is (one that finds
    // the turn taken leaves it to the holder, who looks as it lets go).
    void TakeStalePresetInfo();
    // Whether the calling thread is the GUI thread.
    bool IsOnWindowThread();
    // Whether the calling thread is another one and its call goes to the
    // GUI thread (the thread that made the window takes messages).
    bool IsForWindowThread();
    // Whether nothing of the window is on the GUI thread's stack (called there).
    bool MayRunWindowWork() const;
    // Whether a host's call waits in the queue: from another thread as
    // above, or on the GUI thread inside the window's work.
    bool MustQueue();
    // Whether the skin widget has a window (any thread may ask).
    bool HasWindow();
    // What holds the GUI thread inside the window's work is asked to end:
    // the settings dialog, a message box of the skin.
    void AskWindowWorkToEnd();
    void OnDispatchLeft();
    // The bodies of the host's calls, where the skin lives.
    void Connect(const IPluginGUIConnections* connections);
    bool ConnectLocked(const IPluginGUIConnections* connections, std::unique_ptr<HistoryAction>& retiredUndo,
                       std::unique_ptr<HistoryAction>& retiredRedo);
    bool Attach(HWND parent);
    void Detach();
    // The GUI state's values: read from a stream on any thread (no member
    // touched); the skin choice applied under the lock on the GUI thread or
    // without one (true when the skin must reload).
    static void ReadStateValues(const Velk::Serialization::IReadDataStream& stream, SStateValues& values);
    bool ApplyStateSkinChoice(const SStateValues& values);
    // The skin file as a state keeps it.
    std::string PortableSkinFile() const;
    // The state a host saves and restores (its owner is this object, under
    // m_PublishLock; see SPublishedState).
    struct SPublishedState;
    // On the GUI thread (or while there is none): what the window shows
    // becomes the state saves give. A restore not applied yet stays, unless
    // `supersede` (the user changed the skin choice since).
    void PublishState(bool supersede);
    // Posts a publish once for any number of changes.
    void RequestPublish();
    bool IsRestorePending() const;
    void WritePublishedState(Velk::Serialization::IWriteDataStream& stream) const;
    // The newest restore goes to the window: at once on its thread (or
    // while there is none), else one merged apply is queued to it.
    void ScheduleApply(const Velk::Serialization::IReadDataStream* stream, uint64_t generation);
    // The newest restore applied on the calling thread (the GUI thread, or
    // while there is none), then published; the skin's part from `stream`
    // when it is the one staged as `generation`. Whether the changed flag
    // changed (told by the caller once it holds no lock).
    bool ApplyHostState(const Velk::Serialization::IReadDataStream* stream = nullptr, uint64_t generation = 0);

    // Members of the window's face (menus, preset commands, about box),
    // kept out of this header: made and destroyed by their own file.
    struct SFaceState;
    static SFaceState* NewFaceState();
    static void DeleteFaceState(SFaceState* state);

    // First: the events below are gated by it, and it outlives them.
    std::shared_ptr<CHostDoor> m_Door;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_PluginActionDoneCommand;
    bool m_UseGlobalSkin = true;
    std::string m_SkinFilePath;
    double m_SkinZoom = 1.0;
    // The zoom shown for m_FittedFor (the user's zoom) when the screen had no
    // room for it; another user zoom is shown as it is.
    double m_FittedZoom = 0;
    double m_FittedFor = 0;
    double m_HostZoom = 1.0;
    // The skin file and zoom shown before a skin asked for another: what
    // comes back when the skin's request does not load. Unset otherwise.
    struct SShownSkin
    {
        std::string path;
        double zoom = 1.0;
        bool useGlobal = false;
    };
    std::optional<SShownSkin> m_ShownBeforeContentRequest;
    // A refusal of a skin's request is told once per text.
    Velk::AppEngine::GUIActions::COnceLog m_ContentRefusals;
    std::string m_DataFolder;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_SizeChangeHandler;
    Velk::System::CMTEventProvider m_SizeChanged;
    Velk::System::CMTEventProvider m_StateChanged;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_SkinEditHandler;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_HistoryHandler;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_WindowCreatedHandler;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_WindowDestroyedHandler;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_ParentChangeHandler;
    bool m_SizeChangePending = false;
    bool m_SizeNotificationsEnabled = true;
    bool m_ReloadPosted = false;
    HWND m_ParentWindow = nullptr;
    Velk::AppEngine::CGUISkinWidget m_SkinWidget;
    CGUIConnections m_Connections;
    std::unique_ptr<AsyncAction> m_AsyncActions[kAsyncActionCount];
    std::unique_ptr<SyncAction> m_SyncActions[kActionCount - kAsyncActionCount];
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_OpenInputSettingsCommand;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_OpenOutputSettingsCommand;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_UseGlobalInputsOffCommand;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_UseGlobalOutputsOffCommand;
    std::unique_ptr<HistoryAction> m_Undo;
    std::unique_ptr<HistoryAction> m_Redo;
    std::unique_ptr<HistoryAction> m_RetiredUndo, m_RetiredRedo;
    std::unique_ptr<Velk::DataModel::Objects::CAction> m_MIDINavigation[kMIDINavigationCount];
    mutable Velk::System::TMarkedCriticalSection<Velk::System::ELockKind::WindowLock> m_Lock;
    // Host calls made without a window, one at a time.
    Velk::System::TMarkedCriticalSection<Velk::System::ELockKind::HostTurn> m_HostCallLock;
    Velk::Serialization::CMemDataObject m_PresetSettingsLayout;
    Velk::Serialization::CMemDataObject m_GlobalSettingsLayout;
    std::vector<std::unique_ptr<Velk::DataModel::Objects::CAction>> m_CreatedActions;
    // What the skin reaches of the bound actions: each asks the window's
    // authority by its classes (after m_CreatedActions, which they wrap).
    std::vector<std::unique_ptr<Velk::DataModel::Objects::IConstAction>> m_ClassedActions;
    int m_LoadState = 0;
    // Listens to the presets manager. Refreshes come in bursts (a bank load,
    // a host walking programs), so they are bundled on the window's timer: a
    // request after a quiet tick refreshes at once, so a loaded preset shows
    // its name straight away; the further ones until the next tick run once
    // at that tick. A request from another thread is handed to the GUI thread.
    class CPresetRefreshTimer : public Velk::System::CTimerCommandAdapter
    {
    public:
        explicit CPresetRefreshTimer(CAudioPluginSkinGUI& owner);
        void Execute() override;
        void OnTimer() override;

    private:
        void Request();
        CAudioPluginSkinGUI& m_Owner;
        bool m_Quiet = true;
    };
    CPresetRefreshTimer m_PresetRefreshTimer;
    Velk::Core::CEventProvider m_PresetNameEvents;
    Velk::Core::CEventProvider m_PresetPathEvents;
    std::string m_PresetName;
    std::string m_SavePath;
    std::string m_PresetPath;
    std::string m_RelativePresetPath;
    // Read by hosts' threads.
    std::atomic<bool> m_ChangedSincePresetLoaded {false};
    int m_ChangeCountAtPresetLoad = 0;
    Velk::System::CMTEventProvider m_ChangedEvents;
    std::unique_ptr<CConstMIDICCMessageTimerProxy> m_LastMIDIMessage;
    Velk::Containers::CNamedAttributes m_Attributes;
    bool m_PollValues = false;
    bool m_LoadingPreset = false;
    bool m_ReloadRequested = false;
    bool m_Hosted = false;
    int m_SkinLoadCount = 0;
    int m_FailedSkinLoadCount = 0;
    Velk::System::CMTEventProvider m_SkinLoadFailed;
    std::vector<std::string> m_StateWarnings;
    // A user gesture on the skin: an edit inside it marks the preset changed
    // and records one history step when it ends.
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_GestureBeginHandler;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_GestureEndHandler;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_ParamEditHandler;
    bool m_GestureOpen = false;
    bool m_GestureEdited = false;
    // The face's own members.
    std::unique_ptr<SFaceState, void (*)(SFaceState*)> m_Face;
    // Plug-ins hosted by the skin (bodies in PluginGUIHosting.cpp).
    // A hosted plug-in's state changed: one undo step of the plug-in.
    void RecordHostedPluginState();
    // The skin model's "global" objects: the plug-in's preferences, handed
    // to new hosted plug-in values.
    static void AddGlobalObjects(Velk::AppEngine::ISkinModel& model);
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_HostedPluginStateCommand {this,
                                                                          &CAudioPluginSkinGUI::RecordHostedPluginState};
    // The settings dialog. OpenPresetSettings(tab) opens on a tab (1
    // "Control Input", 2 "Control Output", -1 the remembered one); the host
    // closing the window or the core disconnecting ends a running dialog as
    // "Cancel"; a skin reload asked for meanwhile waits until it has ended.
public:
    void OpenPresetSettings(int tab);
    CPluginSettingsDialog* GetRunningSettingsDialog() const { return m_SettingsDialog; }

private:
    void CloseSettingsDialog();
    // Runs the dialog over the plug-in window; false when it did not end with "Ok".
    bool RunSettingsDialog(CPluginSettingsDialog& dialog, const char* title, Velk::Serialization::CMemDataObject& layout,
                           int tab);
    CPluginSettingsDialog* m_SettingsDialog = nullptr;
    // The running dialog's view of the core's last MIDI message: it goes
    // with the dialog's window, before the core may go.
    std::unique_ptr<CConstMIDICCMessageTimerProxy> m_SettingsMessage;
    bool m_SettingsDialogCancelled = false;
    bool m_ReloadAfterSettings = false;
    bool m_ReloadAfterEvent = false;

    // Host calls for the GUI thread, and what it publishes for them.
    CWindowThreadQueue m_HostCalls;
    Velk::Core::TCommand<CAudioPluginSkinGUI> m_DispatchLeftHandler {this, &CAudioPluginSkinGUI::OnDispatchLeft};
    using CPublishLock = Velk::System::TMarkedMutex<std::mutex, Velk::System::ELockKind::WindowPublish>;
    mutable CPublishLock m_PublishLock;
    static SPublishedState* NewPublishedState();
    static void DeletePublishedState(SPublishedState* state);
    std::unique_ptr<SPublishedState, void (*)(SPublishedState*)> m_PublishedState;
    std::atomic<bool> m_PublishPosted {false};
    std::atomic<bool> m_ApplyPosted {false};
    std::atomic<bool> m_PresetInfoStale {false}, m_PresetRefreshQueued {false};
    // The GUI thread (or the caller while there is none) applies a restore.
    bool m_Applying = false;
    std::atomic<bool> m_HostCut {false};

    // Last: posted runs (reload, history steps, state) are withdrawn first.
    Velk::DataModel::Objects::CPostGuard m_Posted;
};

} // namespace Velk::Audio::Plugin
