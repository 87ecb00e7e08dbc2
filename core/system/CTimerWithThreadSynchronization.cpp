#include "core/system/CTimerWithThreadSynchronization.h"

#include <vector>

namespace Velk::System {

using Velk::Core::CScopedLock;
using Velk::Core::ICommand;

namespace {

// A posted run: reaches the synchronised timer only while it exists.
class CRunCommand : public ICommand
{
public:
    CRunCommand(LifeLinePtr lifeLine, CTimerWithThreadSynchronization* owner, ICommand* command)
        : m_lifeLine(std::move(lifeLine))
        , m_owner(owner)
        , m_command(command)
    {
    }

    void Execute() override
    {
        CRunGate::CRun run(m_lifeLine->GetGate());
        if (run)
            m_owner->RunCommand(m_command);
    }

private:
    LifeLinePtr m_lifeLine;
    CTimerWithThreadSynchronization* m_owner;
    ICommand* m_command;
};

} // namespace

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::CThreadSyncCommandAdapter(
    ICommand* command, CTimerWithThreadSynchronization* owner, IThreadInvoker* target, LifeLinePtr lifeLine)
    : m_command(command)
    , m_owner(owner)
    , m_target(target)
    , m_lifeLine(std::move(lifeLine))
{
}

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::~CThreadSyncCommandAdapter() = default;

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute()
{
    {
        CScopedLock lock(m_lock);
        if (!m_ready && m_skipCount <= 15) {
            ++m_skipCount;
            return;
        }
        m_ready = false;
    }
    m_skipCount = 0;
    auto* run = new CRunCommand(m_lifeLine, m_owner, m_command);
    if (!m_target || !m_target->Post(run, true)) {
        delete run;
        // Nothing waits on the target: try again on the next tick.
        SetReady();
    }
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::SetReady()
{
    CScopedLock lock(m_lock);
    m_ready = true;
}

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* provider, IThreadInvoker* target)
    : m_provider(provider)
    , m_target(target)
    , m_lifeLine(std::make_shared<CLifeLine>())
{
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
    m_lifeLine->Cut();
    std::vector<CThreadSyncCommandAdapter*> adapters;
    for (auto& entry : m_adapters)
        adapters.push_back(entry.second);
    m_adapters.clear();
    for (CThreadSyncCommandAdapter* adapter : adapters) {
        if (m_provider)
            m_provider->RemoveTimer(adapter, true); // waits for a tick in progress, then deletes
        else
            delete adapter;
    }
}

void CTimerWithThreadSynchronization::AddTimer(int periodMs, ICommand* command)
{
    if (!command || !m_provider)
        return;
    CThreadSyncCommandAdapter*& adapter = m_adapters[command];
    if (!adapter)
        adapter = new CThreadSyncCommandAdapter(command, this, m_target, m_lifeLine);
    m_provider->AddTimer(periodMs, adapter);
}

void CTimerWithThreadSynchronization::RemoveTimer(ICommand* command, bool deleteCommand)
{
    auto it = m_adapters.find(command);
    if (it != m_adapters.end()) {
        CThreadSyncCommandAdapter* adapter = it->second;
        m_adapters.erase(it);
        if (m_provider)
            m_provider->RemoveTimer(adapter, true);
        else
            delete adapter;
    }
    if (deleteCommand && command)
        delete command;
}

void CTimerWithThreadSynchronization::RunCommand(ICommand* command)
{
    if (!command)
        return;
    auto it = m_adapters.find(command);
    if (it == m_adapters.end())
        return; // removed after the run was posted
    it->second->SetReady();
    command->Execute();
}

} // namespace Velk::System
