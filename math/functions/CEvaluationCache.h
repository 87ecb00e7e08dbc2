#pragma once

#include <typeinfo>

namespace Velk::Math {

class IConstant;
class IFunction;
class IBinaryFunction;

namespace Detail {

class CEvaluationProgram;
class CProgramBuilder;

// How a node evaluates node by node, used when no program can be built.
using NodeWalk = double (*)(const void* node, double x, double y);

// The compact evaluation form of a function tree, built on the first evaluation of
// the node that holds this cache and kept until the tree changes. Known nodes below
// are flattened into one instruction list (constants folded, library functions
// called directly, no virtual call per node); other nodes are called as they are.
//
// A holder calls Changed() whenever its own members change. A node that was built
// into the program of another node also makes every program in the process stale
// then, since it cannot tell which ones hold it; the values of constants inside a
// program are checked on each evaluation instead.
class CEvaluationCache
{
public:
    CEvaluationCache() = default;
    // Copies start without a program: they build their own when evaluated.
    CEvaluationCache(const CEvaluationCache&) : CEvaluationCache() {}
    CEvaluationCache& operator=(const CEvaluationCache&) = delete;
    ~CEvaluationCache();

    // Evaluates the tree below root through its program, built when missing or stale.
    // rootClass is the class whose evaluation runs (root may be of a subclass that
    // calls it).
    double Run(const IConstant& root, const std::type_info& rootClass, NodeWalk walk) const
    {
        return RunProgram(&root, rootClass, 0, 0.0, 0.0, walk);
    }
    double Run(const IFunction& root, const std::type_info& rootClass, double x, NodeWalk walk) const
    {
        return RunProgram(&root, rootClass, 1, x, 0.0, walk);
    }
    double Run(const IBinaryFunction& root, const std::type_info& rootClass, double x, double y, NodeWalk walk) const
    {
        return RunProgram(&root, rootClass, 2, x, y, walk);
    }

    void Changed();

private:
    friend class CProgramBuilder;

    // root is the address of its interface of the domain (0 IConstant, 1 IFunction,
    // 2 IBinaryFunction).
    double RunProgram(const void* root, const std::type_info& rootClass, int domain, double x, double y,
                      NodeWalk walk) const;
    bool Rebuild(const void* root, const std::type_info& rootClass, int domain) const;

    mutable CEvaluationProgram* m_program = nullptr;
    // Set once this node has been built into another node's program.
    mutable bool m_inOtherProgram = false;
};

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

} // namespace Detail

} // namespace Velk::Math
