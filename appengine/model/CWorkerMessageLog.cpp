#include "appengine/model/CWorkerMessageLog.h"

#include "appengine/model/CRepeatedMessages.h"

#include "core/events/ICommand.h"
#include "core/system/HeldLocks.h"
#include "core/system/IThreadInvoker.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Velk::AppEngine {

namespace {
thread_local CWorkerRunTimeErrors* t_runTimeErrors = nullptr;
}

CWorkerRunTimeErrors::CWorkerRunTimeErrors(const Velk::Core::IMessageLog* log)
    : m_log(log)
    , m_outer(t_runTimeErrors)
{
    t_runTimeErrors = this;
}

CWorkerRunTimeErrors::~CWorkerRunTimeErrors()
{
    t_runTimeErrors = m_outer;
}

struct CWorkerMessageLog::SShared
{
    Velk::System::TMutex<Velk::System::ELockKind::MessageLog> lock;
    Velk::Core::IMessageLog* target = nullptr;
    Velk::System::IThreadInvoker* invoker = nullptr;
    struct SMessage
    {
        int type;
        std::string text;
        int level;
    };
    std::vector<SMessage> queue;
    size_t dropped = 0;
    bool posted = false;
    // Each text that came before and how often: a timer that fails on
    // every tick (or two that take turns) is told once, then by counts.
    CRepeatedMessages repeats;
};

// Hands the queued messages over on the target's thread; it may run after
// the worker has gone, and then finds no target. Dropped unrun, it lets the
// next message post again.
class CWorkerMessageLog::CDeliverCommand : public Velk::Core::ICommand
{
public:
    explicit CDeliverCommand(std::shared_ptr<SShared> shared)
        : m_shared(std::move(shared))
    {
    }
    ~CDeliverCommand() override
    {
        if (m_ran)
            return;
        std::lock_guard guard(m_shared->lock);
        m_shared->posted = false;
    }
    void Execute() override
    {
        m_ran = true;
        Deliver(*m_shared);
    }

private:
    std::shared_ptr<SShared> m_shared;
    bool m_ran = false;
};

CWorkerMessageLog::CWorkerMessageLog()
    : m_shared(std::make_shared<SShared>())
{
}

CWorkerMessageLog::~CWorkerMessageLog()
{
    SetTarget(nullptr, nullptr);
}

void CWorkerMessageLog::SetTarget(Velk::Core::IMessageLog* target, Velk::System::IThreadInvoker* invoker)
{
    // What the previous target did not take yet goes to it first, with the
    // count of a repeating message.
    if (Velk::Core::IMessageLog* previous = m_shared->target) {
        Deliver(*m_shared);
        std::vector<CRepeatedMessages::SNote> notes;
        {
            std::lock_guard guard(m_shared->lock);
            m_shared->repeats.TakeAll(notes);
        }
        for (const CRepeatedMessages::SNote& note : notes)
            previous->Log(note.type, note.text.c_str(), 0);
    }
    std::lock_guard guard(m_shared->lock);
    m_shared->target = target;
    m_shared->invoker = invoker;
    m_shared->queue.clear();
    m_shared->dropped = 0;
    m_shared->repeats.Clear();
}

void CWorkerMessageLog::Log(int type, const char* text, int level)
{
    SShared& shared = *m_shared;
    std::unique_lock guard(shared.lock);
    if (!shared.target)
        return;
    const char* given = text ? text : "";
    std::vector<CRepeatedMessages::SNote> notes;
    const bool told = shared.repeats.Take(type, given, level, notes);
    if (!told && notes.empty())
        return;
    if (!shared.invoker || shared.invoker->IsInvokerThread()) {
        Velk::Core::IMessageLog* target = shared.target;
        const bool queued = !shared.queue.empty() || shared.dropped > 0;
        guard.unlock();
        // In order: what another thread queued comes first.
        if (queued)
            Deliver(shared);
        for (const CRepeatedMessages::SNote& note : notes)
            target->Log(note.type, note.text.c_str(), 0);
        if (told)
            target->Log(type, given, level);
        return;
    }
    if (shared.queue.size() + notes.size() + (told ? 1 : 0) > kMaxQueued) {
        ++shared.dropped;
        return;
    }
    for (CRepeatedMessages::SNote& note : notes)
        shared.queue.push_back({note.type, std::move(note.text), 0});
    if (told)
        shared.queue.push_back({type, given, level});
    if (shared.posted)
        return;
    Velk::System::IThreadInvoker* invoker = shared.invoker;
    auto* command = new CDeliverCommand(m_shared);
    shared.posted = true;
    // The lock is held: a command dropped at once must not take it again.
    guard.unlock();
    if (!invoker->Post(command, true)) {
        // Not taken: it stays ours, and the next message tries again.
        delete command;
    }
}

void CWorkerMessageLog::Deliver(SShared& shared)
{
    std::vector<SShared::SMessage> messages;
    size_t dropped = 0;
    Velk::Core::IMessageLog* target = nullptr;
    {
        std::lock_guard guard(shared.lock);
        messages.swap(shared.queue);
        dropped = std::exchange(shared.dropped, 0);
        shared.posted = false;
        target = shared.target;
    }
    // The target changes only on its own thread, the one running this.
    if (!target)
        return;
    for (const SShared::SMessage& message : messages) {
        // Queued messages were logged on the worker's thread: run time.
        for (CWorkerRunTimeErrors* count = t_runTimeErrors; count && message.type == 0; count = count->m_outer)
            if (count->m_log == target)
                ++count->m_count;
        target->Log(message.type, message.text.c_str(), message.level);
    }
    if (dropped > 0)
        target->Log(1,
                    ("Worker model: " + std::to_string(dropped) + " more messages were logged and are not shown.")
                        .c_str(),
                    0);
}

} // namespace Velk::AppEngine
