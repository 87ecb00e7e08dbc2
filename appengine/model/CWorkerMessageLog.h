#pragma once

#include "core/serialization/IMessageLog.h"

#include <memory>

namespace Velk::System {
class IThreadInvoker;
}

namespace Velk::AppEngine {

// The own log of a worker model, kept as long as the worker: whatever holds
// the worker's log (its script engine, its actions, its collections) may
// write to it for the worker's whole life. Messages go to the target log;
// those written on another thread than the target's are queued and handed
// to it on the target's thread, so that the target is only ever written by
// its own thread. Once the target is cleared (the worker goes), messages
// are dropped, also those still queued. A message that comes again and again
// (a timer failing on every tick, two failing in turn) is told once, then by
// counts, each text on its own (CRepeatedMessages).
class CWorkerMessageLog : public Velk::Core::IMessageLog
{
public:
    CWorkerMessageLog();
    ~CWorkerMessageLog() override;
    CWorkerMessageLog(const CWorkerMessageLog&) = delete;
    CWorkerMessageLog& operator=(const CWorkerMessageLog&) = delete;

    // The log written to, and the invoker of its thread (none: every
    // message goes through at once). Set on the target's thread.
    void SetTarget(Velk::Core::IMessageLog* target, Velk::System::IThreadInvoker* invoker);

    void Log(int type, const char* text, int level) override;

    // Messages one hand-over carries at most; what a worker logs beyond that
    // before its owner's thread takes them is counted and reported as such.
    static constexpr size_t kMaxQueued = 1000;

private:
    struct SShared;
    class CDeliverCommand;
    static void Deliver(SShared& shared);

    std::shared_ptr<SShared> m_shared;
};

// While it lives, counts the errors that workers' run time (their ticks, on
// their own threads) hands to one log on this thread: a load told them while
// it runs (a worker that goes hands over what it still holds) does not take
// them for its own. They are logged all the same.
class CWorkerRunTimeErrors
{
public:
    explicit CWorkerRunTimeErrors(const Velk::Core::IMessageLog* log);
    ~CWorkerRunTimeErrors();
    CWorkerRunTimeErrors(const CWorkerRunTimeErrors&) = delete;
    CWorkerRunTimeErrors& operator=(const CWorkerRunTimeErrors&) = delete;

    int GetCount() const { return m_count; }

private:
    friend class CWorkerMessageLog;
    const Velk::Core::IMessageLog* m_log;
    int m_count = 0;
    CWorkerRunTimeErrors* m_outer;
};

} // namespace Velk::AppEngine
