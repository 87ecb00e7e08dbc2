#include "core/clipboard/CClipboard.h"

#include "core/win32/CUTF8Converter.h"
#include "core/win32/Win32Services.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Sleep.h"

#include <cstring>
#include <mutex>
#include <new>

namespace Velk::System {

namespace {

constexpr int kOpenTries = 10;
constexpr DWORD kRetryPauseMs = 10;

// The clipboard's bytes, copied while the clipboard was open: the system's
// memory may change as soon as it is closed.
class CWin32GlobalDataBuffer : public Velk::Core::IConstBuffer
{
public:
    CWin32GlobalDataBuffer(unsigned char* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    ~CWin32GlobalDataBuffer() override { delete[] m_bytes; }

    const void* GetData() override { return m_bytes; }
    size_t GetSize() const override { return m_size; }

private:
    unsigned char* m_bytes;
    size_t m_size;
};

} // namespace

class CClipboard::CWin32ClipboardFormatsIter : public Velk::Containers::IConstValueIterator<const char*>
{
public:
    // Takes over one open of the clipboard.
    explicit CWin32ClipboardFormatsIter(CClipboard& clipboard) : m_clipboard(clipboard) { m_name[0] = 0; }
    ~CWin32ClipboardFormatsIter() override { m_clipboard.Close(); }

    bool IsDone() const override { return m_format == 0; }
    void Stop() override
    {
        m_format = 0;
        m_name[0] = 0;
    }
    void Start() override
    {
        m_format = 0;
        Next();
    }
    void Next() override
    {
        m_format = EnumClipboardFormats(m_format);
        GetFormatName(m_format, m_name);
    }
    const char* GetValue() const override { return m_name; }

private:
    UINT m_format = 0;
    char m_name[256];
    CClipboard& m_clipboard;
};

CClipboard::~CClipboard()
{
    if (m_openCount > 0)
        CloseClipboard();
}

bool CClipboard::Open()
{
    if (m_openCount == 0) {
        bool opened = OpenClipboard(nullptr) != FALSE;
        for (int attempt = 1; !opened && attempt < kOpenTries; ++attempt) {
            ::Sleep(kRetryPauseMs);
            opened = OpenClipboard(nullptr) != FALSE;
        }
        if (!opened)
            return false;
    }
    ++m_openCount;
    return true;
}

void CClipboard::Close()
{
    if (m_openCount > 0 && --m_openCount == 0)
        CloseClipboard();
}

UINT CClipboard::GetFormatId(const char* formatName)
{
    if (!formatName || !*formatName)
        return 0;
    if (std::strcmp(formatName, Velk::Win32::GetUnicodeTextFormatName()) == 0)
        return CF_UNICODETEXT;
    if (std::strcmp(formatName, Velk::Win32::GetFileDropFormatName()) == 0)
        return CF_HDROP;
    CUTF8Converter converter;
    const WCHAR* wide = converter.ToWide(formatName);
    return wide ? RegisterClipboardFormatW(wide) : 0;
}

void CClipboard::GetFormatName(UINT format, char (&name)[256])
{
    name[0] = 0;
    if (format == CF_UNICODETEXT) {
        std::strcpy(name, Velk::Win32::GetUnicodeTextFormatName());
        return;
    }
    if (format == CF_HDROP) {
        std::strcpy(name, Velk::Win32::GetFileDropFormatName());
        return;
    }
    WCHAR wide[256];
    if (GetClipboardFormatNameW(format, wide, 256) <= 0)
        return;
    CUTF8Converter converter;
    const char* text = converter.ToUTF8(wide);
    if (!text)
        return;
    // Cut at 255 bytes without splitting a UTF-8 sequence.
    size_t n = std::strlen(text);
    if (n > 255) {
        n = 255;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(name, text, n);
    name[n] = 0;
}

bool CClipboard::Clear()
{
    if (!Open())
        return false;
    const bool ok = EmptyClipboard() != FALSE;
    Close();
    return ok;
}

bool CClipboard::SetData(const void* bytes, int64_t size, const char* formatName)
{
    if (!bytes || size <= 0)
        return false;
    if (!Open())
        return false;
    bool ok = false;
    const UINT format = GetFormatId(formatName);
    if (format != 0) {
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(size))) {
            std::memcpy(GlobalLock(memory), bytes, size_t(size));
            GlobalUnlock(memory);
            ok = SetClipboardData(format, memory) != nullptr;
            if (!ok)
                GlobalFree(memory);
        }
    }
    Close();
    return ok;
}

bool CClipboard::IsFormatAvailable(const char* formatName)
{
    if (!formatName || !Open())
        return false;
    const UINT format = GetFormatId(formatName);
    const bool available = format != 0 && IsClipboardFormatAvailable(format);
    Close();
    return available;
}

uint32_t CClipboard::GetSequenceNumber()
{
    return GetClipboardSequenceNumber();
}

Velk::Core::IConstBuffer* CClipboard::GetData(const char* formatName)
{
    if (!Open())
        return nullptr;
    Velk::Core::IConstBuffer* result = nullptr;
    const UINT format = GetFormatId(formatName);
    if (HANDLE memory = format ? GetClipboardData(format) : nullptr) {
        const SIZE_T size = GlobalSize(memory);
        const void* source = GlobalLock(memory);
        auto* copy = new (std::nothrow) unsigned char[size > 0 ? size : 1];
        if (source && copy) {
            std::memcpy(copy, source, size);
            result = new (std::nothrow) CWin32GlobalDataBuffer(copy, size);
        }
        if (!result)
            delete[] copy;
        if (source)
            GlobalUnlock(memory);
    }
    Close();
    return result;
}

Velk::Containers::IConstValueIterator<const char*>* CClipboard::GetFormats()
{
    if (!Open())
        return nullptr;
    auto* iterator = new (std::nothrow) CWin32ClipboardFormatsIter(*this);
    if (!iterator)
        Close();
    return iterator;
}

IClipboard& GetSystemClipboard()
{
    static CClipboard clipboard;
    return clipboard;
}

} // namespace Velk::System
