#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace Velk::Math {

class IConstant;
class IFunction;
class IBinaryFunction;

namespace Detail {

class CEvaluationProgram;
class CProgramBuilder;

// What a program's code returns: its value, or a flag that the program went stale
// (a folded constant changed) and must be rebuilt before it gives a value.
struct CProgramResult
{
    double value;
    uint64_t stale;
};

// The part of a program that evaluation reads on every call.
struct CProgramEntry
{
    // Machine code for the program, or the interpreter.
    CProgramResult (*code)(const CProgramEntry* program, double x, double y);
    // The value of g_evaluationEpoch when the program was last found current.
    uint64_t epoch;
};

// Advanced whenever a node that some program holds changes its members.
extern std::atomic<uint64_t> g_evaluationEpoch;

// Whether programs built from now on are compiled to machine code (the default where
// that is available and VELK_FORMULA_JIT is not 0) or run by the interpreter.
bool MachineCodeAvailable();
void UseMachineCode(bool on);
bool UsesMachineCode();
// How many programs live as machine code now.
size_t MachineCodePrograms();
// How many runs by the interpreter a program takes before it is compiled to machine
// code (0: compiled when built). Trees evaluated once or a few times, as most of a
// skin's formulas are at load, never pay for compiling; curves drawn per pixel and
// per-block formulas reach the count quickly.
void SetMachineCodeAfter(uint32_t runs);
uint32_t MachineCodeAfter();

// How a node evaluates node by node, used when no program can be built.
using NodeWalk = double (*)(const void* node, double x, double y);

// The compact evaluation form of a function tree, held by its root: known nodes are
// flattened into one instruction list (constants folded, library functions called
// directly, no virtual call per node); other nodes are called as they are. The
// program is built when a tree is made, cloned or read (PrepareEvaluation), else on
// its first evaluation, and kept until the tree changes; evaluating a prepared tree
// allocates nothing.
//
// A holder calls Changed() whenever its own members change. A node that was built
// into another node's program cannot tell which programs hold it: it advances a
// process-wide count instead, on which every program checks, allocation-free, that
// the nodes it was built from are unchanged. The values of constants are read where
// they are. Like the tree it serves, a program is used by one thread at a time.
class CEvaluationCache
{
public:
    CEvaluationCache() = default;
    // Copies start without a program: a clone's tree is prepared as a whole.
    CEvaluationCache(const CEvaluationCache&) : CEvaluationCache() {}
    CEvaluationCache& operator=(const CEvaluationCache&) = delete;
    ~CEvaluationCache();

    // Evaluates the tree below root through its program, built when missing or stale.
    // rootClass is the class whose evaluation runs (root may be of a subclass that
    // calls it).
    double Run(const IConstant& root, const std::type_info& rootClass, NodeWalk walk) const
    {
        return Run(&root, rootClass, 0, 0.0, 0.0, walk);
    }
    double Run(const IFunction& root, const std::type_info& rootClass, double x, NodeWalk walk) const
    {
        return Run(&root, rootClass, 1, x, 0.0, walk);
    }
    double Run(const IBinaryFunction& root, const std::type_info& rootClass, double x, double y, NodeWalk walk) const
    {
        return Run(&root, rootClass, 2, x, y, walk);
    }

    void Changed();

private:
    friend class CProgramBuilder;
    friend class CEvaluationProgram;

    // The common case inline: a current program's code, called directly.
    __attribute__((always_inline)) double Run(const void* root, const std::type_info& rootClass, int domain, double x,
                                              double y, NodeWalk walk) const
    {
        const CProgramEntry* program = m_program;
        if (__builtin_expect(program != nullptr && program->epoch == g_evaluationEpoch.load(std::memory_order_relaxed),
                             1)) {
            const CProgramResult result = program->code(program, x, y);
            if (__builtin_expect(result.stale == 0, 1))
                return result.value;
        }
        return RunProgram(root, rootClass, domain, x, y, walk);
    }

    // root is the address of its interface of the domain (0 IConstant, 1 IFunction,
    // 2 IBinaryFunction).
    double RunProgram(const void* root, const std::type_info& rootClass, int domain, double x, double y,
                      NodeWalk walk) const;

    // compile asks for machine code now rather than after the interpreter's runs.
    bool Rebuild(const void* root, const std::type_info& rootClass, int domain, bool compile) const;
    void Prepare(const void* root, const std::type_info& rootClass, int domain, bool compile) const;

    // A CEvaluationProgram, seen as what evaluation reads.
    mutable CProgramEntry* m_program = nullptr;
    // Counts the changes of the holder's members.
    uint32_t m_version = 0;
    // Set once this node has been built into another node's program.
    mutable bool m_inOtherProgram = false;
};

// Builds the program of a tree whose root keeps one, unless it is current.
void PrepareEvaluation(const IConstant* root);
void PrepareEvaluation(const IFunction* root);
void PrepareEvaluation(const IBinaryFunction* root);
// The same, with the program compiled to machine code at once (when machine code is in
// use), for a tree its holder knows it will evaluate often.
void PrepareMachineCode(const IConstant* root);
void PrepareMachineCode(const IFunction* root);
void PrepareMachineCode(const IBinaryFunction* root);

// Marks clones and reads nested in one another on this thread: only the outermost,
// the root of what is made, prepares its tree.
class COutermostScope
{
public:
    COutermostScope();
    ~COutermostScope();
    COutermostScope(const COutermostScope&) = delete;
    COutermostScope& operator=(const COutermostScope&) = delete;

    bool IsOutermost() const { return m_outermost; }

private:
    bool m_outermost;
};

// A copy of a node, with its tree prepared when it is the outermost clone.
template <class C>
C* PreparedClone(const C& source)
{
    const COutermostScope scope;
    C* copy = new C(source);
    if (scope.IsOutermost())
        PrepareEvaluation(copy);
    return copy;
}

// Reports a change of the holder's members when it leaves its scope, however it leaves.
class CChangeScope
{
public:
    explicit CChangeScope(CEvaluationCache& cache) : m_cache(cache) {}
    ~CChangeScope() { m_cache.Changed(); }
    CChangeScope(const CChangeScope&) = delete;
    CChangeScope& operator=(const CChangeScope&) = delete;

private:
    CEvaluationCache& m_cache;
};

// The same around a read from a stream; the outermost read prepares the tree read.
template <class T>
class CReadScope : COutermostScope
{
public:
    CReadScope(CEvaluationCache& cache, const T* root) : m_cache(cache), m_root(root) {}
    ~CReadScope()
    {
        m_cache.Changed();
        if (IsOutermost())
            PrepareEvaluation(m_root);
    }

private:
    CEvaluationCache& m_cache;
    const T* m_root;
};

} // namespace Detail

} // namespace Velk::Math
