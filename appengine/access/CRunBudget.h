#pragma once

#include "core/system/HeldLocks.h"

// The run time of one skin window's timers and triggers. One budget belongs
// to one skin window (the top-level skin with its sub-skins, collection
// items and workers): CGUISkinWidget makes it and hands it to its model, and
// every model built under that window shares it (ISkinModel::GetRunBudget).
// The triggers built from the window's files ask it before each run; a
// sequence asks the budget of the run it is part of.
//
// Time is counted per thread the window's work runs on (its window's
// thread, each worker's thread), in turns: a turn is a span of real time,
// and the runs of one turn may take only so much of it together. What comes
// after the budget in a turn is skipped (a trigger does not run its action, a
// sequence stops between its actions, a script stops at its next line), so
// that a run that would post the next is not run and a chain of posted runs
// ends. The window's threads together are held to a processor time of their
// own: what the skin does by itself on all of them may take about one
// processor, however many workers it makes (their number is held too).
//
// A user's input (a click, a key, a movement of the mouse or the wheel, an
// action the user named) is no such work: the runs it starts, directly or as
// runs posted while it was handled, are not cut by the turn but share an
// allowance of their own for that one input, larger and finite; beyond it
// they are the skin's own work. What those runs post in turn counts as the
// skin's own work again. (What one input is, the message dispatch says:
// the moves, wheel notches, key repeats and typed characters between two
// presses are one.)
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace Velk::AppEngine {

class CRunBudget : public std::enable_shared_from_this<CRunBudget>
{
public:
    // In milliseconds; the defaults are ContentBudgets'.
    struct SLimits
    {
        int turnSpan;
        int perTurn;
        int computingPerCut;
        int perUserInput;
        // Processor time the skin's own runs on all the window's threads may
        // take together per turn span (a budget that refills as time goes).
        int windowPerTurn;
    };
    static SLimits DefaultLimits();

    CRunBudget();
    explicit CRunBudget(const SLimits& limits);
    ~CRunBudget();
    CRunBudget(const CRunBudget&) = delete;
    CRunBudget& operator=(const CRunBudget&) = delete;

    // One run on this thread, from its start to its end; runs inside it (a
    // trigger that another run fires) belong to it. userInput: the user's
    // input the run answers (Velk::Platform::GetUserInputId() when the run
    // started or was posted), 0 for the skin's own work.
    class CRun
    {
    public:
        CRun(CRunBudget& budget, uint64_t userInput);
        ~CRun();
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;

    private:
        friend class CRunBudget;
        CRunBudget& m_budget;
        CRun* m_outer;
    };

    // True when a run for that input should not start (outside a run) or
    // the run going on on this thread should not go on (inside one). Starts
    // a new turn when the current one is over and no run goes on.
    bool IsSpent(uint64_t userInput);
    // Called for each cut (with what IsSpent was asked): the text to log
    // for the first cut of a series (cuts that follow one another closely on
    // this thread), empty for the others. what: what was cut, as a clause
    // ("the sequence 's' was stopped"); empty names nothing.
    std::string TakeCutReport(uint64_t userInput, const std::string& what = std::string());
    // The texts: a cut of what the skin does by itself on one thread, of
    // what it does on all the window's threads together, and of what answers
    // one input of the user.
    static std::string GetCutMessage(const std::string& what = std::string());
    static std::string GetWindowCutMessage(const std::string& what = std::string());
    static std::string GetUserCutMessage(const std::string& what = std::string());

    // A worker model of this window (its items' included) while the token
    // lives; null when the window already has as many as it may.
    // A worker holds a place in the thread account too.
    std::shared_ptr<void> ReserveWorker();
    // A place in the window's one account of the threads content starts
    // (ContentBudgets::kMaxContentThreadsPerWindow) while the token lives;
    // null when all are taken. The token may outlive the budget (a thread
    // left to end by itself keeps its place until it has).
    std::shared_ptr<void> ReserveThread();
    int GetThreadCount() const { return m_threads->load(); }

    // A thread content started that runs outside any run (a script thread)
    // counts what it computes in the window's processor-time account: it
    // says what it computed since it last said (ns). True when the account
    // is spent: the thread is to stop.
    bool ChargeThreadTime(int64_t computed);
    // The calling thread's processor time (ns), for ChargeThreadTime.
    static int64_t GetThreadProcessorTime();
    // The line that tells why a thread (named) was stopped.
    static std::string GetThreadStopMessage(const std::string& thread);

    // The budget of the run going on on this thread, and whether that run
    // is spent (false outside any run).
    static CRunBudget* GetCurrent();
    static bool IsCurrentRunSpent();
    // For a cut of the run going on on this thread.
    static std::string TakeCurrentCutReport(const std::string& what = std::string());

private:
    struct SLane;
    enum class ECut
    {
        Turn,
        Window,
        User,
    };
    SLane& LaneOfThisThread();
    void RenewTurn(SLane& lane, int64_t now) const;
    bool IsSpentLocked(SLane& lane, uint64_t userInput);
    bool IsSkinWorkSpent(SLane& lane, bool inRun, int64_t now);
    // The window's processor time: what has drained since, and what the
    // run going on on this lane computed since it last said.
    void DrainWindow(int64_t now);
    void ReportProgress(SLane& lane, int64_t now);

    const int64_t m_span;     // ns
    const int64_t m_perTurn;
    const int64_t m_computed;
    const int64_t m_perUserInput;
    const int64_t m_window;
    Velk::System::TMutex<Velk::System::ELockKind::Access> m_mutex;
    // The window's processor time still counted (ns), as of real time m_windowAt.
    int64_t m_windowLevel = 0;
    int64_t m_windowAt = 0;
    std::shared_ptr<std::atomic<int>> m_workers = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> m_threads = std::make_shared<std::atomic<int>>(0);
    std::unordered_map<std::thread::id, std::unique_ptr<SLane>> m_lanes;
};

} // namespace Velk::AppEngine
