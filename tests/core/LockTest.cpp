#include "core/events/INotify.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CMTEventProvider.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using Velk::System::CCriticalSection;
using Velk::System::CMTEventProvider;
using VelkTest::CFunctionCommand;

namespace {

bool TryLockFromOtherThread(CCriticalSection& section)
{
    bool entered = false;
    std::thread other([&] {
        entered = section.TryLock();
        if (entered)
            section.Unlock();
    });
    other.join();
    return entered;
}

} // namespace

TEST(LockCriticalSection, ReentrantAndNeedsAsManyUnlocks)
{
    CCriticalSection section;
    Velk::Core::ILock& lock = section;
    lock.Lock();
    EXPECT_TRUE(section.TryLock()); // the owner enters again without waiting
    EXPECT_FALSE(TryLockFromOtherThread(section));
    lock.Unlock();
    EXPECT_FALSE(TryLockFromOtherThread(section)); // still held once
    lock.Unlock();
    EXPECT_TRUE(TryLockFromOtherThread(section));
}

TEST(LockCriticalSection, GuardsACounterAcrossThreads)
{
    CCriticalSection section;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                Velk::Core::CScopedLock guard(section);
                ++counter;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 20000);
}

TEST(LockMTEventProvider, ThrowingListenerReleasesTheLock)
{
    CMTEventProvider provider;
    CFunctionCommand thrower([] { throw std::runtime_error("listener failed"); });
    provider.AddListener(&thrower);
    EXPECT_THROW(provider.Notify(), std::runtime_error);
    // Another thread can use the provider: the lock was released.
    CFunctionCommand other;
    std::thread registrar([&] {
        provider.AddListener(&other);
        provider.RemoveListener(static_cast<Velk::Core::ICommand*>(&thrower));
        provider.Notify();
    });
    registrar.join();
    EXPECT_EQ(other.runs.load(), 1);
    EXPECT_EQ(thrower.runs.load(), 1);
}

TEST(LockMTEventProvider, RegistersAndNotifiesFromManyThreads)
{
    CMTEventProvider provider;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::atomic<int> calls{0};
    std::vector<std::unique_ptr<CFunctionCommand>> commands;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        commands.push_back(std::make_unique<CFunctionCommand>([&] { ++calls; }));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                Velk::Core::ICommand* command = commands[t * kPerThread + i].get();
                provider.AddListener(command);
                if (i % 2)
                    provider.RemoveListener(command);
                provider.Notify();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(provider.GetListenerCount(), kThreads * kPerThread / 2);
    calls = 0;
    provider.Notify();
    EXPECT_EQ(calls.load(), kThreads * kPerThread / 2);
}

TEST(LockMTEventProvider, DeletingRemovalNullsThePointer)
{
    CMTEventProvider provider;
    std::atomic<int> deletions{0};
    Velk::Core::ICommand* command = new CFunctionCommand({}, &deletions);
    provider.AddListener(command);
    provider.RemoveListener(command, true);
    EXPECT_EQ(command, nullptr);
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_EQ(provider.GetListenerCount(), 0);
}

// A host's shape: its callback takes the host's lock, and a host thread
// holding that lock notifies too. Neither may wait for the other inside us.
TEST(LockMTEventProvider, AListenerWaitingForAThreadThatNotifiesHoldsNothingOfTheProviders)
{
    CMTEventProvider provider;
    std::recursive_mutex hostLock;
    std::atomic<bool> inCallback{false};
    std::atomic<int> calls{0};
    CFunctionCommand callback([&] {
        inCallback = true;
        const std::lock_guard<std::recursive_mutex> host(hostLock);
        ++calls;
    });
    provider.AddListener(&callback);

    std::unique_lock<std::recursive_mutex> held(hostLock);
    std::thread notifier([&] { provider.Notify(); });
    while (!inCallback)
        std::this_thread::yield();
    // The other thread is in the callback, waiting for the host's lock.
    std::atomic<bool> done{false};
    std::thread hostThread([&] {
        const std::lock_guard<std::recursive_mutex> host(hostLock);
        provider.Notify();
        done = true;
    });
    held.unlock();
    hostThread.join();
    notifier.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(calls.load(), 2);
}

// A listener removed while another thread is calling it is never called again
// once the removal returns, and the removal waits for that call.
TEST(LockMTEventProvider, RemovalWaitsForACallUnderWayOnAnotherThread)
{
    CMTEventProvider provider;
    std::atomic<bool> entered{false}, release{false}, finished{false};
    CFunctionCommand slow([&] {
        entered = true;
        while (!release)
            std::this_thread::yield();
        finished = true;
    });
    provider.AddListener(&slow);
    std::thread notifier([&] { provider.Notify(); });
    while (!entered)
        std::this_thread::yield();
    std::thread remover([&] {
        provider.RemoveListener(static_cast<Velk::Core::ICommand*>(&slow));
        EXPECT_TRUE(finished.load());
    });
    release = true;
    remover.join();
    notifier.join();
    provider.Notify();
    EXPECT_EQ(slow.runs.load(), 1);
}
