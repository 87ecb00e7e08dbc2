#include "audio/pluginhost/gui/CPluginEditorWindow.h"

#include "audio/plugin/hosting/IAudioPlugin.h"

namespace Velk::Audio::PluginHost {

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
}

void CPluginEditorWindow::SetTitlePrefix(const char* prefix)
{
    m_titlePrefix = prefix ? prefix : "";
}

bool CPluginEditorWindow::OpenEditor(Velk::Audio::Plugin::IPluginEditor* editor,
                                     const Velk::DataModel::IConstObjectInfo* nameSource, Velk::GUI::IWidget*,
                                     bool autoScale)
{
    return SetEditor(editor, nameSource, nullptr, autoScale);
}

bool CPluginEditorWindow::SetEditor(Velk::Audio::Plugin::IPluginEditor* editor,
                                    const Velk::DataModel::IConstObjectInfo*, HWND, bool)
{
    Detach();
    m_editor = editor;
    return false;
}

void CPluginEditorWindow::FitToEditor()
{
}

void CPluginEditorWindow::HandleNativeEvent(Velk::GUI::INativeEvent& event)
{
    CGenericWindow::HandleNativeEvent(event);
}

void CPluginEditorWindow::Detach()
{
    m_editor = nullptr;
}

void CPluginEditorWindow::OnEditorSizeChanged()
{
    FitToEditor();
}

CPluginEditorWindow::CWindowEvents::CWindowEvents(CPluginEditorWindow& window, Velk::GUI::IWidgetEventsTarget* inner)
    : CWidgetEventsTarget(inner), m_window(window)
{
}

CPluginEditorWindow::CWindowEvents::~CWindowEvents()
{
}

bool CPluginEditorWindow::CWindowEvents::OnCreate(const Velk::GUI::IWindowCreateEvent& event)
{
    return CWidgetEventsTarget::OnCreate(event);
}

void CPluginEditorWindow::CWindowEvents::OnDestroy(const Velk::GUI::IEvent& event)
{
    CWidgetEventsTarget::OnDestroy(event);
}

void CPluginEditorWindow::CWindowEvents::StopIdle()
{
}

void CPluginEditorWindow::CWindowEvents::OnIdle()
{
}

CPluginEditorWindow::CWindowKeyEvents::CWindowKeyEvents(Velk::GUI::IWidget* forward, Velk::GUI::IKeyboardTarget* inner)
    : CKeyboardTarget(inner), m_forward(forward)
{
}

bool CPluginEditorWindow::CWindowKeyEvents::OnKeyDown(const Velk::GUI::IKeyEvent& event)
{
    return CKeyboardTarget::OnKeyDown(event);
}

bool CPluginEditorWindow::CWindowKeyEvents::OnKeyUp(const Velk::GUI::IKeyEvent& event)
{
    return CKeyboardTarget::OnKeyUp(event);
}

bool CPluginEditorWindow::CWindowKeyEvents::WantsKey(const Velk::GUI::IKeyEvent& event)
{
    return m_forward != nullptr || CKeyboardTarget::WantsKey(event);
}

bool CPluginEditorWindow::CWindowKeyEvents::Forward(const Velk::GUI::IKeyEvent&, int&, bool)
{
    return false;
}

} // namespace Velk::Audio::PluginHost
