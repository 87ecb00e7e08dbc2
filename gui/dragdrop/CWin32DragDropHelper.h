#pragma once

// OLE drag and drop for one native widget: its drop targets registered on its
// window, and drags started from its sources.
#include "core/geometry/C2DPoint.h"
#include "gui/dragdrop/IDragDrop.h"
#include "gui/dragdrop/Win32DataObjectClipboard.h"
#include "platform/win32/WinOle.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Velk::GUI {

class CWin32DragDropHelper
{
public:
    CWin32DragDropHelper() = default;
    ~CWin32DragDropHelper();
    CWin32DragDropHelper(const CWin32DragDropHelper&) = delete;
    CWin32DragDropHelper& operator=(const CWin32DragDropHelper&) = delete;

    bool AddSource(IDragDropSource* source);
    bool RemoveSource(IDragDropSource* source);
    bool AddTarget(IDragDropTarget* target);
    bool RemoveTarget(IDragDropTarget* target);
    // Moves the OLE registration; returns the previous window.
    HWND SetWindow(HWND window);
    HWND GetWindow() const { return m_window; }

    // A left press on a source that can start a drag makes it the current one.
    bool OnMouseDown(const IMouseEvent& event);
    // Starts the drag once the mouse left half the drag rectangle; whether a
    // drag took place.
    bool OnMouseMove(const IMouseEvent& event);
    void CancelDrag() { m_current = nullptr; }

    bool IsEmpty() const { return m_sources.empty() && m_targets.empty(); }

    class CWin32DropTarget;
    class CWin32DropSource;
    class Win32DragDataObject;

private:
    friend class CWin32DropTarget;
    friend class CWin32DropSource;

    void Register();
    void Revoke();
    // The first target whose hit test takes the point (logical units).
    IDragDropTarget* TargetAt(const Velk::Core::C2DPoint& point);

    std::vector<IDragDropSource*> m_sources;
    std::vector<IDragDropTarget*> m_targets;
    HWND m_window = nullptr;
    CWin32DropTarget* m_dropTarget = nullptr;
    IDragDropSource* m_current = nullptr;
    Velk::Core::C2DPoint m_pressPoint;
};

class CWin32DragDropHelper::CWin32DropTarget final : public TUnknownObject<IDropTarget, IID_IDropTarget>
{
public:
    explicit CWin32DropTarget(CWin32DragDropHelper* owner);

    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    // The widget goes before OLE lets the object go.
    void Disconnect() { m_owner = nullptr; }

private:
    ~CWin32DropTarget() override;
    void SetData(IDataObject* data);
    // Logical client point of a screen point.
    Velk::Core::C2DPoint ToWidget(POINTL point) const;
    // The target becomes current: a different previous one leaves, a new
    // one enters (its answer is returned); -1 when it stayed.
    int Switch(IDragDropTarget* target, Velk::System::IClipboard& clipboard, const IMouseEvent& event, int allowed);
    // DragEnter and DragOver: the target under the point enters, or the
    // current one hears of the move.
    int Hover(DWORD keyState, POINTL point, int allowed, bool enter);

    CWin32DragDropHelper* m_owner;
    IDropTargetHelper* m_shellHelper = nullptr;
    IDataObject* m_data = nullptr;
    IDragDropTarget* m_current = nullptr;
};

class CWin32DragDropHelper::CWin32DropSource final : public TUnknownObject<IDropSource, IID_IDropSource>
{
public:
    explicit CWin32DropSource(CWin32DragDropHelper* owner) : m_owner(owner) {}

    HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT GiveFeedback(DWORD effect) override;

private:
    ~CWin32DropSource() override = default;

    CWin32DragDropHelper* m_owner;
};

class CWin32DragDropHelper::Win32DragDataObject final : public TUnknownObject<IDataObject, IID_IDataObject>
{
public:
    explicit Win32DragDataObject(IDragDropSource* source) : m_source(source) {}

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    class Win32DragDataObjectEnumFormatEtc;

private:
    ~Win32DragDataObject() override = default;

    IDragDropSource* m_source;
    CGenericDataObjectContainer m_container;
};

} // namespace Velk::GUI
