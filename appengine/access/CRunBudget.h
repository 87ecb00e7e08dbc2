#pragma once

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
// sequence stops between its actions), so that a run that would post the
// next is not run and a chain of posted runs ends.
//
// A user's input (a click, a key, a move of the mouse, an action the user
// named) is no such work: the runs it starts, directly or as runs posted
// while it was handled, are not cut by the turn but share an allowance of
// their own for that one input, larger and finite. What those runs post in
// turn counts as the skin's own work again.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace Velk::AppEngine {

class CRunBudget
{
public:
    // In milliseconds; the defaults are ContentBudgets'.
    struct SLimits
    {
        int turnSpan;
        int perTurn;
        int computingPerCut;
        int perUserInput;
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
    // this thread), empty for the others.
    std::string TakeCutReport(uint64_t userInput);
    // The texts: a cut of what the skin does by itself, and of what answers
    // one input of the user.
    static std::string GetCutMessage();
    static std::string GetUserCutMessage();

    // The budget of the run going on on this thread, and whether that run
    // is spent (false outside any run).
    static CRunBudget* GetCurrent();
    static bool IsCurrentRunSpent();
    // For a cut of the run going on on this thread.
    static std::string TakeCurrentCutReport();

private:
    struct SLane;
    SLane& LaneOfThisThread();
    void RenewTurn(SLane& lane, int64_t now) const;
    bool IsSpentLocked(SLane& lane, uint64_t userInput);

    const int64_t m_span;     // ns
    const int64_t m_perTurn;
    const int64_t m_computed;
    const int64_t m_perUserInput;
    std::mutex m_mutex;
    std::unordered_map<std::thread::id, std::unique_ptr<SLane>> m_lanes;
};

} // namespace Velk::AppEngine
