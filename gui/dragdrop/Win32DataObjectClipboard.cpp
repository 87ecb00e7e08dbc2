#include "gui/dragdrop/Win32DataObjectClipboard.h"

#include "core/clipboard/ClipboardFormats.h"

#include <cstring>

namespace Velk::GUI {

namespace {

FORMATETC GlobalFormat(UINT format)
{
    return FORMATETC{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

bool SameFormat(const FORMATETC& a, const FORMATETC& b)
{
    return a.cfFormat == b.cfFormat && a.dwAspect == b.dwAspect && a.lindex == b.lindex;
}

WCHAR* CopyFileName(const WCHAR* name)
{
    if (!name)
        return nullptr;
    size_t n = 0;
    while (name[n])
        ++n;
    auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, name, (n + 1) * sizeof(WCHAR));
    return copy;
}

DVTARGETDEVICE* CopyTargetDevice(const DVTARGETDEVICE* device)
{
    if (!device || device->tdSize < sizeof(DVTARGETDEVICE))
        return nullptr;
    auto* copy = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(device->tdSize));
    if (copy)
        std::memcpy(copy, device, device->tdSize);
    return copy;
}

} // namespace

HRESULT CopyMedium(STGMEDIUM& to, const STGMEDIUM& from, CLIPFORMAT format)
{
    to = STGMEDIUM{};
    to.tymed = from.tymed;
    switch (from.tymed) {
    case TYMED_HGLOBAL:
        to.hGlobal = OleDuplicateData(from.hGlobal, format, 0);
        if (!to.hGlobal && from.hGlobal)
            return E_OUTOFMEMORY;
        break;
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        to.hBitmap = static_cast<HBITMAP>(OleDuplicateData(from.hBitmap, CF_BITMAP, 0));
        break;
    case TYMED_FILE: to.lpszFileName = CopyFileName(from.lpszFileName); break;
    case TYMED_ISTREAM:
        to.pstm = from.pstm;
        if (to.pstm)
            to.pstm->AddRef();
        break;
    case TYMED_ISTORAGE:
        to.pstg = from.pstg;
        if (to.pstg)
            to.pstg->AddRef();
        break;
    default: break;
    }
    to.pUnkForRelease = from.pUnkForRelease;
    if (to.pUnkForRelease)
        to.pUnkForRelease->AddRef();
    return S_OK;
}

Win32DataObjectClipboard::Win32DataObjectClipboard(IDataObject* data) : m_data(data)
{
    if (m_data)
        m_data->AddRef();
}

Win32DataObjectClipboard::~Win32DataObjectClipboard()
{
    if (m_data)
        m_data->Release();
}

bool Win32DataObjectClipboard::SetData(const void* bytes, int64_t size, const char* formatName)
{
    const UINT format = Velk::System::Win32::ClipboardFormatFromName(formatName);
    if (!format || !m_data || size < 0 || (size > 0 && !bytes) || uint64_t(size) > SIZE_MAX / 2)
        return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(size));
    if (!block)
        return false;
    if (size > 0) {
        std::memcpy(GlobalLock(block), bytes, size_t(size));
        GlobalUnlock(block);
    }
    FORMATETC f = GlobalFormat(format);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    if (m_data->SetData(&f, &medium, TRUE) == S_OK)
        return true;
    GlobalFree(block);
    return false;
}

bool Win32DataObjectClipboard::IsFormatAvailable(const char* formatName)
{
    const UINT format = Velk::System::Win32::ClipboardFormatFromName(formatName);
    if (!format || !m_data)
        return false;
    FORMATETC f = GlobalFormat(format);
    return m_data->QueryGetData(&f) == S_OK;
}

Velk::Core::IConstBuffer* Win32DataObjectClipboard::GetData(const char* formatName)
{
    const UINT format = Velk::System::Win32::ClipboardFormatFromName(formatName);
    if (!format || !m_data)
        return nullptr;
    FORMATETC f = GlobalFormat(format);
    STGMEDIUM medium{};
    if (FAILED(m_data->GetData(&f, &medium)))
        return nullptr;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal)
        return new CWin32OwnedGlobalDataBuffer(medium.hGlobal, medium.pUnkForRelease);
    ReleaseStgMedium(&medium);
    return nullptr;
}

Velk::Containers::IConstValueIterator<const char*>* Win32DataObjectClipboard::GetFormats()
{
    return new Win32DataObjectFormatsIter(m_data);
}

CWin32OwnedGlobalDataBuffer::~CWin32OwnedGlobalDataBuffer()
{
    if (m_locked)
        GlobalUnlock(m_memory);
    if (m_release)
        m_release->Release();
    else
        GlobalFree(m_memory);
}

const void* CWin32OwnedGlobalDataBuffer::GetData()
{
    if (!m_locked)
        m_locked = GlobalLock(m_memory);
    return m_locked;
}

Win32DataObjectFormatsIter::Win32DataObjectFormatsIter(IDataObject* data) : m_data(data)
{
    if (m_data)
        m_data->AddRef();
}

Win32DataObjectFormatsIter::~Win32DataObjectFormatsIter()
{
    Stop();
    if (m_data)
        m_data->Release();
}

void Win32DataObjectFormatsIter::Stop()
{
    if (m_enumerator)
        m_enumerator->Release();
    m_enumerator = nullptr;
    m_name[0] = 0;
}

void Win32DataObjectFormatsIter::Start()
{
    if (!m_enumerator) {
        if (!m_data || FAILED(m_data->EnumFormatEtc(DATADIR_GET, &m_enumerator)))
            m_enumerator = nullptr;
    } else {
        m_enumerator->Reset();
    }
    Next();
}

void Win32DataObjectFormatsIter::Next()
{
    if (!m_enumerator)
        return;
    FORMATETC f{};
    ULONG fetched = 0;
    if (m_enumerator->Next(1, &f, &fetched) != S_OK || fetched == 0) {
        Stop();
        return;
    }
    if (f.ptd)
        CoTaskMemFree(f.ptd);
    Velk::System::Win32::ClipboardFormatToName(f.cfFormat, m_name, sizeof(m_name));
}

CGenericDataObjectContainer::~CGenericDataObjectContainer()
{
    for (ULONG i = 0; i < m_count; ++i) {
        CoTaskMemFree(m_entries[i].format.ptd);
        ReleaseStgMedium(&m_entries[i].medium);
    }
    CoTaskMemFree(m_entries);
}

bool CGenericDataObjectContainer::Has(const FORMATETC* format) const
{
    return format && QueryGetData(format) == S_OK;
}

HRESULT CGenericDataObjectContainer::GetData(const FORMATETC* format, STGMEDIUM* medium) const
{
    if (!format)
        return E_INVALIDARG;
    if (!medium)
        return E_POINTER;
    medium->hGlobal = nullptr;
    for (ULONG i = 0; i < m_count; ++i) {
        const CEntry& entry = m_entries[i];
        if (!SameFormat(entry.format, *format))
            continue;
        if (!(entry.medium.tymed & format->tymed))
            return DV_E_TYMED;
        return CopyMedium(*medium, entry.medium, entry.format.cfFormat);
    }
    return DV_E_FORMATETC;
}

HRESULT CGenericDataObjectContainer::QueryGetData(const FORMATETC* format) const
{
    if (!format)
        return E_INVALIDARG;
    if (!(format->dwAspect & DVASPECT_CONTENT))
        return DV_E_DVASPECT;
    if (m_count == 0)
        return DV_E_TYMED;
    bool mediumMatched = false;
    for (ULONG i = 0; i < m_count; ++i)
        if (m_entries[i].medium.tymed & format->tymed) {
            if (m_entries[i].format.cfFormat == format->cfFormat)
                return S_OK;
            mediumMatched = true;
        }
    return mediumMatched ? DV_E_CLIPFORMAT : DV_E_TYMED;
}

HRESULT CGenericDataObjectContainer::SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    if (!format || !medium)
        return E_INVALIDARG;
    CEntry* entry = nullptr;
    for (ULONG i = 0; i < m_count && !entry; ++i)
        if (SameFormat(m_entries[i].format, *format))
            entry = &m_entries[i];
    if (entry) {
        CoTaskMemFree(entry->format.ptd);
        ReleaseStgMedium(&entry->medium);
    } else {
        auto* grown = static_cast<CEntry*>(CoTaskMemRealloc(m_entries, sizeof(CEntry) * (m_count + 1)));
        if (!grown)
            return E_OUTOFMEMORY;
        m_entries = grown;
        entry = &m_entries[m_count++];
    }
    entry->format = *format;
    entry->format.ptd = CopyTargetDevice(format->ptd);
    if (release) {
        entry->medium = *medium;
        return S_OK;
    }
    return CopyMedium(entry->medium, *medium, format->cfFormat);
}

} // namespace Velk::GUI
