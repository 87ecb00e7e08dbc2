#pragma once

namespace Velk::Runtime {

// Counts one level of a recursion for a scope; structures that may lead back
// to themselves stop once the count passes their limit.
class CDepthGuard
{
public:
    CDepthGuard(int& depth, int limit)
        : m_depth(depth)
        , m_limit(limit)
    {
        ++m_depth;
    }
    ~CDepthGuard() { --m_depth; }
    CDepthGuard(const CDepthGuard&) = delete;
    CDepthGuard& operator=(const CDepthGuard&) = delete;
    bool TooDeep() const { return m_depth > m_limit; }

private:
    int& m_depth;
    int m_limit;
};

} // namespace Velk::Runtime
