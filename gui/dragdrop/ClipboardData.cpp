#include "gui/dragdrop/ClipboardData.h"

#include "core/win32/CUTF8Converter.h"
#include "platform/win32/WinOle.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Velk::GUI::Win32 {

namespace {

constexpr const char* kFileDrop = "Velk::Win32::CF_HDROP";
constexpr const char* kUnicodeText = "Velk::Win32::CF_UNICODETEXT";

// UTF-16 units of a block up to the first NUL or the block's end.
std::u16string UnitsOf(const uint8_t* bytes, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t c;
        std::memcpy(&c, bytes + i, 2);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

void AssignUTF8(const std::u16string& units, Velk::Core::CCharString& out)
{
    Velk::System::CUTF8Converter converter;
    const char* text = converter.ToUTF8(units.c_str());
    out = text ? text : "";
}

std::u16string ToUnits(const char* text)
{
    Velk::System::CUTF8Converter converter;
    const WCHAR* wide = converter.ToWide(text);
    return wide ? std::u16string(wide) : std::u16string();
}

} // namespace

const char* GetFileDropFormatName()
{
    return kFileDrop;
}

const char* GetUnicodeTextFormatName()
{
    return kUnicodeText;
}

bool HasFileDrop(Velk::System::IClipboard& clipboard)
{
    return clipboard.HasFormat(kFileDrop);
}

bool HasUnicodeText(Velk::System::IClipboard& clipboard)
{
    return clipboard.HasFormat(kUnicodeText);
}

bool ReadFileDrop(Velk::System::IClipboard& clipboard, Velk::Core::CCharString& path)
{
    std::unique_ptr<Velk::Core::IConstBuffer> buffer(clipboard.GetData(kFileDrop));
    if (!buffer)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(buffer->GetData());
    const size_t size = buffer->GetSize();
    if (!bytes || size < sizeof(DROPFILES))
        return false;
    DROPFILES header;
    std::memcpy(&header, bytes, sizeof(header));
    // The list must start inside the block and its first name end there.
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size)
        return false;
    const uint8_t* list = bytes + header.pFiles;
    const size_t left = size - header.pFiles;
    if (header.fWide) {
        const std::u16string name = UnitsOf(list, left);
        if ((name.size() + 1) * 2 > left)
            return false; // no terminator inside the block
        AssignUTF8(name, path);
        return true;
    }
    const void* end = std::memchr(list, 0, left);
    if (!end)
        return false;
    path = Velk::Core::CCharString(reinterpret_cast<const char*>(list));
    return true;
}

bool ReadUnicodeText(Velk::System::IClipboard& clipboard, Velk::Core::CCharString& text)
{
    std::unique_ptr<Velk::Core::IConstBuffer> buffer(clipboard.GetData(kUnicodeText));
    if (!buffer)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(buffer->GetData());
    const size_t size = buffer->GetSize();
    if (bytes && size >= 1)
        AssignUTF8(UnitsOf(bytes, size), text);
    return true;
}

bool WriteFileDrop(Velk::System::IClipboard& clipboard, const char* path)
{
    if (!path)
        return false;
    const std::u16string name = ToUnits(path);
    std::vector<uint8_t> block(2 * name.size() + 24, 0);
    const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + sizeof(header), name.data(), name.size() * 2);
    return clipboard.SetData(block.data(), int64_t(block.size()), kFileDrop);
}

bool WriteUnicodeText(Velk::System::IClipboard& clipboard, const char* text)
{
    if (!text)
        return false;
    const std::u16string units = ToUnits(text);
    return clipboard.SetData(units.c_str(), int64_t((units.size() + 1) * 2), kUnicodeText);
}

} // namespace Velk::GUI::Win32
