#include "appengine/parser/CDefineParser.h"

#include "core/containers/IConstValueIterator.h"
#include "core/serialization/CNamedAttributesSerializer.h"
#include "core/serialization/IMessageLog.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/serialization/XmlNames.h"
#include "core/utilities/StringFunctions.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {

namespace {

std::string ItemName(size_t index)
{
    return "item" + std::to_string(index);
}

class CItemWriter : public virtual Velk::Serialization::ISerialize
{
public:
    CItemWriter(const char* name, const Velk::Containers::CNamedAttributes& value) : m_name(name), m_value(value) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        const Velk::Serialization::CNamedAttributesSerializer value(&m_value);
        const bool named = stream.WriteString("name", m_name);
        return stream.WriteObject("value", value) && named;
    }

private:
    const char* m_name;
    const Velk::Containers::CNamedAttributes& m_value;
};

class CItemReader : public virtual Velk::Serialization::IDeSerialize
{
public:
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        char* text = nullptr;
        if (!stream.ReadString("name", &text))
            return false;
        name.reset(text);
        Velk::Serialization::CNamedAttributesDeSerializer reader(&value);
        return stream.ReadObject("value", reader);
    }
    std::unique_ptr<char[]> name;
    Velk::Containers::CNamedAttributes value;
};

} // namespace

CDefineParser::CDefineParser(Velk::Core::IMessageLog* log)
    : m_log(log)
{
}

CDefineParser::~CDefineParser()
{
    Clear();
}

void CDefineParser::Define(const char* name, const Velk::Containers::IConstNamedAttributes& attributes)
{
    if (!Undefine(name)) {
        AddDefinition(name, attributes);
        return;
    }
    AddDefinition(name, attributes);
    if (m_log)
        m_log->Log(1,
                   (std::string(Velk::CoreUtilities::NonNull(name)) +
                    ": this element has already been defined. The new definition overrides the previous one.")
                       .c_str(),
                   0);
}

bool CDefineParser::AddDefinition(const char* name, const Velk::Containers::IConstNamedAttributes& attributes)
{
    const std::string subject(Velk::CoreUtilities::NonNull(name));
    const char* baseType = attributes.GetValue("base_type");
    if (!baseType) {
        if (m_log)
            m_log->Log(0, (subject + ": invalid definition, the mandatory 'base_type' attribute is not defined").c_str(),
                       0);
        return false;
    }
    if (Velk::CoreUtilities::StringEquals(baseType, name)) {
        if (m_log)
            m_log->Log(0, (subject + ": base_type cannot be the same as the defined element name.").c_str(), 0);
        return false;
    }
    if (!*baseType)
        return false;
    // The alias's elements are written out under this name.
    if (!Velk::Serialization::IsXmlName(baseType)) {
        if (m_log)
            m_log->Log(0, (subject + ": base_type is not an element name.").c_str(), 0);
        return false;
    }
    auto copy = std::make_unique<Velk::Containers::CNamedAttributes>(attributes);
    if (!Velk::CoreUtilities::InsertCharKeyCopy(m_definitions, name, copy.get()).second)
        return false;
    copy.release();
    return true;
}

const char* CDefineParser::Resolve(const char* name, Velk::Containers::INamedAttributes& attributes) const
{
    auto found = m_definitions.find(name);
    if (found == m_definitions.end())
        return nullptr;
    const Velk::Containers::CNamedAttributes& defaults = *found->second;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(defaults.GetNames());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(defaults.GetValues());
    if (names && values)
        for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
            if (!attributes.GetValue(names->GetValue()))
                attributes.SetValue(names->GetValue(), values->GetValue());
    return defaults.GetValue("base_type");
}

const char* CDefineParser::GetBaseType(const char* name) const
{
    auto found = m_definitions.find(name);
    return found == m_definitions.end() ? nullptr : found->second->GetValue("base_type");
}

bool CDefineParser::Undefine(const char* name)
{
    auto found = m_definitions.find(name);
    if (found == m_definitions.end())
        return false;
    delete found->second;
    m_definitions.erase(found);
    return true;
}

void CDefineParser::Clear()
{
    for (auto& entry : m_definitions)
        delete entry.second;
    m_definitions.clear();
}

void CDefineParser::CopyFrom(const CDefineParser& other)
{
    for (const auto& entry : other.m_definitions) {
        if (m_definitions.count(entry.first))
            continue;
        auto copy = std::make_unique<Velk::Containers::CNamedAttributes>(*entry.second);
        if (Velk::CoreUtilities::InsertCharKeyCopy(m_definitions, entry.first, copy.get()).second)
            copy.release();
    }
}

bool CDefineParser::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("itemsCount", int(m_definitions.size()));
    size_t index = 0;
    for (const auto& entry : m_definitions) {
        const CItemWriter item(entry.first, *entry.second);
        ok = stream.WriteObject(ItemName(index++).c_str(), item) && ok;
    }
    return ok;
}

bool CDefineParser::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    int count = 0;
    if (!stream.ReadInt("itemsCount", count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        CItemReader item;
        if (!stream.ReadObject(ItemName(size_t(i)).c_str(), item))
            return false;
        Undefine(item.name.get());
        auto copy = std::make_unique<Velk::Containers::CNamedAttributes>(item.value);
        if (Velk::CoreUtilities::InsertCharKeyCopy(m_definitions, item.name.get(), copy.get()).second)
            copy.release();
    }
    return true;
}

} // namespace Velk::AppEngine
