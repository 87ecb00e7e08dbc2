#pragma once

#include "core/events/ICommand.h"
#include "core/system/HeldLocks.h"
#include "core/system/IThreadInvoker.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace Velk::DataModel::Objects {

// Work that an object posts to a thread invoker and that must not reach the
// object after it died: the guard withdraws every run it posted when it is
// destroyed (or told to). A run holds the guard's lock while it runs, so an
// object destroyed on another thread waits for the run to end; one destroyed
// by its own run (same thread) withdraws what the run would do after.
class CPostGuard
{
public:
    CPostGuard() : m_state(std::make_shared<SState>()) {}
    ~CPostGuard() { Withdraw(); }
    CPostGuard(const CPostGuard&) = delete;
    CPostGuard& operator=(const CPostGuard&) = delete;

    // Runs posted until now are dropped.
    void Withdraw()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->alive = false;
    }

    // Posts `run`, then `after` unless `run` withdrew the guard; false when
    // the invoker refused the post.
    bool Post(Velk::System::IThreadInvoker& invoker, std::function<void()> run, std::function<void()> after = {})
    {
        auto* command = new CRun(m_state, std::move(run), std::move(after));
        if (invoker.Post(command, true))
            return true;
        // A refused owned command stays with the caller.
        delete command;
        return false;
    }

private:
    struct SState
    {
        Velk::System::TRecursiveMutex<Velk::System::ELockKind::ModelPost> mutex;
        bool alive = true;
    };

    class CRun : public Velk::Core::ICommand
    {
    public:
        CRun(std::shared_ptr<SState> state, std::function<void()> run, std::function<void()> after)
            : m_state(std::move(state)), m_run(std::move(run)), m_after(std::move(after))
        {
        }
        void Execute() override
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->alive)
                return;
            m_run();
            if (m_state->alive && m_after)
                m_after();
        }

    private:
        std::shared_ptr<SState> m_state;
        std::function<void()> m_run;
        std::function<void()> m_after;
    };

    std::shared_ptr<SState> m_state;
};

} // namespace Velk::DataModel::Objects
