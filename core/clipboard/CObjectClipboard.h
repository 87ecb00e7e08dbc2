#pragma once

#include "core/clipboard/IObjectClipboard.h"

namespace Velk::Core {
class CCharString;
}

namespace Velk::System {
class IClipboard;
}

namespace Velk::Serialization {

class CObjectClipboard : public IObjectClipboard
{
public:
    // The clipboard is not owned; by default the system clipboard.
    CObjectClipboard();
    explicit CObjectClipboard(Velk::System::IClipboard& clipboard);
    ~CObjectClipboard() override = default;

    bool Clear() override;
    bool CopyObject(const ISerialize& object, const char* type, const char* category) override;
    bool CopyTypedObject(const ITypeSerializable& object, const char* type, const char* category) override;
    bool CanPaste(const char* type, const char* category) override;
    bool CanPasteTyped(const char* interfaceId, const char* category) override;
    bool PasteObject(IDeSerialize& target, const char* type, const char* category) override;
    void* CreatePastedObject(const char* interfaceId, const char* category) override;

private:
    bool Copy(const ISerialize& object, const char* dataType, const char* type, const char* category);

    Velk::System::IClipboard& m_clipboard;
};

// "_CorvanelAudio_-[" + category + "]-" + type; a null part adds nothing.
void MakeClipboardFormatName(const char* type, const char* category, Velk::Core::CCharString& result);
// The type part of an object format name (pointing into formatName), or null
// when it is not one or its category differs from a non-null category.
const char* GetClipboardFormatType(const char* formatName, const char* category);
bool IsObjectClipboardFormat(const char* formatName, const char* category);
// With a type: the format's type equals it, or names a class registered for
// it as an interface. Without: IsObjectClipboardFormat.
bool ClipboardFormatMatches(const char* formatName, const char* type, const char* category);

} // namespace Velk::Serialization
