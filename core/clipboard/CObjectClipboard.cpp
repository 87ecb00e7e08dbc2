#include "core/clipboard/CObjectClipboard.h"

#include "core/clipboard/IClipboard.h"
#include "core/containers/CCharString.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/ISerialize.h"

#include <cstring>
#include <memory>

namespace Velk::Serialization {

namespace {

constexpr const char* kPrefix = "_CorvanelAudio_-[";
constexpr const char* kTypeMark = "]-";

using FormatsIterator = Velk::Containers::IConstValueIterator<const char*>;

// Reads a format's data and parses it; false when either fails.
bool LoadFormat(Velk::System::IClipboard& clipboard, const char* formatName, CXmlDataObject& document)
{
    std::unique_ptr<Velk::Core::IConstBuffer> buffer(clipboard.GetData(formatName));
    if (!buffer)
        return false;
    const auto* text = static_cast<const char*>(buffer->GetData());
    if (!text)
        return false;
    const size_t size = buffer->GetSize();
    const void* nul = std::memchr(text, 0, size);
    const size_t length = nul ? size_t(static_cast<const char*>(nul) - text) : size;
    return document.Parse(text, length);
}

// The string "DataType" of a format's document, or empty.
Velk::Core::CCharString ReadDataType(Velk::System::IClipboard& clipboard, const char* formatName)
{
    Velk::Core::CCharString result;
    CXmlDataObject document("ClipboardData");
    char* dataType = nullptr;
    if (LoadFormat(clipboard, formatName, document) && document.ReadString("DataType", &dataType))
        result.Adopt(dataType);
    return result;
}

// The first offered format that match accepts, or empty. The iterator lets the
// clipboard go before the caller reads any data.
template <class Match>
Velk::Core::CCharString FindFormat(Velk::System::IClipboard& clipboard, Match&& match)
{
    Velk::Core::CCharString found;
    std::unique_ptr<FormatsIterator> formats(clipboard.GetFormats());
    if (!formats)
        return found;
    for (formats->Start(); !formats->IsDone(); formats->Next()) {
        if (match(formats->GetValue())) {
            found = formats->GetValue();
            break;
        }
    }
    return found;
}

} // namespace

void MakeClipboardFormatName(const char* type, const char* category, Velk::Core::CCharString& result)
{
    result = kPrefix;
    if (category)
        result.Append(category);
    result.Append(kTypeMark);
    if (type)
        result.Append(type);
}

const char* GetClipboardFormatType(const char* formatName, const char* category)
{
    if (!formatName)
        return nullptr;
    const size_t prefixLength = std::strlen(kPrefix);
    if (std::strncmp(formatName, kPrefix, prefixLength) != 0)
        return nullptr;
    const char* categoryStart = formatName + prefixLength;
    const char* mark = std::strstr(categoryStart, kTypeMark);
    if (!mark)
        return nullptr;
    if (category && (size_t(mark - categoryStart) != std::strlen(category) ||
                     std::strncmp(categoryStart, category, size_t(mark - categoryStart)) != 0))
        return nullptr;
    return mark + std::strlen(kTypeMark);
}

bool IsObjectClipboardFormat(const char* formatName, const char* category)
{
    return GetClipboardFormatType(formatName, category) != nullptr;
}

bool ClipboardFormatMatches(const char* formatName, const char* type, const char* category)
{
    if (!type)
        return IsObjectClipboardFormat(formatName, category);
    const char* formatType = GetClipboardFormatType(formatName, category);
    if (!formatType)
        return false;
    return std::strcmp(formatType, type) == 0 || Velk::Runtime::IsFactoryRegistered(formatType, type);
}

CObjectClipboard::CObjectClipboard()
    : m_clipboard(Velk::System::GetSystemClipboard())
{
}

CObjectClipboard::CObjectClipboard(Velk::System::IClipboard& clipboard)
    : m_clipboard(clipboard)
{
}

bool CObjectClipboard::Clear()
{
    return m_clipboard.Clear();
}

bool CObjectClipboard::Copy(const ISerialize& object, const char* dataType, const char* type, const char* category)
{
    try {
        Velk::Core::CCharString formatName;
        MakeClipboardFormatName(type, category, formatName);
        CXmlDataObject document("ClipboardData", 0);
        if (dataType && !document.WriteString("DataType", dataType))
            return false;
        if (!document.WriteObject("Data", object))
            return false;
        char* text = nullptr;
        if (!document.ToString(&text) || !text)
            return false;
        const std::unique_ptr<char[]> owned(text);
        return m_clipboard.SetData(text, int64_t(std::strlen(text)) + 1, formatName.GetString());
    } catch (...) {
        return false;
    }
}

bool CObjectClipboard::CopyObject(const ISerialize& object, const char* type, const char* category)
{
    return Copy(object, nullptr, type, category);
}

bool CObjectClipboard::CopyTypedObject(const ITypeSerializable& object, const char* type, const char* category)
{
    const char* typeId = object.GetTypeId();
    // A typed copy always carries "DataType", empty when the object names no type.
    return Copy(object, typeId ? typeId : "", type ? type : typeId, category);
}

bool CObjectClipboard::CanPaste(const char* type, const char* category)
{
    std::unique_ptr<FormatsIterator> formats(m_clipboard.GetFormats());
    if (!formats)
        return false;
    for (formats->Start(); !formats->IsDone(); formats->Next())
        if (ClipboardFormatMatches(formats->GetValue(), type, category))
            return true;
    return false;
}

bool CObjectClipboard::CanPasteTyped(const char* interfaceId, const char* category)
{
    try {
        Velk::Core::CCharString decidingFormat;
        {
            std::unique_ptr<FormatsIterator> formats(m_clipboard.GetFormats());
            if (!formats)
                return false;
            for (formats->Start(); !formats->IsDone(); formats->Next()) {
                const char* formatType = GetClipboardFormatType(formats->GetValue(), category);
                if (!formatType)
                    continue;
                if (Velk::Runtime::IsFactoryRegistered(formatType, interfaceId))
                    return true;
                if (interfaceId && std::strcmp(formatType, interfaceId) == 0) {
                    decidingFormat = formats->GetValue();
                    break;
                }
            }
        }
        // Read after the iterator has let the clipboard go.
        if (decidingFormat.IsEmpty())
            return false;
        const Velk::Core::CCharString dataType = ReadDataType(m_clipboard, decidingFormat.GetString());
        return !dataType.IsEmpty() && Velk::Runtime::IsFactoryRegistered(dataType.GetString(), interfaceId);
    } catch (...) {
        return false;
    }
}

bool CObjectClipboard::PasteObject(IDeSerialize& target, const char* type, const char* category)
{
    try {
        const Velk::Core::CCharString formatName = FindFormat(
            m_clipboard, [&](const char* format) { return ClipboardFormatMatches(format, type, category); });
        if (formatName.IsEmpty())
            return false;
        CXmlDataObject document("ClipboardData");
        if (!LoadFormat(m_clipboard, formatName.GetString(), document))
            return false;
        return document.ReadObject("Data", target);
    } catch (...) {
        return false;
    }
}

void* CObjectClipboard::CreatePastedObject(const char* interfaceId, const char* category)
{
    try {
        const Velk::Core::CCharString formatName = FindFormat(m_clipboard, [&](const char* format) {
            const char* formatType = GetClipboardFormatType(format, category);
            return formatType && ((interfaceId && std::strcmp(formatType, interfaceId) == 0) ||
                                  Velk::Runtime::IsFactoryRegistered(formatType, interfaceId));
        });
        if (formatName.IsEmpty())
            return nullptr;
        const Velk::Core::CCharString dataType = ReadDataType(m_clipboard, formatName.GetString());
        if (dataType.IsEmpty())
            return nullptr;
        return Velk::Runtime::CreateObject(dataType.GetString(), interfaceId);
    } catch (...) {
        return nullptr;
    }
}

} // namespace Velk::Serialization
