#include "appengine/skinwidget/CGUISkinWidget.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/model/CWorkerMessageLog.h"
#include "appengine/parser/CContentLoadBudget.h"
#include "appengine/parser/LoadReport.h"
#include "core/runtime/CDynamicObject.h"
#include "datamodel/actions/IAction.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinUser.h"
#include "widgets/buttons/ModalLoopGuard.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Velk::AppEngine {

namespace {

constexpr const char* kModelThreadId = "velkUI.model_thread";
constexpr const char* kWidgetId = "velkUI.widget";
constexpr int kVersion = 2;

// Raises an event provider; posted to the window's thread.
class CNotifyCommand : public Velk::Core::ICommand
{
public:
    explicit CNotifyCommand(Velk::Core::CEventProvider& events) : m_events(events) {}
    void Execute() override { m_events.Notify(); }

private:
    Velk::Core::CEventProvider& m_events;
};

} // namespace

CGUISkinWidget::CGUISkinWidget(ISkinModel::CustomPropertyContext* context)
    : Velk::GUI::CLightWidgetAdapter(&GetHeld(), false)
    , m_resources(Velk::GUI::CResourcesManager::GetInstance())
    , m_stateRelay(this, &CGUISkinWidget::RelayStateChange)
    , m_threadedTimer(GetThreadInvoker(), false)
    , m_modelTimer(GetTimerProvider(), false)
    , m_modelInvoker(GetThreadInvoker(), nullptr, 50)
    , m_skinData(&m_modelTimer, &m_modelInvoker, nullptr, context, &m_log)
    , m_parser(&m_log)
    , m_resourceProvider(m_resources)
    , m_host(*this)
    , m_loader(&m_log, &m_parser, &m_host, &m_resourceProvider)
    , m_contentReloadTick(this, &CGUISkinWidget::OnContentReloadTick)
{
    m_skinData.SetGUIThreadInvoker(GetThreadInvoker());
    m_skinData.GetModel().SetRunBudget(m_runBudget);
}

CGUISkinWidget::~CGUISkinWidget()
{
    StopContentReloadWait();
    // The window's destruction calls back into this object: it goes first.
    if (IsCreated())
        DestroySystemObject();
    TearDownModel();
    GetHeld().ReplaceBackground(nullptr);
    GetHeld().GetRightClickTarget().SetRightClickAction(nullptr, false);
}

float CGUISkinWidget::WindowOpacityFor(double opacity)
{
    return float(opacity * 220 + 35.5) * 0.003921569f;
}

HWND CGUISkinWidget::GetTopLevelHandle() const
{
    HWND window = GetHandle();
    return window ? Velk::GUI::Win32::GetTopLevelWindow(window) : nullptr;
}

bool CGUISkinWidget::RefuseWhileUnloading(const char* path)
{
    if (!m_unloadPending)
        return false;
    m_log.Log(0, "The skin cannot be loaded from one of the events of the skin it replaces.", 0);
    Report(path);
    return true;
}

const ISkinModelExposure* CGUISkinWidget::PreParseSkin(const char* path)
{
    if (RefuseWhileUnloading(path))
        return nullptr;
    // A load keeps every message: its errors decide whether it failed.
    m_log.SetBounds(0, 0);
    m_preParsedPath = "";
    // What the skin shown logged while it ran (a refusal, a cut) is not this load's.
    const int before = m_log.CountMessages(0);
    const bool parsed = m_loader.PreParseFile(path);
    const bool errors = m_log.CountMessages(0) > before;
    Report(path);
    if (!parsed || errors)
        return nullptr;
    m_preParsedPath = path;
    return &m_skinData.GetModel().GetRequiredIdSet();
}

bool CGUISkinWidget::LoadSkin(const char* path, double zoom)
{
    if (RefuseWhileUnloading(path))
        return false;
    m_log.SetBounds(0, 0);
    m_preParsedPath = "";
    m_loadedPath = "";
    m_loadedZoom = 0;
    if (!std::isfinite(zoom) || zoom <= 0)
        zoom = 1.0;
    const int before = m_log.CountMessages(0);

    Velk::AppEngine::IAppObjectsDictionary& objects = m_skinData.GetModel().GetObjectsDictionary();
    auto* thread = new Velk::Runtime::CDynamicObject();
    thread->AddMember(new Velk::Core::TOwnership<Velk::Core::IRefreshTime>(&m_modelInvoker, false),
                      kRefreshTimeInterfaceId);
    objects.AddObject(kModelThreadId, thread, true);
    auto* widget = new Velk::Runtime::CDynamicObject();
    widget->AddMember(new Velk::Core::TOwnership<Velk::GUI::IWidget>(this, false), Velk::GUI::kWidgetHolderTypeId);
    objects.AddObject(kWidgetId, widget, true);

    m_skinData.SetZoom(zoom);
    // One budget of pixels for all the skin decodes while it is shown; what
    // it refuses after the load is told in the skin's log, once.
    if (m_pixels)
        m_pixels->SetRefusalSink(nullptr);
    // A new skin is a new window as far as rights go: those of the one
    // before stay behind. What the window counts (its threads, requests,
    // workers and run time) goes on across its loads, a reload the skin
    // asks for itself included; its pixels are counted anew at most so
    // often (a reload frees the pictures of the load before).
    const auto now = std::chrono::steady_clock::now();
    if (!m_pixels || now - m_pixelsSince >= std::chrono::seconds(ContentBudgets::kMinPixelAccountSeconds)) {
        m_pixels = std::make_shared<Velk::System::CContentPixelAccount>(
            ContentBudgets::kMaxDecodedPixels, ContentBudgets::kMaxWindowPictureDrawSeconds);
        m_pixelsSince = now;
    }
    m_authority = std::make_shared<CSkinAuthority>(CSkinAuthority::SWindowAccounts {m_pixels, m_requests, m_runBudget, m_scriptMemory});
    m_sizeLimitTold = false;
    bool loaded = false;
    int runTimeErrors = 0;
    {
        const CSkinAuthorityScope authority(m_authority);
        // What workers' ticks log while the skin loads is told, but it is
        // not the load's: whether a skin loads does not depend on how fast
        // the machine is.
        const CWorkerRunTimeErrors runTime(&m_log);
        loaded = m_loader.LoadFile(path, &m_savedState);
        runTimeErrors = runTime.GetCount();
    }
    m_pixels->SetRefusalSink([this](const std::string& text) { m_log.Log(1, text.c_str(), 0); });
    const bool errors = m_log.CountMessages(0) > before + runTimeErrors;
    if (loaded && !errors && IsCreated()) {
        // Nothing would show: say why rather than leave an empty window.
        Velk::Core::C2DSize size;
        GetSize(size);
        if (size.width <= 0 || size.height <= 0) {
            const std::string text = "The skin is " + std::to_string(size.width) + " x " +
                                     std::to_string(size.height) +
                                     " pixels: give SKIN, or the widgets in it, a width and a height.";
            m_log.Log(1, text.c_str(), 0);
        }
    }
    m_skinData.GetModel().Enable(true);
    Report(path);
    m_resources.Purge(false);
    m_parser.Reset();
    m_loader.ResetBuildContext();

    const bool success = loaded && !errors;
    if (success) {
        m_loadedZoom = zoom;
        m_loadedPath = path;
        if (IsCreated())
            Activate();
    } else {
        TearDownModel();
    }
    return success;
}

void CGUISkinWidget::Report(const char* path)
{
    // The file first: a refusal to write it is part of the report shown.
    if (!m_logFilePath.IsEmpty())
        WriteLogFile(path);
    if (m_showMessages && m_loadReportBoxes)
        ShowLoadReport(m_log, GetTopLevelHandle(), m_showWarnings, m_showInfo, path);
    m_lastMessages = TakeRunMessages();
    // What comes now comes while the skin runs, for as long as it runs:
    // the latest messages are kept.
    m_log.SetBounds(ContentBudgets::kMaxRunLogMessages, ContentBudgets::kMaxRunLogBytes);
}

std::vector<std::pair<int, std::string>> CGUISkinWidget::TakeRunMessages()
{
    std::vector<std::pair<int, std::string>> messages;
    if (const size_t dropped = m_log.GetDroppedCount())
        messages.emplace_back(1, std::to_string(dropped) + (dropped == 1 ? " earlier message was" : " earlier messages were") +
                                     " dropped: the log of a running skin keeps its latest " +
                                     std::to_string(ContentBudgets::kMaxRunLogMessages) + " messages.");
    for (const auto& entry : m_log.GetEntries())
        messages.emplace_back(entry.type, entry.GetText());
    m_log.Clear();
    return messages;
}

void CGUISkinWidget::WriteLogFile(const char* path)
{
    const std::string folder = std::filesystem::path(path ? path : "").parent_path().string();
    WriteLoadLogFile(m_log, m_logFilePath.GetString(), folder.c_str(), m_showWarnings, m_showInfo, path);
}

bool CGUISkinWidget::IsSameSkin(const char* path, double zoom) const
{
    return m_loadedZoom == zoom && !m_loadedPath.IsEmpty() && path && std::strcmp(m_loadedPath.GetString(), path) == 0;
}

bool CGUISkinWidget::UnloadSkin()
{
    if (Velk::DataModel::GUIWidgets::CModalLoopGuard::IsRunning())
        return false;
    TearDownUI();
    m_preParsedPath = "";
    m_loadedPath = "";
    m_loadedZoom = 0;
    // The widget, publisher or action whose event called here is still on
    // the stack: the objects go once the event has returned. They let go of
    // everything outside the skin now, as the caller may free it next.
    if (m_eventDepth > 0) {
        m_skinData.Disconnect();
        m_unloadPending = true;
    } else {
        TearDownModel();
    }
    return true;
}

void CGUISkinWidget::ProcessNativeEvent(Velk::GUI::INativeEvent& event)
{
    struct SDispatch
    {
        CGUISkinWidget& widget;
        explicit SDispatch(CGUISkinWidget& w) : widget(w) { ++widget.m_dispatchDepth; }
        ~SDispatch()
        {
            if (--widget.m_dispatchDepth == 0)
                widget.m_dispatchLeft.Notify();
        }
    } dispatch(*this);
    // Input only: the mouse and the keys reach the skin's widgets and their
    // publishers. Posted work (a deferred reload) runs outside any of them.
    const UINT message = event.GetMessage();
    const bool input = (message >= 0x0100 && message <= 0x0109) || (message >= WM_MOUSEMOVE && message <= 0x020E) ||
                       message == WM_MOUSEHOVER || message == WM_MOUSELEAVE;
    if (!input) {
        CLightWidgetAdapter::ProcessNativeEvent(event);
        return;
    }
    // A click or key given to this window is its own to answer (one open).
    if (m_authority)
        m_authority->GiveUserInput();
    struct SDepth
    {
        CGUISkinWidget& widget;
        explicit SDepth(CGUISkinWidget& w) : widget(w) { ++widget.m_eventDepth; }
        ~SDepth()
        {
            if (--widget.m_eventDepth == 0 && widget.m_unloadPending) {
                widget.m_unloadPending = false;
                widget.TearDownModel();
            }
        }
    } depth(*this);
    CLightWidgetAdapter::ProcessNativeEvent(event);
}

bool CGUISkinWidget::Create(HWND parent)
{
    if (IsCreated())
        return true;
    return CreateChildWindow(parent, true, true, 0);
}

void CGUISkinWidget::Activate()
{
    if (m_skinData.IsActive())
        return;
    CSkinModel& model = m_skinData.GetModel();
    model.Enable(true);
    m_skinData.GetOpenList().SetOpen(true);
    m_skinData.GetOpenList().Execute();
    model.GetPersistentChangeEvent().AddListener(&m_stateRelay);
    m_modelInvoker.Activate();
    if (m_skinData.GetRefreshPriority() != 0)
        m_threadedTimer.Enable(true);
    m_modelTimer.Enable(true);
    m_modelInvoker.Execute();
    m_skinData.SetActive(true);
}

void CGUISkinWidget::TearDownUI()
{
    if (!m_skinData.IsActive())
        return;
    CSkinModel& model = m_skinData.GetModel();
    if (IsCreated()) {
        model.CaptureState(m_savedState, nullptr, false);
        m_resources.Purge(false);
    }
    m_threadedTimer.Enable(false);
    m_modelTimer.Enable(false);
    m_modelInvoker.Execute();
    m_modelInvoker.Deactivate();
    model.GetPersistentChangeEvent().RemoveListener(&m_stateRelay);
    m_skinData.GetOpenList().SetOpen(false);
    m_skinData.GetOpenList().Close();
    m_skinData.SetActive(false);
    model.Enable(false);
    m_skinData.CloseAll();
}

void CGUISkinWidget::TearDownModel()
{
    // Pictures may keep the account after the skin: they tell this log nothing.
    if (m_pixels)
        m_pixels->SetRefusalSink(nullptr);
    m_threadedTimer.Enable(false);
    m_modelTimer.Enable(false);
    m_modelInvoker.Deactivate();
    m_modelInvoker.Clear();
    m_skinData.GetModel().GetPersistentChangeEvent().RemoveListener(&m_stateRelay);
    m_skinData.Clear();
    m_modelInvoker.Clear();
}

void CGUISkinWidget::RelayStateChange()
{
    if (!IsCreated())
        return;
    if (IsOnWindowThread())
        m_stateChanged.Notify();
    else
        GetThreadInvoker()->Post(new CNotifyCommand(m_stateChanged), true);
}

void CGUISkinWidget::SetRefreshPriority(int priority)
{
    if (priority == m_skinData.GetRefreshPriority())
        return;
    m_skinData.SetRefreshPriority(priority);
    m_modelTimer.SetTimerProvider(priority == 1 || priority == 2
                                      ? static_cast<Velk::System::ITimerProvider*>(&m_threadedTimer)
                                      : GetTimerProvider());
}

void CGUISkinWidget::SetBackground(Velk::Graphics::I2DGraphics* drawer)
{
    Velk::Core::C2DSize size;
    GetSize(size);
    GetHeld().ReplaceBackground(drawer);
    GetHeld().GetBackgroundWrapper().NotifySizeChanged();
    SetSize(size);
}

void CGUISkinWidget::SetSkinOpacity(double opacity)
{
    const bool changed = opacity != m_opacity;
    m_opacity = opacity;
    HWND top = GetTopLevelHandle();
    if (!top)
        return;
    Velk::GUI::Win32::SetOpacity(top, WindowOpacityFor(opacity));
    if (changed)
        m_opacityChanged.Notify();
}

double CGUISkinWidget::GetSkinOpacity() const
{
    HWND top = GetTopLevelHandle();
    if (top && !Velk::GUI::Win32::IsTransparentWindow(top))
        return 1.0;
    return m_opacity;
}

void CGUISkinWidget::SetRightClickAction(Velk::Core::ICommand* action, bool owned)
{
    GetHeld().GetRightClickTarget().SetRightClickAction(action, owned);
}

void CGUISkinWidget::CSkinHost::SetRightClickAction(Velk::DataModel::Objects::IConstAction* action)
{
    m_widget.SetRightClickAction(action, false);
}

Velk::Core::ICommand* CGUISkinWidget::GetRightClickAction() const
{
    return const_cast<CGUISkinWidget*>(this)->GetHeld().GetRightClickTarget().GetRightClickAction();
}

bool CGUISkinWidget::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    auto* self = const_cast<CGUISkinWidget*>(this);
    if (IsCreated())
        self->m_skinData.GetModel().CaptureState(self->m_savedState, stream.GetContext(), false);
    const int version = kVersion;
    return stream.WriteInt("version", version) && stream.WriteObject("state", m_savedState);
}

bool CGUISkinWidget::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    CSkinModel& model = m_skinData.GetModel();
    if (stream.IsIncremental() && IsCreated())
        model.CaptureState(m_savedState, stream.GetContext(), true);
    if (!stream.ReadObject("state", m_savedState) && !stream.IsIncremental()) {
        // A damaged state is dropped whole, and said so.
        if (const std::string& failure = m_savedState.GetReadFailure(); !failure.empty())
            m_log.Log(1, ("The skin state cannot be read, " + failure + "; none of it is applied.").c_str(), 0);
        m_savedState.Clear();
    }
    CModelState copy(m_savedState);
    model.ApplyState(copy);
    return true;
}

bool CGUISkinWidget::OnCreate(const Velk::GUI::IWindowCreateEvent& event)
{
    m_opacity = 1.0;
    HWND top = GetTopLevelHandle();
    m_topWasLayered = top && Velk::GUI::Win32::IsTransparentWindow(top);
    if (!CLightWidgetAdapter::OnCreate(event))
        return false;
    SetTakesFocus(false);
    Activate();
    return true;
}

void CGUISkinWidget::OnDestroy(const Velk::GUI::IEvent& event)
{
    TearDownUI();
    if (HWND top = GetTopLevelHandle())
        Velk::GUI::Win32::SetExStyleBits(top, WS_EX_LAYERED, m_topWasLayered);
    CLightWidgetAdapter::OnDestroy(event);
}

void CGUISkinWidget::RequestContentReload(std::function<void()> reload)
{
    if (!reload)
        return;
    // One load for a click or key given to the window, at once; it takes
    // what a waiting one would have loaded.
    if (m_authority && m_authority->HasUserInput()) {
        StopContentReloadWait();
        reload();
        return;
    }
    m_contentReload = std::move(reload);
    if (m_contentReloadWaits)
        return;
    const int wait = ContentReloadWait();
    if (wait <= 0) {
        m_contentReloadGranted = true;
        m_contentReload();
        return;
    }
    m_contentReloadWaits = true;
    GetTimerProvider()->AddTimer(wait, &m_contentReloadTick);
    if (!m_contentReloadWaitTold) {
        m_contentReloadWaitTold = true;
        const std::string text =
            "The skin asks to be loaded again (gui.Reload, its skin file or zoom) more often than once in " +
            std::to_string(ContentBudgets::kMinContentReloadIntervalMs) +
            " ms without a click or key: each load waits its turn, so that the computer stays responsive (said "
            "once).";
        m_log.Log(1, text.c_str(), 0);
    }
}

int CGUISkinWidget::ContentReloadWait() const
{
    int wait = 0;
    if (m_contentReloadRan) {
        // The window's clock: what a driven clock or a live one says.
        const uint32_t since = GetTickCount() - m_contentReloadEnd;
        if (since < uint32_t(ContentBudgets::kMinContentReloadIntervalMs))
            wait = ContentBudgets::kMinContentReloadIntervalMs - int(since);
    }
    // Nothing charged: whether the window's processor time has room.
    if (wait <= 0 && m_runBudget->ChargeThreadTime(0))
        wait = ContentBudgets::kTriggeredTurnSpanMs;
    return wait;
}

void CGUISkinWidget::OnContentReloadTick()
{
    const int wait = ContentReloadWait();
    GetTimerProvider()->RemoveTimer(&m_contentReloadTick, false);
    if (wait > 0) {
        GetTimerProvider()->AddTimer(wait, &m_contentReloadTick);
        return;
    }
    m_contentReloadWaits = false;
    m_contentReloadGranted = true;
    // Kept: the owner's load may ask for another, which waits its turn.
    const std::function<void()> reload = m_contentReload;
    if (reload)
        reload();
}

void CGUISkinWidget::StopContentReloadWait()
{
    if (!m_contentReloadWaits)
        return;
    m_contentReloadWaits = false;
    GetTimerProvider()->RemoveTimer(&m_contentReloadTick, false);
}

CGUISkinWidget::CContentReloadScope::CContentReloadScope(CGUISkinWidget& widget)
    : m_widget(widget)
    , m_counted(widget.m_contentReloadGranted)
    , m_start(m_counted ? CRunBudget::GetThreadProcessorTime() : 0)
    , m_boxes(widget.m_loadReportBoxes)
{
    m_widget.m_contentReloadGranted = false;
    if (!m_counted)
        return;
    // What the load asks for itself (a skin that names another) waits from
    // now; its report is told in the log only, as nobody asked for it.
    m_widget.m_contentReloadRan = true;
    m_widget.m_contentReloadEnd = GetTickCount();
    m_widget.m_loadReportBoxes = false;
}

CGUISkinWidget::CContentReloadScope::~CContentReloadScope()
{
    if (!m_counted)
        return;
    m_widget.m_runBudget->ChargeThreadTime(CRunBudget::GetThreadProcessorTime() - m_start);
    m_widget.m_contentReloadEnd = GetTickCount();
    m_widget.m_loadReportBoxes = m_boxes;
}

void CGUISkinWidget::OnSizeLimited(const Velk::Core::C2DSize& asked)
{
    if (m_sizeLimitTold)
        return;
    m_sizeLimitTold = true;
    const std::string text = "The skin is " + std::to_string(asked.width) + " x " + std::to_string(asked.height) +
                             " pixels, more than a window can be (" +
                             std::to_string(Velk::GUI::Win32::kMaxWindowSide) +
                             " pixels a side on the screen): the window is limited to that.";
    m_log.Log(1, text.c_str(), 0);
}

void CGUISkinWidget::OnRootChanged(const Velk::GUI::IEvent& event)
{
    CLightWidgetAdapter::OnRootChanged(event);
    if (HWND top = GetTopLevelHandle()) {
        Velk::GUI::Win32::SetOpacity(top, WindowOpacityFor(m_opacity));
        m_skinData.GetOpenList().Execute();
    }
}

} // namespace Velk::AppEngine
