#pragma once

#include "core/clipboard/IClipboard.h"
#include "platform/win32/WinTypes.h"

namespace Velk::System {

// IClipboard on the system clipboard. Every operation opens it (with
// retries while another program holds it) and closes it again, except the
// formats iterator, which keeps it open until it is destroyed.
class CClipboard : public IClipboard
{
public:
    CClipboard() = default;
    ~CClipboard() override;
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    bool Clear() override;
    bool SetData(const void* bytes, int64_t size, const char* formatName) override;
    bool IsFormatAvailable(const char* formatName) override;
    uint32_t GetSequenceNumber() override;
    Velk::Core::IConstBuffer* GetData(const char* formatName) override;
    Velk::Containers::IConstValueIterator<const char*>* GetFormats() override;

    // The system format for a name: the two standard names, else the
    // registered format (0 when it cannot be had).
    static UINT GetFormatId(const char* formatName);
    // The name of a format (cut to 255 bytes); "" for other standard formats.
    static void GetFormatName(UINT format, char (&name)[256]);

    class CWin32ClipboardFormatsIter;

private:
    friend class CWin32ClipboardFormatsIter;
    bool Open();
    void Close();

    int m_openCount = 0;
};

} // namespace Velk::System
