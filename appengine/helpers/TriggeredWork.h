#pragma once

// The work that a skin's timers and triggers start on one thread, bounded
// per turn: a turn is a span of the thread's real time, and the runs of one
// turn may take only so much of it together, so that a skin whose timers fan
// out cannot keep its window's thread busy.
// What comes after the budget in a turn is skipped (a sequence stops between
// its actions, a trigger does not run its action); the next turn starts
// afresh.
#include <string>

namespace Velk::AppEngine::TriggeredWork {

// One run started by a trigger, from its start to its end; runs inside it
// (a trigger that another run fires) belong to it.
class CRun
{
public:
    CRun();
    ~CRun();
    CRun(const CRun&) = delete;
    CRun& operator=(const CRun&) = delete;
};

// True when this thread's turn has no work left: a run should not start
// (outside a run) or go on (inside one). Never while the thread handles the
// user's input. Starts a new turn when the span of the current one is over
// and no run is going on.
bool IsSpent();
// Inside a run started by a trigger on this thread.
bool IsInRun();
// Called for each cut: true for the first cut of a series (cuts that follow
// one another closely), which is the one to log.
bool TakeCutReport();
// The text to log for it.
std::string GetCutMessage();

} // namespace Velk::AppEngine::TriggeredWork
