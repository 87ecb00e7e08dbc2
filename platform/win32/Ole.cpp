// OLE basics: initialisation counts, task memory, media, the shell's
// drag-image helper (which records what it is asked) and the data objects
// tests make.
#include "platform/win32/Clipboard.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinOle.h"
#include "platform/win32/internal/Queues.h"
#include "platform/runtime/PlatformLocks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace Velk::Platform::Detail {
thread_local int t_oleInitialized = 0;
}

using namespace Velk::Platform::Detail;

namespace {

std::atomic<bool> g_helperAvailable{true};
Velk::Platform::CPlatformMutex g_helperLogLock;

std::vector<std::string>& HelperLog()
{
    static auto* log = new std::vector<std::string>;
    return *log;
}

void Log(const std::string& line)
{
    std::lock_guard guard(g_helperLogLock);
    HelperLog().push_back(line);
}

// The shell's drag-image helper: one object with the target and source sides.
class CDragImageHelper final : public IDropTargetHelper, public IDragSourceHelper2
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDropTargetHelper)
            *object = static_cast<IDropTargetHelper*>(this);
        else if (iid == IID_IDragSourceHelper || iid == IID_IDragSourceHelper2)
            *object = static_cast<IDragSourceHelper2*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        const ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

    HRESULT DragEnter(HWND, IDataObject*, POINT* p, DWORD effect) override
    {
        Log("DragEnter " + Point(p) + " effect " + std::to_string(effect));
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        Log("DragLeave");
        return S_OK;
    }
    HRESULT DragOver(POINT* p, DWORD effect) override
    {
        Log("DragOver " + Point(p) + " effect " + std::to_string(effect));
        return S_OK;
    }
    HRESULT Drop(IDataObject*, POINT* p, DWORD effect) override
    {
        Log("Drop " + Point(p) + " effect " + std::to_string(effect));
        return S_OK;
    }
    HRESULT Show(BOOL show) override
    {
        Log(std::string("Show ") + (show ? "1" : "0"));
        return S_OK;
    }
    HRESULT InitializeFromBitmap(SHDRAGIMAGE* image, IDataObject*) override
    {
        if (!image)
            return E_INVALIDARG;
        Log("InitializeFromBitmap " + std::to_string(image->sizeDragImage.cx) + "x" +
            std::to_string(image->sizeDragImage.cy) + " at " + std::to_string(image->ptOffset.x) + "," +
            std::to_string(image->ptOffset.y));
        // The helper owns the bitmap from here on (it frees it when done).
        DeleteObject(image->hbmpDragImage);
        return S_OK;
    }
    HRESULT InitializeFromWindow(HWND, POINT* p, IDataObject*) override
    {
        Log("InitializeFromWindow " + Point(p));
        return S_OK;
    }
    HRESULT SetFlags(DWORD flags) override
    {
        Log("SetFlags " + std::to_string(flags));
        return S_OK;
    }

private:
    ~CDragImageHelper() = default;

    static std::string Point(const POINT* p) { return p ? std::to_string(p->x) + "," + std::to_string(p->y) : "-"; }

    std::atomic<ULONG> m_count{1};
};

// Copies of global memory blocks under clipboard formats.
class CTestDataObject final : public TUnknownObject<IDataObject, IID_IDataObject>
{
public:
    void Add(UINT format, const std::vector<uint8_t>& bytes)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!block)
            return;
        if (!bytes.empty()) {
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
            GlobalUnlock(block);
        }
        m_entries.push_back({CLIPFORMAT(format), block});
    }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        const HRESULT found = QueryGetData(format);
        if (found != S_OK)
            return found;
        for (const auto& [f, block] : m_entries)
            if (f == format->cfFormat) {
                medium->tymed = TYMED_HGLOBAL;
                medium->hGlobal = OleDuplicateData(block, f, 0);
                medium->pUnkForRelease = nullptr;
                return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
            }
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (!format)
            return E_INVALIDARG;
        if (!(format->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        for (const auto& entry : m_entries)
            if (entry.first == format->cfFormat)
                return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override
    {
        if (!format || !medium || medium->tymed != TYMED_HGLOBAL)
            return E_INVALIDARG;
        HGLOBAL block = release ? medium->hGlobal : OleDuplicateData(medium->hGlobal, format->cfFormat, 0);
        m_entries.push_back({format->cfFormat, block});
        return S_OK;
    }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    std::vector<CLIPFORMAT> Formats() const
    {
        std::vector<CLIPFORMAT> list;
        for (const auto& entry : m_entries)
            list.push_back(entry.first);
        return list;
    }

private:
    ~CTestDataObject() override
    {
        for (const auto& entry : m_entries)
            GlobalFree(entry.second);
    }

    std::vector<std::pair<CLIPFORMAT, HGLOBAL>> m_entries;
};

class CFormatList final : public TUnknownObject<IEnumFORMATETC, IID_IEnumFORMATETC>
{
public:
    CFormatList(std::vector<CLIPFORMAT> formats, ULONG position) : m_formats(std::move(formats)), m_position(position) {}
    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override
    {
        if (!formats)
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_position < m_formats.size())
            formats[n++] = FORMATETC{m_formats[m_position++], nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        m_position = ULONG(std::min<size_t>(m_formats.size(), size_t(m_position) + count));
        return m_position < m_formats.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** clone) override
    {
        if (!clone)
            return E_POINTER;
        *clone = new CFormatList(m_formats, m_position);
        return S_OK;
    }

private:
    ~CFormatList() override = default;

    std::vector<CLIPFORMAT> m_formats;
    ULONG m_position;
};

HRESULT CTestDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    *enumerator = new CFormatList(Formats(), 0);
    return S_OK;
}

} // namespace

HRESULT OleInitialize(void*)
{
    return t_oleInitialized++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize()
{
    if (t_oleInitialized > 0)
        --t_oleInitialized;
}

HRESULT CoInitialize(void* reserved)
{
    return OleInitialize(reserved);
}

void CoUninitialize()
{
    OleUninitialize();
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return E_INVALIDARG;
    if (!(clsid == CLSID_DragDropHelper) || !g_helperAvailable.load())
        return REGDB_E_CLASSNOTREG;
    auto* helper = new CDragImageHelper;
    const HRESULT hr = helper->QueryInterface(iid, object);
    static_cast<IDropTargetHelper*>(helper)->Release();
    return hr;
}

void* CoTaskMemAlloc(SIZE_T bytes)
{
    return std::malloc(bytes ? bytes : 1);
}

void* CoTaskMemRealloc(void* memory, SIZE_T bytes)
{
    return std::realloc(memory, bytes ? bytes : 1);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT)
{
    if (!source)
        return nullptr;
    if (format == CF_BITMAP) {
        // A bitmap is copied through a blit of its pixels.
        BITMAP bm{};
        if (!GetObjectW(source, sizeof(bm), &bm))
            return nullptr;
        HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
        HBITMAP copy = CreateCompatibleBitmap(from, bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
        HGDIOBJ a = SelectObject(from, source), b = SelectObject(to, copy);
        BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight, from, 0, 0, SRCCOPY);
        SelectObject(from, a);
        SelectObject(to, b);
        DeleteDC(from);
        DeleteDC(to);
        return copy;
    }
    const SIZE_T size = GlobalSize(source);
    void* bytes = GlobalLock(source);
    if (!bytes && size)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy && size) {
        std::memcpy(GlobalLock(copy), bytes, size);
        GlobalUnlock(copy);
    }
    GlobalUnlock(source);
    return copy;
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else {
        switch (medium->tymed) {
        case TYMED_HGLOBAL: GlobalFree(medium->hGlobal); break;
        case TYMED_GDI: DeleteObject(medium->hBitmap); break;
        case TYMED_FILE: CoTaskMemFree(medium->lpszFileName); break;
        case TYMED_ISTREAM:
            if (medium->pstm)
                medium->pstm->Release();
            break;
        case TYMED_ISTORAGE:
            if (medium->pstg)
                medium->pstg->Release();
            break;
        default: break;
        }
    }
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

namespace Velk::Platform::Test {

IDataObject* CreateDataObject(const std::vector<std::pair<UINT, std::vector<uint8_t>>>& formats)
{
    auto* data = new CTestDataObject;
    for (const auto& [format, bytes] : formats)
        data->Add(format, bytes);
    return data;
}

void SetDragImageHelperAvailable(bool available)
{
    g_helperAvailable.store(available);
}

std::vector<std::string> GetDragImageHelperCalls()
{
    std::lock_guard guard(g_helperLogLock);
    return HelperLog();
}

void ClearDragImageHelperCalls()
{
    std::lock_guard guard(g_helperLogLock);
    HelperLog().clear();
}

} // namespace Velk::Platform::Test
