#include "SkinExecOptions.h"

#include "core/serialization/CMemMessageLog.h"

#include "appengine/actions/CSequenceAction.h"

#include "core/runtime/IIterator.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "gui/windows/MessageBox.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/UserActivation.h"
#include "platform/win32/WinDialogs.h"
#include "platform/win32/WinUser.h"

#include <utf8cpp/utf8.h>

#include <chrono>
#include <charconv>
#include <deque>
#include <memory>
#include <set>
#include <thread>

namespace VelkHost {

namespace {

namespace StandIn = Velk::Platform::Test;

bool ReadNumber(const std::string& text, int& value, int low, int high)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= low &&
           value <= high;
}

// "R,G,B" with each part 0..255.
bool ReadColour(const std::string& text, int rgb[3])
{
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t end = i < 2 ? text.find(',', start) : text.size();
        if (end == std::string::npos || !ReadNumber(text.substr(start, end - start), rgb[i], 0, 255))
            return false;
        start = end + 1;
    }
    return true;
}

std::u16string Wide(const std::string& text)
{
    std::u16string wide;
    utf8::utf8to16(text.begin(), text.end(), std::back_inserter(wide));
    return wide;
}

// The answers left, taken by whichever dialog opens next.
class CAnswers
{
public:
    explicit CAnswers(const std::vector<std::string>& answers) : m_answers(answers.begin(), answers.end()) {}

    // The next answer, or "cancel" when none is left.
    std::string Take()
    {
        if (m_answers.empty())
            return "cancel";
        std::string answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    size_t Left() const { return m_answers.size(); }

private:
    std::deque<std::string> m_answers;
};

// Installs the stand-in's responders for the run and takes them down after.
class CAnswering
{
public:
    explicit CAnswering(CAnswers& answers) : m_answers(answers)
    {
        StandIn::SetFileDialogResponder([this](const StandIn::FileDialogRequest&) {
            const std::string answer = m_answers.Take();
            StandIn::FileDialogAnswer result;
            if (answer != "cancel")
                result = {StandIn::FileDialogAnswer::EKind::Choose, Wide(answer), 0};
            return result;
        });
        StandIn::SetFolderBrowserResponder([this](const StandIn::FolderBrowserRequest&) {
            const std::string answer = m_answers.Take();
            StandIn::FolderBrowserAnswer result;
            if (answer != "cancel")
                result = {StandIn::FolderBrowserAnswer::EKind::Choose, Wide(answer)};
            return result;
        });
        StandIn::SetColorDialogResponder([this](const StandIn::ColorDialogRequest&) {
            int rgb[3] = {};
            StandIn::ColorDialogAnswer result;
            if (ReadColour(m_answers.Take(), rgb))
                result = {{RGB(rgb[0], rgb[1], rgb[2])}, true};
            return result;
        });
    }
    ~CAnswering()
    {
        StandIn::SetFileDialogResponder(nullptr);
        StandIn::SetFolderBrowserResponder(nullptr);
        StandIn::SetColorDialogResponder(nullptr);
        StandIn::ClearModalScript();
    }

    // Message boxes run a modal loop, which takes the steps of the script:
    // one step per answer left. A step that finds no message box waiting
    // for its answer (its loop has not ended yet, or another loop runs)
    // leaves the answers alone.
    void ScriptMessageBoxes()
    {
        StandIn::ClearModalScript();
        // A few more, so that boxes without an answer are cancelled.
        for (size_t i = 0; i < m_answers.Left() + 4; ++i)
            StandIn::AddModalStep(
                [this] {
                    HWND box = GetActiveWindow();
                    const int first = Velk::GUI::kMessageBoxFirstCustomId;
                    const bool custom = box && GetDlgItem(box, first);
                    // A box answered goes on until its loop sees it.
                    if ((!custom && !(box && GetDlgItem(box, IDOK))) || !m_answered.insert(box).second)
                        return;
                    const std::string answer = m_answers.Take();
                    int button = 0;
                    if (!ReadNumber(answer, button, 0, 3))
                        StandIn::PressKey(VK_ESCAPE);
                    else if (custom)
                        SendMessageW(box, WM_COMMAND, WPARAM(first + button), 0);
                    else if (button == 0)
                        SendMessageW(box, WM_COMMAND, WPARAM(IDOK), 0);
                },
                "message box answer");
    }

private:
    CAnswers& m_answers;
    std::set<HWND> m_answered;
};

// Every action of the model.
std::vector<const Velk::DataModel::Objects::IConstAction*>
ModelActions(const Velk::AppEngine::IAppObjectsDictionary& objects)
{
    std::vector<const Velk::DataModel::Objects::IConstAction*> actions;
    std::unique_ptr<Velk::Containers::IIterator<Velk::Runtime::IDynamicObject>> all(objects.GetObjects());
    if (all)
        for (all->Start(); !all->IsDone(); all->Next())
            if (Velk::Runtime::IDynamicObject* object = all->GetValue())
                if (const void* action = object->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstAction))
                    actions.push_back(static_cast<const Velk::DataModel::Objects::IConstAction*>(action));
    return actions;
}

using Clock = std::chrono::steady_clock;

// Whether a Sequence among these actions waits for an action's answer in a
// run that answers the user's input (the script's step: a click, a key, an
// action named), and the latest time-out of those answers. A run a timer or
// a trigger started is the skin's own work: a step does not wait for it, or
// a skin's timer asking a slow server would hold every step up to its time-out.
bool FindWaitingSequence(const std::vector<const Velk::DataModel::Objects::IConstAction*>& actions,
                         Clock::time_point& until)
{
    bool waiting = false;
    for (const auto* action : actions) {
        const auto* sequence = Velk::AppEngine::ModelActions::CSequenceAction::Of(action);
        if (!sequence || !sequence->IsWaitingForUserInput())
            continue;
        const Clock::time_point latest = sequence->GetUserInputWaitingUntil();
        until = waiting ? std::max(until, latest) : latest;
        waiting = true;
    }
    return waiting;
}

// Work that goes on after a run (requests, folder scans on a thread of their
// own, sequences of them) keeps its action running until its completion is
// posted to this thread, however long the work takes, and a Sequence whose
// rest waits for a request's answer in the run the action started waits up
// to that request's time-out (one a timer started, only within the wait).
// What a completion starts in turn comes as posted messages, so the run has
// ended when no action is running or waiting and nothing has come for a
// while. Messages that keep coming once no action runs (the timers of a
// worker model, which post to this thread on every tick) are not waited for
// beyond a while either.
enum class EIdle
{
    Quiet,
    StillRunning, // the time ran out with an action running
    StillPosting, // no action runs, but messages keep coming
};

// The actions of the model that run now.
std::set<const Velk::DataModel::Objects::IConstAction*>
RunningActions(const Velk::AppEngine::IAppObjectsDictionary& objects)
{
    std::set<const Velk::DataModel::Objects::IConstAction*> running;
    for (const auto* action : ModelActions(objects))
        if (action->IsRunning())
            running.insert(action);
    return running;
}

// `others`: actions that ran before the step (a timer's request): not the
// step's own work, they are not waited for.
EIdle WaitUntilIdle(const Velk::AppEngine::IAppObjectsDictionary& objects, double waitSeconds,
                    const std::set<const Velk::DataModel::Objects::IConstAction*>& others)
{
    const auto actions = ModelActions(objects);
    Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(waitSeconds));
    const auto busy = [&] {
        for (const auto* action : actions)
            if (action->IsRunning() && !others.count(action))
                return true;
        Clock::time_point until;
        if (!FindWaitingSequence(actions, until))
            return false;
        deadline = std::max(deadline, until + std::chrono::seconds(1));
        return true;
    };
    auto quietSince = Clock::now();
    auto idleSince = Clock::now();
    while (Clock::now() < deadline) {
        const int pumped = StandIn::PumpMessages();
        const bool running = busy();
        if (running)
            idleSince = Clock::now();
        if (pumped > 0 || running)
            quietSince = Clock::now();
        if (Clock::now() - quietSince >= std::chrono::milliseconds(200))
            return EIdle::Quiet;
        if (Clock::now() - idleSince >= std::chrono::seconds(2))
            return EIdle::StillPosting;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return busy() ? EIdle::StillRunning : EIdle::StillPosting;
}

} // namespace

bool WaitForWaitingSequences(const Velk::AppEngine::IAppObjectsDictionary& objects)
{
    Clock::time_point until;
    // Asked again each time: what the Sequence runs may reload the skin.
    while (FindWaitingSequence(ModelActions(objects), until)) {
        if (Clock::now() >= until + std::chrono::seconds(1))
            return false;
        StandIn::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string CheckSkinAnswer(const std::string& answer)
{
    if (answer.empty())
        return "an answer is \"cancel\", a button index, R,G,B or a path";
    if (answer.size() > 4096)
        return "the answer is longer than 4096 characters";
    if (!utf8::is_valid(answer.begin(), answer.end()))
        return "the answer is not UTF-8 text";
    return std::string();
}

std::string RunSkinActions(const Velk::AppEngine::IAppObjectsDictionary& objects,
                           const std::vector<std::string>& actionIds, const std::vector<std::string>& answers,
                           bool& ok, double waitSeconds)
{
    std::string lines;
    CAnswers left(answers);
    CAnswering answering(left);
    for (const std::string& id : actionIds) {
        auto* action = Velk::AppEngine::FindTypedObject<Velk::DataModel::Objects::IConstAction>(objects, id.c_str(),
                                                                                               false);
        if (!action) {
            lines += objects.GetObject(id.c_str())
                         ? "error: " + id + ": Unknown action identifier (wrong object type).\n"
                         : "error: " + id + ": Unknown identifier (object does not exist).\n";
            ok = false;
            continue;
        }
        answering.ScriptMessageBoxes();
        // An action has no result of its own: an error it logged as it ran
        // (not one a worker logged meanwhile) tells a save that wrote
        // nothing from one that did.
        const size_t errorsBefore = Velk::CoreUtilities::CMemMessageLog::GetErrorsLoggedOnThisThread();
        const auto runningBefore = RunningActions(objects);
        {
            // The user named the action: it runs as a click on the skin would.
            const Velk::Platform::CUserInputScope input(Velk::Platform::EUserInput::Start);
            action->Execute();
        }
        const bool loggedError = Velk::CoreUtilities::CMemMessageLog::GetErrorsLoggedOnThisThread() != errorsBefore;
        const EIdle idle = WaitUntilIdle(objects, waitSeconds, runningBefore);
        if (idle == EIdle::StillRunning) {
            lines += "error: " + id + ": the action did not complete in time.\n";
            ok = false;
        } else {
            lines += "ran " + id + (loggedError ? ", with an error (above)" : "") + "\n";
            if (idle == EIdle::StillPosting)
                lines += "note: " + id + ": no action runs, but messages keep coming (a timer of a worker "
                         "model?); not waited for.\n";
        }
        // A second passes before the next, as between a user's clicks: the
        // skin's timers (a paste action's poll of the clipboard) run.
        StandIn::AdvanceTime(1000);
        StandIn::PumpMessages();
    }
    if (left.Left() > 0)
        lines += "warning: " + std::to_string(left.Left()) + " answer(s) not used.\n";
    return lines;
}

} // namespace VelkHost
