#pragma once

// Evaluation programs as x86-64 machine code (internal to the math subsystem).
#include <cstddef>
#include <memory>
#include <vector>

#include "math/functions/CEvaluationCache.h"
#include "math/functions/EvaluationCode.h"

namespace Velk::Math::Detail {

// Where the code finds the value of a register of the program.
struct CMachineSlot
{
    enum EKind : uint8_t
    {
        kX,        // the first input
        kY,        // the second input
        kTemp,     // computed by the program
        kLiteral,  // fixed when the program was built
        kInPlace,  // a constant node's value, read where the node keeps it
    };
    EKind kind;
    double literal;
    const double* place;
};

// A constant node's value that went into folded values: the code returns "stale"
// when it no longer has the bits it had.
struct CMachineGuard
{
    const double* place;
    double value;
};

using ProgramCode = CProgramResult (*)(const CProgramEntry* program, double x, double y);

// The code of one program, in memory of its own that is never writable and
// executable at once; released with it.
class CMachineCode
{
public:
    // Null when no code can be made (another processor, a program too large, no
    // memory): the interpreter runs the program then.
    static std::unique_ptr<CMachineCode> Make(const std::vector<CBuilt>& code, const std::vector<CMachineSlot>& slots,
                                              const std::vector<CMachineGuard>& guards);
    static bool Available();

    CMachineCode(void* memory, size_t size, ProgramCode entry);
    ~CMachineCode();
    CMachineCode(const CMachineCode&) = delete;
    CMachineCode& operator=(const CMachineCode&) = delete;

    ProgramCode Entry() const { return m_entry; }
    static size_t Count();

private:
    void* m_memory;
    size_t m_size;
    ProgramCode m_entry;
};

} // namespace Velk::Math::Detail
