#pragma once

#include <vector>

#include "core/containers/ICount.h"
#include "math/functions/CEvaluationCache.h"
#include "math/functions/IFunction.h"

namespace Velk::Math {

// An ordered list of functions with one ownership flag; stored as the entry
// "functions" (a vector of typed objects, item name "item").
template <class T>
class TNFunctionsAggregate;

template <>
class TNFunctionsAggregate<IFunction> : public IFunction, public virtual Velk::Containers::ICount
{
public:
    // Longest list accepted from a stream.
    static constexpr int32_t kMaxStoredCount = 4096;

    TNFunctionsAggregate(int32_t count, bool owned);
    TNFunctionsAggregate(const TNFunctionsAggregate& other);
    TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;
    ~TNFunctionsAggregate() override;

    int32_t GetCount() const override { return static_cast<int32_t>(m_functions.size()); }
    void SetCount(int32_t count) override;

    IFunction* GetFunction(int32_t index) const;
    // Replaces an entry; an owned entry that is replaced is destroyed.
    void SetFunction(int32_t index, IFunction* function);
    bool IsOwned() const { return m_owned; }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

protected:
    std::vector<IFunction*> m_functions;
    bool m_owned;
    mutable Detail::CEvaluationCache m_evaluation;

    friend class Detail::CProgramBuilder;
};

} // namespace Velk::Math
