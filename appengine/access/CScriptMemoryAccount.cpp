#include "appengine/access/CScriptMemoryAccount.h"

#include "appengine/access/ContentBudgets.h"

namespace Velk::AppEngine {

CScriptMemoryAccount::CScriptMemoryAccount()
    : CScriptMemoryAccount(ContentBudgets::kMaxScriptMemoryPerWindow)
{
}

CScriptMemoryAccount::CScriptMemoryAccount(size_t limit)
    : m_limit(limit)
{
}

bool CScriptMemoryAccount::Charge(size_t bytes)
{
    size_t used = m_used.load(std::memory_order_relaxed);
    do {
        if (used > m_limit || bytes > m_limit - used)
            return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

void CScriptMemoryAccount::ForceCharge(size_t bytes)
{
    m_used.fetch_add(bytes, std::memory_order_relaxed);
}

void CScriptMemoryAccount::Credit(size_t bytes)
{
    size_t used = m_used.load(std::memory_order_relaxed);
    while (!m_used.compare_exchange_weak(used, used > bytes ? used - bytes : 0, std::memory_order_relaxed)) {
    }
}

bool CScriptMemoryAccount::HasRoom(size_t bytes) const
{
    const size_t used = GetUsed();
    return used <= m_limit && bytes <= m_limit - used;
}

const char* CScriptMemoryAccount::GetExceptionText()
{
    return "Script memory limit exceeded";
}

std::string CScriptMemoryAccount::DescribeRefusal() const
{
    return "Scripts: this window's scripts keep " + std::to_string(GetUsed() >> 20) +
           " MiB in strings, arrays, dictionaries and bitmaps, and may keep at most " +
           std::to_string(m_limit >> 20) + " MiB: what would keep more raises \"" + GetExceptionText() +
           "\" (said once).";
}

} // namespace Velk::AppEngine
