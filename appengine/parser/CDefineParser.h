#pragma once

#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/ISerialize.h"
#include "core/utilities/TCharKeyMap.h"

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::AppEngine {

// Element aliases: a new element name standing for a base type ("base_type")
// with default attributes.
class CDefineParser : public virtual Velk::Serialization::ISerializable
{
public:
    explicit CDefineParser(Velk::Core::IMessageLog* log = nullptr);
    CDefineParser(const CDefineParser&) = delete;
    CDefineParser& operator=(const CDefineParser&) = delete;
    ~CDefineParser() override;

    // Replaces an existing definition (with a warning).
    virtual void Define(const char* name, const Velk::Containers::IConstNamedAttributes& attributes);
    virtual bool AddDefinition(const char* name, const Velk::Containers::IConstNamedAttributes& attributes);

    // Adds the defaults that the element lacks; the base type, or null when
    // name is no alias.
    const char* Resolve(const char* name, Velk::Containers::INamedAttributes& attributes) const;
    const char* GetBaseType(const char* name) const;
    bool IsDefined(const char* name) const { return m_definitions.count(name) != 0; }
    bool Undefine(const char* name);
    void Clear();
    // Adds copies of the other's definitions; names present here keep theirs.
    void CopyFrom(const CDefineParser& other);
    size_t GetCount() const { return m_definitions.size(); }
    const Velk::CoreUtilities::TCharKeyMap<Velk::Containers::CNamedAttributes*>& GetDefinitions() const
    {
        return m_definitions;
    }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

private:
    Velk::Core::IMessageLog* m_log;
    Velk::CoreUtilities::TCharKeyMap<Velk::Containers::CNamedAttributes*> m_definitions;
};

} // namespace Velk::AppEngine
