#include "appengine/access/CRunBudget.h"

#include "appengine/access/ContentBudgets.h"

#include <chrono>
#include <ctime>

namespace Velk::AppEngine {

namespace {

int64_t RealNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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
};

CRunBudget::SLimits CRunBudget::DefaultLimits()
{
    return SLimits{ContentBudgets::kTriggeredTurnSpanMs, ContentBudgets::kMaxTriggeredWorkPerTurnMs,
                   ContentBudgets::kMinTriggeredComputingPerCutMs, ContentBudgets::kMaxUserInputRunMs};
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
    std::lock_guard<std::mutex> guard(m_budget.m_mutex);
    SLane& lane = m_budget.LaneOfThisThread();
    if (lane.depth++ > 0)
        return;
    const int64_t now = RealNow();
    m_budget.RenewTurn(lane, now);
    lane.runStartReal = now;
    lane.runStartThread = ThreadNow();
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
    std::lock_guard<std::mutex> guard(m_budget.m_mutex);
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
    if (lane.runInput != 0 && lane.runInput == lane.userInput) {
        lane.userSpentReal += real;
        lane.userSpentThread += thread;
    }
    lane.runInput = 0;
}

bool CRunBudget::IsSpent(uint64_t userInput)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return IsSpentLocked(LaneOfThisThread(), userInput);
}

bool CRunBudget::IsSpentLocked(SLane& lane, uint64_t userInput)
{
    const bool inRun = lane.depth > 0;
    uint64_t input = inRun ? lane.runInput : userInput;
    if (input < lane.userInput)
        input = 0;
    int64_t real = 0;
    int64_t thread = 0;
    int64_t budget = m_perTurn;
    if (input != 0) {
        // The allowance of one input of the user, not the turn's.
        if (input > lane.userInput)
            return false;
        real = lane.userSpentReal;
        thread = lane.userSpentThread;
        budget = m_perUserInput;
    } else {
        if (!inRun)
            RenewTurn(lane, RealNow());
        real = lane.spentReal;
        thread = lane.spentThread;
    }
    if (inRun) {
        real += RealNow() - lane.runStartReal;
        if (real < budget)
            return false;
        thread += ThreadNow() - lane.runStartThread;
    }
    // The runs' real time is what the window waits for; time in which the
    // thread only waited for a processor (a busy machine) is not cut for.
    return real >= budget && thread >= m_computed;
}

std::string CRunBudget::TakeCutReport(uint64_t userInput)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    SLane& lane = LaneOfThisThread();
    const int64_t now = RealNow();
    // Cuts closer than ten turns to the previous one belong to its series.
    const bool first = !lane.cutSeen || now - lane.lastCut >= 10 * m_span;
    lane.cutSeen = true;
    lane.lastCut = now;
    if (!first)
        return std::string();
    const uint64_t input = lane.depth > 0 ? lane.runInput : userInput;
    return input != 0 && input >= lane.userInput ? GetUserCutMessage() : GetCutMessage();
}

std::string CRunBudget::GetCutMessage()
{
    const std::string budget = std::to_string(ContentBudgets::kMaxTriggeredWorkPerTurnMs);
    const std::string span = std::to_string(ContentBudgets::kTriggeredTurnSpanMs);
    return "Timers and triggers: their runs took more than " + budget + " ms of this thread's " + span +
           " ms; what comes after is skipped until the next " + span +
           " ms, so that the window stays responsive (said once while it lasts).";
}

std::string CRunBudget::GetUserCutMessage()
{
    return "Timers and triggers: the runs that answer one input of the user took more than " +
           std::to_string(ContentBudgets::kMaxUserInputRunMs) +
           " ms; what comes after is skipped, so that the window stays responsive (said once while it lasts).";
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

std::string CRunBudget::TakeCurrentCutReport()
{
    CRunBudget* budget = GetCurrent();
    return budget ? budget->TakeCutReport(0) : std::string();
}

} // namespace Velk::AppEngine
