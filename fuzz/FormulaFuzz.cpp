// Formula texts through the public entry points: any text builds or gives
// null, and what builds evaluates, clones and reads back from its stored form
// with the same values.

#include "core/containers/IConstValueIterator.h"
#include "core/serialization/CMemDataObject.h"
#include "fuzz/FuzzSupport.h"
#include "math/formula/FormulaBuilders.h"
#include "math/functions/FunctionSerialization.h"

#include <memory>
#include <string>

using namespace Velk::Math;
using Velk::Serialization::CMemDataObject;

namespace {

const double kPoints[] = {0.0, 1.0, -2.5, 0.5, 1e6};

template <class F, class Eval>
void CheckObject(const F& f, Eval evaluate)
{
    const std::unique_ptr<F> clone(f.Clone());
    FUZZ_CHECK(clone);
    CMemDataObject stored;
    if (!WriteTypedObject(stored, "f", &f))
        return;
    F* back = nullptr;
    FUZZ_CHECK(ReadTypedObject(stored, "f", back));
    const std::unique_ptr<F> owned(back);
    FUZZ_CHECK(back);
    for (double x : kPoints) {
        const double value = evaluate(f, x);
        FUZZ_CHECK(VelkFuzz::SameNumber(evaluate(*clone, x), value));
        FUZZ_CHECK(VelkFuzz::SameNumber(evaluate(*back, x), value));
    }
}

template <class T>
void SetParameters(TIParametrizedFunction<T>& f)
{
    const std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(f.GetConstantParameterNames());
    if (!names)
        return;
    double value = 0.25;
    for (names->Start(); !names->IsDone(); names->Next())
        f.SetConstantParameter(names->GetValue(), value *= -2.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t kind = input.Byte() % 4;
    const std::string text = input.Rest();
    switch (kind) {
    case 0:
        if (const std::unique_ptr<IFunction> f {BuildFunctionFormula(text.c_str())})
            CheckObject(*f, [](const IFunction& g, double x) { return g.Evaluate(x); });
        break;
    case 1:
        if (const std::unique_ptr<IConstant> c {BuildConstantFormula(text.c_str())})
            CheckObject(*c, [](const IConstant& g, double) { return g.Evaluate(); });
        break;
    case 2:
        if (const std::unique_ptr<TIParametrizedFunction<IFunction>> p {BuildParametrizedFunctionFormula(text.c_str())}) {
            SetParameters(*p);
            CheckObject(*p->GetFunction(), [](const IFunction& g, double x) { return g.Evaluate(x); });
        }
        break;
    default:
        if (const std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> p {
                BuildParametrizedBinaryFunctionFormula(text.c_str())}) {
            SetParameters(*p);
            CheckObject(*p->GetFunction(), [](const IBinaryFunction& g, double x) { return g.Evaluate(x, 1.0 - x); });
        }
        break;
    }
    return 0;
}
