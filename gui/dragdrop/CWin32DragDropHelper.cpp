#include "gui/dragdrop/CWin32DragDropHelper.h"

#include "core/clipboard/ClipboardFormats.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/drawers/I2DGraphics.h"
#include "graphics/surface/IDrawSurface.h"
#include "gui/dragdrop/DragDropEvents.h"
#include "gui/windows/Win32Dpi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Velk::GUI {

using Velk::Core::C2DPoint;

namespace {

DWORD EffectOf(int operation)
{
    switch (operation) {
    case kDragDropCopy: return DROPEFFECT_COPY;
    case kDragDropMove: return DROPEFFECT_MOVE;
    case kDragDropLink: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
    }
}

int OperationOf(DWORD effect)
{
    switch (effect) {
    case DROPEFFECT_COPY: return kDragDropCopy;
    case DROPEFFECT_MOVE: return kDragDropMove;
    case DROPEFFECT_LINK: return kDragDropLink;
    default: return kDragDropNone;
    }
}

std::string NameOf(CLIPFORMAT format)
{
    char name[256];
    Velk::System::Win32::ClipboardFormatToName(format, name, sizeof(name));
    return name;
}

} // namespace

// The formats of a drag: first what the container holds, then the source's names.
class CWin32DragDropHelper::Win32DragDataObject::Win32DragDataObjectEnumFormatEtc final
    : public TUnknownObject<IEnumFORMATETC, IID_IEnumFORMATETC>
{
public:
    Win32DragDataObjectEnumFormatEtc(Win32DragDataObject* data)
        : m_data(data), m_names(data->m_source ? data->m_source->BuildSupportedTypesIterator() : nullptr)
    {
        m_data->AddRef();
    }

    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override
    {
        if (!formats && count > 0)
            return E_POINTER;
        ULONG produced = 0;
        for (ULONG i = 0; i < count; ++i)
            if (Advance(&formats[produced]))
                ++produced;
        if (fetched)
            *fetched = produced;
        return produced == 0 ? S_FALSE : S_OK;
    }
    HRESULT Skip(ULONG count) override
    {
        for (ULONG i = 0; i < count; ++i)
            Advance(nullptr);
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_position = -1;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** clone) override
    {
        if (!clone)
            return E_POINTER;
        auto* copy = new Win32DragDataObjectEnumFormatEtc(m_data);
        copy->Skip(ULONG(m_position + 1));
        *clone = copy;
        return S_OK;
    }

private:
    ~Win32DragDataObjectEnumFormatEtc() override
    {
        delete m_names;
        m_data->Release();
    }

    // One step; whether it produced a format (written when asked).
    bool Advance(FORMATETC* out)
    {
        ++m_position;
        const LONG stored = LONG(m_data->m_container.GetCount());
        if (m_position < stored) {
            if (out) {
                *out = m_data->m_container.GetFormat(ULONG(m_position));
                out->ptd = nullptr;
            }
            return true;
        }
        if (!m_names)
            return false;
        if (m_position == stored)
            m_names->Start();
        else
            m_names->Next();
        if (m_names->IsDone())
            return false;
        const UINT format = Velk::System::Win32::ClipboardFormatFromName(m_names->GetValue());
        if (!format)
            return false;
        if (out)
            *out = FORMATETC{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return true;
    }

    Win32DragDataObject* m_data;
    FormatNamesIterator* m_names;
    LONG m_position = -1;
};

// Helper

CWin32DragDropHelper::~CWin32DragDropHelper()
{
    Revoke();
    m_sources.clear();
    m_targets.clear();
}

bool CWin32DragDropHelper::AddSource(IDragDropSource* source)
{
    if (!source)
        return false;
    m_sources.push_back(source);
    return true;
}

bool CWin32DragDropHelper::RemoveSource(IDragDropSource* source)
{
    auto it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it == m_sources.end())
        return false;
    m_sources.erase(it);
    if (m_current == source)
        m_current = nullptr;
    return true;
}

bool CWin32DragDropHelper::AddTarget(IDragDropTarget* target)
{
    if (!target)
        return false;
    m_targets.push_back(target);
    if (m_window && !m_dropTarget)
        Register();
    return true;
}

bool CWin32DragDropHelper::RemoveTarget(IDragDropTarget* target)
{
    auto it = std::find(m_targets.begin(), m_targets.end(), target);
    if (it == m_targets.end())
        return false;
    m_targets.erase(it);
    if (m_targets.empty())
        Revoke();
    return true;
}

HWND CWin32DragDropHelper::SetWindow(HWND window)
{
    const HWND previous = m_window;
    if (window == previous)
        return previous;
    Revoke();
    m_window = window;
    if (m_window && !m_targets.empty())
        Register();
    return previous;
}

void CWin32DragDropHelper::Register()
{
    OleInitialize(nullptr);
    m_dropTarget = new CWin32DropTarget(this);
    if (RegisterDragDrop(m_window, m_dropTarget) != S_OK) {
        m_dropTarget->Disconnect();
        m_dropTarget->Release();
        m_dropTarget = nullptr;
        OleUninitialize();
    }
}

void CWin32DragDropHelper::Revoke()
{
    if (!m_dropTarget)
        return;
    if (m_window && IsWindow(m_window))
        RevokeDragDrop(m_window);
    m_dropTarget->Disconnect();
    m_dropTarget->Release();
    m_dropTarget = nullptr;
    OleUninitialize();
}

IDragDropTarget* CWin32DragDropHelper::TargetAt(const C2DPoint& point)
{
    for (IDragDropTarget* target : m_targets)
        if (target->HitTest(point))
            return target;
    return nullptr;
}

bool CWin32DragDropHelper::OnMouseDown(const IMouseEvent& event)
{
    m_pressPoint = event.GetPosition();
    if (m_sources.empty() || !event.IsButtonDown(kButtonLeft))
        return false;
    m_current = nullptr;
    for (IDragDropSource* source : m_sources)
        if (source->CanStartDrag(m_pressPoint)) {
            m_current = source;
            break;
        }
    return m_current != nullptr;
}

bool CWin32DragDropHelper::OnMouseMove(const IMouseEvent& event)
{
    if (!m_current || !event.IsButtonDown(kButtonLeft))
        return false;
    const C2DPoint position = event.GetPosition();
    if (std::abs(position.x - m_pressPoint.x) <= GetSystemMetrics(SM_CXDRAG) / 2 &&
        std::abs(position.y - m_pressPoint.y) <= GetSystemMetrics(SM_CYDRAG) / 2)
        return false;
    IDragDropSource* source = m_current;
    const int allowed = source->BeginDrag(m_pressPoint, event);
    if (allowed == kDragDropNone)
        return false;
    auto* data = new Win32DragDataObject(source);
    auto* dropSource = new CWin32DropSource(this);
    OleInitialize(nullptr);
    IDragSourceHelper* helper = nullptr;
    if (CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                         reinterpret_cast<void**>(&helper)) != S_OK)
        helper = nullptr;
    if (helper) {
        IDragSourceHelper2* helper2 = nullptr;
        if (helper->QueryInterface(IID_IDragSourceHelper2, reinterpret_cast<void**>(&helper2)) == S_OK) {
            helper->Release();
            helper = helper2;
            helper2->SetFlags(DSH_ALLOWDROPDESCRIPTIONTEXT);
        }
        const double scale = Win32::GetWindowScaleFactor(m_window);
        if (Velk::Graphics::I2DGraphics* image = source->GetDragImage()) {
            Velk::Core::C2DSize size;
            image->GetSize(size);
            Velk::Graphics::CDIBBitmap bitmap(Velk::Core::C2DSize(int32_t(std::lround(size.width * scale)),
                                                                  int32_t(std::lround(size.height * scale))),
                                              32);
            bitmap.Clear();
            if (Velk::Graphics::IDrawSurface* surface = bitmap.CreateDrawSurface()) {
                surface->GetTransform().Scale(scale, scale);
                image->Draw(*surface);
                delete surface;
            }
            C2DPoint origin;
            source->GetDragImageOrigin(origin);
            const Velk::Core::C2DSize pixels = bitmap.GetSize();
            SHDRAGIMAGE dragImage{SIZE{pixels.width, pixels.height},
                                  POINT{position.x - origin.x, position.y - origin.y}, bitmap.GetNativeHandle(),
                                  GetSysColor(COLOR_WINDOW)};
            // On success the helper owns the bitmap, as the shell documents.
            if (dragImage.hbmpDragImage && helper->InitializeFromBitmap(&dragImage, data) == S_OK)
                bitmap.GetRecord()->TakeHandle();
        } else {
            const C2DPoint p = Win32::ScaleToWindow(m_window, position);
            POINT point{p.x, p.y};
            helper->InitializeFromWindow(m_window, &point, data);
        }
    }
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(data, dropSource, DWORD(allowed) & 7, &effect);
    if (helper)
        helper->Release();
    if (result == DRAGDROP_S_DROP)
        source->EndDrag(OperationOf(effect));
    else if (result == DRAGDROP_S_CANCEL)
        source->EndDrag(kDragDropNone);
    OleUninitialize();
    m_current = nullptr;
    dropSource->Release();
    data->Release();
    return true;
}

// Drop target

CWin32DragDropHelper::CWin32DropTarget::CWin32DropTarget(CWin32DragDropHelper* owner) : m_owner(owner)
{
    if (CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                         reinterpret_cast<void**>(&m_shellHelper)) != S_OK)
        m_shellHelper = nullptr;
}

CWin32DragDropHelper::CWin32DropTarget::~CWin32DropTarget()
{
    SetData(nullptr);
    if (m_shellHelper)
        m_shellHelper->Release();
}

void CWin32DragDropHelper::CWin32DropTarget::SetData(IDataObject* data)
{
    if (data)
        data->AddRef();
    if (m_data)
        m_data->Release();
    m_data = data;
}

C2DPoint CWin32DragDropHelper::CWin32DropTarget::ToWidget(POINTL point) const
{
    const HWND window = m_owner ? m_owner->m_window : nullptr;
    POINT p{point.x, point.y};
    ScreenToClient(window, &p);
    return Win32::ScaleFromWindow(window, C2DPoint(p.x, p.y));
}

int CWin32DragDropHelper::CWin32DropTarget::Switch(IDragDropTarget* target, Velk::System::IClipboard& clipboard,
                                                   const IMouseEvent& event, int allowed)
{
    if (target == m_current)
        return -1;
    if (m_current)
        m_current->DragLeave();
    m_current = target;
    return m_current ? m_current->DragEnter(clipboard, event, allowed) : kDragDropNone;
}

int CWin32DragDropHelper::CWin32DropTarget::Hover(DWORD keyState, POINTL point, int allowed, bool enter)
{
    if (!m_owner || !m_data)
        return kDragDropNone;
    const C2DPoint p = ToWidget(point);
    Win32DataObjectClipboard clipboard(m_data);
    CDragDropMouseEvent event(keyState, p);
    const int entered = Switch(m_owner->TargetAt(p), clipboard, event, allowed);
    if (entered >= 0)
        return entered;
    if (!m_current)
        return kDragDropNone;
    return enter ? m_current->DragEnter(clipboard, event, allowed) : m_current->DragOver(clipboard, event, allowed);
}

HRESULT CWin32DragDropHelper::CWin32DropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                                         DWORD* effect)
{
    SetData(data);
    const DWORD result = EffectOf(Hover(keyState, point, effect ? int(*effect & 7) : 0, true));
    if (effect)
        *effect = result;
    if (m_shellHelper) {
        POINT p{point.x, point.y};
        m_shellHelper->DragEnter(m_owner ? m_owner->m_window : nullptr, data, &p, result);
    }
    return S_OK;
}

HRESULT CWin32DragDropHelper::CWin32DropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    const DWORD result = EffectOf(Hover(keyState, point, effect ? int(*effect & 7) : 0, false));
    if (effect)
        *effect = result;
    if (m_shellHelper) {
        POINT p{point.x, point.y};
        m_shellHelper->DragOver(&p, result);
    }
    return S_OK;
}

HRESULT CWin32DragDropHelper::CWin32DropTarget::DragLeave()
{
    SetData(nullptr);
    if (m_current)
        m_current->DragLeave();
    m_current = nullptr;
    if (m_shellHelper)
        m_shellHelper->DragLeave();
    return S_OK;
}

HRESULT CWin32DragDropHelper::CWin32DropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    SetData(data);
    int operation = kDragDropNone;
    if (m_owner && m_data) {
        const int allowed = effect ? int(*effect & 7) : 0;
        const C2DPoint p = ToWidget(point);
        Win32DataObjectClipboard clipboard(m_data);
        CDragDropMouseEvent event(keyState, p);
        IDragDropTarget* under = m_owner->TargetAt(p);
        Switch(under, clipboard, event, allowed);
        int proposed = m_current ? m_current->QueryDrop(clipboard, event, allowed) : kDragDropNone;
        if (proposed == kDragDropNone)
            m_current = nullptr;
        // A target that proposed nothing still gets the drop, with nothing allowed.
        Switch(under, clipboard, event, proposed);
        operation = m_current ? m_current->Drop(clipboard, event, proposed) : kDragDropNone;
        m_current = nullptr;
    }
    if (effect)
        *effect = EffectOf(operation);
    if (m_shellHelper) {
        POINT p{point.x, point.y};
        m_shellHelper->Drop(data, &p, effect ? *effect : 0);
    }
    SetData(nullptr);
    return S_OK;
}

// Drop source

HRESULT CWin32DragDropHelper::CWin32DropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    return (keyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
}

HRESULT CWin32DragDropHelper::CWin32DropSource::GiveFeedback(DWORD effect)
{
    if (!m_owner || !m_owner->m_current)
        return DRAGDROP_S_USEDEFAULTCURSORS;
    return m_owner->m_current->GiveFeedback(OperationOf(effect)) ? S_OK : DRAGDROP_S_USEDEFAULTCURSORS;
}

// Data object

HRESULT CWin32DragDropHelper::Win32DragDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return DV_E_FORMATETC;
    if (m_container.Has(format))
        return m_container.GetData(format, medium);
    if (!(format->tymed & TYMED_HGLOBAL))
        return DV_E_TYMED;
    const std::string name = NameOf(format->cfFormat);
    if (!name.empty() && m_source) {
        // The source writes into this object; the container then answers.
        Win32DataObjectClipboard clipboard(this);
        m_source->SaveDataForType(clipboard, name.c_str());
    }
    if (!m_container.Has(format))
        return DV_E_CLIPFORMAT;
    return m_container.GetData(format, medium);
}

HRESULT CWin32DragDropHelper::Win32DragDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return STG_E_MEDIUMFULL;
}

HRESULT CWin32DragDropHelper::Win32DragDataObject::QueryGetData(FORMATETC* format)
{
    if (format && m_container.Has(format))
        return S_OK;
    if (!format)
        return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL))
        return DV_E_TYMED;
    const std::string name = NameOf(format->cfFormat);
    return !name.empty() && m_source && m_source->SupportsType(name.c_str()) ? S_OK : DV_E_CLIPFORMAT;
}

HRESULT CWin32DragDropHelper::Win32DragDataObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out)
{
    if (!in || !out)
        return E_INVALIDARG;
    *out = *in;
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT CWin32DragDropHelper::Win32DragDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    return m_container.SetData(format, medium, release);
}

HRESULT CWin32DragDropHelper::Win32DragDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = new Win32DragDataObjectEnumFormatEtc(this);
    return S_OK;
}

} // namespace Velk::GUI
