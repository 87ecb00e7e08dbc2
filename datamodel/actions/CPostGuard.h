#pragma once

#include "core/events/ICommand.h"
#include "core/system/CRunGate.h"
#include "core/system/IThreadInvoker.h"

#include <functional>
#include <memory>
#include <utility>

namespace Velk::DataModel::Objects {

// Work that an object posts to a thread invoker and that must not reach the
// object after it died: the guard withdraws every run it posted when it is
// destroyed (or told to). Runs pass a run gate, which holds no lock while
// they run (a run may reach a host): an object destroyed on another thread
// waits for the run to end; one destroyed by its own run (same thread)
// withdraws what the run would do after.
class CPostGuard
{
public:
    CPostGuard() : m_state(std::make_shared<SState>()) {}
    ~CPostGuard() { Withdraw(); }
    CPostGuard(const CPostGuard&) = delete;
    CPostGuard& operator=(const CPostGuard&) = delete;

    // Runs posted until now are dropped.
    void Withdraw() { m_state->gate.Close(); }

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
        Velk::System::CRunGate gate;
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
            const Velk::System::CRunGate::CRun run(m_state->gate);
            if (!run)
                return;
            m_run();
            if (m_after && m_state->gate.IsOpen())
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
