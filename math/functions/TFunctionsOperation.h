#pragma once

#include <cstddef>

#include "math/functions/FunctionsLibrary.h"
#include "math/functions/TNFunctionsAggregate.h"

namespace Velk::Math {

namespace Detail {

template <BinaryLibraryFunction F>
struct TOperationClassId;

#define VELK_MATH_CLASS_ID(F, ID) \
    template <> \
    struct TOperationClassId<&FunctionsLibrary::F> \
    { \
        static constexpr const char* value = ID; \
    }
VELK_MATH_CLASS_ID(Sum, "{B8280134-87FF-44ae-809E-1B645160B214}");
VELK_MATH_CLASS_ID(Product, "{3D5E106B-C306-476c-8817-24E755168A5C}");
VELK_MATH_CLASS_ID(Difference, "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}");
VELK_MATH_CLASS_ID(Division, "{41B8F3B2-540C-4c85-B874-FFA435C71129}");
#undef VELK_MATH_CLASS_ID

} // namespace Detail

// Point-wise operation over a list of functions: starts from the first entry's
// value and applies F with every further non-null entry, in order.
template <BinaryLibraryFunction F>
class TFunctionsOperation : public TNFunctionsAggregate<IFunction>
{
public:
    static constexpr const char* ClassId = Detail::TOperationClassId<F>::value;

    TFunctionsOperation(int32_t count = 0, bool owned = false) : TNFunctionsAggregate(count, owned) {}
    TFunctionsOperation(const TFunctionsOperation&) = default;

    double Evaluate(double x) const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(TFunctionsOperation), x, [](const void* node, double at, double) {
            const auto& self = *static_cast<const TFunctionsOperation*>(static_cast<const IFunction*>(node));
            if (self.m_functions.empty() || self.m_functions[0] == nullptr)
                return self.ApplyRest(0.0, at);
            return self.ApplyRest(self.m_functions[0]->Evaluate(at), at);
        });
    }

    IFunction* Clone() const override { return Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }

private:
    double ApplyRest(double value, double x) const
    {
        for (std::size_t i = 1; i < m_functions.size(); ++i) {
            if (m_functions[i] != nullptr)
                value = F(value, m_functions[i]->Evaluate(x));
        }
        return value;
    }
};

} // namespace Velk::Math
