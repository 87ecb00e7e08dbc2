#include "core/serialization/CNamedAttributesSerializer.h"

#include <cstring>
#include <list>
#include <memory>

#include "core/attributes/INamedAttributes.h"
#include "core/containers/IConstValueIterator.h"
#include "core/serialization/TSerializableNamedValue.h"
#include "core/serialization/TStdContainerSerializer.h"

namespace Velk::Serialization {

namespace {

using CNamedValue = TSerializableNamedValue<char*>;
using CNamedValueList = std::list<CNamedValue>;

CNamedValueList SortedPairs(const Velk::Containers::IConstNamedAttributes* attributes)
{
    CNamedValueList pairs;
    if (!attributes)
        return pairs;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(attributes->GetNames());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(attributes->GetValues());
    if (names && values) {
        names->Start();
        values->Start();
        while (!names->IsDone() && !values->IsDone()) {
            pairs.emplace_back(names->GetValue(), values->GetValue());
            names->Next();
            values->Next();
        }
    }
    pairs.sort([](const CNamedValue& a, const CNamedValue& b) {
        return std::strcmp(a.GetName() ? a.GetName() : "", b.GetName() ? b.GetName() : "") < 0;
    });
    return pairs;
}

} // namespace

bool CNamedAttributesSerializer::SerializeTo(IWriteDataStream& stream) const
{
    const CNamedValueList pairs = SortedPairs(m_attributes);
    const TStdContainerSerializer<CNamedValueList> writer(pairs, "item");
    return stream.WriteObject("namedValues", writer);
}

bool CNamedAttributesDeSerializer::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    CNamedValueList pairs;
    if (incremental)
        pairs = SortedPairs(m_attributes);
    TStdContainerDeSerializer<CNamedValue, CNamedValueList> reader(pairs, "item");
    const bool ok = stream.ReadObject("namedValues", reader);
    if (!m_attributes)
        return ok || incremental;
    m_attributes->Clear();
    if (ok || incremental) {
        for (const CNamedValue& pair : pairs)
            m_attributes->SetValue(pair.GetName(), pair.GetValue());
    }
    return ok || incremental;
}

} // namespace Velk::Serialization
