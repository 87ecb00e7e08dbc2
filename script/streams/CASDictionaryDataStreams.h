#pragma once

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

#include <memory>

namespace AngelScript {
class asIScriptEngine;
class CScriptDictionary;
} // namespace AngelScript

namespace Velk::Containers {
class CNamedAttributes;
}

namespace Velk::AngelScriptEngine {

// What both dictionary streams hold: the engine, the dictionary (kept alive
// by whoever made the stream), the attribute set built from the dictionary's
// "[@METADATA]" entry, and the outermost stream of a nesting, whose
// attributes nested readers share.
class CASDictionaryStreamBase
{
public:
    CASDictionaryStreamBase(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary* dictionary,
                            const CASDictionaryStreamBase* parent);
    CASDictionaryStreamBase(const CASDictionaryStreamBase&) = delete;
    CASDictionaryStreamBase& operator=(const CASDictionaryStreamBase&) = delete;
    ~CASDictionaryStreamBase();

protected:
    const Velk::Containers::IConstNamedAttributes* Attributes() const;
    // The string entry of name, when there is one.
    bool LookUpString(const char* name, std::string& text) const;

    AngelScript::asIScriptEngine* m_engine;
    AngelScript::CScriptDictionary* m_dictionary;
    mutable std::unique_ptr<Velk::Containers::CNamedAttributes> m_attributes;
    const CASDictionaryStreamBase* m_root;
    int m_stringTypeId;
    int m_dictionaryTypeId;
};

// A script dictionary read as a framework data stream: typed entries, or
// strings holding numbers, Base64 bytes and nested dictionaries.
class CASDictionaryReadDataStream : public CASDictionaryStreamBase,
                                    public virtual Velk::Serialization::IReadDataStream
{
public:
    CASDictionaryReadDataStream(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary* dictionary,
                                const CASDictionaryReadDataStream* parent = nullptr);

    bool IsIncremental() const override { return false; }
    bool ReadObject(const char* name, Velk::Serialization::IDeSerialize& object) const override;
    bool ReadBytes(const char* name, void** data, unsigned* size) const override;
    bool ReadBytes(const char* name, void** data, int* size) const override;
    bool ReadString(const char* name, char** text) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadInt64(const char* name, int64_t& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadBytesInto(const char* name, void* buffer, unsigned* size) const override;
    const Velk::Containers::IConstNamedAttributes* GetContext() const override { return Attributes(); }

private:
    // The Base64 bytes of a string entry as a new array, null for a text
    // that does not decode (valid false when it holds characters outside the
    // alphabet, true when its length is not a multiple of 4); false when
    // there is no string entry.
    bool DecodeBytes(const char* name, uint8_t*& data, unsigned& size, bool& valid) const;
    // DecodeBytes, the array handed to data (or freed without it); whether
    // there was an array. found: whether there was a string entry.
    bool TakeBytes(const char* name, void** data, unsigned& count, bool& found) const;
};

// A script dictionary written as a framework data stream.
class CASDictionaryWriteDataStream : public CASDictionaryStreamBase,
                                     public virtual Velk::Serialization::IWriteDataStream
{
public:
    CASDictionaryWriteDataStream(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary* dictionary,
                                 const CASDictionaryWriteDataStream* parent = nullptr);

    bool WriteObject(const char* name, const Velk::Serialization::ISerialize& object) override;
    bool WriteBytes(const char* name, const void* data, unsigned size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteInt64(const char* name, const int64_t& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteBool(const char* name, const bool& value) override;
    const Velk::Containers::IConstNamedAttributes* GetContext() const override { return Attributes(); }
};

} // namespace Velk::AngelScriptEngine
