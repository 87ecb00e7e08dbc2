#include "appengine/actions/CSequenceAction.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/actions/CCustomActionWrapper.h"
#include "appengine/actions/FindObjectOfType.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <optional>
#include <string>
#include <unordered_set>

namespace Velk::AppEngine::ModelActions {

namespace {

// One run: a sequence started on this thread with everything it starts.
struct SRun
{
    size_t depth = 0;
    size_t leaves = 0;
    size_t sequences = 0;
    bool stopped = false;
    // An action below waits, and the sequences above it stop: each that ran
    // the one below adds where it goes on.
    std::shared_ptr<CSequenceAction::CWaiting> waiting;
};

thread_local SRun t_run;

struct SLevel
{
    explicit SLevel(SRun& r) : run(r) { ++run.depth; }
    ~SLevel() { --run.depth; }
    SLevel(const SLevel&) = delete;
    SLevel& operator=(const SLevel&) = delete;
    SRun& run;
};

} // namespace

CSequenceAction::CSequenceAction(const char* actionIds, const char* id)
    : m_actionIds(Velk::CoreUtilities::NonNull(actionIds))
    , m_id(Velk::CoreUtilities::NonNull(id))
{
}

CSequenceAction* CSequenceAction::Of(const Velk::DataModel::Objects::IConstAction* action)
{
    const auto* wrapper = dynamic_cast<const CCustomActionWrapper*>(action);
    return wrapper ? dynamic_cast<CSequenceAction*>(wrapper->GetCustomAction()) : nullptr;
}

void CSequenceAction::Execute()
{
    SRun& run = t_run;
    const bool outermost = run.depth == 0;
    if (outermost) {
        run.leaves = 0;
        run.sequences = 0;
        run.stopped = false;
        run.waiting.reset();
    }
    if (run.stopped)
        return;
    // Sequences count too: a fan-out of sequences whose actions are missing
    // (or were refused) runs no action but would still take exponential time.
    if (++run.sequences > ContentBudgets::kMaxSequenceRuns) {
        run.stopped = true;
        Refuse("stopped, one run would start more than " + std::to_string(ContentBudgets::kMaxSequenceRuns) +
               " sequences.");
        return;
    }
    if (run.depth >= ContentBudgets::kMaxSequenceDepth) {
        run.stopped = true;
        Refuse("stopped, sequences run inside one another more than " +
               std::to_string(ContentBudgets::kMaxSequenceDepth) + " deep.");
        return;
    }
    RunFrom(0, false);
    // What waits holds the rest; this thread's runs go on without it.
    if (outermost)
        run.waiting.reset();
}

void CSequenceAction::RunFrom(size_t first, bool checkFirst)
{
    SRun& run = t_run;
    const SLevel level(run);
    for (size_t i = first; i < m_actions.size() && !run.stopped; ++i) {
        Velk::DataModel::Objects::IConstAction* action = m_actions[i];
        if (!action && m_actions[i].IsConnected() &&
            !m_actions[i].IsPresentOrTell(GetModelLog(), ("Sequence '" + m_id + "'").c_str()))
            continue;
        // Nested sequences count their own actions; a missing one counts as
        // one, as it would have been run.
        if (!Of(action) && ++run.leaves > ContentBudgets::kMaxSequenceLeafActions) {
            run.stopped = true;
            Refuse("stopped, one run would start more than " +
                   std::to_string(ContentBudgets::kMaxSequenceLeafActions) + " actions.");
            break;
        }
        // Started by a timer or trigger: within its window's run budget,
        // which counts the time of every action before this one (a script
        // among them may have spent it alone).
        if ((i > first || checkFirst) && CRunBudget::IsCurrentRunSpent()) {
            run.stopped = true;
            ReportCut(i);
            break;
        }
        if (!action)
            continue;
        action->Execute();
        if (!run.waiting)
            continue;
        const auto* wrapper = dynamic_cast<const CCustomActionWrapper*>(action);
        if (wrapper && wrapper->GetCustomAction() == run.waiting->m_owner) {
            // It waits: the rest of this sequence, and of those above, goes
            // on when it is done.
            run.waiting->AddFrame({m_alive, this, i + 1, m_waits});
            run.waiting->m_owner = this;
            return;
        }
        // Waiting inside something that is not a sequence (a trigger that
        // ran one): that one waits, this one goes on.
        run.waiting.reset();
    }
}

void CSequenceAction::ReportCut(size_t item)
{
    const std::string report = CRunBudget::TakeCurrentCutReport("the sequence '" + m_id +
                                                                "' was stopped before its action '" +
                                                                m_itemIds[item] + "'");
    if (!report.empty())
        if (Velk::Core::IMessageLog* log = GetModelLog())
            log->Log(0, report.c_str(), 0);
}

std::shared_ptr<CSequenceAction::CWaiting> CSequenceAction::WaitForAction(const ICustomAction* action,
                                                                         std::shared_ptr<CRunBudget> budget,
                                                                         Clock::time_point until)
{
    SRun& run = t_run;
    if (run.depth == 0 || run.stopped || !action)
        return nullptr;
    auto waiting = std::make_shared<CWaiting>();
    waiting->m_owner = action;
    waiting->m_leaves = run.leaves;
    waiting->m_sequences = run.sequences;
    waiting->m_budget = std::move(budget);
    // The click or key the run answers (or the one a resumed run answers).
    waiting->m_input = Velk::Platform::GetCurrentUserInput();
    waiting->m_until = until;
    waiting->m_thread = std::this_thread::get_id();
    run.waiting = waiting;
    return waiting;
}

CSequenceAction::CWaiting::~CWaiting()
{
    Release();
}

void CSequenceAction::CWaiting::AddFrame(const SFrame& frame)
{
    m_frames.push_back(frame);
    SWaits& waits = *frame.waits;
    if (waits.runs++ == 0 || waits.until < m_until)
        waits.until = m_until;
    if (AnswersUserInput() && (waits.inputRuns++ == 0 || waits.inputUntil < m_until))
        waits.inputUntil = m_until;
}

void CSequenceAction::CWaiting::Release()
{
    if (m_released)
        return;
    m_released = true;
    for (const SFrame& frame : m_frames) {
        --frame.waits->runs;
        if (AnswersUserInput())
            --frame.waits->inputRuns;
    }
}

void CSequenceAction::CWaiting::Resume()
{
    if (m_resumed || m_thread != std::this_thread::get_id() || m_frames.empty())
        return;
    m_resumed = true;
    Release();
    // Resumed from posted work, perhaps inside another run of this thread
    // (a modal loop): that one's count goes on after.
    SRun& run = t_run;
    const SRun outer = std::move(run);
    run = SRun();
    run.leaves = m_leaves;
    run.sequences = m_sequences;
    // The rest answers the input the run answered, for as long as it runs:
    // what it posts, and whatever runs after it, does not.
    const Velk::Platform::CResumedUserInputScope input(m_input);
    std::optional<CRunBudget::CRun> metered;
    if (m_budget) {
        if (m_budget->IsSpent(m_input.inputId)) {
            const std::shared_ptr<void> alive = m_frames.front().alive.lock();
            CSequenceAction& sequence = *m_frames.front().sequence;
            if (alive && m_frames.front().next < sequence.m_itemIds.size()) {
                const std::string report = m_budget->TakeCutReport(
                    m_input.inputId, "the sequence '" + sequence.m_id + "' was stopped before its action '" +
                           sequence.m_itemIds[m_frames.front().next] + "'");
                if (!report.empty())
                    if (Velk::Core::IMessageLog* log = sequence.GetModelLog())
                        log->Log(0, report.c_str(), 0);
            }
            run = outer;
            return;
        }
        metered.emplace(*m_budget, m_input.inputId);
    }
    for (size_t k = 0; k < m_frames.size() && !run.stopped; ++k) {
        const std::shared_ptr<void> alive = m_frames[k].alive.lock();
        if (!alive)
            break;
        CSequenceAction* sequence = m_frames[k].sequence;
        sequence->RunFrom(m_frames[k].next, k > 0);
        if (run.waiting) {
            // Waits again: the sequences above go on after that one.
            if (run.waiting->m_owner == sequence)
                for (size_t above = k + 1; above < m_frames.size(); ++above)
                    run.waiting->AddFrame(m_frames[above]);
            break;
        }
    }
    metered.reset();
    run = outer;
}

void CSequenceAction::Refuse(const std::string& text)
{
    // Once per connection: a timer may start the same run again and again.
    Velk::Core::IMessageLog* log = GetModelLog();
    if (m_runRefusalLogged || !log)
        return;
    m_runRefusalLogged = true;
    log->Log(0, ("Sequence '" + m_id + "': " + text).c_str(), 0);
}

bool CSequenceAction::Connect(IAppModelConnect& connection)
{
    m_actions.reserve(m_actions.size() + 100);
    bool all = true;
    const std::string ids(m_actionIds.GetString());
    size_t start = 0;
    while (true) {
        const size_t end = ids.find(';', start);
        const std::string id = ids.substr(start, end == std::string::npos ? std::string::npos : end - start);
        m_actions.emplace_back();
        // An empty item is looked up (and reported) as before.
        const bool found = id.empty() ? FindObjectOfType<Velk::DataModel::Objects::IConstAction>(
                                            connection, "", GetMessageLog(), Velk::Runtime::ModelInterfaceIds::kConstAction,
                                            "action") != nullptr
                                      : m_actions.back().Connect(connection, id, GetMessageLog(),
                                                                 Velk::Runtime::ModelInterfaceIds::kConstAction, "action");
        all = all && found;
        m_itemIds.push_back(id);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    m_actions.shrink_to_fit();
    const std::string loop = FindLoop();
    if (!loop.empty()) {
        if (Velk::Core::IMessageLog* log = GetMessageLog())
            log->Log(0, ("Sequence '" + m_id + "': refused, it would run itself again (" + loop + ").").c_str(), 0);
        // Left with nothing to run, so the loop is broken here.
        m_actions.clear();
        m_itemIds.clear();
        return false;
    }
    m_connected = true;
    UpdateClosed();
    return all;
}

void CSequenceAction::UpdateClosed()
{
    bool closed = m_connected;
    for (size_t i = 0; closed && i < m_actions.size(); ++i) {
        const CSequenceAction* sequence = SequenceAt(i);
        closed = !sequence || sequence->m_closed;
    }
    m_closed = closed;
}

CSequenceAction* CSequenceAction::SequenceAt(size_t i) const
{
    return i < m_actions.size() ? Of(m_actions[i].Get()) : nullptr;
}

std::string CSequenceAction::FindLoop()
{
    // Depth first over the sequences already connected below this one; a
    // closed sequence has nothing but connected sequences below it, so this
    // one (connecting now) cannot be among them. A sequence is finished after
    // everything below it (connected sequences form no loop, or one a check
    // gave up on, whose members never close), and can be found closed then.
    struct SFrame
    {
        CSequenceAction* sequence;
        size_t next;
    };
    std::vector<SFrame> stack {{this, 0}};
    std::unordered_set<const CSequenceAction*> seen {this};
    while (!stack.empty()) {
        CSequenceAction* sequence = stack.back().sequence;
        const size_t i = stack.back().next;
        if (i == sequence->m_actions.size()) {
            if (sequence != this)
                sequence->UpdateClosed();
            stack.pop_back();
            continue;
        }
        ++stack.back().next;
        CSequenceAction* child = sequence->SequenceAt(i);
        if (!child || child->m_closed)
            continue;
        if (child == this) {
            std::string path = m_id;
            for (const SFrame& frame : stack)
                path += " -> " + frame.sequence->m_itemIds[frame.next - 1];
            return path;
        }
        if (seen.insert(child).second) {
            if (seen.size() > ContentBudgets::kMaxSequenceLoopCheck)
                break;
            stack.push_back({child, 0});
        }
    }
    return std::string();
}

void CSequenceAction::Disconnect()
{
    m_alive = std::make_shared<char>();
    // Runs still waiting stop here: none of them is this sequence's now.
    m_waits = std::make_shared<SWaits>();
    m_actions.clear();
    m_itemIds.clear();
    m_connected = false;
    m_closed = false;
    m_runRefusalLogged = false;
}

ICustomAction* CSequenceActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    const char* ids = attributes.GetValue("action_ids");
    if (Velk::CoreUtilities::IsNullOrEmpty(ids)) {
        if (Velk::Core::IMessageLog* log = GetMessageLog())
            log->Log(0, "cannot create action: action_ids attribute should be a valid list of actions identifiers",
                     0);
        return nullptr;
    }
    return new CSequenceAction(ids, attributes.GetValue("id"));
}

} // namespace Velk::AppEngine::ModelActions
