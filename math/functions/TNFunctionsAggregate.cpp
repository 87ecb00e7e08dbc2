#include "math/functions/TNFunctionsAggregate.h"

#include <string>

#include "math/functions/FunctionSerialization.h"

namespace Velk::Math {

namespace {

using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;

std::string ItemName(size_t index) { return "item" + std::to_string(index); }

class CFunctionListSerializer : public Velk::Serialization::ISerialize
{
public:
    explicit CFunctionListSerializer(const std::vector<IFunction*>& list) : m_list(list) {}

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        const int count = static_cast<int>(m_list.size());
        bool ok = stream.WriteInt("itemCount", count);
        for (size_t i = 0; i < m_list.size(); ++i)
            ok = WriteTypedObject(stream, ItemName(i).c_str(), m_list[i]) && ok;
        return ok;
    }

private:
    const std::vector<IFunction*>& m_list;
};

class CFunctionListDeSerializer : public Velk::Serialization::IDeSerialize
{
public:
    CFunctionListDeSerializer(std::vector<IFunction*>& list, int32_t maxCount) : m_list(list), m_maxCount(maxCount) {}

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        int count = 0;
        if (!stream.ReadInt("itemCount", count)) {
            if (!incremental)
                return false;
            count = static_cast<int>(m_list.size());
        }
        if (count < 0 || count > m_maxCount)
            return false;
        while (m_list.size() > static_cast<size_t>(count)) {
            delete m_list.back();
            m_list.pop_back();
        }
        m_list.resize(static_cast<size_t>(count), nullptr);

        bool ok = true;
        for (size_t i = 0; i < m_list.size(); ++i) {
            IFunction* target = m_list[i];
            if (ReadTypedObject(stream, ItemName(i).c_str(), target)) {
                // A stored null replaces the entry, except on an incremental
                // stream, where a missing entry keeps the one in place.
                if (target != m_list[i] && (target != nullptr || !incremental)) {
                    delete m_list[i];
                    m_list[i] = target;
                }
            } else {
                ok = false;
            }
        }
        return ok || incremental;
    }

private:
    std::vector<IFunction*>& m_list;
    int32_t m_maxCount;
};

} // namespace

TNFunctionsAggregate<IFunction>::TNFunctionsAggregate(int32_t count, bool owned)
    : m_functions(count > 0 ? static_cast<size_t>(count) : 0, nullptr), m_owned(owned)
{
}

TNFunctionsAggregate<IFunction>::TNFunctionsAggregate(const TNFunctionsAggregate& other)
    : m_functions(other.m_functions.size(), nullptr), m_owned(true)
{
    for (size_t i = 0; i < other.m_functions.size(); ++i)
        m_functions[i] = other.m_functions[i] ? other.m_functions[i]->Clone() : nullptr;
}

TNFunctionsAggregate<IFunction>::~TNFunctionsAggregate()
{
    if (m_owned) {
        for (IFunction* f : m_functions)
            delete f;
    }
}

void TNFunctionsAggregate<IFunction>::SetCount(int32_t count)
{
    const Detail::CChangeScope change(m_evaluation);
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    while (m_functions.size() > n) {
        if (m_owned)
            delete m_functions.back();
        m_functions.pop_back();
    }
    m_functions.resize(n, nullptr);
}

IFunction* TNFunctionsAggregate<IFunction>::GetFunction(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_functions.size())
        return nullptr;
    return m_functions[static_cast<size_t>(index)];
}

void TNFunctionsAggregate<IFunction>::SetFunction(int32_t index, IFunction* function)
{
    if (index < 0 || static_cast<size_t>(index) >= m_functions.size())
        return;
    const Detail::CChangeScope change(m_evaluation);
    IFunction*& slot = m_functions[static_cast<size_t>(index)];
    if (m_owned && slot != function)
        delete slot;
    slot = function;
}

bool TNFunctionsAggregate<IFunction>::SerializeTo(IWriteDataStream& stream) const
{
    const Detail::CStoredLevels levels(1);
    if (!levels.Within())
        return false;
    CFunctionListSerializer serializer(m_functions);
    return stream.WriteObject("functions", serializer);
}

bool TNFunctionsAggregate<IFunction>::DeSerializeFrom(const IReadDataStream& stream)
{
    const Detail::CReadScope<IFunction> change(m_evaluation, this);
    if (!m_owned) {
        // Entries read from a stream are owned; keep private copies of the rest.
        for (IFunction*& f : m_functions)
            f = f ? f->Clone() : nullptr;
        m_owned = true;
    }
    CFunctionListDeSerializer deserializer(m_functions, kMaxStoredCount);
    if (stream.ReadObject("functions", deserializer))
        return true;
    if (!stream.IsIncremental()) {
        for (IFunction* f : m_functions)
            delete f;
        m_functions.clear();
    }
    return stream.IsIncremental();
}

} // namespace Velk::Math
