#pragma once

#include "core/attributes/INamedAttributes.h"

namespace Velk::Containers {

// Owned name -> value strings in a hash map (FNV-1a keys, bytewise equality).
// Names and values are array-new copies that the set frees itself.
class CNamedAttributes : public virtual INamedAttributes
{
public:
    CNamedAttributes();
    CNamedAttributes(const CNamedAttributes& other);
    explicit CNamedAttributes(const IConstNamedAttributes& other);
    ~CNamedAttributes() override;

    CNamedAttributes& operator=(const CNamedAttributes& other);
    CNamedAttributes& operator=(const IConstNamedAttributes& other);

    const char* GetValue(const char* name) const override;
    IConstValueIterator<const char*>* GetNames() const override;
    IConstValueIterator<const char*>* GetValues() const override;

    void SetValue(const char* name, const char* value) override;
    void Remove(const char* name) override;
    void Clear() override;

    virtual int32_t GetCount() const;

protected:
    // Stores name with an already converted value that the set adopts as is
    // (it was allocated with new[]); frees value when nothing is stored.
    void SetAdoptedValue(const char* name, char* value);

private:
    void CopyFrom(const IConstNamedAttributes& other);

    struct CMap;
    CMap* m_map;
};

} // namespace Velk::Containers
