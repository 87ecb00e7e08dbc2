// "Thread": a script function run on a system thread of its own, with a
// message queue towards it and one from it.

#include "appengine/access/CRunBudget.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "script/bindings/LongCalls.h"
#include "script/bindings/ScriptLibraries.h"
#include "script/engine/CASEngine.h"
#include "script/engine/CScriptExecutionLock.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/scriptany.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// The context user data that leads a running thread function to its Thread.
constexpr asPWORD kThreadUserData = 550;
// Where an engine keeps the type of "Thread", for the garbage collector.
constexpr asPWORD kThreadTypeUserData = 0x564B4154; // "VKAT"
// Where an engine keeps its registry of threads.
constexpr asPWORD kThreadRegistryUserData = 0x564B4152; // "VKAR"

using Clock = std::chrono::steady_clock;

// Blocking calls of scripts wait in slices, so that a stop or the host's
// time budget ends them even when nobody wakes them.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);
// A script thread looks at its stop, its turn and its time every so many
// calls of its line callback (loops and calls).
constexpr unsigned kLinesPerCheck = 64;
// How long a script thread runs the engine's scripts while other script
// threads wait for their turn (the skin's own thread never waits for more
// than the next check).
constexpr auto kTurn = std::chrono::milliseconds(2);
// How often a script thread says what it computed to its window's account.
constexpr auto kChargeEvery = std::chrono::milliseconds(1);
// How long the end of an engine waits for its script threads: one still in a
// call past it (a call that does not look at its stop) is left to end by
// itself, and the engine is its own until then.
constexpr auto kStopWait = std::chrono::milliseconds(1500);

bool MustStopWaiting();

// The execution lock of the engine whose script runs on this thread: a
// blocking call lets it go while it waits.
CScriptExecutionLock* ActiveExecutionLock()
{
    asIScriptContext* context = asGetActiveContext();
    CASEngine* wrapper = context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
    return wrapper ? &wrapper->GetExecutionLock() : nullptr;
}

class CMessageQueue
{
public:
    CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;
    ~CMessageQueue() { Clear(); }

    // From then on takes answer null at once: a stopping thread must not
    // wait for messages.
    void Close()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_available.notify_all();
    }

    // The queue keeps a copy: the sender's own object stays the sender's, so
    // that neither side frees or changes what the other still reads.
    void Put(CScriptAny* original)
    {
        if (!original)
            return;
        asIScriptContext* context = asGetActiveContext();
        if (!context)
            return;
        CScriptAny* message = new CScriptAny(context->GetEngine());
        *message = *original;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(message);
        }
        m_available.notify_one();
    }

    // The first message (its reference passes to the caller), waiting at
    // most timeout milliseconds (negative: without limit); null when none
    // came or the waiting script must stop.
    CScriptAny* Take(int64_t timeout)
    {
        // The sender runs while this script waits.
        const CScriptExecutionLock::CRelease waiting(timeout != 0 ? ActiveExecutionLock() : nullptr);
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto ready = [this] { return !m_messages.empty() || m_closed; };
        if (timeout != 0) {
            const auto end = Clock::now() + std::chrono::milliseconds(timeout);
            while (!ready() && (timeout < 0 || Clock::now() < end)) {
                if (MustStopWaiting())
                    break;
                auto slice = Clock::now() + kWaitSlice;
                if (timeout > 0 && end < slice)
                    slice = end;
                m_available.wait_until(lock, slice, ready);
            }
        }
        if (m_messages.empty())
            return nullptr;
        CScriptAny* message = m_messages.front();
        m_messages.pop_front();
        return message;
    }

    CScriptAny* TakeForever()
    {
        const CScriptExecutionLock::CRelease waiting(ActiveExecutionLock());
        for (;;) {
            if (CScriptAny* message = Take(10000))
                return message;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_closed || MustStopWaiting())
                return nullptr;
        }
    }

    void EnumerateReferences(asIScriptEngine* engine)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (CScriptAny* message : m_messages)
            engine->GCEnumCallback(message);
    }

    void Clear()
    {
        std::deque<CScriptAny*> messages;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            messages.swap(m_messages);
        }
        for (CScriptAny* message : messages)
            message->Release();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_available;
    std::deque<CScriptAny*> m_messages;
    bool m_closed = false;
};

class CASThread;

// The threads of an engine, so that none runs on once the engine goes.
struct CThreadRegistry
{
    std::mutex lock;
    std::set<CASThread*> threads;
    // Threads whose function runs now.
    int running = 0;
    // Set once the engine ends its threads: every wait gives up.
    std::atomic<bool> stopping {false};
    // The engine, once its wrapper went while threads still ran: the last
    // of them to end shuts it down.
    asIScriptEngine* leftEngine = nullptr;
};

// Threads share the registry with the engine: either may go first.
using RegistryPtr = std::shared_ptr<CThreadRegistry>;

RegistryPtr RegistryOf(asIScriptEngine* engine)
{
    auto* registry = engine ? static_cast<RegistryPtr*>(engine->GetUserData(kThreadRegistryUserData)) : nullptr;
    return registry ? *registry : RegistryPtr();
}

void DeleteRegistry(asIScriptEngine* engine)
{
    delete static_cast<RegistryPtr*>(engine->GetUserData(kThreadRegistryUserData));
}

class CASThread
{
public:
    CASThread(asIScriptEngine* engine, asIScriptFunction* function)
        : m_engine(engine)
        , m_function(function)
        , m_registry(RegistryOf(engine))
    {
        if (CASEngine* wrapper = CASEngine::FromEngine(engine))
            m_execution = wrapper->ShareExecutionLock();
        if (function) {
            const asIScriptFunction* method = function->GetDelegateFunction();
            const asIScriptFunction* named = method ? method : function;
            m_name = named->GetName() ? named->GetName() : "";
        }
        if (m_registry) {
            std::lock_guard<std::mutex> lock(m_registry->lock);
            m_registry->threads.insert(this);
        }
    }
    CASThread(const CASThread&) = delete;
    CASThread& operator=(const CASThread&) = delete;

    void AddRef()
    {
        m_gcFlag = false;
        ++m_refCount;
    }

    // A reference for the engine's end, unless the object is already going.
    bool TryAddRef()
    {
        int count = m_refCount.load();
        while (count > 0) {
            if (m_refCount.compare_exchange_weak(count, count + 1))
                return true;
        }
        return false;
    }

    void Release()
    {
        m_gcFlag = false;
        if (--m_refCount != 0)
            return;
        ReleaseAllReferences();
        // Nobody else holds the object: a running function holds a reference
        // of its own to its end, and so does every method for its call. The
        // system thread, if any, is past its last use of the object and
        // waits for nothing: joining it is short. It is taken under the
        // state lock, so that it is joined once.
        std::thread finished;
        {
            std::unique_lock<std::mutex> lock(m_stateLock);
            m_finished.wait(lock, [this] { return !m_joining; });
            finished = std::move(m_thread);
        }
        if (finished.joinable()) {
            try {
                // The last reference can be the thread's own.
                if (finished.get_id() == std::this_thread::get_id())
                    finished.detach();
                else
                    finished.join();
            } catch (const std::system_error&) {
            }
        }
        delete this;
    }

    // A method holds its object for its call: the scripts it lets run while
    // it waits, and the copies it makes, can drop the last handle to it.
    class CHeld
    {
    public:
        explicit CHeld(CASThread* thread)
            : m_thread(thread)
        {
            m_thread->AddRef();
        }
        ~CHeld() { m_thread->Release(); }
        CHeld(const CHeld&) = delete;
        CHeld& operator=(const CHeld&) = delete;

    private:
        CASThread* m_thread;
    };

    void SetGCFlag() { m_gcFlag = true; }
    bool GetGCFlag() { return m_gcFlag; }
    int GetRefCount() { return m_refCount; }

    void EnumReferences(asIScriptEngine* engine)
    {
        m_inbox.EnumerateReferences(engine);
        m_outbox.EnumerateReferences(engine);
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_context)
            engine->GCEnumCallback(m_context);
        if (m_function)
            engine->GCEnumCallback(m_function);
    }

    void ReleaseAllReferences()
    {
        m_inbox.Clear();
        m_outbox.Clear();
        asIScriptFunction* function = nullptr;
        asIScriptContext* context = nullptr;
        asIScriptEngine* engine = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            std::swap(function, m_function);
            std::swap(context, m_context);
            std::swap(engine, m_engine);
        }
        // Released without the state lock: what they free may run script
        // code, and a collection step it starts enumerates this thread.
        if (function)
            function->Release();
        if (context && engine)
            engine->ReturnContext(context);
    }

    // The first half of ending the thread for good: its queues answer at
    // once, its script is aborted, its waits give up. No waiting here, so that
    // every thread of an engine is told before any is waited for.
    void BeginStop()
    {
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            m_stopping = true;
            if (m_context)
                m_context->Abort();
        }
        m_finished.notify_all();
        m_inbox.Close();
        m_outbox.Close();
    }

    // Waits until deadline for the function to end, then joins the system
    // thread; false when it still runs. The caller holds no execution lock
    // (the thread needs it to end).
    bool JoinBefore(Clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_stateLock);
        if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
            return true;
        if (!m_finished.wait_until(lock, deadline, [this] { return !m_running; }))
            return false;
        JoinLocked(lock);
        return true;
    }

    bool IsStopping() const { return m_stopping; }

    bool Run()
    {
        const CHeld held(this);
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (!m_function || m_running || m_stopping || m_joining)
            return false;
        if (!Reserve())
            return false;
        // A place in the account of the threads of the skin's window.
        std::shared_ptr<Velk::AppEngine::CRunBudget> budget = WindowBudget();
        std::shared_ptr<void> place = budget ? budget->ReserveThread() : nullptr;
        if (budget && !place) {
            Unreserve();
            RefuseForWindow();
            return false;
        }
        // An earlier run that ended but was never waited for: its system
        // thread is done with the function, but still has to be joined. Its
        // procedure let the execution lock go before it ended its run (the
        // caller holds it now): the join waits for nothing else.
        if (m_thread.joinable())
            m_thread.join();
        m_running = true;
        m_gcFlag = false;
        m_budget = std::move(budget);
        m_place = std::move(place);
        m_budgetSpent = false;
        ++m_refCount;
        try {
            m_thread = std::thread(&CASThread::Procedure, this);
        } catch (const std::system_error&) {
            m_running = false;
            --m_refCount;
            m_place.reset();
            m_budget.reset();
            Unreserve();
            RaiseScriptException("Failed to start thread");
            return false;
        }
        return true;
    }

    // The run budget of the window the thread counts in.
    const std::shared_ptr<Velk::AppEngine::CRunBudget>& GetBudget() const { return m_budget; }

    bool IsRunning()
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        return m_running;
    }

    // The script's wait: 1 when the function returned (the system thread is
    // then joined, by this waiter or another one), 0 when the timeout passed
    // or the waiting script must stop, -1 when there is nothing to wait for
    // (also for a thread waiting on itself).
    int Wait(int64_t timeout)
    {
        // Taken while the engine is held, let go after it is taken back.
        const CHeld held(this);
        // The thread needs the engine to end: the waiter lets it go.
        const CScriptExecutionLock::CRelease waiting(ActiveExecutionLock());
        std::unique_lock<std::mutex> lock(m_stateLock);
        if (!m_thread.joinable() && !m_joining)
            return -1;
        if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
            return -1;
        const auto end = Clock::now() + std::chrono::milliseconds(timeout);
        const auto done = [this] { return !m_running; };
        while (!done()) {
            if ((timeout >= 0 && Clock::now() >= end) || MustStopWaiting())
                return 0;
            auto slice = Clock::now() + kWaitSlice;
            if (timeout >= 0 && end < slice)
                slice = end;
            m_finished.wait_until(lock, slice, done);
        }
        JoinLocked(lock);
        return 1;
    }

    void Send(CScriptAny& message)
    {
        const CHeld held(this);
        m_inbox.Put(&message);
    }
    CScriptAny* Receive(int64_t timeout)
    {
        const CHeld held(this);
        return m_outbox.Take(timeout);
    }
    CScriptAny* ReceiveForever()
    {
        const CHeld held(this);
        return m_outbox.TakeForever();
    }

    // The thread's side of the queues.
    CMessageQueue& Inbox() { return m_inbox; }
    CMessageQueue& Outbox() { return m_outbox; }

private:
    ~CASThread()
    {
        if (m_registry) {
            std::lock_guard<std::mutex> lock(m_registry->lock);
            m_registry->threads.erase(this);
        }
    }

    // Joins the ended system thread: one waiter joins, the others wait until
    // it has. Called with the state lock held; returns with it held.
    void JoinLocked(std::unique_lock<std::mutex>& lock)
    {
        if (m_thread.joinable()) {
            std::thread finished = std::move(m_thread);
            m_joining = true;
            lock.unlock();
            try {
                finished.join();
            } catch (const std::system_error&) {
            }
            lock.lock();
            m_joining = false;
            m_finished.notify_all();
            return;
        }
        m_finished.wait(lock, [this] { return !m_joining; });
    }

    // A place among the engine's running threads; false (with a script
    // exception) when all are taken.
    bool Reserve()
    {
        if (!m_registry)
            return true;
        const CASEngine* wrapper = CASEngine::FromEngine(m_engine);
        const int limit = wrapper ? wrapper->GetMaxScriptThreads() : 16;
        std::lock_guard<std::mutex> lock(m_registry->lock);
        // The engine is ending its threads: a script still finishing its
        // line starts none that it would not wait for.
        if (m_registry->stopping)
            return false;
        if (m_registry->running >= limit) {
            RaiseScriptException("Too many script threads");
            return false;
        }
        ++m_registry->running;
        return true;
    }

    void Unreserve()
    {
        if (!m_registry)
            return;
        std::lock_guard<std::mutex> lock(m_registry->lock);
        --m_registry->running;
    }

    // The end of a run, once the thread let go of everything of the
    // engine: the last thread to end of an engine whose wrapper went shuts
    // it down.
    static void EndRun(const RegistryPtr& registry)
    {
        if (!registry)
            return;
        asIScriptEngine* left = nullptr;
        {
            std::lock_guard<std::mutex> lock(registry->lock);
            if (--registry->running == 0)
                left = std::exchange(registry->leftEngine, nullptr);
        }
        if (left)
            left->ShutDownAndRelease();
    }

    // The window budget of a thread started now: the starting script
    // thread's, else the one of the window whose load made the engine, else
    // the one of the run going on.
    std::shared_ptr<Velk::AppEngine::CRunBudget> WindowBudget() const
    {
        asIScriptContext* context = asGetActiveContext();
        if (const auto* starter = context ? static_cast<CASThread*>(context->GetUserData(kThreadUserData)) : nullptr)
            return starter->GetBudget();
        const CASEngine* wrapper = CASEngine::FromEngine(m_engine);
        if (const auto* authority = wrapper ? wrapper->GetAuthority() : nullptr) {
            if (std::shared_ptr<Velk::AppEngine::CRunBudget> budget = authority->GetRunBudget())
                return budget;
        }
        Velk::AppEngine::CRunBudget* current = Velk::AppEngine::CRunBudget::GetCurrent();
        return current ? current->weak_from_this().lock() : nullptr;
    }

    // The window's threads are all taken: the script is told (an exception
    // it does not catch goes to the log).
    static void RefuseForWindow()
    {
        const std::string text = "Too many threads in this skin window: at most " +
                                 std::to_string(Velk::AppEngine::ContentBudgets::kMaxContentThreadsPerWindow) +
                                 " run at once";
        RaiseScriptException(text.c_str());
    }

    // Stops the thread for good from its own line callback, with the reason
    // in the log.
    void StopFromInside(asIScriptContext* context, const std::string& line)
    {
        if (!line.empty()) {
            if (CASEngine* wrapper = CASEngine::FromEngine(context->GetEngine()))
                wrapper->LogMessage(0, line.c_str());
        }
        m_stopping = true;
        context->Abort();
    }

    // What the thread computed since it last said goes to its window's
    // account; false once the account is spent.
    bool ChargeBudget()
    {
        if (!m_budget)
            return true;
        const int64_t now = Velk::AppEngine::CRunBudget::GetThreadProcessorTime();
        const int64_t computed = now - m_charged;
        m_charged = now;
        return !m_budget->ChargeThreadTime(computed);
    }

    static void LineCallback(asIScriptContext* context, void* object)
    {
        auto* thread = static_cast<CASThread*>(object);
        if (thread->IsStopping()) {
            context->Abort();
            return;
        }
        // Every so many lines, or at once after a heavy call, so that the
        // skin's thread waits at most a few lines or one call.
        if (++thread->m_lines % kLinesPerCheck != 0 && !TakeHeavyCallWork())
            return;
        const Clock::time_point now = Clock::now();
        // The skin's thread waits for a script thread until its next look;
        // other script threads wait for the end of its turn.
        if (thread->YieldTurnIfDue(now)) {
            if (thread->IsStopping()) {
                context->Abort();
                return;
            }
        }
        const CASEngine* wrapper = CASEngine::FromEngine(context->GetEngine());
        if (wrapper && wrapper->IsOverObjectLimit()) {
            // A line callback cannot raise a script exception.
            context->GetEngine()->WriteMessage("", 0, 0, asMSGTYPE_ERROR, "Too many script objects");
            context->Abort();
            return;
        }
        if (now - thread->m_lastCharge >= kChargeEvery) {
            thread->m_lastCharge = now;
            if (!thread->ChargeBudget()) {
                thread->m_budgetSpent = true;
                thread->StopFromInside(context, Velk::AppEngine::CRunBudget::GetThreadStopMessage(thread->m_name));
            }
        }
    }

    // Hands the engine over when the skin's thread waits, or when other
    // script threads wait and this thread's turn is over; true if it did.
    bool YieldTurnIfDue(Clock::time_point now)
    {
        CScriptExecutionLock* execution = m_execution.get();
        if (!execution || !(execution->HasUrgentWaiter() || (execution->HasWaiters() && now - m_turnStart >= kTurn)))
            return false;
        execution->Yield();
        m_turnStart = Clock::now();
        return true;
    }

public:
    // A registered call that runs long on the thread (a sort, a split) takes
    // the thread's turns and says what it computed as the line callback
    // does, as it goes; false once the thread is to stop (aborted when the
    // call returns, which ends early).
    static bool TakeTurnInCall(asIScriptContext* context, CASThread* thread)
    {
        if (!thread->IsStopping()) {
            const Clock::time_point now = Clock::now();
            thread->YieldTurnIfDue(now);
            if (!thread->IsStopping() && now - thread->m_lastCharge >= kChargeEvery) {
                thread->m_lastCharge = now;
                if (!thread->ChargeBudget()) {
                    thread->m_budgetSpent = true;
                    thread->StopFromInside(context, Velk::AppEngine::CRunBudget::GetThreadStopMessage(thread->m_name));
                    return false;
                }
            }
        }
        if (!thread->IsStopping())
            return true;
        context->Abort();
        return false;
    }

private:
    void Procedure()
    {
        const CScriptThreadScope scriptThread;
        // Both may outlive this object.
        const RegistryPtr registry = m_registry;
        {
            // Script code of the engine runs on one thread at a time: the
            // thread holds the engine from here to the end of its run,
            // except while it waits (Receive, wait) and when it hands it on.
            const std::shared_ptr<CScriptExecutionLock> execution = m_execution;
            const CScriptExecutionLock::CHold hold(execution.get());
            RunFunction();
            // The thread's own reference goes while it holds the engine: the
            // last one frees the function and the messages, which are the
            // engine's objects.
            Release();
        }
        EndRun(registry);
        asThreadCleanup();
    }

    void RunFunction()
    {
        asIScriptContext* context = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            if (!m_function) {
                m_running = false;
                m_finished.notify_all();
            } else {
                if (!m_context)
                    m_context = m_engine->RequestContext();
                if (!m_context) {
                    m_engine->WriteMessage("", 0, 0, asMSGTYPE_ERROR, "Failed to start thread: no available context");
                    m_running = false;
                    m_finished.notify_all();
                } else {
                    context = m_context;
                    context->Prepare(m_function);
                    context->SetUserData(this, kThreadUserData);
                    context->SetLineCallback(asFUNCTION(LineCallback), this, asCALL_CDECL);
                    if (m_stopping)
                        context->Abort();
                }
            }
        }
        if (context) {
            m_turnStart = Clock::now();
            m_lastCharge = m_turnStart;
            m_charged = Velk::AppEngine::CRunBudget::GetThreadProcessorTime();
            // The window's quiet time before the thread drains what came
            // before it, not what the thread computes.
            if (m_budget)
                m_budget->ChargeThreadTime(0);
            context->Execute();
            if (!m_budgetSpent)
                ChargeBudget();
            asIScriptEngine* engine = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_stateLock);
                context->ClearLineCallback();
                context->SetUserData(nullptr, kThreadUserData);
                engine = m_engine;
                m_context = nullptr;
            }
            // Returned without the state lock: unpreparing runs the
            // destructors of what its stack held, and a collection step
            // they start enumerates this thread under that lock.
            if (engine)
                engine->ReturnContext(context);
            std::lock_guard<std::mutex> lock(m_stateLock);
            m_running = false;
            m_place.reset();
            m_budget.reset();
            m_finished.notify_all();
        } else {
            std::lock_guard<std::mutex> lock(m_stateLock);
            m_place.reset();
            m_budget.reset();
        }
    }

    asIScriptEngine* m_engine;
    asIScriptContext* m_context = nullptr;
    asIScriptFunction* m_function;
    std::thread m_thread;
    std::mutex m_stateLock;
    bool m_running = false;
    // A waiter is joining the system thread (moved out of m_thread).
    bool m_joining = false;
    std::condition_variable m_finished;
    std::atomic<int> m_refCount {1};
    std::atomic<bool> m_gcFlag {false};
    CMessageQueue m_inbox;
    CMessageQueue m_outbox;
    RegistryPtr m_registry;
    // Set under the state lock; read without it by the line callback.
    std::atomic<bool> m_stopping {false};
    // Lines run by the thread's script (its own system thread only).
    unsigned m_lines = 0;
    std::shared_ptr<CScriptExecutionLock> m_execution;
    // The function's name, for the log.
    std::string m_name;
    // The window the thread counts in, and its place there, while it runs.
    std::shared_ptr<Velk::AppEngine::CRunBudget> m_budget;
    std::shared_ptr<void> m_place;
    // Of the running thread's own: its turn, its processor time said.
    Clock::time_point m_turnStart;
    Clock::time_point m_lastCharge;
    int64_t m_charged = 0;
    bool m_budgetSpent = false;
};

bool MustStopWaiting()
{
    asIScriptContext* context = asGetActiveContext();
    if (!context)
        return false;
    asIScriptEngine* engine = context->GetEngine();
    if (const RegistryPtr registry = RegistryOf(engine); registry && registry->stopping)
        return true;
    if (auto* thread = static_cast<CASThread*>(context->GetUserData(kThreadUserData)); thread && thread->IsStopping())
        return true;
    CASEngine* wrapper = CASEngine::FromEngine(engine);
    if (wrapper && wrapper->IsOutOfTime(context)) {
        context->Abort();
        return true;
    }
    return false;
}

// The Thread whose function the calling script runs in, or null (with a
// script exception) outside such a function.
CASThread* CurrentThread()
{
    asIScriptContext* context = asGetActiveContext();
    CASThread* thread = context ? static_cast<CASThread*>(context->GetUserData(kThreadUserData)) : nullptr;
    if (!thread)
        RaiseScriptException("Cannot call global thread messaging in the main thread");
    return thread;
}

CScriptAny* GlobalReceive(int64_t timeout)
{
    CASThread* thread = CurrentThread();
    return thread ? thread->Inbox().Take(timeout) : nullptr;
}

CScriptAny* GlobalReceiveForever()
{
    CASThread* thread = CurrentThread();
    return thread ? thread->Inbox().TakeForever() : nullptr;
}

void GlobalSend(CScriptAny& message)
{
    if (CASThread* thread = CurrentThread())
        thread->Outbox().Put(&message);
}

CASThread* CreateThread(asIScriptFunction* function)
{
    asIScriptContext* context = asGetActiveContext();
    if (!context) {
        if (function)
            function->Release();
        return nullptr;
    }
    asIScriptEngine* engine = context->GetEngine();
    // A destructor the engine's end runs makes no thread: it could never
    // run, and its module's variables may already be emptied for good.
    if (const RegistryPtr registry = RegistryOf(engine); registry && registry->stopping) {
        if (function)
            function->Release();
        RaiseScriptException("Cannot create a thread: the engine is closing");
        return nullptr;
    }
    CASThread* thread = new CASThread(engine, function);
    engine->NotifyGarbageCollectorOfNewObject(thread, static_cast<asITypeInfo*>(engine->GetUserData(kThreadTypeUserData)));
    return thread;
}

} // namespace

bool TakeScriptThreadTurnInCall()
{
    asIScriptContext* context = asGetActiveContext();
    auto* thread = context ? static_cast<CASThread*>(context->GetUserData(kThreadUserData)) : nullptr;
    return !thread || CASThread::TakeTurnInCall(context, thread);
}

bool StopScriptThreads(asIScriptEngine* engine)
{
    const RegistryPtr registry = RegistryOf(engine);
    if (!registry)
        return true;
    registry->stopping = true;
    // The threads need the engine to end: a caller that holds it (the end
    // of an engine asked from a script) lets it go while it waits.
    CASEngine* wrapper = CASEngine::FromEngine(engine);
    const CScriptExecutionLock::CRelease waiting(wrapper ? &wrapper->GetExecutionLock() : nullptr);
    std::vector<CASThread*> threads;
    {
        std::lock_guard<std::mutex> lock(registry->lock);
        for (CASThread* thread : registry->threads) {
            if (thread->TryAddRef())
                threads.push_back(thread);
        }
    }
    // Every thread is told first: one may be waiting for another.
    for (CASThread* thread : threads)
        thread->BeginStop();
    const Clock::time_point deadline = Clock::now() + kStopWait;
    bool ended = true;
    for (CASThread* thread : threads) {
        // One still running keeps a reference of its own.
        ended = thread->JoinBefore(deadline) && ended;
        thread->Release();
    }
    // A thread whose last reference went with its run frees itself while it
    // holds the engine: once the engine is free, it is gone.
    if (wrapper && ended) {
        const CScriptExecutionLock::CHold settled(&wrapper->GetExecutionLock());
    }
    return ended;
}

void LeaveEngineToScriptThreads(asIScriptEngine* engine)
{
    if (const RegistryPtr registry = RegistryOf(engine)) {
        std::lock_guard<std::mutex> lock(registry->lock);
        if (registry->running > 0) {
            registry->leftEngine = engine;
            return;
        }
    }
    engine->ShutDownAndRelease();
}

// This library has no generic-convention form: it is bound directly.
bool RegisterThreadBinding(asIScriptEngine* e)
{
    const char* t = "Thread";
    e->SetUserData(new RegistryPtr(std::make_shared<CThreadRegistry>()), kThreadRegistryUserData);
    e->SetEngineUserDataCleanupCallback(&DeleteRegistry, kThreadRegistryUserData);
    bool ok = e->RegisterFuncdef("void ThreadFunction()") >= 0;
    ok &= e->RegisterObjectType(t, 0, asOBJ_REF | asOBJ_GC) >= 0;
    ok &= e->RegisterObjectBehaviour(t, asBEHAVE_ADDREF, "void f()", asMETHOD(CASThread, AddRef), asCALL_THISCALL) >= 0;
    ok &= e->RegisterObjectBehaviour(t, asBEHAVE_RELEASE, "void f()", asMETHOD(CASThread, Release), asCALL_THISCALL)
          >= 0;
    ok &= e->RegisterObjectBehaviour(t, asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CASThread, SetGCFlag),
                                     asCALL_THISCALL)
          >= 0;
    ok &= e->RegisterObjectBehaviour(t, asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CASThread, GetGCFlag),
                                     asCALL_THISCALL)
          >= 0;
    ok &= e->RegisterObjectBehaviour(t, asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CASThread, GetRefCount),
                                     asCALL_THISCALL)
          >= 0;
    ok &= e->RegisterObjectBehaviour(t, asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(CASThread, EnumReferences),
                                     asCALL_THISCALL)
          >= 0;
    ok &= e->RegisterObjectBehaviour(t, asBEHAVE_RELEASEREFS, "void f(int&in)",
                                     asMETHOD(CASThread, ReleaseAllReferences), asCALL_THISCALL)
          >= 0;
    e->SetUserData(e->GetTypeInfoByName(t), kThreadTypeUserData);
    ok &= e->RegisterObjectMethod(t, "bool run()", asMETHOD(CASThread, Run), asCALL_THISCALL) >= 0;
    ok &= e->RegisterObjectMethod(t, "bool isRunning()", asMETHOD(CASThread, IsRunning), asCALL_THISCALL) >= 0;
    ok &= e->RegisterObjectMethod(t, "int wait(int64 timeout=-1)", asMETHOD(CASThread, Wait), asCALL_THISCALL) >= 0;
    ok &= e->RegisterObjectMethod(t, "void send(any &in)", asMETHOD(CASThread, Send), asCALL_THISCALL) >= 0;
    ok &= e->RegisterObjectMethod(t, "any@ receive(int64 timeout=-1)", asMETHOD(CASThread, Receive), asCALL_THISCALL)
          >= 0;
    ok &= e->RegisterObjectMethod(t, "any@ receiveForever()", asMETHOD(CASThread, ReceiveForever), asCALL_THISCALL)
          >= 0;
    const char* previous = e->GetDefaultNamespace();
    const std::string saved = previous ? previous : "";
    ok &= e->SetDefaultNamespace("Thread") >= 0;
    ok &= e->RegisterGlobalFunction("any@ Receive(int64 timeout=-1)", asFUNCTION(GlobalReceive), asCALL_CDECL) >= 0;
    ok &= e->RegisterGlobalFunction("any@ ReceiveForever()", asFUNCTION(GlobalReceiveForever), asCALL_CDECL) >= 0;
    ok &= e->RegisterGlobalFunction("void Send(any& in)", asFUNCTION(GlobalSend), asCALL_CDECL) >= 0;
    ok &= e->RegisterGlobalFunction("Thread@ CreateThread(ThreadFunction @func)", asFUNCTION(CreateThread),
                                    asCALL_CDECL)
          >= 0;
    ok &= e->SetDefaultNamespace(saved.c_str()) >= 0;
    return ok;
}

} // namespace Velk::AngelScriptEngine
