#include "script/streams/CASDictionaryDataStreams.h"

#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/Base64.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>

#include <cstring>
#include <locale>
#include <sstream>
#include <string>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

const char* const kMetadataKey = "[@METADATA]";

std::string Key(const char* name)
{
    return name ? std::string(name) : std::string();
}

// One value of type T read from the text in the classic conventions; the
// variable receives what the extraction stores even when it fails.
template <class T>
bool Parse(const std::string& text, T& value)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail() && !in.bad();
}

} // namespace

// Base

CASDictionaryStreamBase::CASDictionaryStreamBase(asIScriptEngine* engine, CScriptDictionary* dictionary,
                                                 const CASDictionaryStreamBase* parent)
    : m_engine(engine)
    , m_dictionary(dictionary)
    , m_root(parent ? parent->m_root : this)
    , m_stringTypeId(engine->GetTypeIdByDecl("string"))
    , m_dictionaryTypeId(engine->GetTypeIdByDecl("dictionary@"))
{
}

CASDictionaryStreamBase::~CASDictionaryStreamBase() = default;

const Velk::Containers::IConstNamedAttributes* CASDictionaryStreamBase::Attributes() const
{
    if (m_root != this)
        return m_root->Attributes();
    if (m_attributes)
        return m_attributes.get();
    CScriptDictionary* metadata = nullptr;
    if (!m_dictionary->Get(kMetadataKey, &metadata, m_dictionaryTypeId) || !metadata)
        return nullptr;
    CScriptArray* keys = metadata->GetKeys();
    if (!keys) {
        metadata->Release();
        return nullptr;
    }
    auto attributes = std::make_unique<Velk::Containers::CNamedAttributes>();
    for (asUINT i = 0; i < keys->GetSize(); ++i) {
        const std::string& key = *static_cast<const std::string*>(keys->At(i));
        std::string value;
        if (metadata->Get(key, &value, m_stringTypeId))
            attributes->SetValue(key.c_str(), value.c_str());
    }
    keys->Release();
    metadata->Release();
    m_attributes = std::move(attributes);
    return m_attributes.get();
}

bool CASDictionaryStreamBase::LookUpString(const char* name, std::string& text) const
{
    return m_dictionary->Get(Key(name), &text, m_stringTypeId);
}

// Reader

CASDictionaryReadDataStream::CASDictionaryReadDataStream(asIScriptEngine* engine, CScriptDictionary* dictionary,
                                                         const CASDictionaryReadDataStream* parent)
    : CASDictionaryStreamBase(engine, dictionary, parent)
{
}

bool CASDictionaryReadDataStream::ReadObject(const char* name, Velk::Serialization::IDeSerialize& object) const
{
    CScriptDictionary* nested = nullptr;
    if (!m_dictionary->Get(Key(name), &nested, m_dictionaryTypeId) || !nested)
        return false;
    bool ok = false;
    {
        CASDictionaryReadDataStream reader(m_engine, nested, this);
        ok = object.DeSerializeFrom(reader);
    }
    nested->Release();
    return ok;
}

bool CASDictionaryReadDataStream::DecodeBytes(const char* name, uint8_t*& data, unsigned& size, bool& valid) const
{
    data = nullptr;
    size = 0;
    valid = true;
    std::string text;
    if (!LookUpString(name, text))
        return false;
    if (text.size() % 4 != 0)
        return true; // decodes to nothing
    data = Velk::Serialization::DecodeTextAsBytes(text.c_str(), size);
    valid = data != nullptr;
    return true;
}

bool CASDictionaryReadDataStream::TakeBytes(const char* name, void** data, unsigned& count, bool& found) const
{
    uint8_t* bytes = nullptr;
    bool valid = true;
    found = DecodeBytes(name, bytes, count, valid);
    const bool decoded = bytes != nullptr;
    // A failed read leaves the caller's pointer alone.
    if (data && found)
        *data = bytes;
    else
        delete[] bytes;
    return decoded;
}

// Both forms succeed for any string entry: text that does not decode hands
// over no block.
bool CASDictionaryReadDataStream::ReadBytes(const char* name, void** data, unsigned* size) const
{
    unsigned count = 0;
    bool found = false;
    if (TakeBytes(name, data, count, found) && size)
        *size = count;
    return found;
}

bool CASDictionaryReadDataStream::ReadBytes(const char* name, void** data, int* size) const
{
    unsigned count = 0;
    bool found = false;
    const bool decoded = TakeBytes(name, data, count, found);
    if (found && size)
        *size = decoded ? int(count) : 0;
    return found;
}

bool CASDictionaryReadDataStream::ReadString(const char* name, char** text) const
{
    std::string value;
    if (!LookUpString(name, value))
        return false;
    if (text) {
        *text = new char[value.size() + 1];
        std::memcpy(*text, value.c_str(), value.size() + 1);
    }
    return true;
}

bool CASDictionaryReadDataStream::ReadDouble(const char* name, double& value) const
{
    if (m_dictionary->Get(Key(name), &value, asTYPEID_DOUBLE))
        return true;
    std::string text;
    return LookUpString(name, text) && Parse(text, value);
}

bool CASDictionaryReadDataStream::ReadFloat(const char* name, float& value) const
{
    double wide = 0;
    if (ReadDouble(name, wide)) {
        value = float(wide);
        return true;
    }
    std::string text;
    return LookUpString(name, text) && Parse(text, value);
}

bool CASDictionaryReadDataStream::ReadInt64(const char* name, int64_t& value) const
{
    asINT64 stored = 0;
    if (m_dictionary->Get(Key(name), &stored, asTYPEID_INT64)) {
        value = stored;
        return true;
    }
    std::string text;
    if (!LookUpString(name, text))
        return false;
    long long parsed = 0;
    const bool ok = Parse(text, parsed);
    value = parsed;
    return ok;
}

bool CASDictionaryReadDataStream::ReadInt(const char* name, int& value) const
{
    int64_t wide = 0;
    if (ReadInt64(name, wide)) {
        value = int(uint32_t(uint64_t(wide)));
        return true;
    }
    std::string text;
    return LookUpString(name, text) && Parse(text, value);
}

bool CASDictionaryReadDataStream::ReadBool(const char* name, bool& value) const
{
    // The dictionary would read any object entry as true (it is not null):
    // only primitive entries are read as they are.
    const int typeId = m_dictionary->GetTypeId(Key(name));
    if (typeId >= 0 && !(typeId & asTYPEID_MASK_OBJECT) && m_dictionary->Get(Key(name), &value, asTYPEID_BOOL))
        return true;
    std::string text;
    return LookUpString(name, text) && Parse(text, value);
}

bool CASDictionaryReadDataStream::ReadBytesInto(const char* name, void* buffer, unsigned* size) const
{
    if (!size)
        return false;
    uint8_t* decoded = nullptr;
    unsigned count = 0;
    bool valid = true;
    if (!DecodeBytes(name, decoded, count, valid) || !valid)
        return false;
    std::unique_ptr<uint8_t[]> bytes(decoded);
    if (buffer && *size < count) {
        *size = count;
        return false;
    }
    if (buffer && count)
        std::memcpy(buffer, bytes.get(), count);
    *size = count;
    return true;
}

// Writer

CASDictionaryWriteDataStream::CASDictionaryWriteDataStream(asIScriptEngine* engine, CScriptDictionary* dictionary,
                                                           const CASDictionaryWriteDataStream* parent)
    : CASDictionaryStreamBase(engine, dictionary, parent)
{
}

bool CASDictionaryWriteDataStream::WriteObject(const char* name, const Velk::Serialization::ISerialize& object)
{
    CScriptDictionary* nested = CScriptDictionary::Create(m_engine);
    if (!nested)
        return false;
    bool ok = false;
    {
        // Its own root: a new dictionary carries no metadata.
        CASDictionaryWriteDataStream writer(m_engine, nested, nullptr);
        ok = object.SerializeTo(writer);
    }
    if (ok)
        m_dictionary->Set(Key(name), &nested, m_dictionaryTypeId);
    nested->Release();
    return ok;
}

bool CASDictionaryWriteDataStream::WriteBytes(const char* name, const void* data, unsigned size)
{
    std::unique_ptr<char[]> text(Velk::Serialization::EncodeBytesAsText(data, size));
    return WriteString(name, text.get());
}

bool CASDictionaryWriteDataStream::WriteString(const char* name, const char* text)
{
    std::string value = text ? text : "";
    m_dictionary->Set(Key(name), &value, m_stringTypeId);
    return true;
}

bool CASDictionaryWriteDataStream::WriteDouble(const char* name, const double& value)
{
    m_dictionary->Set(Key(name), value);
    return true;
}

bool CASDictionaryWriteDataStream::WriteFloat(const char* name, const float& value)
{
    return WriteDouble(name, double(value));
}

bool CASDictionaryWriteDataStream::WriteInt64(const char* name, const int64_t& value)
{
    const asINT64 stored = value;
    m_dictionary->Set(Key(name), stored);
    return true;
}

bool CASDictionaryWriteDataStream::WriteInt(const char* name, const int& value)
{
    return WriteInt64(name, int64_t(value));
}

bool CASDictionaryWriteDataStream::WriteBool(const char* name, const bool& value)
{
    bool stored = value;
    m_dictionary->Set(Key(name), &stored, asTYPEID_BOOL);
    return true;
}

} // namespace Velk::AngelScriptEngine
