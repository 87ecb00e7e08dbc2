#include "appengine/access/CRequestAccount.h"

#include "appengine/access/ContentBudgets.h"

#include <algorithm>

namespace Velk::AppEngine {

CRequestAccount::CRequestAccount()
    : CRequestAccount(ContentBudgets::kMaxResponseBodyBytesPerWindow, ContentBudgets::kMaxRequestThreadsPerWindow)
{
}

CRequestAccount::CRequestAccount(size_t maxBodyBytes, size_t maxThreads)
    : m_maxBodyBytes(maxBodyBytes)
    , m_maxThreads(maxThreads)
{
}

size_t CRequestAccount::GetBodyBytes() const
{
    std::lock_guard hold(m_lock);
    return m_bodyBytes;
}

size_t CRequestAccount::GetThreads() const
{
    std::lock_guard hold(m_lock);
    return m_threads;
}

std::shared_ptr<CRequestAccount::CBody> CRequestAccount::BeginBody()
{
    return std::make_shared<CBody>(shared_from_this());
}

std::unique_ptr<CRequestAccount::CThread> CRequestAccount::TakeThread()
{
    {
        std::lock_guard hold(m_lock);
        if (m_threads >= m_maxThreads)
            return nullptr;
        ++m_threads;
    }
    return std::make_unique<CThread>(shared_from_this());
}

CRequestAccount::CBody::CBody(std::shared_ptr<CRequestAccount> account) : m_account(std::move(account)) {}

CRequestAccount::CBody::~CBody()
{
    std::lock_guard hold(m_account->m_lock);
    m_account->m_bodyBytes -= std::min(m_reserved, m_account->m_bodyBytes);
}

bool CRequestAccount::CBody::Reserve(size_t bytes)
{
    std::lock_guard hold(m_account->m_lock);
    const size_t used = m_account->m_bodyBytes;
    if (used > m_account->m_maxBodyBytes || bytes > m_account->m_maxBodyBytes - used)
        return false;
    m_account->m_bodyBytes += bytes;
    m_reserved += bytes;
    return true;
}

size_t CRequestAccount::CBody::GetReserved() const
{
    std::lock_guard hold(m_account->m_lock);
    return m_reserved;
}

// Counted by TakeThread.
CRequestAccount::CThread::CThread(std::shared_ptr<CRequestAccount> account) : m_account(std::move(account)) {}

CRequestAccount::CThread::~CThread()
{
    std::lock_guard hold(m_account->m_lock);
    --m_account->m_threads;
}

} // namespace Velk::AppEngine
