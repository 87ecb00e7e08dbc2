#pragma once

// The clipboard view of an OLE data object, and the container that keeps
// what other code (the shell's drag-image machinery) puts into one.
#include "core/clipboard/IClipboard.h"
#include "platform/win32/WinOle.h"

namespace Velk::GUI {

class Win32DataObjectClipboard : public Velk::System::IClipboard
{
public:
    // Takes a reference of its own.
    explicit Win32DataObjectClipboard(IDataObject* data);
    ~Win32DataObjectClipboard() override;
    Win32DataObjectClipboard(const Win32DataObjectClipboard&) = delete;
    Win32DataObjectClipboard& operator=(const Win32DataObjectClipboard&) = delete;

    // A data object is not emptied.
    bool Clear() override { return false; }
    bool SetData(const void* bytes, int64_t size, const char* formatName) override;
    bool IsFormatAvailable(const char* formatName) override;
    // -1: data objects have no sequence.
    uint32_t GetSequenceNumber() override { return uint32_t(-1); }
    Velk::Core::IConstBuffer* GetData(const char* formatName) override;
    Velk::Containers::IConstValueIterator<const char*>* GetFormats() override;

private:
    IDataObject* m_data;
};

// Global memory handed over with its medium's release object.
class CWin32OwnedGlobalDataBuffer : public Velk::Core::IConstBuffer
{
public:
    CWin32OwnedGlobalDataBuffer(HGLOBAL memory, IUnknown* release) : m_memory(memory), m_release(release) {}
    ~CWin32OwnedGlobalDataBuffer() override;
    CWin32OwnedGlobalDataBuffer(const CWin32OwnedGlobalDataBuffer&) = delete;
    CWin32OwnedGlobalDataBuffer& operator=(const CWin32OwnedGlobalDataBuffer&) = delete;

    const void* GetData() override;
    size_t GetSize() const override { return GlobalSize(m_memory); }

private:
    HGLOBAL m_memory;
    void* m_locked = nullptr;
    IUnknown* m_release;
};

class Win32DataObjectFormatsIter : public Velk::Containers::IConstValueIterator<const char*>
{
public:
    explicit Win32DataObjectFormatsIter(IDataObject* data);
    ~Win32DataObjectFormatsIter() override;
    Win32DataObjectFormatsIter(const Win32DataObjectFormatsIter&) = delete;
    Win32DataObjectFormatsIter& operator=(const Win32DataObjectFormatsIter&) = delete;

    bool IsDone() const override { return m_enumerator == nullptr; }
    void Stop() override;
    void Start() override;
    void Next() override;
    const char* GetValue() const override { return m_name; }

private:
    IEnumFORMATETC* m_enumerator = nullptr;
    char m_name[256] = {};
    IDataObject* m_data;
};

// FORMATETC and medium pairs in task memory.
class CGenericDataObjectContainer
{
public:
    CGenericDataObjectContainer() = default;
    ~CGenericDataObjectContainer();
    CGenericDataObjectContainer(const CGenericDataObjectContainer&) = delete;
    CGenericDataObjectContainer& operator=(const CGenericDataObjectContainer&) = delete;

    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) const;
    HRESULT QueryGetData(const FORMATETC* format) const;
    HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release);
    bool Has(const FORMATETC* format) const;
    ULONG GetCount() const { return m_count; }
    const FORMATETC& GetFormat(ULONG index) const { return m_entries[index].format; }

private:
    struct CEntry
    {
        FORMATETC format;
        STGMEDIUM medium;
    };

    CEntry* m_entries = nullptr;
    ULONG m_count = 0;
};

// A copy of a medium (global memory, file and GDI handles duplicated; streams
// and storages shared).
HRESULT CopyMedium(STGMEDIUM& to, const STGMEDIUM& from, CLIPFORMAT format);

} // namespace Velk::GUI
