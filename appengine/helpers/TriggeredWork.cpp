#include "appengine/helpers/TriggeredWork.h"

#include "appengine/access/ContentBudgets.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

namespace Velk::AppEngine::TriggeredWork {

namespace {

struct STurn
{
    int depth = 0;
    bool started = false;
    int64_t start = 0;      // real time, ns
    int64_t spent = 0;      // processor time of the turn's ended runs, ns
    int64_t runStarted = 0; // processor time at the outermost run's start
    bool cut = false;
    bool previousCut = false;
};

thread_local STurn t_turn;

int64_t RealNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The thread's own processor time: time the thread waited for a processor
// is not work.
int64_t ThreadNow()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr int64_t kSpan = int64_t(ContentBudgets::kTriggeredTurnSpanMs) * 1000000;
constexpr int64_t kBudget = int64_t(ContentBudgets::kMaxTriggeredWorkPerTurnMs) * 1000000;

void RenewTurn(STurn& turn)
{
    const int64_t now = RealNow();
    if (turn.started && now - turn.start < kSpan)
        return;
    // A cut in the turn just before counts as the same series.
    turn.previousCut = turn.started && turn.cut && now - turn.start < 2 * kSpan;
    turn.started = true;
    turn.start = now;
    turn.spent = 0;
    turn.cut = false;
}

} // namespace

CRun::CRun()
{
    STurn& turn = t_turn;
    if (turn.depth++ > 0)
        return;
    RenewTurn(turn);
    turn.runStarted = ThreadNow();
}

CRun::~CRun()
{
    STurn& turn = t_turn;
    if (--turn.depth > 0)
        return;
    turn.spent += ThreadNow() - turn.runStarted;
}

bool IsSpent()
{
    STurn& turn = t_turn;
    if (turn.depth == 0) {
        RenewTurn(turn);
        return turn.spent >= kBudget;
    }
    return turn.spent + (ThreadNow() - turn.runStarted) >= kBudget;
}

bool IsInRun()
{
    return t_turn.depth > 0;
}

bool TakeCutReport()
{
    STurn& turn = t_turn;
    const bool first = !turn.cut && !turn.previousCut;
    turn.cut = true;
    return first;
}

std::string GetCutMessage()
{
    const std::string budget = std::to_string(ContentBudgets::kMaxTriggeredWorkPerTurnMs);
    const std::string span = std::to_string(ContentBudgets::kTriggeredTurnSpanMs);
    return "Timers and triggers: their runs took more than " + budget + " ms of this thread's time within " + span +
           " ms; what comes after is skipped until the next " + span +
           " ms, so that the window stays responsive (said once while it lasts).";
}

} // namespace Velk::AppEngine::TriggeredWork
