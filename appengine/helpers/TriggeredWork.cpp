#include "appengine/helpers/TriggeredWork.h"

#include "appengine/access/ContentBudgets.h"
#include "platform/win32/UserActivation.h"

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
    int64_t start = 0;         // real time, ns
    int64_t spentReal = 0;     // real time of the turn's ended runs, ns
    int64_t spentThread = 0;   // the thread's processor time in them, ns
    int64_t runStartReal = 0;  // at the outermost run's start
    int64_t runStartThread = 0;
    bool cutSeen = false;
    int64_t lastCut = 0;       // real time of the latest cut, ns
};

thread_local STurn t_turn;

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
constexpr int64_t kSpan = int64_t(ContentBudgets::kTriggeredTurnSpanMs) * kMs;
constexpr int64_t kBudget = int64_t(ContentBudgets::kMaxTriggeredWorkPerTurnMs) * kMs;
constexpr int64_t kComputed = int64_t(ContentBudgets::kMinTriggeredComputingPerCutMs) * kMs;
// Cuts closer than this to the previous one belong to the same series.
constexpr int64_t kSeries = 10 * kSpan;

void RenewTurn(STurn& turn, int64_t now)
{
    if (turn.started && now - turn.start < kSpan)
        return;
    turn.started = true;
    turn.start = now;
    turn.spentReal = 0;
    turn.spentThread = 0;
}

} // namespace

CRun::CRun()
{
    STurn& turn = t_turn;
    if (turn.depth++ > 0)
        return;
    const int64_t now = RealNow();
    RenewTurn(turn, now);
    turn.runStartReal = now;
    turn.runStartThread = ThreadNow();
}

CRun::~CRun()
{
    STurn& turn = t_turn;
    if (--turn.depth > 0)
        return;
    turn.spentReal += RealNow() - turn.runStartReal;
    turn.spentThread += ThreadNow() - turn.runStartThread;
}

bool IsSpent()
{
    // What answers the user's own input (a key, a click, the skin's key and
    // mouse triggers) is never cut for what the skin did by itself; its time
    // still counts against the turn.
    if (Velk::Platform::IsHandlingUserInput())
        return false;
    STurn& turn = t_turn;
    int64_t real = turn.spentReal;
    int64_t thread = turn.spentThread;
    if (turn.depth == 0) {
        RenewTurn(turn, RealNow());
        real = turn.spentReal;
        thread = turn.spentThread;
    } else {
        real += RealNow() - turn.runStartReal;
        if (real < kBudget)
            return false;
        thread += ThreadNow() - turn.runStartThread;
    }
    // The runs' real time is what the window waits for; time in which the
    // thread only waited for a processor (a busy machine) is not cut for.
    return real >= kBudget && thread >= kComputed;
}

bool IsInRun()
{
    return t_turn.depth > 0;
}

bool TakeCutReport()
{
    STurn& turn = t_turn;
    const int64_t now = RealNow();
    const bool first = !turn.cutSeen || now - turn.lastCut >= kSeries;
    turn.cutSeen = true;
    turn.lastCut = now;
    return first;
}

std::string GetCutMessage()
{
    const std::string budget = std::to_string(ContentBudgets::kMaxTriggeredWorkPerTurnMs);
    const std::string span = std::to_string(ContentBudgets::kTriggeredTurnSpanMs);
    return "Timers and triggers: their runs took more than " + budget + " ms of this thread's " + span +
           " ms; what comes after is skipped until the next " + span +
           " ms, so that the window stays responsive (said once while it lasts).";
}

} // namespace Velk::AppEngine::TriggeredWork
