// Typed objects (a function held through its interface and re-created by
// class id) read from a block or an XML document, complete or partial, into a
// slot that holds an object already or none: nothing leaks, what is read
// evaluates, and it reads back from its stored form with the same values.

#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "fuzz/FuzzSupport.h"
#include "math/formula/FormulaBuilders.h"
#include "math/functions/FunctionSerialization.h"

#include <memory>
#include <string>

using namespace Velk::Math;
using namespace Velk::Serialization;

namespace {

const double kPoints[] = {0.0, 0.75, -3.0};

double Evaluate(const IFunction& f, double x) { return f.Evaluate(x); }
double Evaluate(const IBinaryFunction& f, double x) { return f.Evaluate(x, 2.0 * x); }
double Evaluate(const IConstant& f, double) { return f.Evaluate(); }

IFunction* Start(IFunction*) { return BuildFunctionFormula("x*2+1"); }
IBinaryFunction* Start(IBinaryFunction*)
{
    const std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> p(BuildParametrizedBinaryFunctionFormula("x-y"));
    return p && p->GetFunction() ? p->GetFunction()->Clone() : nullptr;
}
IConstant* Start(IConstant*) { return BuildConstantFormula("3"); }

template <class F>
void ReadInto(const IReadDataStream& entry, bool startEmpty)
{
    F* previous = startEmpty ? nullptr : Start(static_cast<F*>(nullptr));
    F* slot = previous;
    const bool read = ReadTypedEntry(entry, slot);
    // The reader never destroys what the slot held; its holder does.
    if (slot != previous)
        delete previous;
    const std::unique_ptr<F> owned(slot);
    if (!read || !slot)
        return;
    CMemDataObject stored;
    if (!WriteTypedObject(stored, "f", slot))
        return;
    F* back = nullptr;
    FUZZ_CHECK(ReadTypedObject(stored, "f", back));
    const std::unique_ptr<F> ownedBack(back);
    FUZZ_CHECK(back);
    for (double x : kPoints)
        FUZZ_CHECK(VelkFuzz::SameNumber(Evaluate(*back, x), Evaluate(*slot, x)));
}

void Read(const IReadDataStream& entry, int kind, bool startEmpty)
{
    switch (kind) {
    case 0: ReadInto<IFunction>(entry, startEmpty); break;
    case 1: ReadInto<IBinaryFunction>(entry, startEmpty); break;
    default: ReadInto<IConstant>(entry, startEmpty); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    const int kind = selector % 3;
    const bool xml = (selector & 4) != 0;
    const bool partial = (selector & 8) != 0;
    const bool startEmpty = (selector & 16) != 0;
    if (xml) {
        const std::string text = input.Rest();
        CXmlDataObject document;
        if (!document.Parse(text.data(), text.size()))
            return 0;
        const CXmlBaseDataObject entry(document.GetElement(), 0, nullptr, partial);
        Read(entry, kind, startEmpty);
    } else {
        VelkFuzz::ReadBlock(input, partial, nullptr,
                            [&](const IReadDataStream& stream) { Read(stream, kind, startEmpty); });
    }
    return 0;
}
