#pragma once

// Top-level windows: one Win32 top-level window (or none), a content widget
// in its client area, the window's messages turned into the framework's
// events, and a modal loop.
#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/ownership/TOwnership.h"
#include "gui/core/CWidgetBase.h"
#include "gui/core/InputTargets.h"
#include "gui/core/TGUIWin32TimerProvider.h"
#include "gui/core/ThreadInvokers.h"
#include "gui/windows/IWindow.h"

#include <memory>
#include <utility>
#include <vector>

namespace Velk::GUI {

class IButton;

// The window's default button: Return clicks it; a button that gets the
// focus becomes it.
class CDefaultButtonManager
{
public:
    CDefaultButtonManager() = default;
    ~CDefaultButtonManager() { Clear(); }
    CDefaultButtonManager(const CDefaultButtonManager&) = delete;
    CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;

    void SetDefaultButton(IButton* button);
    IButton* GetDefaultButton() const { return m_default; }
    // Shows the current default button as such again (its window is new).
    void Reapply();
    // Every registration goes.
    void Clear();

    class CButtonFocusCommand : public Velk::Core::ICommand
    {
    public:
        CButtonFocusCommand(CDefaultButtonManager* manager, IButton* button) : m_manager(manager), m_button(button) {}
        void Execute() override { m_manager->SetDefaultButton(m_button); }

    private:
        CDefaultButtonManager* m_manager;
        IButton* m_button;
    };

private:
    IButton* m_default = nullptr;
    std::vector<std::pair<IButton*, std::unique_ptr<CButtonFocusCommand>>> m_registrations;
};

class CWindowRoot : public virtual IWindow, public virtual IWindowProc
{
public:
    CWindowRoot();
    ~CWindowRoot() override;
    CWindowRoot(const CWindowRoot&) = delete;
    CWindowRoot& operator=(const CWindowRoot&) = delete;

    // IConstEnable, I2DSize
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableChanged; }
    void GetSize(Velk::Core::C2DSize& size) const override;
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return &m_sizeChanged; }
    void SetSize(const Velk::Core::C2DSize& size) override;
    // IObject
    HWND GetOwnerHandle() override;
    bool IsShown() const override { return m_shown; }
    bool IsVisible() const override;
    Velk::Core::IEventProvider* GetShownChangedEvent() override { return &m_shownChanged; }
    void SetPosition(const Velk::Core::C2DPoint& position) override;
    void MoveBy(const Velk::Core::C2DPoint& offset) override;
    Velk::Core::C2DPoint GetPosition() override;
    void BringToFront() override;
    bool IsTransparent() override;
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    Velk::Core::IEventProvider* GetFocusChangedEvent() override { return &m_focusChanged; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    Velk::Core::IEventProvider* GetOpacityChangedEvent() override { return &m_opacityChanged; }
    EventArgProvider* GetNativeEvents() override { return &m_nativeEvents; }
    // ISystemObject
    void DestroySystemObject() override;
    Velk::Core::IEventProvider* GetCreatedEvent() override { return &m_created; }
    Velk::Core::IEventProvider* GetWindowDestroyedEvent() override { return &m_destroyed; }
    bool IsCreated() const override { return m_window != nullptr; }
    Velk::Core::C2DSize GetClientSize() override;
    Velk::Core::C2DRectangle GetClientRect() override;
    double GetScaleFactor() override;
    void SendNativeMessage(INativeEvent& event) override;
    // IWindow
    HWND GetHandle() const override { return m_window; }
    void SetTopMost() override;
    Velk::Core::IEventProvider* GetClosedByUserEvent() override { return &m_closedByUserEvent; }
    Velk::Core::IEventProvider* GetMovedEvent() override { return &m_moved; }
    void SetTitle(const char* title) override;
    const char* GetTitle() override;
    IWidget* GetContentWidget() override { return m_content.Get(); }
    void SetContentWidget(IWidget* widget, bool owned) override;
    CDefaultButtonManager* GetDefaultButtonManager() override { return &m_defaultButtons; }
    void SetCloseOnEscape(bool close) override { m_closeOnEscape = close; }
    void SetOwnerHandle(HWND owner) override;
    // IWindowProc
    void CallDefaultWindowProc(INativeEvent& event) override;

    void SetHideOnClose(bool hide) { m_hideOnClose = hide; }
    Velk::Core::IEventProvider* GetAuxiliaryEvent() { return &m_auxiliary; }

protected:
    // Sets the window's client size to the content widget's size.
    void FitToContent();
    // The window goes by its own close box or Escape (asked in its WM_DESTROY).
    bool IsClosingByUser() const { return m_closedByUser; }
    void StopListening();

    HWND m_window = nullptr;
    Velk::Core::CEventProvider m_created;
    Velk::Core::CEventProvider m_destroyed;
    Velk::Core::CEventProvider m_auxiliary;
    Velk::Core::CEventProvider m_sizeChanged;
    Velk::Core::CEventProvider m_focusChanged;
    Velk::Core::CEventProvider m_opacityChanged;
    Velk::Core::CEventProvider m_enableChanged;
    Velk::Core::CEventProvider m_shownChanged;
    Velk::Core::CEventProvider m_closedByUserEvent;
    Velk::Core::CEventProvider m_moved;
    Velk::Core::TArgEventProvider<const IEvent&> m_nativeEvents;
    Velk::Core::CCharString m_title;
    bool m_enabled = true;
    mutable Velk::Core::C2DSize m_size;
    bool m_shown = true;
    Velk::Core::C2DPoint m_position;
    float m_opacity = 1.0f;
    Velk::Core::TOwnership<IWidget> m_content{nullptr, false};
    Velk::Core::TCommand<CWindowRoot> m_fitCommand;
    CDefaultButtonManager m_defaultButtons;
    bool m_closeOnEscape = false;
    bool m_closedByUser = false;
    bool m_hideOnClose = false;
    WNDPROC m_previousProc = nullptr;
    bool m_listening = false;
};

class CWindowBase : public CWindowRoot
{
public:
    CWindowBase();
    ~CWindowBase() override;

    // IEnable, IObject
    void Enable(bool enabled) override;
    void Show(bool show) override;
    // ISystemObject
    Velk::System::ITimerProvider* GetTimerProvider() override { return &m_timers; }
    Velk::System::IThreadInvoker* GetThreadInvoker() override { return &m_invoker; }
    // IWindow
    void RunModal(bool disableOwner) override;
    void EndModal() override { m_running = false; }
    void SetModal(bool modal) override;

    virtual void HandleNativeEvent(INativeEvent& event);
    virtual void ProcessNativeEvent(INativeEvent& event);
    bool IsModalLoopRunning() const { return m_running; }

    // Binding the native window at WM_CREATE; undone at WM_NCDESTROY.
    void Attach(HWND window);
    void Detach();

protected:
    // False skips the dispatch.
    bool PreProcessNativeEvent(INativeEvent& event, bool& enableChanged);
    void PostProcessNativeEvent(INativeEvent& event, bool enableChanged);
    void RefreshPlacement();
    // ShowWindow (show) or EnableWindow with the flag, on the window's thread.
    void HandToWindow(bool flag, bool show);

    TGUIWin32TimerProvider<IWindow> m_timers;
    CWin32WindowThreadInvoker m_invoker;
    bool m_running = false;
    bool m_modal = false;
    int32_t m_dpiDepth = 0;
};

class CWindow : public CWindowBase, public virtual ICreatableWindow, public virtual IChildCreate
{
public:
    CWindow();

    bool CreateInWindow(IWindow* window) override;
    bool CreateUnder(IWidget* parent) override;
    bool CreateInLightWidget(ILightWidget* lightParent) override;
    bool Create(HWND parent) override = 0;

    void HandleNativeEvent(INativeEvent& event) override;
    virtual IWidgetEventsTarget* GetEventsTarget() { return &m_eventsHandler; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return &m_nativeKeyboard; }

protected:
    // The creation shared by every class: the window class of the suffix
    // (registered with the style and brush) and the window's styles.
    bool CreateWithClass(HWND parent, const char* classSuffix, UINT classStyle, HBRUSH background, DWORD style,
                         DWORD exStyle);
    void MoveFocusByTab();

private:
    CNativeKeyboardTarget m_nativeKeyboard;
    CNativeWidgetEventsHandler m_eventsHandler;
};

// The window object of a window handle, or null.
CWindowBase* GetWindowOfHandle(HWND window);

} // namespace Velk::GUI
