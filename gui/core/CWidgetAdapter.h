#pragma once

// A widget for a window the framework did not create (the host's window, a
// plug-in editor, a top-level window's client), and the walk over a widget's
// child windows as widgets.
#include "gui/core/CWidgetBase.h"

namespace Velk::GUI {

class CWidgetAdapter : public CWidgetBase, public virtual IObjectAdapter
{
public:
    // The widget of a window: its framework widget, or a new adapter (which
    // goes with the window; callers never destroy it). Null for a handle
    // that is no window.
    static IWidget* FromHandle(HWND window);

    void ProcessNativeEvent(INativeEvent& event) override;
    Velk::System::IThreadInvoker* GetThreadInvoker() override { return &m_ownInvoker; }
    void SetPaintOnErase(bool) override {}
    void SetBuffered(int) override {}
    // Unbinds the window and drops what its invoker holds.
    void Detach() override;

private:
    explicit CWidgetAdapter(HWND window);
    ~CWidgetAdapter() override;
    friend class CAdapterRegistry;

    CWin32ThreadInvoker m_ownInvoker;
    bool m_windowGone = false;
    int32_t m_depth = 0;
};

class CWidgetIterator : public Velk::Containers::IIterator<IWidget>
{
public:
    CWidgetIterator(IWidget* parent, bool includeForeign) : m_parent(parent), m_includeForeign(includeForeign) {}

    bool IsDone() const override { return m_current == nullptr; }
    void Stop() override { m_current = nullptr; }
    // The bottom of the z-order first.
    void Start() override;
    void Next() override;
    IWidget* GetValue() const override { return m_current; }

private:
    // From a window upward: the first one to visit.
    IWidget* FromWindowUp(HWND window) const;

    IWidget* m_parent;
    IWidget* m_current = nullptr;
    bool m_includeForeign;
};

} // namespace Velk::GUI
