#pragma once

namespace Velk::Serialization {

class ISerialize;
class IDeSerialize;
class ITypeSerializable;

// Copies serializable objects to a clipboard as XML text under private
// formats named "_CorvanelAudio_-[" + category + "]-" + type, and pastes them
// back. A null category matches any category; a null type in CanPaste and
// PasteObject matches any type.
class IObjectClipboard
{
public:
    virtual bool Clear() = 0;
    virtual bool CopyObject(const ISerialize& object, const char* type, const char* category) = 0;
    // Also records the object's type id ("DataType"); a null type uses it.
    virtual bool CopyTypedObject(const ITypeSerializable& object, const char* type, const char* category) = 0;
    virtual bool CanPaste(const char* type, const char* category) = 0;
    virtual bool CanPasteTyped(const char* interfaceId, const char* category) = 0;
    virtual bool PasteObject(IDeSerialize& target, const char* type, const char* category) = 0;
    // A new, unfilled object of the pasted class for the interface, or null;
    // fill it with PasteObject.
    virtual void* CreatePastedObject(const char* interfaceId, const char* category) = 0;
    virtual ~IObjectClipboard() = default;
};

} // namespace Velk::Serialization
