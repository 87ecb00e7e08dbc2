#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/TModelObjectRef.h"
#include "core/containers/CCharString.h"
#include "platform/win32/UserActivation.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::AppEngine {
class CRunBudget;
}

namespace Velk::AppEngine::ModelActions {

// Runs a list of model actions in order, on the calling thread.
//
// A skin can name a sequence inside itself, directly or through others, or
// nest sequences so that a few lines expand to billions of actions. A
// sequence that would close a loop of sequences is refused when it connects;
// a run (a sequence with everything it starts on the calling thread) stops
// at kMaxSequenceLeafActions actions that are not sequences, or when
// sequences nest kMaxSequenceDepth deep (loops through other actions, or
// through more sequences than a check at connection looks at).
//
// An action whose work ends later but whose answer the rest of the sequence
// needs (a LoadURL asked with threaded="false") may have the rest wait for
// it without holding the thread: the sequences that ran it stop after it and
// go on, where they stopped, when it says its work is done. The rest answers
// what the run answered: the click or key that started it keeps its right
// until the run ends, and nothing else gets it.
class CSequenceAction : public CBaseCustomAction
{
public:
    using Clock = std::chrono::steady_clock;
    // What waits in one sequence: how many runs of it, and until when at
    // most (the latest time-out of what they wait for).
    struct SWaits
    {
        int runs = 0;
        Clock::time_point until;
        // Of those, the runs that answer a user's click or key (not a
        // timer's or a trigger's), and until when at most.
        int inputRuns = 0;
        Clock::time_point inputUntil;
    };
    // The rest of a run of sequences waiting for one action. Resumed on the
    // thread that ran it, once; dropped, it never goes on.
    class CWaiting
    {
    public:
        ~CWaiting();
        // Runs what is left as part of the user's input the run answered,
        // if any (a timer's run goes on as the window's own work): within
        // its run budget, each sequence only while it is still connected.
        void Resume();

    private:
        friend class CSequenceAction;
        struct SFrame
        {
            std::weak_ptr<void> alive;
            CSequenceAction* sequence;
            size_t next;
            // The sequence's count of waiting runs, which this one is in.
            std::shared_ptr<SWaits> waits;
        };
        void AddFrame(const SFrame& frame);
        bool AnswersUserInput() const { return m_input.inputId != 0 || m_input.activationId != 0; }
        // The frames' sequences no longer wait for this one.
        void Release();
        // The action whose sequence has not stopped yet (the waiting one,
        // then each sequence that ran the one below).
        const ICustomAction* m_owner = nullptr;
        std::vector<SFrame> m_frames;
        size_t m_leaves = 0;
        size_t m_sequences = 0;
        std::shared_ptr<CRunBudget> m_budget;
        Velk::Platform::SUserInput m_input;
        Clock::time_point m_until;
        std::thread::id m_thread;
        bool m_resumed = false;
        bool m_released = false;
    };
    // Asked by an action while a sequence runs it on this thread: the rest
    // of the run waits for it (see CWaiting), at most until `until`. Null
    // when no sequence runs it here (nothing to wait). budget: the window's,
    // which the rest counts in.
    static std::shared_ptr<CWaiting> WaitForAction(const ICustomAction* action, std::shared_ptr<CRunBudget> budget,
                                                   Clock::time_point until);

    // Whether a run of this sequence waits for an action now, and until
    // when at most (what a tool that plays a user's input waits for).
    bool IsWaiting() const { return m_waits->runs > 0; }
    Clock::time_point GetWaitingUntil() const { return m_waits->until; }
    // The same for the runs that answer a user's input: a tool playing the
    // user's input waits for what that input started, not for a timer's.
    bool IsWaitingForUserInput() const { return m_waits->inputRuns > 0; }
    Clock::time_point GetUserInputWaitingUntil() const { return m_waits->inputUntil; }

    // Identifiers separated by ';' (empty items included); id is the
    // action's own identifier, for messages.
    explicit CSequenceAction(const char* actionIds, const char* id = nullptr);
    ~CSequenceAction() override = default;

    void Execute() override;
    // Looks every item up, even after a failure; true when all resolved.
    // False, with nothing to run, when an item leads back to this sequence.
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

    // The sequence a model action runs, or null for any other action.
    static CSequenceAction* Of(const Velk::DataModel::Objects::IConstAction* action);

private:
    // The identifiers from this sequence back to itself ("a -> b -> a"), or
    // "" when no connected sequence below it leads back.
    std::string FindLoop();
    // Closed: connected, and every sequence below is closed, so nothing
    // that connects later can be below it.
    void UpdateClosed();
    void Refuse(const std::string& text);
    // The sequence item i runs now, or null.
    CSequenceAction* SequenceAt(size_t i) const;
    // Runs the items from first on; checkFirst: the budget is asked before
    // the first too.
    void RunFrom(size_t first, bool checkFirst);
    void ReportCut(size_t item);

    Velk::Core::CCharString m_actionIds;
    std::string m_id;
    // Looked up when the sequence runs (see TModelObjectRef), and so is the
    // sequence an item runs: an item of a collection may go meanwhile.
    std::vector<TModelObjectRef<Velk::DataModel::Objects::IConstAction>> m_actions;
    // Per action: its identifier.
    std::vector<std::string> m_itemIds;
    bool m_connected = false;
    bool m_closed = false;
    bool m_runRefusalLogged = false;
    // Replaced when it disconnects: a run waiting for an action stops here.
    std::shared_ptr<void> m_alive = std::make_shared<char>();
    // Model thread only.
    std::shared_ptr<SWaits> m_waits = std::make_shared<SWaits>();
};

// "Sequence": reads "action_ids" (and "id" for its messages).
class CSequenceActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CSequenceActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::ModelActions
