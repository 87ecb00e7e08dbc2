#pragma once

// The native child widget that hosts a tree of light widgets: it paints the
// tree, finds the light widget under the mouse, keeps the light capture and
// focus, follows hover between light widgets, routes keys to the focused
// one, and stands for the tree's drag sources and drop targets.
#include "core/containers/CCharString.h"
#include "core/ownership/TOwnership.h"
#include "gui/core/CWidget.h"
#include "gui/dragdrop/IDragDrop.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <map>
#include <memory>

namespace Velk::GUI {

namespace Private {

// What focus notifications made by an input manager carry: a message 0 to a
// null window whose result stays 0.
class CDummyEvent : public virtual IEvent, public INativeEvent
{
public:
    INativeEvent& GetNativeEvent() const override { return const_cast<CDummyEvent&>(*this); }
    UINT GetMessage() const override { return 0; }
    WPARAM GetWParam() const override { return 0; }
    LPARAM GetLParam() const override { return 0; }
    HWND GetHandle() const override { return nullptr; }
    LRESULT GetResult() const override { return 0; }
    void SetResult(LRESULT) override {}
};

} // namespace Private

// Walks from w with a point in w's coordinates; children from the topmost
// down, entered only when the point lies strictly inside them.
ILightWidget* FindMouseWidgetAt(ILightWidget* w, const Velk::Core::C2DPoint& point);
ILightWidget* FindFocusableWidgetAt(ILightWidget* w, const Velk::Core::C2DPoint& point);
// The widget found is returned; its source or target goes to the out
// argument.
ILightWidget* FindDragSourceAt(ILightWidget* w, const Velk::Core::C2DPoint& point, IDragDropSource*& source);
ILightWidget* FindDropTargetAt(ILightWidget* w, const Velk::Core::C2DPoint& point, IDragDropTarget*& target);

// The one drag source of a tree: it passes the drag to the source of the
// light widget under the press.
class CLightWidgetAdapterDragSource : public IDragDropSource
{
public:
    explicit CLightWidgetAdapterDragSource(ILightWidget* root) : m_root(root) {}

    FormatNamesIterator* BuildSupportedTypesIterator() override;
    bool SaveDataForType(Velk::System::IClipboard& clipboard, const char* formatName) override;
    bool CanStartDrag(const Velk::Core::C2DPoint& point) override;
    Velk::Graphics::I2DGraphics* GetDragImage() override;
    void GetDragImageOrigin(Velk::Core::C2DPoint& origin) override;
    bool SupportsType(const char* formatName) override;
    int BeginDrag(const Velk::Core::C2DPoint& start, const IMouseEvent& event) override;
    bool GiveFeedback(int operation) override;
    void EndDrag(int operation) override;

private:
    IDragDropSource* m_source = nullptr;
    ILightWidget* m_widget = nullptr;
    ILightWidget* m_root;
};

// The one drop target of a tree: it advertises every format a target of the
// tree accepts and passes the drag to the target under the mouse.
class CLightWidgetAdapterDropTarget : public IDragDropTarget
{
public:
    explicit CLightWidgetAdapterDropTarget(ILightWidget* root) : m_root(root) {}

    // One more (or one less) target of the tree accepts the name.
    void AddName(const char* name);
    void RemoveName(const char* name);
    int GetNameCount(const char* name) const;

    bool HitTest(const Velk::Core::C2DPoint& point) override;
    FormatNamesIterator* BuildSupportedTypesIterator() override;
    int DragEnter(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    int DragOver(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    void DragLeave() override;
    int QueryDrop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    int Drop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) override;

private:
    void Lookup(const Velk::Core::C2DPoint& point);
    // The looked-up pair becomes the current one: the old one is left and
    // the new one entered.
    int Switch(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed);
    void Clear();

    std::map<Velk::Core::CCharString, int32_t> m_names;
    ILightWidget* m_root;
    IDragDropTarget* m_currentTarget = nullptr;
    ILightWidget* m_currentWidget = nullptr;
    bool m_lookupValid = false;
    IDragDropTarget* m_foundTarget = nullptr;
    ILightWidget* m_foundWidget = nullptr;
    Velk::Core::C2DPoint m_lookupPoint;
};

class CLightWidgetAdapter : public CWidget, public CWidgetEventsTarget
{
public:
    class CMouseTarget;

    class CInputManager : public IInputManager
    {
    public:
        CInputManager(CLightWidgetAdapter* host, ILightWidget* root, CMouseTarget* mouse)
            : m_host(host), m_root(root), m_mouse(mouse)
        {
        }
        ~CInputManager() override;
        CInputManager(const CInputManager&) = delete;
        CInputManager& operator=(const CInputManager&) = delete;

        ILightWidget* SetFocus(ILightWidget* widget) override;
        ILightWidget* GetFocus() override { return m_focused; }
        void UpdateFocusOnHover() override;
        ILightWidget* SetCapture(ILightWidget* widget) override;
        ILightWidget* GetCapture() override { return m_capture; }
        bool IsCapturing(ILightWidget* widget) override { return widget && widget == m_capture; }
        void EnableDragSource(bool enable) override;
        void RegisterDropType(const char* formatName, bool add) override;
        void ForgetWidget(ILightWidget* widget) override;

        CLightWidgetAdapter* GetHost() const { return m_host; }
        CLightWidgetAdapterDragSource* GetDragSource() const { return m_dragSource.get(); }
        CLightWidgetAdapterDropTarget* GetDropTarget() const { return m_dropTarget.get(); }

    private:
        ILightWidget* m_focused = nullptr;
        ILightWidget* m_capture = nullptr;
        CLightWidgetAdapter* m_host;
        ILightWidget* m_root;
        CMouseTarget* m_mouse;
        int32_t m_dragSourceCount = 0;
        int32_t m_dropTypeCount = 0;
        std::unique_ptr<CLightWidgetAdapterDragSource> m_dragSource;
        std::unique_ptr<CLightWidgetAdapterDropTarget> m_dropTarget;
    };

    class CMouseTarget : public IMouseTarget
    {
    public:
        CMouseTarget(ILightWidget* root, CInputManager* manager) : m_root(root), m_manager(manager) {}

        bool OnButtonDown(const IMouseEvent& event) override { return Press(event, false); }
        bool OnButtonUp(const IMouseEvent& event) override { return Release(event, false); }
        bool OnClick(const IMouseEvent&) override { return false; }
        bool OnDoubleClick(const IMouseEvent& event) override;
        bool OnRightButtonDown(const IMouseEvent& event) override { return Press(event, true); }
        bool OnRightButtonUp(const IMouseEvent& event) override { return Release(event, true); }
        bool OnRightClick(const IMouseEvent&) override { return false; }
        bool OnRightDoubleClick(const IMouseEvent& event) override;
        bool OnMouseEnter(const IMouseEvent& event) override;
        bool OnMouseMove(const IMouseEvent& event) override;
        bool OnMouseHover(const IMouseEvent& event) override;
        bool OnMouseLeave(const IEvent& event) override;
        bool KeepsMouseDrag() override;
        bool KeepsMouseDrag(const IMouseEvent& event) override;
        bool OnMouseWheel(const IMouseWheelEvent& event) override;

        // The light widget that last got OnMouseEnter.
        ILightWidget* m_hovered = nullptr;

    private:
        bool Press(const IMouseEvent& event, bool right);
        bool Release(const IMouseEvent& event, bool right);
        ILightWidget* CaptureOrFind(const IMouseEvent& event);

        ILightWidget* m_root;
        CInputManager* m_manager;
    };

    class CKeyboardTarget : public IKeyboardTarget
    {
    public:
        explicit CKeyboardTarget(CInputManager* manager) : m_manager(manager) {}
        bool OnKeyDown(const IKeyEvent& event) override;
        bool OnKeyUp(const IKeyEvent& event) override;
        bool OnHotKey(const IHotKeyEvent& event) override;
        bool WantsKey(const IKeyEvent& event) override;
        bool OnSetFocus(const IEvent& event) override;
        bool OnKillFocus(const IEvent& event) override;

    private:
        CInputManager* m_manager;
    };

    // The window is made later by the creation operations.
    CLightWidgetAdapter(ILightWidget* root, bool owned);
    ~CLightWidgetAdapter() override;

    virtual ILightWidget* GetLightWidget() { return m_root.Get(); }
    CInputManager& GetInputManager() { return m_inputManager; }
    ILightWidget* GetHoveredWidget() const { return m_mouse.m_hovered; }

    // CWidget
    IWidgetEventsTarget* GetEventsTarget() override { return this; }
    bool CreateUnder(IWidget* parent) override;
    void SetSize(const Velk::Core::C2DSize& size) override;
    Velk::Graphics::I2DGraphics* GetHostedGraphics() override;
    IMouseTarget* GetMouseTarget() override { return &m_mouse; }
    IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboard; }
    bool HitTestContent(const Velk::Core::C2DPoint& point) override;
    void OnDragDone() override;
    void SetMouseSensitive(bool sensitive) override;
    bool IsMouseSensitive() const override;
    void SetCursor(const ICursor* cursor) override;
    ICursor* GetCursor() override;
    // Events target
    void OnSize(const ISizeEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnDestroy(const IEvent& event) override;

protected:
    // The content asked for a size past what a window can take
    // (Win32::kMaxWindowSide a side): the window is limited to it.
    virtual void OnSizeLimited(const Velk::Core::C2DSize& asked) { (void)asked; }

private:
    void OnRootSizeChanged();
    void OnRootEnableChanged();

    Velk::Core::TOwnership<ILightWidget> m_root;
    CInputManager m_inputManager;
    CMouseTarget m_mouse;
    CKeyboardTarget m_keyboard;
    Velk::Core::TCommand<CLightWidgetAdapter> m_sizeCommand;
    Velk::Core::TCommand<CLightWidgetAdapter> m_enableCommand;
};

} // namespace Velk::GUI
