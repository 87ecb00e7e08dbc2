#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "audio/plugin/core/CAudioPluginDataPath.h"
#include "audio/plugin/core/IAudioPluginModel.h"
#include "audio/plugin/core/IEngineInterfaces.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/core/IPresetsManager.h"
#include "audio/plugin/gui/PluginGUIControlMenus.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "audio/pluginhost/gui/HostingActionFactories.h"
#include "appengine/access/CSkinAuthority.h"
#include "core/containers/IConstVector.h"
#include "core/files/CFilePath.h"
#include "datamodel/capture/TICaptureObject.h"
#include "core/serialization/IHistoryManager.h"
#include "core/files/FileSystem.h"
#include "gui/core/ThreadInvokers.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/WinUser.h"

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace Velk::Audio::Plugin {

namespace {

using Velk::DataModel::Objects::CAction;

// The labels of the fixed actions, in construction order.
constexpr const char* kLabels[CAudioPluginSkinGUI::kActionCount] = {nullptr,
                                                                    "Presets",
                                                                    "Load...",
                                                                    "Next Preset",
                                                                    "Previous Preset",
                                                                    "About",
                                                                    "Revert",
                                                                    "Save",
                                                                    "Save As...",
                                                                    "Save As User Default",
                                                                    "Clear User Default",
                                                                    "User Manual",
                                                                    "Check for Updates",
                                                                    "Use Global Control Settings",
                                                                    "Save As Global Control Settings",
                                                                    "Legal Information",
                                                                    "Copy",
                                                                    "Paste",
                                                                    "Preset Settings...",
                                                                    "Global Settings...",
                                                                    "Reload Skin"};

// The factory names registered at connection, in order.
constexpr const char* kFactoryNames[] = {"load_plugin_action",
                                         "PluginHost::ShowPluginMenu",
                                         "PluginHost::LoadPluginPreset",
                                         "PluginHost::ListPluginParameters",
                                         "PluginHost::PluginParameterPositionToString",
                                         "PluginHost::PluginParameterStringToPosition",
                                         "PluginHost::TogglePluginParamLearn",
                                         "PluginHost::TogglePluginParamsAssign",
                                         "LoadPresetFile"};

struct SMIDINavigation
{
    const char* name;
    const char* title;
};
constexpr SMIDINavigation kMIDINavigation[CAudioPluginSkinGUI::kMIDINavigationCount] = {
    {"Next Preset MIDI Settings...", "Next Preset"},
    {"Previous Preset MIDI Settings...", "Previous Preset"},
    {"Next Bank MIDI Settings...", "Next Bank"},
    {"Previous Bank MIDI Settings...", "Previous Bank"}};

IMIDIActionTriggerSetting& NavigationTrigger(IMIDIController& midi, int which)
{
    switch (which) {
    case CAudioPluginSkinGUI::kNextPresetMIDI:
        return midi.GetNextPresetTrigger();
    case CAudioPluginSkinGUI::kPreviousPresetMIDI:
        return midi.GetPreviousPresetTrigger();
    case CAudioPluginSkinGUI::kNextBankMIDI:
        return midi.GetNextBankTrigger();
    default:
        return midi.GetPreviousBankTrigger();
    }
}

} // namespace

CAudioPluginSkinGUI::CAudioPluginSkinGUI(std::shared_ptr<CHostDoor> door)
    : m_Door(door ? std::move(door) : CHostDoor::Create())
    , m_PluginActionDoneCommand(this, &CAudioPluginSkinGUI::RunPluginActionDone)
    , m_SizeChangeHandler(this, &CAudioPluginSkinGUI::OnSizeChange)
    , m_SkinEditHandler(this, &CAudioPluginSkinGUI::OnSkinEdit)
    , m_HistoryHandler(this, &CAudioPluginSkinGUI::OnHistory)
    , m_WindowCreatedHandler(this, &CAudioPluginSkinGUI::OnWindowCreated)
    , m_WindowDestroyedHandler(this, &CAudioPluginSkinGUI::OnWindowDestroyed)
    , m_ParentChangeHandler(this, &CAudioPluginSkinGUI::OnParentChange)
    , m_OpenInputSettingsCommand(this, &CAudioPluginSkinGUI::OpenPresetSettingsInputTab)
    , m_OpenOutputSettingsCommand(this, &CAudioPluginSkinGUI::OpenPresetSettingsOutputTab)
    , m_UseGlobalInputsOffCommand(this, &CAudioPluginSkinGUI::UseGlobalInputsOff)
    , m_UseGlobalOutputsOffCommand(this, &CAudioPluginSkinGUI::UseGlobalOutputsOff)
    , m_PresetRefreshTimer(*this)
    , m_GestureBeginHandler(this, &CAudioPluginSkinGUI::OnGestureBegin)
    , m_GestureEndHandler(this, &CAudioPluginSkinGUI::OnGestureEnd)
    , m_ParamEditHandler(this, &CAudioPluginSkinGUI::OnParamEdit)
    , m_Face(NewFaceState(), &CAudioPluginSkinGUI::DeleteFaceState)
    , m_PublishedState(NewPublishedState(), &CAudioPluginSkinGUI::DeletePublishedState)
{
    RegisterActionClasses();
    for (Velk::Core::IEventProvider* events :
         {static_cast<Velk::Core::IEventProvider*>(&m_SizeChanged), static_cast<Velk::Core::IEventProvider*>(&m_StateChanged),
          static_cast<Velk::Core::IEventProvider*>(&m_ChangedEvents),
          static_cast<Velk::Core::IEventProvider*>(&m_SkinLoadFailed),
          &m_SkinWidget.GetSkinOpacityChangedEvent()})
        m_Door->Gate(*events);
    using Self = CAudioPluginSkinGUI;
    static constexpr void (Self::*kRuns[kActionCount])() = {
        &Self::OpenMenu,           &Self::OpenPresetsMenu,        &Self::LoadPresetWithDialog,
        &Self::LoadNextPreset,     &Self::LoadPreviousPreset,     &Self::DisplayAbout,
        &Self::RevertCurrentPreset, &Self::SaveCurrentPreset,     &Self::SavePresetAs,
        &Self::SaveAsUserDefault,  &Self::ClearUserDefault,       &Self::OpenManual,
        &Self::OpenWebsite,        &Self::ResetPresetMIDISettings, &Self::SavePresetMIDISettingsAsGlobal,
        &Self::OpenLegalInformation, &Self::CopyPreset,           &Self::PastePreset,
        &Self::OpenPresetSettings, &Self::OpenGlobalSettings,     &Self::ReloadSkin};
    Velk::System::IThreadInvoker* invoker = m_SkinWidget.GetThreadInvoker();
    Velk::Core::ICapture* capture = &m_SkinWidget.GetSkinData();
    // Revert's enable is asked whenever it is shown: the values may have
    // changed since, by the user or a host.
    for (int i = 0; i < kAsyncActionCount; ++i)
        m_AsyncActions[i] = std::make_unique<AsyncAction>(this, kRuns[i], invoker, capture,
                                                          i == kRevertCurrentPreset ? &Self::CanRevert : nullptr);
    for (int i = kAsyncActionCount; i < kActionCount; ++i) {
        m_SyncActions[i - kAsyncActionCount] = std::make_unique<SyncAction>(
            this, kRuns[i], i == kPastePreset ? &Self::CanPaste : nullptr);
    }
    m_DataFolder = CAudioPluginDataPath().GetDataFolder();

    m_SkinWidget.GetStateChangedEvent().AddListener(&m_SkinEditHandler);
    m_SkinWidget.GetCreatedEvent()->AddListener(&m_WindowCreatedHandler);
    m_SkinWidget.GetWindowDestroyedEvent()->AddListener(&m_WindowDestroyedHandler);
    m_SkinWidget.GetSkinData().GetBeginCaptureEventProvider().AddListener(&m_GestureBeginHandler);
    m_SkinWidget.GetSkinData().GetEndCaptureEventProvider().AddListener(&m_GestureEndHandler);
    m_SkinWidget.GetDispatchLeftEvent().AddListener(&m_DispatchLeftHandler);
    // Host calls wait in their queue while the window's thread is inside the
    // window's work or a modal loop over it.
    m_HostCalls.SetGate([this] { return MayRunWindowWork(); }, [this] { AskWindowWorkToEnd(); });

    m_SkinWidget.SetRightClickAction(m_AsyncActions[kOpenMenu].get(), false);
    PublishState(false);
    for (int i = 0; i < kActionCount; ++i) {
        if (kLabels[i]) {
            if (i < kAsyncActionCount)
                m_AsyncActions[i]->SetName(kLabels[i]);
            else
                m_SyncActions[i - kAsyncActionCount]->GetWritableInfo().SetName(kLabels[i]);
        }
    }
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    m_HostCalls.SetGate(nullptr, nullptr);
    m_Posted.Withdraw();
    m_SkinWidget.GetDispatchLeftEvent().RemoveListener(&m_DispatchLeftHandler);
    m_SkinWidget.GetStateChangedEvent().RemoveListener(&m_SkinEditHandler);
    m_SkinWidget.GetSizeChangedEvent()->RemoveListener(&m_SizeChangeHandler);
    m_SkinWidget.GetCreatedEvent()->RemoveListener(&m_WindowCreatedHandler);
    m_SkinWidget.GetWindowDestroyedEvent()->RemoveListener(&m_WindowDestroyedHandler);
    m_SkinWidget.GetSkinData().GetBeginCaptureEventProvider().RemoveListener(&m_GestureBeginHandler);
    m_SkinWidget.GetSkinData().GetEndCaptureEventProvider().RemoveListener(&m_GestureEndHandler);
    // Here, on the window's thread or without a window: never queued.
    try {
        Connect(nullptr);
    } catch (...) {
    }
    m_SkinWidget.SetRightClickAction(nullptr, false);
}

Velk::DataModel::Objects::IConstAction& CAudioPluginSkinGUI::GetAction(EAction action)
{
    if (action < kAsyncActionCount)
        return *m_AsyncActions[action];
    return *m_SyncActions[action - kAsyncActionCount];
}

// The GUI connections

void CAudioPluginSkinGUI::DisconnectCore()
{
    if (IPresetsManager* presets = m_Connections.GetPresetsManager())
        presets->GetPresetsChangedEvent().RemoveListener(&m_PresetRefreshTimer);
    if (const auto* params = m_Connections.GetInputParams()) {
        for (int i = 0; i < params->GetCount(); ++i)
            params->GetAt(i)->GetValueChangedEventProvider().RemoveListener(&m_ParamEditHandler);
    }
    m_SkinWidget.UnloadSkin();
    Velk::AppEngine::CSkinModelFactory& factory = m_SkinWidget.GetLoader().GetModelFactory();
    for (const char* name : kFactoryNames)
        factory.UnregisterActionFactory(name);
    // Handed to SetConnections, which destroys them after its lock: a posted
    // undo run holds its wrapper while it takes the lock.
    m_RetiredRedo = std::move(m_Redo);
    m_RetiredUndo = std::move(m_Undo);
    for (auto& action : m_MIDINavigation)
        action.reset();
    m_ClassedActions.clear();
    m_CreatedActions.clear();
    m_LastMIDIMessage.reset();
    if (Velk::Core::ICommand* idle = m_Connections.GetIdleCommand())
        m_SkinWidget.GetTimerProvider()->RemoveTimer(idle, false);
}

void CAudioPluginSkinGUI::SetConnections(const IPluginGUIConnections* connections)
{
    // Copied here: the caller's record is only sure while the caller waits.
    std::shared_ptr<CGUIConnections> copy;
    if (connections) {
        copy = std::make_shared<CGUIConnections>();
        copy->CopyFrom(connections);
    }
    RunForHost([this, copy] { Connect(copy.get()); }, true);
}

void CAudioPluginSkinGUI::Connect(const IPluginGUIConnections* connections)
{
    CloseSettingsDialog();
    // The window goes first: its destruction runs what is posted to its
    // thread, and those runs take the lock.
    if (m_SkinWidget.IsCreated())
        m_SkinWidget.DestroySystemObject();
    std::unique_ptr<HistoryAction> retiredUndo, retiredRedo;
    // Outside the lock: the skin's unload waits for its invoker's lock, under
    // which the skin's work (a preset it loads) takes this one.
    DisconnectCore();
    {
        CLockedSection lock(m_Lock);
        if (!ConnectLocked(connections, retiredUndo, retiredRedo))
            return;
    }
    // After the lock: a parameter's or the presets' event holds its own lock
    // while it tells its listeners, a host's among them, and a host may call
    // in holding its own lock.
    if (const auto* params = m_Connections.GetInputParams()) {
        for (int i = 0; i < params->GetCount(); ++i)
            params->GetAt(i)->GetValueChangedEventProvider().AddListener(&m_ParamEditHandler);
    }
    if (IPresetsManager* presets = m_Connections.GetPresetsManager()) {
        presets->GetPresetsChangedEvent().AddListener(&m_PresetRefreshTimer);
        RefreshPresetInfo();
    }
    UpdatePresetActionsEnable();
    PublishState(false);
}

bool CAudioPluginSkinGUI::ConnectLocked(const IPluginGUIConnections* connections,
                                        std::unique_ptr<HistoryAction>& retiredUndo,
                                        std::unique_ptr<HistoryAction>& retiredRedo)
{
    retiredUndo = std::move(m_RetiredUndo);
    retiredRedo = std::move(m_RetiredRedo);
    if (connections)
        m_Connections.CopyFrom(connections);
    else
        m_Connections.Reset();
    if (!connections)
        return false;

    Velk::System::IThreadInvoker* invoker = m_SkinWidget.GetThreadInvoker();
    if (Velk::Serialization::IHistoryManager* history = m_Connections.GetHistoryManager()) {
        using History = Velk::Serialization::IHistoryManager;
        m_Undo = std::make_unique<HistoryAction>(history, &History::Undo, invoker, nullptr, &History::CanUndo,
                                                 &History::GetUndoEventProvider);
        m_Redo = std::make_unique<HistoryAction>(history, &History::Redo, invoker, nullptr, &History::CanRedo,
                                                 &History::GetRedoEventProvider);
        m_Undo->SetName("Undo");
        m_Redo->SetName("Redo");
    }
    if (IMIDIController* midi = m_Connections.GetMIDIController()) {
        m_LastMIDIMessage =
            std::make_unique<CConstMIDICCMessageTimerProxy>(&midi->GetLastMessage(), m_SkinWidget.GetTimerProvider());
        for (int i = 0; i < kMIDINavigationCount; ++i) {
            auto* command = new CMIDITriggerSetupDialogCommand(
                &m_SkinWidget, &NavigationTrigger(*midi, i), m_LastMIDIMessage.get(),
                kMIDINavigation[i].title, &m_SkinWidget.GetSkinData(), &m_PluginActionDoneCommand);
            m_MIDINavigation[i] = std::make_unique<CAction>(command, true);
            m_MIDINavigation[i]->GetWritableInfo().SetName(kMIDINavigation[i].name);
        }
    }
    using namespace Velk::Audio::PluginHost;
    RegisterActionFactory(kFactoryNames[0],
                          new CLoadAudioPluginActionFactory(&m_Lock, &m_HostedPluginStateCommand, &m_SkinFilePath), true);
    RegisterActionFactory(kFactoryNames[1],
                          new CLoadAudioPluginActionFactory(&m_Lock, &m_HostedPluginStateCommand, &m_SkinFilePath), true);
    RegisterActionFactory(kFactoryNames[2], new CLoadPluginPresetActionFactory, true);
    RegisterActionFactory(kFactoryNames[3], new CListPluginParametersActionFactory, true);
    RegisterActionFactory(kFactoryNames[4], new CPluginParameterValueToStringActionFactory, true);
    RegisterActionFactory(kFactoryNames[5], new CPluginParameterStringToValueActionFactory, true);
    RegisterActionFactory(kFactoryNames[6], new CLearnPluginParameterActionFactory, true);
    RegisterActionFactory(kFactoryNames[7], new CAssignPluginParametersActionFactory, true);
    if (m_Connections.GetPresetsManager()) {
        if (Velk::AppEngine::ICustomActionFactory* factory = NewLoadPresetActionFactory())
            RegisterActionFactory(kFactoryNames[8], factory, true);
    }
    if (Velk::Core::ICommand* idle = m_Connections.GetIdleCommand())
        m_SkinWidget.GetTimerProvider()->AddTimer(100, idle);
    const std::string manual = GetManualFilePath();
    m_SyncActions[kOpenManual - kAsyncActionCount]->Enable(!manual.empty() && Velk::System::PathExists(manual.c_str()) &&
                                                          !Velk::System::IsDirectory(manual.c_str()));

    if (m_Connections.GetDefaultSettings())
        GetGlobalSkinPath(m_SkinFilePath);
    return true;
}

void CAudioPluginSkinGUI::UpdatePresetActionsEnable()
{
    if (!m_Connections.GetPresetsManager())
        return;
    const bool writable = m_Connections.GetOptions().PresetFilesWritable;
    m_SyncActions[kSavePreset - kAsyncActionCount]->Enable(writable);
    m_SyncActions[kSaveAsDefaultPreset - kAsyncActionCount]->Enable(writable);
    m_SyncActions[kSaveCurrentPreset - kAsyncActionCount]->Enable(writable && !m_SavePath.empty());
    AsyncAction& revert = *m_AsyncActions[kRevertCurrentPreset];
    if (revert.SetStoredEnable(!m_PresetPath.empty()))
        revert.NotifyEnableChanged();
}

CAudioPluginSkinGUI::CPresetRefreshTimer::CPresetRefreshTimer(CAudioPluginSkinGUI& owner)
    : CTimerCommandAdapter(*owner.m_SkinWidget.GetTimerProvider(),
                           new Velk::Core::TCommand<CAudioPluginSkinGUI>(&owner, &CAudioPluginSkinGUI::RefreshPresetInfo),
                           true)
    , m_Owner(owner)
{
}

void CAudioPluginSkinGUI::CPresetRefreshTimer::Execute()
{
    // The manager may tell from any thread; the refresh belongs to the GUI
    // thread (through the timer while the window is up: no tick comes
    // without it).
    if (m_Owner.IsOnWindowThread()) {
        if (m_Owner.m_SkinWidget.IsCreated())
            Request();
        else
            m_Owner.RefreshPresetInfo();
        return;
    }
    m_Owner.m_PresetInfoStale = true;
    m_Owner.TakeStalePresetInfo();
}

void CAudioPluginSkinGUI::CPresetRefreshTimer::Request()
{
    if (!m_Quiet) {
        CTimerCommandAdapter::Execute();
        return;
    }
    m_Quiet = false;
    m_Owner.RefreshPresetInfo();
}

void CAudioPluginSkinGUI::CPresetRefreshTimer::OnTimer()
{
    if (!IsPending()) {
        m_Quiet = true;
        return;
    }
    CTimerCommandAdapter::OnTimer();
}

// ICustomAppModel, ICustomPluginGUI

bool CAudioPluginSkinGUI::RegisterActionFactory(const char* name, Velk::AppEngine::ICustomActionFactory* factory,
                                                bool owned)
{
    return m_SkinWidget.GetLoader().GetModelFactory().RegisterActionFactory(name, factory, owned);
}

void CAudioPluginSkinGUI::SetDefine(const char* name, const char* value)
{
    m_Attributes.SetValue(name, value);
}

bool CAudioPluginSkinGUI::AddCustomWidgetFactory(const char* name, Velk::AppEngine::ICustomWidgetFactory* factory,
                                                 bool owned)
{
    m_SkinWidget.GetLoader().GetElementsHandler().RegisterCustomWidget(name, factory, owned);
    return true;
}

// A host's calls

bool CAudioPluginSkinGUI::HasWindow()
{
    auto* invoker = dynamic_cast<Velk::GUI::CWin32ThreadInvokerBase*>(m_SkinWidget.GetThreadInvoker());
    if (!invoker)
        return m_SkinWidget.IsCreated();
    const HWND window = invoker->GetWindow();
    return window && IsWindow(window);
}

bool CAudioPluginSkinGUI::IsOnWindowThread()
{
    return m_HostCalls.IsBoundToCurrentThread() || m_SkinWidget.GetThreadInvoker()->IsInvokerThread();
}

bool CAudioPluginSkinGUI::IsForWindowThread()
{
    // The thread that made the window stays the GUI thread while it takes
    // messages, with or without the window (a closed editor opens there again).
    return !IsOnWindowThread() && m_HostCalls.IsBound();
}

bool CAudioPluginSkinGUI::MayRunWindowWork() const
{
    // A modal loop over the window runs inside one of its messages; the
    // settings dialog's may also run from a call made on this thread.
    return !m_SkinWidget.IsDispatching() && !m_SettingsDialog;
}

bool CAudioPluginSkinGUI::MustQueue()
{
    if (IsForWindowThread())
        return true;
    // On the window's thread, inside the window's work (a host's callback
    // from a preset load, a modal loop's message): after it.
    return IsOnWindowThread() && m_HostCalls.IsBound() && (!MayRunWindowWork() || !m_HostCalls.IsEmpty());
}

bool CAudioPluginSkinGUI::RunForHost(std::function<void()> work, bool endsWindowWork)
{
    // A host's callback that deletes the owner meanwhile: it goes once this
    // call has returned.
    const CHostDoor::CCall call(*m_Door);
    for (;;) {
        if (!MustQueue()) {
            if (RunHere(work))
                return true;
            continue; // a window's thread came meanwhile: the call goes there
        }
        auto job = std::make_shared<CWindowThreadQueue::CJob>(std::move(work), endsWindowWork);
        if (m_HostCalls.Add(job))
            return !IsOnWindowThread() && job->WaitFor(std::chrono::milliseconds(kHostCallWaitMs));
        // The window's thread has ended since: nothing queued runs elsewhere,
        // and this call is made without one, as before any window.
        work = [job] { job->Run(); };
    }
}

bool CAudioPluginSkinGUI::RunHere(const std::function<void()>& work)
{
    if (IsOnWindowThread()) {
        work();
        return true;
    }
    // No window's thread: the callers take turns. One that comes while
    // waiting for its turn goes to that thread. What the call tells the host
    // (the changed flag, a failed skin load, the size) is told after the
    // turn, in order: a host thread waiting for the turn may hold a lock the
    // host's callback takes.
    {
        const CHostDoor::CTellAfter told;
        CLockedSection lock(m_HostCallLock);
        if (m_HostCalls.IsBound() && !IsOnWindowThread())
            return false;
        work();
    }
    TakeStalePresetInfo();
    return true;
}

void CAudioPluginSkinGUI::TakeStalePresetInfo()
{
    while (m_PresetInfoStale.load()) {
        if (IsOnWindowThread()) {
            if (m_PresetInfoStale.exchange(false))
                m_PresetRefreshTimer.Execute();
            return;
        }
        if (m_HostCalls.IsBound()) {
            if (m_PresetRefreshQueued.exchange(true))
                return;
            auto job = std::make_shared<CWindowThreadQueue::CJob>(
                [this] {
                    m_PresetRefreshQueued = false;
                    if (m_PresetInfoStale.exchange(false))
                        m_PresetRefreshTimer.Execute();
                },
                false);
            if (m_HostCalls.Add(job))
                return;
            // The window's thread has ended since.
            m_PresetRefreshQueued = false;
            continue;
        }
        if (!m_HostCallLock.TryLock())
            return;
        if (!m_HostCalls.IsBound() && m_PresetInfoStale.exchange(false))
            RefreshPresetInfo();
        m_HostCallLock.Unlock();
    }
}

bool CAudioPluginSkinGUI::QueueDestruction(std::function<void()> destroy)
{
    if (IsOnWindowThread()) {
        // At once, unless the window's work is on this thread's stack (a
        // host's callback inside it deletes the core): then as it has left,
        // before the thread takes another message.
        if (MayRunWindowWork() && !m_HostCalls.IsRunningJobHere())
            return false;
        return m_HostCalls.Add(std::make_shared<CWindowThreadQueue::CJob>(std::move(destroy), true, true));
    }
    // Another thread runs the window: the owner goes there, and the caller
    // waits for it (the job holds nothing a host can hold; a modal loop of
    // the window is asked to end first; run there as the thread ends). A
    // host whose GUI thread waits for this one meanwhile made a cycle of its
    // own: after the bound the job is left there, as it takes its messages
    // again or ends.
    auto job = std::make_shared<CWindowThreadQueue::CJob>(destroy, true, true);
    if (!m_HostCalls.IsBound() || !m_HostCalls.Add(job))
        return false;
    constexpr std::chrono::seconds kDestroyWait {10};
    job->WaitFor(kDestroyWait);
    return true;
}

void CAudioPluginSkinGUI::AskWindowWorkToEnd()
{
    CloseSettingsDialog();
    // A popup menu of the window's work ends unchosen.
    EndMenu();
    // A modal window the window's work waits in (a message box of the skin or
    // of ours, a file dialog, a box over that dialog) is the active window of
    // this thread, owned through a chain by the window's own top-level window:
    // each of that chain is closed, as when the user closes it, and its work
    // goes on. Another window of the thread that is active (a host's) is not
    // the window's work.
    const HWND window = m_SkinWidget.GetHandle();
    const HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
    std::vector<HWND> chain;
    for (HWND box = GetActiveWindow(); top && box && box != top && chain.size() < 16; box = GetWindow(box, GW_OWNER)) {
        if (!IsWindow(box) || (GetWindowLongPtrW(box, GWL_STYLE) & WS_CHILD))
            return;
        chain.push_back(box);
        if (GetWindow(box, GW_OWNER) == top) {
            for (const HWND each : chain)
                PostMessageW(each, WM_CLOSE, 0, 0);
            return;
        }
    }
}

void CAudioPluginSkinGUI::OnDispatchLeft()
{
    m_HostCalls.Resume();
    bool reload = false;
    {
        CLockedSection lock(m_Lock);
        reload = std::exchange(m_ReloadAfterEvent, false);
    }
    if (reload)
        RequestDeferredReload();
}

// Window

bool CAudioPluginSkinGUI::AttachToParentWindow(HWND parent)
{
    // The first attach with no window's thread makes the caller that thread:
    // bound in its turn, it then makes the window outside the turn, as the
    // window's thread does, and what that tells the host (a failed skin load
    // while its report is there, the size, the changed flag) is told as it
    // happens, with no turn held that a host thread may wait for.
    if (parent && !m_HostCalls.IsBound()) {
        const CHostDoor::CTellAfter told;
        CLockedSection turn(m_HostCallLock);
        if (!m_HostCalls.IsBound() && !m_SkinWidget.IsCreated())
            m_HostCalls.BindToCurrentThread();
    }
    // Made on the GUI thread when its window is there: the skin's load is
    // not waited for, and its result was never told to the host.
    RunForHost([this, parent] { Attach(parent); }, false);
    return parent != nullptr;
}

bool CAudioPluginSkinGUI::Attach(HWND parent)
{
    {
        CLockedSection lock(m_Lock);
        m_ParentWindow = parent;
    }
    if (!parent)
        return false;
    // The skin loads outside the lock (its invoker's lock, then this one, is
    // the order of the skin's own work).
    if (!m_SkinWidget.IsCreated()) {
        // The window is made on this thread: host calls from others come here.
        m_HostCalls.BindToCurrentThread();
        // A restore its thread could not take (it ended) is taken here.
        if (ApplyHostState())
            TellHost(m_ChangedEvents);
        m_SkinWidget.SetPosition(Velk::Core::C2DPoint(0, 0));
        m_SkinWidget.GetSizeChangedEvent()->AddListener(&m_SizeChangeHandler);
        m_SkinWidget.Show(true);
        LoadCurrentSkin();
        // A stored zoom the screen has no room for is not shown either (and
        // stays the user's choice).
        if (const double fitting = FittingSkinZoom(GetSkinZoom() + 1e-6); fitting < GetSkinZoom()) {
            {
                CLockedSection lock(m_Lock);
                m_FittedFor = m_SkinZoom;
                m_FittedZoom = fitting;
            }
            LoadCurrentSkin();
        }
        // When even the factory skin failed, the window is there, empty: the
        // host has its editor, and a skin picked from its menu shows in it.
        if (!m_SkinWidget.IsCreated())
            m_SkinWidget.Create(parent);
        if (m_SkinWidget.IsCreated())
            m_SkinWidget.BringToFront();
        RefreshPresetInfo();
        if (Velk::Serialization::IHistoryManager* history = m_Connections.GetHistoryManager())
            history->UpdateState();
        // Saves from other threads give the skin shown from now on.
        PublishState(false);
        return true;
    }
    HWND window = m_SkinWidget.GetHandle();
    if (GetParent(window) != parent)
        SetParent(window, parent);
    return true;
}

void CAudioPluginSkinGUI::DetachFromParentWindow()
{
    RunForHost([this] { Detach(); }, true);
}

void CAudioPluginSkinGUI::Detach()
{
    CloseSettingsDialog();
    {
        CLockedSection lock(m_Lock);
        m_SkinWidget.GetSizeChangedEvent()->RemoveListener(&m_SizeChangeHandler);
    }
    // Outside the lock: the window's destruction runs what is posted to its
    // thread, and those runs take the lock.
    if (m_SkinWidget.IsCreated())
        m_SkinWidget.DestroySystemObject();
    CLockedSection lock(m_Lock);
    m_ParentWindow = nullptr;
    m_SizeChangePending = false;
    m_ReloadPosted = false;
}

bool CAudioPluginSkinGUI::SetHostZoom(double zoom)
{
    if (!std::isfinite(zoom) || zoom <= 0)
        return false;
    {
        CLockedSection lock(m_Lock);
        if (zoom == m_HostZoom)
            return true;
        m_HostZoom = zoom;
    }
    RequestDeferredReload();
    return true;
}

// A zoom above 100 % that would take the window past the work area of its
// monitor is not taken as it is: the largest of the zoom control's steps
// (10 %) that fits is, no less than 100 %, so that the window, its zoom control
// and its menus stay on the screen (a desktop without a window manager gives
// no other way back). A zoom of 100 % or less is always taken: it is that way
// back, and a skin taller than the screen at 100 % (a long list that scrolls)
// keeps its size.
// The window's frame is counted as the stand-in draws it (a window manager's
// is about as large). Under m_Lock, on the GUI thread.
double CAudioPluginSkinGUI::FittingSkinZoom(double wanted) const
{
    const HWND window = m_SkinWidget.GetHandle();
    const double loaded = m_SkinWidget.GetLoadedZoom();
    const HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
    RECT skin {}, frame {}, client {};
    const double hostZoom = GetHostZoom();
    if (!top || loaded <= 0 || !std::isfinite(wanted) || wanted <= 1.0 + 1e-5 || hostZoom * wanted <= loaded ||
        !GetWindowRect(window, &skin) ||
        !GetWindowRect(top, &frame) || !GetClientRect(top, &client))
        return wanted;
    POINT corner {0, 0}, far {client.right, client.bottom};
    ClientToScreen(top, &corner);
    ClientToScreen(top, &far);
    MONITORINFO monitor {sizeof(MONITORINFO), {}, {}, 0};
    if (!GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &monitor))
        return wanted;
    const double frameWidth = double(frame.right - frame.left) - (far.x - corner.x);
    const double frameHeight = double(frame.bottom - frame.top) - (far.y - corner.y);
    const double areaWidth = monitor.rcWork.right - monitor.rcWork.left;
    const double areaHeight = monitor.rcWork.bottom - monitor.rcWork.top;
    const auto fits = [&](double zoom) {
        const double factor = hostZoom * zoom / loaded;
        return (skin.right - skin.left) * factor + frameWidth <= areaWidth + 0.5 &&
               (skin.bottom - skin.top) * factor + frameHeight <= areaHeight + 0.5;
    };
    if (fits(wanted))
        return wanted;
    for (int percent = int(std::ceil(wanted * 100 - 0.5)) / 10 * 10; percent > 100; percent -= 10)
        if (percent < wanted * 100 - 0.5 && fits(percent * 0.01))
            return percent * 0.01;
    return 1.0;
}

double CAudioPluginSkinGUI::GetSkinZoom() const
{
    CLockedSection lock(m_Lock);
    return m_SkinZoom;
}

double CAudioPluginSkinGUI::GetShownSkinZoom() const
{
    CLockedSection lock(m_Lock);
    return m_FittedFor == m_SkinZoom && m_FittedZoom > 0 ? m_FittedZoom : m_SkinZoom;
}

double CAudioPluginSkinGUI::GetHostZoom() const
{
    CLockedSection lock(m_Lock);
    return m_HostZoom;
}

void CAudioPluginSkinGUI::Show(bool show)
{
    if (m_SkinWidget.IsShown() != show)
        m_SkinWidget.Show(show);
}

void CAudioPluginSkinGUI::SetBounds(int left, int top, int right, int bottom)
{
    m_SkinWidget.SetPosition(Velk::Core::C2DPoint(left, top));
    m_SkinWidget.SetSize(Velk::Core::C2DSize(right - left, bottom - top));
}

Velk::Core::C2DSize CAudioPluginSkinGUI::GetSize() const
{
    HWND window = m_SkinWidget.GetHandle();
    if (!window)
        return Velk::Core::C2DSize();
    RECT rect {};
    if (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)
        GetWindowRect(window, &rect);
    else
        GetClientRect(window, &rect);
    return Velk::Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top);
}

HWND CAudioPluginSkinGUI::GetWindowHandle() const
{
    return m_SkinWidget.GetHandle();
}

double CAudioPluginSkinGUI::GetOpacity() const
{
    return m_SkinWidget.GetSkinOpacity();
}

Velk::Core::IEventProvider* CAudioPluginSkinGUI::GetOpacityChangedEvent()
{
    return &m_SkinWidget.GetSkinOpacityChangedEvent();
}

void CAudioPluginSkinGUI::RunOnGUIThread(void (CAudioPluginSkinGUI::*member)())
{
    Velk::System::IThreadInvoker* invoker = m_SkinWidget.GetThreadInvoker();
    if (!m_SkinWidget.IsCreated() || invoker->IsInvokerThread()) {
        (this->*member)();
        return;
    }
    m_Posted.Post(*invoker, [this, member] { (this->*member)(); });
}

void CAudioPluginSkinGUI::SuspendSkinModel()
{
    CLockedSection lock(m_Lock);
    Velk::AppEngine::CSkinModel& model = m_SkinWidget.GetSkinData().GetModel();
    // The model has no broadcast switch of its own: switching it off is all.
    model.Enable(false);
}

void CAudioPluginSkinGUI::ResumeSkinModel()
{
    CLockedSection lock(m_Lock);
    m_SkinWidget.GetSkinData().GetModel().Enable(m_SkinWidget.IsCreated());
}

void CAudioPluginSkinGUI::SuspendSkinModelAsync()
{
    CLockedSection lock(m_Lock);
    RunOnGUIThread(&CAudioPluginSkinGUI::SuspendSkinModel);
}

void CAudioPluginSkinGUI::ResumeSkinModelAsync()
{
    CLockedSection lock(m_Lock);
    RunOnGUIThread(&CAudioPluginSkinGUI::ResumeSkinModel);
}

// Handlers

void CAudioPluginSkinGUI::RunPluginActionDone()
{
    // Bound controls follow their objects' events: a refresh is a repaint.
    if (HWND window = m_SkinWidget.GetHandle())
        InvalidateRect(window, nullptr, FALSE);
}

void CAudioPluginSkinGUI::ReportSizeChange()
{
    if (m_SizeChangePending && m_SizeNotificationsEnabled && m_SkinWidget.IsCreated()) {
        TellHost(m_SizeChanged);
        m_SizeChangePending = false;
    }
}

void CAudioPluginSkinGUI::OnSizeChange()
{
    m_SizeChangePending = true;
    ReportSizeChange();
}

void CAudioPluginSkinGUI::OnSkinEdit()
{
    const Velk::Serialization::IHistoryManager* history = m_Connections.GetHistoryManager();
    if (m_SkinWidget.GetSkinData().IsCaptured() && (!history || !history->IsRestoring()) && !m_LoadingPreset) {
        m_GestureEdited = m_GestureOpen;
        if (!m_ChangedSincePresetLoaded)
            SetChangedSincePresetLoaded(true, true);
    }
    RequestPublish();
    TellHost(m_StateChanged);
}

void CAudioPluginSkinGUI::OnHistory()
{
    if (!m_LoadingPreset && !m_ChangedSincePresetLoaded && m_ChangeCountAtPresetLoad < m_SkinLoadCount)
        SetChangedSincePresetLoaded(true, true);
    m_ChangeCountAtPresetLoad = 0;
}

void CAudioPluginSkinGUI::OnGestureBegin()
{
    m_GestureOpen = true;
    m_GestureEdited = false;
}

void CAudioPluginSkinGUI::OnParamEdit()
{
    // A gesture is the user's, on the window's thread: a value a host sets
    // on its own thread meanwhile (automation, a restore) is not its edit.
    if (!IsOnWindowThread())
        return;
    const Velk::Serialization::IHistoryManager* history = m_Connections.GetHistoryManager();
    if (m_GestureOpen && !m_LoadingPreset && (!history || !history->IsRestoring()))
        m_GestureEdited = true;
}

void CAudioPluginSkinGUI::OnGestureEnd()
{
    const bool edited = m_GestureOpen && m_GestureEdited;
    m_GestureOpen = m_GestureEdited = false;
    if (!edited || m_LoadingPreset)
        return;
    if (!m_ChangedSincePresetLoaded)
        SetChangedSincePresetLoaded(true, true);
    RecordHistoryStep();
}

void CAudioPluginSkinGUI::OnWindowCreated()
{
    if (IConnectNotify* notify = m_Connections.GetConnectNotify())
        notify->SetConnected(true);
}

void CAudioPluginSkinGUI::OnWindowDestroyed()
{
    CloseSettingsDialog();
    if (IConnectNotify* notify = m_Connections.GetConnectNotify())
        notify->SetConnected(false);
}

void CAudioPluginSkinGUI::OnParentChange()
{
    HWND window = m_SkinWidget.GetHandle();
    m_ParentWindow = window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
}

void CAudioPluginSkinGUI::UseGlobalInputsOff()
{
    if (Velk::Core::TIValue<bool>* use = m_Connections.GetUseGlobalInputCCSettings())
        use->SetValue(false);
}

void CAudioPluginSkinGUI::UseGlobalOutputsOff()
{
    if (Velk::Core::TIValue<bool>* use = m_Connections.GetUseGlobalOutputCCSettings())
        use->SetValue(false);
}

// Deferred reload and history

void CAudioPluginSkinGUI::RequestDeferredReload()
{
    CLockedSection lock(m_Lock);
    if (m_ReloadPosted)
        return;
    m_ReloadPosted = m_Posted.Post(*m_SkinWidget.GetThreadInvoker(), [this] { RunDeferredReload(); });
}

void CAudioPluginSkinGUI::RunDeferredReload()
{
    {
        CLockedSection lock(m_Lock);
        if (!m_ReloadPosted)
            return;
        m_ReloadPosted = false;
        if (m_SettingsDialog) {
            m_ReloadAfterSettings = true;
            return;
        }
        // The skin's own message box runs its loop inside the click that
        // opened it: the skin cannot go from under that click, so it loads
        // once the click has returned.
        if (m_SkinWidget.IsInEvent()) {
            m_ReloadAfterEvent = true;
            return;
        }
        m_FittedFor = m_SkinZoom;
        m_FittedZoom = FittingSkinZoom(m_SkinZoom);
    }
    // Outside the lock, as every skin load; one the skin asked for counts
    // in its window's processor time.
    const Velk::AppEngine::CGUISkinWidget::CContentReloadScope counted(m_SkinWidget);
    LoadCurrentSkin();
}

void CAudioPluginSkinGUI::RequestContentReload()
{
    m_SkinWidget.RequestContentReload([this] { RequestDeferredReload(); });
}

void CAudioPluginSkinGUI::ReloadSkin()
{
    {
        CLockedSection lock(m_Lock);
        m_ReloadRequested = true;
    }
    // Only the skin asks for it ("gui.Reload"): at its pace.
    RequestContentReload();
}

void CAudioPluginSkinGUI::RecordHistoryStep()
{
    Velk::Serialization::IHistoryManager* history = m_Connections.GetHistoryManager();
    if (history && !history->IsRestoring())
        history->SaveState();
}

void CAudioPluginSkinGUI::PostHistoryStep()
{
    CLockedSection lock(m_Lock);
    Velk::Serialization::IHistoryManager* history = m_Connections.GetHistoryManager();
    if (!m_SkinWidget.IsCreated() || !history || history->IsRestoring())
        return;
    m_Posted.Post(*m_SkinWidget.GetThreadInvoker(), [this] { RecordHistoryStep(); });
}

// Hosting

void CAudioPluginSkinGUI::SetHostedSkinFile(const char* path)
{
    Velk::System::CFilePath normalised(path ? path : "");
    normalised.Normalize();
    Velk::System::CFilePath current(m_SkinFilePath.c_str());
    current.Normalize();
    if (std::string(normalised.GetString()) == current.GetString())
        return;
    m_SkinFilePath = path ? path : "";
    m_UseGlobalSkin = false;
    SetChangedSincePresetLoaded(true, true);
    PublishState(true);
    if (m_Connections.GetHistoryManager())
        RecordHistoryStep();
}

} // namespace Velk::Audio::Plugin
