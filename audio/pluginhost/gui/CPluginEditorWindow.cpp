#include "audio/pluginhost/gui/CPluginEditorWindow.h"

#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "core/events/IEventProvider.h"
#include "core/geometry/C2DSize.h"
#include "core/system/ITimerProvider.h"
#include "datamodel/objects/IObjectInfo.h"
#include "gui/core/IWidget.h"
#include "gui/windows/DpiApi.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/XlibErrors.h"

#include <algorithm>
#include <memory>
#include <string>

namespace Velk::Audio::PluginHost {

namespace {

// The system's DPI-change message; the window's own moves.
constexpr UINT kDpiChangedMessage = 736;
constexpr UINT kMovedMessage = 3;

int32_t ClampEditorLength(int32_t length)
{
    return std::clamp(length, CPluginEditorWindow::kMinEditorSize, CPluginEditorWindow::kMaxEditorSize);
}

// The thread's DPI context switched for a scope when the DPI functions
// exist; nothing otherwise.
class CScopedThreadDpi
{
public:
    explicit CScopedThreadDpi(DPI_AWARENESS_CONTEXT context)
    {
        const Velk::GUI::CDpiApi* api = Velk::GUI::GetDpiApi();
        if (api && context && api->SetThreadDpiAwarenessContext)
            m_previous = api->SetThreadDpiAwarenessContext(context);
    }
    ~CScopedThreadDpi()
    {
        if (m_previous)
            Velk::GUI::GetDpiApi()->SetThreadDpiAwarenessContext(m_previous);
    }
    CScopedThreadDpi(const CScopedThreadDpi&) = delete;
    CScopedThreadDpi& operator=(const CScopedThreadDpi&) = delete;

private:
    DPI_AWARENESS_CONTEXT m_previous = nullptr;
};

DPI_AWARENESS_CONTEXT WindowDpiContext(HWND window)
{
    const Velk::GUI::CDpiApi* api = Velk::GUI::GetDpiApi();
    return api && api->GetWindowDpiAwarenessContext && window ? api->GetWindowDpiAwarenessContext(window) : nullptr;
}

// Client size of a top-level window to a window size for its style and DPI.
void SetClientSize(HWND window, const Velk::Core::C2DSize& size)
{
    RECT rect {0, 0, size.width, size.height};
    Velk::GUI::Win32::AdjustWindowRectForDpi(window, rect, Velk::GUI::Win32::GetWindowDpi(window));
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

} // namespace

CPluginEditorWindow::CPluginEditorWindow(Velk::GUI::IWidget* forwardWidget)
    : m_sizeHandler(this, &CPluginEditorWindow::OnEditorSizeChanged),
      m_windowEvents(*this, CGenericWindow::GetEventsTarget()),
      m_keyEvents(forwardWidget, CGenericWindow::GetKeyboardTarget())
{
    SetCreationFlags(kCreationFlags);
}

CPluginEditorWindow::~CPluginEditorWindow()
{
    Detach();
    if (IsCreated())
        DestroySystemObject();
    m_windowEvents.StopIdle();
}

void CPluginEditorWindow::SetTitlePrefix(const char* prefix)
{
    const char* text = prefix ? prefix : "";
    if (m_titlePrefix == text)
        return;
    m_titlePrefix = text;
    SetTitle((std::string(m_titlePrefix.GetString()) + m_editorName.GetString()).c_str());
}

bool CPluginEditorWindow::OpenEditor(Velk::Audio::Plugin::IPluginEditor* editor,
                                     const Velk::DataModel::IConstObjectInfo* nameSource,
                                     Velk::GUI::IWidget* owner, bool autoScale)
{
    Detach();
    HWND ownerWindow = nullptr;
    if (owner) {
        ownerWindow = owner->GetHandle() ? Velk::GUI::Win32::GetTopLevelWindow(owner->GetHandle()) : nullptr;
        if (!ownerWindow)
            return false;
    }
    return SetEditor(editor, nameSource, ownerWindow, autoScale);
}

bool CPluginEditorWindow::SetEditor(Velk::Audio::Plugin::IPluginEditor* editor,
                                    const Velk::DataModel::IConstObjectInfo* nameSource, HWND owner, bool autoScale)
{
    Detach();
    m_editor = editor;
    m_editorOpenFailed = false;
    if (!m_editor)
        return false;

    // An old editor is scaled by the system when made in the unaware context.
    std::unique_ptr<CScopedThreadDpi> unaware;
    if (autoScale && CanAutoScale(m_editor))
        unaware = std::make_unique<CScopedThreadDpi>(DPI_AWARENESS_CONTEXT_UNAWARE);

    const bool shown = IsShown();
    Show(false);
    if (Velk::Core::IEventProvider* events = m_editor->GetSizeChangedEvent())
        events->AddListener(&m_sizeHandler);
    SetTitle("Loading...");
    const bool created = Create(owner);
    m_editorName = nameSource && nameSource->GetName() ? nameSource->GetName() : "Plug-In";
    SetTitle((std::string(m_titlePrefix.GetString()) + m_editorName.GetString()).c_str());
    Show(shown);
    return created;
}

bool CPluginEditorWindow::CanAutoScale(const Velk::Audio::Plugin::IPluginEditor* editor)
{
    const auto* foreign = dynamic_cast<const IForeignPluginEditor*>(editor);
    return !foreign || !foreign->IsForeign();
}

void CPluginEditorWindow::Detach()
{
    if (!m_editor)
        return;
    if (Velk::Core::IEventProvider* events = m_editor->GetSizeChangedEvent())
        events->RemoveListener(&m_sizeHandler);
    if (IsCreated())
        DestroySystemObject(); // its destroyed event closes the editor
    // An editor that never opened is not closed: a foreign one may not
    // expect it.
    if (m_editorOpen)
        m_editor->Close();
    m_editorOpen = false;
    m_editor = nullptr;
}

void CPluginEditorWindow::FitToEditor()
{
    HWND window = GetHandle();
    if (!window || !m_editor)
        return;
    Velk::Core::C2DSize editorSize;
    m_editor->GetSize(editorSize);
    // A plug-in may ask for anything: keep the window within sane bounds.
    const Velk::Core::C2DSize wanted(ClampEditorLength(editorSize.width), ClampEditorLength(editorSize.height));
    const Velk::Core::C2DSize current = Velk::GUI::Win32::GetSizeOfWindow(window, false);
    if (current.width != wanted.width || current.height != wanted.height)
        SetClientSize(window, wanted);
}

void CPluginEditorWindow::OnEditorSizeChanged()
{
    CScopedThreadDpi scope(WindowDpiContext(GetHandle()));
    FitToEditor();
}

void CPluginEditorWindow::HandleNativeEvent(Velk::GUI::INativeEvent& event)
{
    HWND window = GetHandle();
    if (event.GetMessage() == kDpiChangedMessage && window) {
        CallDefaultWindowProc(event);
        if (m_dpiChangeDepth > 0)
            return;
        ++m_dpiChangeDepth;
        if (const auto* suggested = reinterpret_cast<const RECT*>(event.GetLParam()))
            SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_editor) {
            Velk::Core::C2DSize editorSize;
            m_editor->GetSize(editorSize);
            SetClientSize(window, Velk::Core::C2DSize(ClampEditorLength(editorSize.width),
                                                      ClampEditorLength(editorSize.height)));
        }
        --m_dpiChangeDepth;
        return;
    }
    if (event.GetMessage() == kMovedMessage && m_dpiChangeDepth == 0)
        FitToEditor();
    CGenericWindow::HandleNativeEvent(event);
}

// CWindowEvents

CPluginEditorWindow::CWindowEvents::CWindowEvents(CPluginEditorWindow& window, Velk::GUI::IWidgetEventsTarget* inner)
    : CWidgetEventsTarget(inner), m_window(window)
{
}

CPluginEditorWindow::CWindowEvents::~CWindowEvents()
{
    delete m_idleCommand;
}

bool CPluginEditorWindow::CWindowEvents::OnCreate(const Velk::GUI::IWindowCreateEvent& event)
{
    const bool result = CWidgetEventsTarget::OnCreate(event);
    HWND window = event.GetNativeEvent().GetHandle();
    if (Velk::Audio::Plugin::IPluginEditor* editor = m_window.m_editor) {
        // A foreign editor's X error must not end the host.
        Velk::Platform::X11::ReportXlibErrors();
        m_window.m_editorOpen = editor->Open(window);
        Velk::Platform::X11::ReportXlibErrors();
        m_window.m_editorOpenFailed = !m_window.m_editorOpen;
        if (m_window.m_editorOpen)
            m_window.FitToEditor();
    }
    StopIdle();
    m_idleCommand = new Velk::Core::TCommand<CWindowEvents>(this, &CWindowEvents::OnIdle);
    if (Velk::System::ITimerProvider* timers = m_window.GetTimerProvider())
        timers->AddTimer(kIdlePeriodMs, m_idleCommand);
    return result;
}

void CPluginEditorWindow::CWindowEvents::OnDestroy(const Velk::GUI::IEvent& event)
{
    Velk::Audio::Plugin::IPluginEditor* editor = m_window.m_editor;
    if (editor && m_window.m_editorOpen) {
        Velk::Platform::X11::ReportXlibErrors();
        editor->Close();
    }
    m_window.m_editorOpen = false;
    StopIdle();
    CWidgetEventsTarget::OnDestroy(event);
}

void CPluginEditorWindow::CWindowEvents::StopIdle()
{
    if (!m_idleCommand)
        return;
    Velk::Core::ICommand* command = m_idleCommand;
    m_idleCommand = nullptr;
    if (Velk::System::ITimerProvider* timers = m_window.GetTimerProvider())
        timers->RemoveTimer(command, true);
    else
        delete command;
}

void CPluginEditorWindow::CWindowEvents::OnIdle()
{
    if (Velk::Audio::Plugin::IPluginEditor* editor = m_window.m_editor)
        editor->Idle();
}

// CWindowKeyEvents

CPluginEditorWindow::CWindowKeyEvents::CWindowKeyEvents(Velk::GUI::IWidget* forward, Velk::GUI::IKeyboardTarget* inner)
    : CKeyboardTarget(inner), m_forward(forward)
{
}

bool CPluginEditorWindow::CWindowKeyEvents::OnKeyDown(const Velk::GUI::IKeyEvent& event)
{
    return m_forward ? Forward(event, m_keyDownDepth) : CKeyboardTarget::OnKeyDown(event);
}

bool CPluginEditorWindow::CWindowKeyEvents::OnKeyUp(const Velk::GUI::IKeyEvent& event)
{
    return m_forward ? Forward(event, m_keyUpDepth) : CKeyboardTarget::OnKeyUp(event);
}

bool CPluginEditorWindow::CWindowKeyEvents::WantsKey(const Velk::GUI::IKeyEvent&)
{
    return m_forward != nullptr;
}

bool CPluginEditorWindow::CWindowKeyEvents::Forward(const Velk::GUI::IKeyEvent& event, int& depth)
{
    // The skin may send a key back here: two rounds, no more.
    if (depth >= 2 || !m_forward->GetHandle())
        return false;
    ++depth;
    const Velk::GUI::INativeEvent& native = event.GetNativeEvent();
    SendMessageW(m_forward->GetHandle(), native.GetMessage(), native.GetWParam(), native.GetLParam());
    --depth;
    return true;
}

} // namespace Velk::Audio::PluginHost
