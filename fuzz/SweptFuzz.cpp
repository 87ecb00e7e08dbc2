// Swept tables and compositions read from a stored block, complete or
// partial, into a fresh object or one holding values: nothing reads out of
// its tables, nothing leaks, and what was read evaluates and reads back from
// its own stored form with the same values.

#include "core/serialization/CMemDataObject.h"
#include "fuzz/FuzzSupport.h"
#include "math/functions/CFunctionsComposition.h"
#include "math/functions/CSweptCurvesFunction.h"
#include "math/functions/CSweptValues.h"
#include "math/functions/TIfFunction.h"
#include "math/functions/TNFunctionsCombination.h"

#include <memory>

using namespace Velk::Math;
using namespace Velk::Serialization;

namespace {

const double kPoints[] = {-1.0, 0.0, 0.3, 0.999, 1.0, 7.5, 1e9};

double Evaluate(const IFunction& f, double x) { return f.Evaluate(x); }
double Evaluate(const IBinaryFunction& f, double x) { return f.Evaluate(x, 1.0 - x); }
double Evaluate(const IConstant& f, double) { return f.Evaluate(); }

template <class F>
void Check(const IReadDataStream& stream, std::unique_ptr<F> object)
{
    object->DeSerializeFrom(stream);
    for (double x : kPoints)
        Evaluate(*object, x);
    const std::unique_ptr<F> clone(static_cast<F*>(object->Clone()));
    CMemDataObject stored;
    if (!object->SerializeTo(stored))
        return;
    // The read's own verdict is not compared: an empty swept table is stored in
    // a form its reader reports as a failure while keeping the same (empty) state.
    std::unique_ptr<F> back(static_cast<F*>(clone->Clone()));
    back->DeSerializeFrom(stored);
    for (double x : kPoints) {
        const double value = Evaluate(*object, x);
        FUZZ_CHECK(VelkFuzz::SameNumber(Evaluate(*clone, x), value));
        FUZZ_CHECK(VelkFuzz::SameNumber(Evaluate(*back, x), value));
    }
}

std::unique_ptr<CSweptValues> FilledSwept()
{
    auto swept = std::make_unique<CSweptValues>();
    swept->SetCapacity(8);
    swept->SetDuration(1.0);
    for (int i = 0; i < 5; ++i)
        swept->AddPoint(0.1 * i, i * 2.0);
    return swept;
}

void Run(const IReadDataStream& stream, int kind, bool filled)
{
    switch (kind) {
    case 0: Check<IFunction>(stream, filled ? FilledSwept() : std::make_unique<CSweptValues>()); break;
    case 1: Check<IBinaryFunction>(stream, std::make_unique<CSweptCurvesFunction>()); break;
    case 2: Check<IFunction>(stream, std::make_unique<CFunctionsComposition>(filled ? 2 : 0)); break;
    case 3: Check<IConstant>(stream, std::make_unique<CConstantComposition>()); break;
    case 4: Check<IBinaryFunction>(stream, std::make_unique<CBinaryFunctionComposition>()); break;
    case 5: Check<IFunction>(stream, std::make_unique<CFunctionProxy>()); break;
    case 6: Check<IFunction>(stream, std::make_unique<CFunctionsCombination>()); break;
    case 7: Check<IConstant>(stream, std::make_unique<CConstantsCombination>()); break;
    default: Check<IFunction>(stream, std::make_unique<CFunctionsIf>()); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    const int kind = selector % 9;
    const bool filled = (selector & 0x40) != 0;
    VelkFuzz::ReadBlock(input, (selector & 0x80) != 0, nullptr,
                        [&](const IReadDataStream& stream) { Run(stream, kind, filled); });
    return 0;
}
