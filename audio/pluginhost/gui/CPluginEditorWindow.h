#pragma once

#include "core/containers/CCharString.h"
#include "core/events/TCommand.h"
#include "gui/core/CWidgetBase.h"
#include "gui/core/InputTargets.h"
#include "gui/windows/WindowClasses.h"

namespace Velk::DataModel {
class IConstObjectInfo;
}
namespace Velk::Audio::Plugin {
class IPluginEditor;
}
namespace Velk::GUI {
class IWidget;
}

namespace Velk::Audio::PluginHost {

// The top-level window that shows a hosted plug-in's editor (its own, or the
// generic one): the client area follows the editor's size, the editor gets
// its idle calls, and keys go on to the skin's widget. GUI thread only. The
// window never deletes the editor.
class CPluginEditorWindow : public Velk::GUI::CGenericWindow
{
public:
    // Closable, minimise box and system menu, bordered, not a pop-up, no
    // resize frame.
    static constexpr uint32_t kCreationFlags = 35;
    static constexpr int32_t kIdlePeriodMs = 50;
    // Sizes asked by editors are kept within these pixels.
    static constexpr int32_t kMinEditorSize = 1;
    static constexpr int32_t kMaxEditorSize = 16384;

    // The forward widget (the skin's root widget) receives the window's keys.
    explicit CPluginEditorWindow(Velk::GUI::IWidget* forwardWidget = nullptr);
    ~CPluginEditorWindow() override;
    CPluginEditorWindow(const CPluginEditorWindow&) = delete;
    CPluginEditorWindow& operator=(const CPluginEditorWindow&) = delete;

    void SetTitlePrefix(const char* prefix);
    const char* GetTitlePrefix() const { return m_titlePrefix.GetString(); }
    const char* GetEditorName() const { return m_editorName.GetString(); }

    // The owner widget's top-level window owns the editor window; false
    // (nothing created) when the owner widget has no window.
    bool OpenEditor(Velk::Audio::Plugin::IPluginEditor* editor, const Velk::DataModel::IConstObjectInfo* nameSource,
                    Velk::GUI::IWidget* owner, bool autoScale);
    // Whether the native window was created; with no editor it only detaches.
    // Auto scale makes the window in the DPI-unaware context, whose picture
    // the system stretches, for an editor that CanAutoScale.
    bool SetEditor(Velk::Audio::Plugin::IPluginEditor* editor, const Velk::DataModel::IConstObjectInfo* nameSource,
                   HWND owner, bool autoScale);
    Velk::Audio::Plugin::IPluginEditor* GetEditor() const { return m_editor; }
    // Whether the system can stretch the editor's picture: not a foreign
    // editor, which draws into a real X window of its own that nobody can
    // stretch, and which scales its view from the display by itself.
    static bool CanAutoScale(const Velk::Audio::Plugin::IPluginEditor* editor);
    // Whether the editor's Open refused the window since the last SetEditor.
    bool HasEditorOpenFailed() const { return m_editorOpenFailed; }
    bool IsEditorOpen() const { return m_editorOpen; }

    // Makes the client area as large as the editor (within the size limits).
    void FitToEditor();

    Velk::GUI::IWidgetEventsTarget* GetEventsTarget() override { return &m_windowEvents; }
    Velk::GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keyEvents; }
    void HandleNativeEvent(Velk::GUI::INativeEvent& event) override;

    class CWindowEvents : public Velk::GUI::CWidgetEventsTarget
    {
    public:
        CWindowEvents(CPluginEditorWindow& window, Velk::GUI::IWidgetEventsTarget* inner);
        ~CWindowEvents() override;
        bool OnCreate(const Velk::GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const Velk::GUI::IEvent& event) override;
        void StopIdle();

    private:
        void OnIdle();

        CPluginEditorWindow& m_window;
        Velk::Core::ICommand* m_idleCommand = nullptr; // owned while the timer runs
    };

    class CWindowKeyEvents : public Velk::GUI::CKeyboardTarget
    {
    public:
        CWindowKeyEvents(Velk::GUI::IWidget* forward, Velk::GUI::IKeyboardTarget* inner);
        bool OnKeyDown(const Velk::GUI::IKeyEvent& event) override;
        bool OnKeyUp(const Velk::GUI::IKeyEvent& event) override;
        bool WantsKey(const Velk::GUI::IKeyEvent& event) override;

    private:
        bool Forward(const Velk::GUI::IKeyEvent& event, int& depth);

        Velk::GUI::IWidget* m_forward;
        int m_keyDownDepth = 0;
        int m_keyUpDepth = 0;
    };

private:
    void Detach();
    void OnEditorSizeChanged();

    int m_dpiChangeDepth = 0;
    Velk::Audio::Plugin::IPluginEditor* m_editor = nullptr;
    bool m_editorOpen = false;
    bool m_editorOpenFailed = false;
    Velk::Core::TCommand<CPluginEditorWindow> m_sizeHandler;
    CWindowEvents m_windowEvents;
    CWindowKeyEvents m_keyEvents;
    Velk::Core::CCharString m_titlePrefix;
    Velk::Core::CCharString m_editorName;
};

} // namespace Velk::Audio::PluginHost
