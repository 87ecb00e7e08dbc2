#pragma once

#include "core/system/HeldLocks.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace Velk::AppEngine {

// What the network requests of one skin window hold together: the bytes of
// the response bodies kept for its strings, reserved as they arrive, and the
// threads its requests run on, those a re-run, a cancel or a disconnect left
// to end by themselves included (a name look-up cannot be stopped). The
// window's authority holds it; bodies and threads hold it in turn, so that
// a thread that outlives its window gives back to an account still there.
class CRequestAccount : public std::enable_shared_from_this<CRequestAccount>
{
public:
    // The budgets of ContentBudgets.h.
    CRequestAccount();
    CRequestAccount(size_t maxBodyBytes, size_t maxThreads);
    CRequestAccount(const CRequestAccount&) = delete;
    CRequestAccount& operator=(const CRequestAccount&) = delete;

    // One response body: bytes reserved as they arrive, all given back when
    // it goes (the string that held it holds another).
    class CBody
    {
    public:
        explicit CBody(std::shared_ptr<CRequestAccount> account);
        ~CBody();
        CBody(const CBody&) = delete;
        CBody& operator=(const CBody&) = delete;
        // False, nothing reserved, when the window's bodies would pass their total.
        bool Reserve(size_t bytes);
        size_t GetReserved() const;

    private:
        const std::shared_ptr<CRequestAccount> m_account;
        size_t m_reserved = 0;
    };
    // One request thread, counted while it lives.
    class CThread
    {
    public:
        explicit CThread(std::shared_ptr<CRequestAccount> account);
        ~CThread();
        CThread(const CThread&) = delete;
        CThread& operator=(const CThread&) = delete;

    private:
        const std::shared_ptr<CRequestAccount> m_account;
    };

    std::shared_ptr<CBody> BeginBody();
    // Null when the window's requests already run on all the threads they may.
    std::unique_ptr<CThread> TakeThread();

    size_t GetMaxBodyBytes() const { return m_maxBodyBytes; }
    size_t GetMaxThreads() const { return m_maxThreads; }
    size_t GetBodyBytes() const;
    size_t GetThreads() const;

private:
    const size_t m_maxBodyBytes;
    const size_t m_maxThreads;
    mutable Velk::System::TMutex<Velk::System::ELockKind::Access> m_lock;
    size_t m_bodyBytes = 0;
    size_t m_threads = 0;
};

} // namespace Velk::AppEngine
