#include "appengine/model/CWorkerMessageLog.h"

#include "core/events/ICommand.h"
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
    std::mutex lock;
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
    // The latest message, how often it came again since, and the count last
    // told: a timer that fails on every tick is told once, then with counts
    // at 10, 100, 1000... repeats and when something else comes.
    SMessage last{-1, std::string(), 0};
    size_t repeats = 0;
    size_t told = 0;

    // 10, 100, 1000...
    static bool IsPowerOfTen(size_t n)
    {
        if (n < 10)
            return false;
        while (n % 10 == 0)
            n /= 10;
        return n == 1;
    }
    std::string RepeatNote(const char* when) const
    {
        constexpr size_t kShown = 200;
        const std::string shown = last.text.size() > kShown ? last.text.substr(0, kShown) + "..." : last.text;
        return "Repeated " + std::to_string(repeats) + (repeats == 1 ? " time " : " times ") + when + ": " + shown;
    }
    // A count of errors is a warning; of anything else, of its own kind.
    int NoteType() const { return last.type > 1 ? last.type : 1; }
    // The count of repeats not told yet, when the series ends; empty when none.
    std::string TakeRepeatNote()
    {
        const std::string note = repeats > told ? RepeatNote("in all") : std::string();
        repeats = told = 0;
        return note;
    }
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
        std::lock_guard<std::mutex> guard(m_shared->lock);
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
        std::string note;
        int noteType = 1;
        {
            std::lock_guard<std::mutex> guard(m_shared->lock);
            noteType = m_shared->NoteType();
            note = m_shared->TakeRepeatNote();
        }
        if (!note.empty())
            previous->Log(noteType, note.c_str(), 0);
    }
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->target = target;
    m_shared->invoker = invoker;
    m_shared->queue.clear();
    m_shared->dropped = 0;
    m_shared->last = SShared::SMessage{-1, std::string(), 0};
    m_shared->repeats = m_shared->told = 0;
}

void CWorkerMessageLog::Log(int type, const char* text, int level)
{
    SShared& shared = *m_shared;
    std::unique_lock<std::mutex> guard(shared.lock);
    if (!shared.target)
        return;
    const char* given = text ? text : "";
    std::string note;
    // Of the series before this message.
    const int noteType = shared.NoteType();
    const bool repeated = type == shared.last.type && level == shared.last.level && shared.last.text == given;
    if (repeated) {
        if (!SShared::IsPowerOfTen(++shared.repeats))
            return;
        note = shared.RepeatNote("so far");
        shared.told = shared.repeats;
    } else {
        note = shared.TakeRepeatNote();
        shared.last = SShared::SMessage{type, given, level};
    }
    if (!shared.invoker || shared.invoker->IsInvokerThread()) {
        Velk::Core::IMessageLog* target = shared.target;
        const bool queued = !shared.queue.empty() || shared.dropped > 0;
        guard.unlock();
        // In order: what another thread queued comes first.
        if (queued)
            Deliver(shared);
        if (!note.empty())
            target->Log(noteType, note.c_str(), 0);
        if (!repeated)
            target->Log(type, given, level);
        return;
    }
    if (shared.queue.size() + (note.empty() ? 0 : 1) + (repeated ? 0 : 1) > kMaxQueued) {
        ++shared.dropped;
        return;
    }
    if (!note.empty())
        shared.queue.push_back({noteType, note, 0});
    if (!repeated)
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
        std::lock_guard<std::mutex> guard(shared.lock);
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
