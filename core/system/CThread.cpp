#include "core/system/CThread.h"
#include "core/system/HeldLocks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Velk::System {

class CThreadControl
{
public:
    Velk::System::TMutex<Velk::System::ELockKind::Threads> mutex;
    Velk::System::CMarkedCondition condition;
    bool ended = false;
    pid_t kernelId = 0; // known once the thread runs, valid while !ended
    ThreadId id = 0;
    CThread::Procedure procedure = nullptr;
    void* userPointer = nullptr;
};

namespace {

std::atomic<ThreadId> g_nextThreadId{1};
thread_local ThreadId t_threadId = 0;

// Running threads started by CThread, by id, for WaitForThreadEnd.
Velk::System::TMutex<Velk::System::ELockKind::Threads> g_registryMutex;
std::unordered_map<ThreadId, std::weak_ptr<CThreadControl>>& Registry()
{
    static auto* registry = new std::unordered_map<ThreadId, std::weak_ptr<CThreadControl>>();
    return *registry;
}

// Clean-ups run by every CThread as it ends; a fixed table, read without a
// lock by ending threads.
constexpr int kMaxEndCleanups = 8;
std::atomic<void (*)()> g_endCleanups[kMaxEndCleanups];
Velk::System::TMutex<Velk::System::ELockKind::Threads> g_endCleanupsMutex;

void RunEndCleanups()
{
    for (auto& slot : g_endCleanups)
        if (void (*cleanup)() = slot.load())
            cleanup();
}

struct StartBlock
{
    ThreadHandle control;
};

void* ThreadEntry(void* argument)
{
    std::unique_ptr<StartBlock> start(static_cast<StartBlock*>(argument));
    ThreadHandle control = std::move(start->control);
    start.reset();
    t_threadId = control->id;
    {
        std::lock_guard lock(control->mutex);
        control->kernelId = static_cast<pid_t>(::syscall(SYS_gettid));
    }
    control->condition.notify_all();

    control->procedure(control->userPointer);
    RunEndCleanups();

    {
        std::lock_guard lock(g_registryMutex);
        Registry().erase(control->id);
    }
    {
        std::lock_guard lock(control->mutex);
        control->ended = true;
    }
    control->condition.notify_all();
    return nullptr;
}

// Nice values standing in for the seven levels (never a real-time policy).
int NiceForLevel(EThreadPriorityLevel level)
{
    switch (level) {
    case kThreadPriorityIdle: return 19;
    case kThreadPriorityLowest: return 10;
    case kThreadPriorityBelowNormal: return 5;
    case kThreadPriorityNormal: return 0;
    case kThreadPriorityAboveNormal: return -5;
    case kThreadPriorityHighest: return -10;
    case kThreadPriorityTimeCritical: return -15;
    }
    return 0;
}

} // namespace

ThreadId GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

bool IsSameThread(ThreadId first, ThreadId second)
{
    return first == second;
}

int GetProcessorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

void WaitForThreadEnd(ThreadId threadId)
{
    if (threadId == 0 || threadId == GetCurrentThreadId())
        return;
    ThreadHandle control;
    {
        std::lock_guard lock(g_registryMutex);
        auto it = Registry().find(threadId);
        if (it != Registry().end())
            control = it->second.lock();
    }
    if (!control)
        return;
    std::unique_lock lock(control->mutex);
    control->condition.wait(lock, [&] { return control->ended; });
}

bool AddThreadEndCleanup(void (*cleanup)())
{
    if (!cleanup)
        return false;
    std::lock_guard lock(g_endCleanupsMutex);
    for (auto& slot : g_endCleanups) {
        void (*present)() = slot.load();
        if (present == cleanup)
            return true;
        if (!present) {
            slot.store(cleanup);
            return true;
        }
    }
    return false;
}

EThreadPriorityLevel MapThreadPriority(float priority)
{
    static const EThreadPriorityLevel levels[7] = {
        kThreadPriorityIdle,          kThreadPriorityLowest,  kThreadPriorityBelowNormal, kThreadPriorityNormal,
        kThreadPriorityAboveNormal,   kThreadPriorityHighest, kThreadPriorityTimeCritical,
    };
    double p = std::isnan(priority) ? 0.0 : std::clamp(double(priority), 0.0, 1.0);
    const int index = std::clamp(int(p * 6.0), 0, 6);
    return levels[index];
}

bool SetThreadPriorityLevel(const ThreadHandle& thread, float priority)
{
    if (!thread)
        return false;
    const int nice = NiceForLevel(MapThreadPriority(priority));
    std::unique_lock lock(thread->mutex);
    // The kernel id is published as the thread's first action.
    thread->condition.wait(lock, [&] { return thread->ended || thread->kernelId != 0; });
    if (thread->ended)
        return false;
    // Holding the mutex keeps the thread (and so its kernel id) alive.
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread->kernelId), nice) == 0;
}

CThread::CThread(Procedure procedure, void* userPointer, bool startNow)
    : m_userPointer(userPointer)
    , m_procedure(procedure)
{
    if (startNow)
        Start(-1.0f);
}

CThread::CThread(Procedure procedure)
    : m_userPointer(nullptr)
    , m_procedure(procedure)
{
}

CThread::~CThread() = default;

int CThread::Start(float priority)
{
    m_handle.reset();
    m_threadId = 0;
    if (!m_procedure)
        return 0;

    auto control = std::make_shared<CThreadControl>();
    control->id = g_nextThreadId.fetch_add(1);
    control->procedure = m_procedure;
    control->userPointer = m_userPointer;
    {
        std::lock_guard lock(g_registryMutex);
        Registry()[control->id] = control;
    }

    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Published before the thread exists, so that it can ask IsCurrentThread at once.
    m_handle = control;
    m_threadId = control->id;
    auto* start = new StartBlock{control};
    pthread_t thread;
    const int error = ::pthread_create(&thread, &attributes, &ThreadEntry, start);
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete start;
        m_handle.reset();
        m_threadId = 0;
        std::lock_guard lock(g_registryMutex);
        Registry().erase(control->id);
        return 0;
    }
    if (priority >= 0.0f)
        SetThreadPriorityLevel(m_handle, priority); // best effort: a refusal is not a failed start
    return 1;
}

bool CThread::Terminate()
{
    return false;
}

uint32_t CThread::Wait(int milliseconds)
{
    ThreadHandle control = m_handle;
    if (!control)
        return kWaitObject0;
    std::unique_lock lock(control->mutex);
    if (milliseconds < 0) {
        control->condition.wait(lock, [&] { return control->ended; });
        return kWaitObject0;
    }
    const bool ended = control->condition.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                                   [&] { return control->ended; });
    return ended ? kWaitObject0 : kWaitTimeout;
}

ThreadId CThread::GetThreadId()
{
    return m_threadId;
}

bool CThread::IsCurrentThread()
{
    return m_threadId != 0 && m_threadId == GetCurrentThreadId();
}

CCommandThread::CCommandThread(Velk::Core::ICommand* command, bool owned, bool startNow)
    : CThread(&CCommandThread::Procedure)
    , m_command(command, owned)
{
    SetUserPointer(this);
    if (startNow)
        Start(-1.0f);
}

CCommandThread::~CCommandThread()
{
    m_command.Reset();
}

bool CCommandThread::Procedure(void* self)
{
    auto* thread = static_cast<CCommandThread*>(self);
    if (Velk::Core::ICommand* command = thread->m_command.Get())
        command->Execute();
    return false;
}

} // namespace Velk::System
