#include "appengine/access/CRunBudget.h"

#include "appengine/access/ContentBudgets.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace Velk::AppEngine {

namespace {

int64_t RealNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The thread's processor time: what it computed and what the kernel did for
// it (its page faults, its system calls) together.
int64_t ThreadNow()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr int64_t kMs = 1000000;
// A run of the skin's own that starts this soon after the previous one ended
// follows it with the thread busy in between (the message loop taking the
// next posted run): the time between counts as theirs, or a chain of cheap
// posted runs would keep the thread busy for good at less than the budget.
constexpr int64_t kBackToBack = 2 * kMs;
// Threads a window's work ran on that are remembered; beyond, those with no
// run going on are forgotten (a worker's thread ends with its worker).
constexpr size_t kMaxLanes = 64;
// How often a run going on says what it computed to the window's account (a
// thread's processor clock is a system call).
constexpr int64_t kReportEvery = kMs;

thread_local CRunBudget::CRun* t_current = nullptr;

} // namespace

// What one thread of the window spent.
struct CRunBudget::SLane
{
    int depth = 0;
    bool started = false;
    int64_t start = 0;         // real time, ns
    int64_t spentReal = 0;     // real time of the turn's ended runs, ns
    int64_t spentThread = 0;   // the thread's processor time in them, ns
    int64_t runStartReal = 0;  // at the outermost run's start
    int64_t runStartThread = 0;
    uint64_t runInput = 0;     // the input the outermost run answers
    // The allowance of the latest input of the user a run answered.
    uint64_t userInput = 0;
    int64_t userSpentReal = 0;
    int64_t userSpentThread = 0;
    bool cutSeen = false;
    int64_t lastCut = 0; // real time of the latest cut, ns
    // The end of the latest outermost run, and whether it was the skin's.
    int64_t lastEndReal = 0;
    int64_t lastEndThread = 0;
    bool lastWasSkin = false;
    // The run's processor time already in the window's account, and when.
    int64_t reported = 0;
    int64_t lastReport = 0;
    ECut cut = ECut::Turn;
};

CRunBudget::SLimits CRunBudget::DefaultLimits()
{
    return SLimits{ContentBudgets::kTriggeredTurnSpanMs, ContentBudgets::kMaxTriggeredWorkPerTurnMs,
                   ContentBudgets::kMinTriggeredComputingPerCutMs, ContentBudgets::kMaxUserInputRunMs,
                   ContentBudgets::kMaxWindowWorkPerTurnMs};
}

CRunBudget::CRunBudget()
    : CRunBudget(DefaultLimits())
{
}

CRunBudget::CRunBudget(const SLimits& limits)
    : m_span(int64_t(limits.turnSpan) * kMs)
    , m_perTurn(int64_t(limits.perTurn) * kMs)
    , m_computed(int64_t(limits.computingPerCut) * kMs)
    , m_perUserInput(int64_t(limits.perUserInput) * kMs)
    , m_window(int64_t(limits.windowPerTurn) * kMs)
{
}

CRunBudget::~CRunBudget() = default;

void CRunBudget::RenewTurn(SLane& lane, int64_t now) const
{
    if (lane.started && now - lane.start < m_span)
        return;
    lane.started = true;
    lane.start = now;
    lane.spentReal = 0;
    lane.spentThread = 0;
}

CRunBudget::SLane& CRunBudget::LaneOfThisThread()
{
    const std::thread::id self = std::this_thread::get_id();
    auto found = m_lanes.find(self);
    if (found != m_lanes.end())
        return *found->second;
    if (m_lanes.size() >= kMaxLanes) {
        for (auto it = m_lanes.begin(); it != m_lanes.end();)
            it = it->second->depth == 0 ? m_lanes.erase(it) : std::next(it);
    }
    return *m_lanes.emplace(self, std::make_unique<SLane>()).first->second;
}

CRunBudget::CRun::CRun(CRunBudget& budget, uint64_t userInput)
    : m_budget(budget)
    , m_outer(t_current)
{
    t_current = this;
    std::lock_guard guard(m_budget.m_mutex);
    SLane& lane = m_budget.LaneOfThisThread();
    if (lane.depth++ > 0)
        return;
    const int64_t now = RealNow();
    m_budget.RenewTurn(lane, now);
    // The time before the run drains what was counted before it, never what
    // the run computes.
    m_budget.DrainWindow(now);
    lane.runStartReal = now;
    lane.runStartThread = ThreadNow();
    lane.reported = 0;
    lane.lastReport = now;
    // Inputs are numbered in order: once a later input has started runs, an
    // earlier one's allowance is over, and what it posted is the skin's work.
    if (userInput < lane.userInput)
        userInput = 0;
    lane.runInput = userInput;
    if (userInput == 0 && lane.lastWasSkin && lane.lastEndReal >= lane.start &&
        now - lane.lastEndReal < kBackToBack) {
        lane.spentReal += now - lane.lastEndReal;
        lane.spentThread += lane.runStartThread - lane.lastEndThread;
    }
    if (userInput != 0 && userInput != lane.userInput) {
        lane.userInput = userInput;
        lane.userSpentReal = 0;
        lane.userSpentThread = 0;
    }
}

CRunBudget::CRun::~CRun()
{
    t_current = m_outer;
    std::lock_guard guard(m_budget.m_mutex);
    SLane& lane = m_budget.LaneOfThisThread();
    if (--lane.depth > 0)
        return;
    const int64_t endReal = RealNow();
    const int64_t endThread = ThreadNow();
    const int64_t real = endReal - lane.runStartReal;
    const int64_t thread = endThread - lane.runStartThread;
    lane.lastEndReal = endReal;
    lane.lastEndThread = endThread;
    lane.lastWasSkin = lane.runInput == 0;
    // What answers the user counts against the turn too: the skin's own
    // work after it gets less of it.
    lane.spentReal += real;
    lane.spentThread += thread;
    // The window's account holds the skin's own work (what answers the user
    // has its allowance).
    if (lane.runInput == 0) {
        m_budget.m_windowLevel += thread - lane.reported;
        m_budget.DrainWindow(endReal);
    }
    lane.reported = 0;
    if (lane.runInput != 0 && lane.runInput == lane.userInput) {
        lane.userSpentReal += real;
        lane.userSpentThread += thread;
    }
    lane.runInput = 0;
}

bool CRunBudget::IsSpent(uint64_t userInput)
{
    std::lock_guard guard(m_mutex);
    return IsSpentLocked(LaneOfThisThread(), userInput);
}

void CRunBudget::DrainWindow(int64_t now)
{
    // One processor's pace, for all the time since the last drain: a debt
    // larger than the account (one long call reported at its end) is paid
    // off in its own time, not one account per drain.
    if (m_windowAt != 0 && now > m_windowAt) {
        const double drained = double(now - m_windowAt) * double(m_window) / double(m_span);
        m_windowLevel = double(m_windowLevel) > drained ? m_windowLevel - int64_t(drained) : 0;
    }
    if (now > m_windowAt)
        m_windowAt = now;
}

void CRunBudget::ReportProgress(SLane& lane, int64_t now)
{
    if (lane.depth == 0 || lane.runInput != 0 || now - lane.lastReport < kReportEvery)
        return;
    // What was computed since the last report is added before the time it
    // took drains: one thread computing without a pause, however seldom it
    // reports, stays within one processor.
    const int64_t computed = ThreadNow() - lane.runStartThread;
    m_windowLevel += computed - lane.reported;
    DrainWindow(now);
    lane.reported = computed;
    lane.lastReport = now;
}

bool CRunBudget::IsSpentLocked(SLane& lane, uint64_t userInput)
{
    const bool inRun = lane.depth > 0;
    uint64_t input = inRun ? lane.runInput : userInput;
    if (input < lane.userInput)
        input = 0;
    const int64_t now = RealNow();
    if (input == 0)
        return IsSkinWorkSpent(lane, inRun, now);
    // The allowance of one input of the user, not the turn's; an input the
    // budget has not seen has all of it.
    if (input > lane.userInput)
        return false;
    int64_t real = lane.userSpentReal;
    int64_t thread = lane.userSpentThread;
    if (inRun) {
        real += now - lane.runStartReal;
        if (real < m_perUserInput)
            return false;
        thread += ThreadNow() - lane.runStartThread;
    }
    if (real < m_perUserInput || thread < m_computed)
        return false;
    // Beyond it, what answers the input (a long movement of the mouse) is
    // the skin's own work.
    if (!IsSkinWorkSpent(lane, inRun, now))
        return false;
    lane.cut = ECut::User;
    return true;
}

bool CRunBudget::IsSkinWorkSpent(SLane& lane, bool inRun, int64_t now)
{
    if (!inRun)
        RenewTurn(lane, now);
    // What the skin does on all the window's threads together; a run going
    // on says what it computed now and then.
    ReportProgress(lane, now);
    DrainWindow(now);
    if (m_windowLevel >= m_window) {
        lane.cut = ECut::Window;
        return true;
    }
    lane.cut = ECut::Turn;
    int64_t real = lane.spentReal;
    int64_t thread = lane.spentThread;
    if (inRun) {
        real += now - lane.runStartReal;
        if (real < m_perTurn)
            return false;
        thread += ThreadNow() - lane.runStartThread;
    }
    // The runs' real time is what the window waits for; time in which the
    // thread only waited for a processor (a busy machine) is not cut for.
    return real >= m_perTurn && thread >= m_computed;
}

std::string CRunBudget::TakeCutReport(uint64_t userInput, const std::string& what)
{
    std::lock_guard guard(m_mutex);
    SLane& lane = LaneOfThisThread();
    const int64_t now = RealNow();
    // Cuts closer than ten turns to the previous one belong to its series.
    const bool first = !lane.cutSeen || now - lane.lastCut >= 10 * m_span;
    lane.cutSeen = true;
    lane.lastCut = now;
    if (!first)
        return std::string();
    const uint64_t input = lane.depth > 0 ? lane.runInput : userInput;
    if (input != 0 && input >= lane.userInput)
        return GetUserCutMessage(what);
    return lane.cut == ECut::Window ? GetWindowCutMessage(what) : GetCutMessage(what);
}

namespace {

// Between the reason and what follows: what was cut, when it is named.
std::string Named(const std::string& what)
{
    return what.empty() ? std::string(";") : "; " + what + ", and";
}

} // namespace

std::string CRunBudget::GetCutMessage(const std::string& what)
{
    const std::string budget = std::to_string(ContentBudgets::kMaxTriggeredWorkPerTurnMs);
    const std::string span = std::to_string(ContentBudgets::kTriggeredTurnSpanMs);
    return "Timers and triggers: their runs took more than " + budget + " ms of this thread's " + span + " ms" +
           Named(what) + " what comes after is skipped until the next " + span +
           " ms, so that the window stays responsive (said once while it lasts).";
}

std::string CRunBudget::GetWindowCutMessage(const std::string& what)
{
    const std::string span = std::to_string(ContentBudgets::kTriggeredTurnSpanMs);
    return "Timers and triggers: their runs on all this window's threads (its workers' included) took more than " +
           std::to_string(ContentBudgets::kMaxWindowWorkPerTurnMs) + " ms of processor time in " + span + " ms" +
           Named(what) +
           " what comes after is skipped until they took less, so that the computer stays responsive (said once "
           "while it lasts).";
}

bool CRunBudget::ChargeThreadTime(int64_t computed)
{
    std::lock_guard guard(m_mutex);
    // Added before the time it took drains, as a run's report is.
    if (computed > 0)
        m_windowLevel += computed;
    DrainWindow(RealNow());
    return m_windowLevel >= m_window;
}

int64_t CRunBudget::GetThreadProcessorTime()
{
    return ThreadNow();
}

std::string CRunBudget::GetThreadStopMessage(const std::string& thread)
{
    return "Script thread '" + thread + "' was stopped: this window's threads (its timers, triggers, workers and " +
           "script threads) took more than " + std::to_string(ContentBudgets::kMaxWindowWorkPerTurnMs) +
           " ms of processor time in " + std::to_string(ContentBudgets::kTriggeredTurnSpanMs) +
           " ms, so that the computer stays responsive.";
}

std::string CRunBudget::GetUserCutMessage(const std::string& what)
{
    return "Timers and triggers: the runs that answer one input of the user took more than " +
           std::to_string(ContentBudgets::kMaxUserInputRunMs) + " ms" + Named(what) +
           " what comes after is skipped, so that the window stays responsive (said once while it lasts).";
}

namespace {

std::shared_ptr<void> ReservePlace(const std::shared_ptr<std::atomic<int>>& count, int limit)
{
    if (count->fetch_add(1) >= limit) {
        count->fetch_sub(1);
        return nullptr;
    }
    return std::shared_ptr<void>(count.get(), [count](void*) { count->fetch_sub(1); });
}

} // namespace

std::shared_ptr<void> CRunBudget::ReserveWorker()
{
    std::shared_ptr<void> thread = ReserveThread();
    if (!thread)
        return nullptr;
    std::shared_ptr<void> worker = ReservePlace(m_workers, ContentBudgets::kMaxWorkerModelsPerWindow);
    if (!worker)
        return nullptr;
    auto both = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(thread, worker);
    return std::shared_ptr<void>(both, both.get());
}

std::shared_ptr<void> CRunBudget::ReserveThread()
{
    return ReservePlace(m_threads, ContentBudgets::kMaxContentThreadsPerWindow);
}

CRunBudget* CRunBudget::GetCurrent()
{
    return t_current ? &t_current->m_budget : nullptr;
}

bool CRunBudget::IsCurrentRunSpent()
{
    CRunBudget* budget = GetCurrent();
    return budget && budget->IsSpent(0);
}

std::string CRunBudget::TakeCurrentCutReport(const std::string& what)
{
    CRunBudget* budget = GetCurrent();
    return budget ? budget->TakeCutReport(0, what) : std::string();
}

} // namespace Velk::AppEngine
