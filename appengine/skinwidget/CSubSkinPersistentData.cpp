#include "appengine/skinwidget/CSubSkinPersistentData.h"

#include "core/runtime/TStaticFactory.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

#include <cstring>

namespace Velk::AppEngine {

namespace {

const char* const kSourceTypes[] = {"file", "string"};

} // namespace

CSubSkinPersistentData::CSubSkinPersistentData(const CSubSkinPersistentData& other)
    : m_sourceType(other.m_sourceType), m_source(other.m_source), m_state(other.m_state)
{
}

CSubSkinPersistentData& CSubSkinPersistentData::operator=(const CSubSkinPersistentData& other)
{
    if (this != &other) {
        m_sourceType = other.m_sourceType;
        m_source = other.m_source;
        m_state = other.m_state;
    }
    return *this;
}

void* CSubSkinPersistentData::GetInterface(const char* interfaceId)
{
    if (interfaceId && (std::strcmp(interfaceId, ClassId) == 0 || std::strcmp(interfaceId, InterfaceId) == 0))
        return static_cast<IDynamicPropertyValue*>(this);
    return nullptr;
}

const void* CSubSkinPersistentData::GetConstInterface(const char* interfaceId) const
{
    if (interfaceId && (std::strcmp(interfaceId, ClassId) == 0 || std::strcmp(interfaceId, InterfaceId) == 0))
        return static_cast<const IDynamicPropertyValue*>(this);
    return nullptr;
}

bool CSubSkinPersistentData::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool result = m_sourceType == 0 || m_sourceType == 1;
    if (result)
        result = stream.WriteString("srcType", kSourceTypes[m_sourceType]);
    result = stream.WriteString("src", m_source.GetString()) && result;
    return stream.WriteObject("state", m_state) && result;
}

bool CSubSkinPersistentData::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    // Read whole into locals first: a damaged state changes nothing. An
    // incremental stream changes only what it holds. A missing or unknown
    // source type keeps the current one.
    const bool incremental = stream.IsIncremental();
    int sourceType = m_sourceType;
    char* type = nullptr;
    if (stream.ReadString("srcType", &type) && type) {
        for (int i = 0; i < 2; ++i)
            if (std::strcmp(type, kSourceTypes[i]) == 0)
                sourceType = i;
    }
    delete[] type;
    char* text = nullptr;
    const bool sourceRead = stream.ReadString("src", &text);
    Velk::Core::CCharString source = sourceRead ? Velk::Core::CCharString(text ? text : "") : m_source;
    delete[] text;
    CModelState state(m_state);
    const bool stateRead = stream.ReadObject("state", state);
    if (!incremental && !(sourceRead && stateRead))
        return false;
    m_sourceType = sourceType;
    m_source = source;
    if (stateRead)
        m_state = std::move(state);
    return true;
}

bool CSubSkinPersistentData::IsEqual(const IDynamicPropertyValue* other) const
{
    const auto* data = other ? static_cast<const CSubSkinPersistentData*>(other->GetConstInterface(ClassId)) : nullptr;
    return data && data->m_sourceType == m_sourceType && data->m_source == m_source;
}

VELK_REGISTER_CLASS(CSubSkinPersistentData, Velk::DataModel::Objects::IDynamicPropertyValue);

} // namespace Velk::AppEngine
