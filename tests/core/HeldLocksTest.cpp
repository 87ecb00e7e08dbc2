#include "core/system/CCriticalSection.h"
#include "core/system/HeldLocks.h"
#include "platform/runtime/PlatformLocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

using Velk::System::CCriticalSection;
using Velk::System::CheckNoMarkedLockHeld;
using Velk::System::CMarkedCondition;
using Velk::System::ELockKind;
using Velk::System::HoldsMarkedLock;
using Velk::System::HoldsRecordedLock;
using Velk::System::TMarkedMutex;

namespace {

CCriticalSection g_section {ELockKind::Graphics};
CCriticalSection g_unnamed;
Velk::System::TMutex<ELockKind::Leaf> g_mutex;
Velk::System::TRecursiveMutex<ELockKind::MidiSettings> g_recursive;
TMarkedMutex<std::shared_mutex, ELockKind::Access> g_shared;
TMarkedMutex<std::timed_mutex, ELockKind::Script> g_timed;
Velk::System::TMutex<ELockKind::CoreApply> g_everyBuild;
Velk::Platform::CPlatformMutex g_platform;
Velk::Platform::CPlatformRecursiveMutex g_platformRecursive;

struct SHold
{
    const char* what;
    std::function<void()> take;
    std::function<void()> release;
    const char* named; // in the check's message
};

const SHold kHolds[] = {
    {"a critical section", [] { g_section.Lock(); }, [] { g_section.Unlock(); }, "a graphics cache's lock"},
    {"a critical section tried", [] { EXPECT_TRUE(g_section.TryLock()); }, [] { g_section.Unlock(); },
     "a graphics cache's lock"},
    {"a critical section of no kind", [] { g_unnamed.Lock(); }, [] { g_unnamed.Unlock(); },
     "a critical section that names no kind"},
    {"a mutex", [] { g_mutex.lock(); }, [] { g_mutex.unlock(); }, "a leaf lock"},
    {"a mutex tried", [] { EXPECT_TRUE(g_mutex.try_lock()); }, [] { g_mutex.unlock(); }, "a leaf lock"},
    {"a recursive mutex twice", [] { g_recursive.lock(), g_recursive.lock(); },
     [] { g_recursive.unlock(), g_recursive.unlock(); }, "the MIDI controller's settings lock"},
    {"a shared mutex, shared", [] { g_shared.lock_shared(); }, [] { g_shared.unlock_shared(); },
     "a content account's lock"},
    {"a shared mutex, alone", [] { g_shared.lock(); }, [] { g_shared.unlock(); }, "a content account's lock"},
    // Until a time of the system clock: the wait on the steady clock uses a
    // call ThreadSanitizer does not follow, and it then takes the unlock for
    // one of a mutex not held.
    {"a timed mutex",
     [] { EXPECT_TRUE(g_timed.try_lock_until(std::chrono::system_clock::now() + std::chrono::seconds(1))); },
     [] { g_timed.unlock(); }, "a script engine's lock"},
    // The platform stand-in's own, below the list.
    {"a platform mutex", [] { g_platform.lock(); }, [] { g_platform.unlock(); }, "a platform stand-in lock"},
    {"a platform mutex tried", [] { EXPECT_TRUE(g_platform.try_lock()); }, [] { g_platform.unlock(); },
     "a platform stand-in lock"},
    {"a platform recursive mutex twice", [] { g_platformRecursive.lock(), g_platformRecursive.lock(); },
     [] { g_platformRecursive.unlock(), g_platformRecursive.unlock(); }, "a platform stand-in lock"},
};

} // namespace

// Every lock form records itself while held; let go, nothing is left
// recorded.
TEST(HeldLocks, EveryLockFormRecordsItselfWhileHeld)
{
    for (const SHold& hold : kHolds) {
        SCOPED_TRACE(hold.what);
        hold.take();
        EXPECT_TRUE(HoldsRecordedLock() || !Velk::System::kRecordsEveryLock);
        hold.release();
        EXPECT_FALSE(HoldsRecordedLock());
    }
}

#ifndef NDEBUG
// The door's check names the kind held, a lock of no kind and a lock taken
// twice and let go once included.
TEST(HeldLocksDeathTest, TheHostCallCheckNamesTheKindHeld)
{
    for (size_t i : {size_t(0), size_t(2), size_t(6), size_t(9)}) {
        const SHold& hold = kHolds[i];
        SCOPED_TRACE(hold.what);
        hold.take();
        EXPECT_DEATH(CheckNoMarkedLockHeld("a call into the host"),
                     std::string("a call into the host made holding ") + hold.named);
        hold.release();
        CheckNoMarkedLockHeld("a call into the host");
    }
    g_recursive.lock();
    g_recursive.lock();
    g_recursive.unlock();
    EXPECT_DEATH(CheckNoMarkedLockHeld("a call into the host"), "made holding the MIDI controller's settings lock");
    g_recursive.unlock();
    CheckNoMarkedLockHeld("a call into the host");
    g_platformRecursive.lock();
    g_platformRecursive.lock();
    g_platformRecursive.unlock();
    EXPECT_DEATH(CheckNoMarkedLockHeld("a call into the host"), "made holding a platform stand-in lock");
    g_platformRecursive.unlock();
    CheckNoMarkedLockHeld("a call into the host");
}

// A wait lets the lock and its record go and takes both back: woken, timed
// out or with a predicate, the record counts the lock once (one of ours, and
// the platform stand-in's, whose own check at its calls out sees it too).
template <class TLock>
void CheckAWaitKeepsTheRecordWhole(const std::function<void()>& checkHeld)
{
    TLock mutex;
    CMarkedCondition condition; // the platform stand-in's is the same
    bool ready = false;
    std::thread other([&] {
        // Takes the lock the waiter let go while waiting.
        const std::lock_guard guard(mutex);
        ready = true;
        condition.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        condition.wait(lock, [&] { return ready; });
        EXPECT_TRUE(HoldsRecordedLock());
        EXPECT_FALSE(condition.wait_for(lock, std::chrono::milliseconds(1), [] { return false; }));
        EXPECT_EQ(condition.wait_for(lock, std::chrono::milliseconds(1)), std::cv_status::timeout);
        EXPECT_EQ(condition.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(1)),
                  std::cv_status::timeout);
        checkHeld();
    }
    other.join();
    EXPECT_FALSE(HoldsRecordedLock());
    EXPECT_EQ(Velk::Platform::PlatformLocksHeld(), 0);
}

TEST(HeldLocksDeathTest, AConditionsWaitKeepsTheRecordWhole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CheckAWaitKeepsTheRecordWhole<Velk::System::TMutex<ELockKind::Leaf>>(
        [] { EXPECT_DEATH(CheckNoMarkedLockHeld("a call into the host"), "made holding a leaf lock"); });
    CheckAWaitKeepsTheRecordWhole<Velk::Platform::CPlatformMutex>([] {
        EXPECT_EQ(Velk::Platform::PlatformLocksHeld(), 1);
        EXPECT_DEATH(CheckNoMarkedLockHeld("a call into the host"), "made holding a platform stand-in lock");
        EXPECT_DEATH(Velk::Platform::CheckNoPlatformLockHeld("a window procedure call"),
                     "velk: a window procedure call made holding a platform stand-in lock");
    });
    Velk::Platform::CheckNoPlatformLockHeld("a window procedure call");
}

#endif

// Release builds record only the kinds a timer skips its round under; the
// question the timer asks is the same in every build.
TEST(HeldLocks, TheTimersQuestionCoversTheKindsEveryBuildRecords)
{
    EXPECT_TRUE(Velk::System::IsRecordedInEveryBuild(ELockKind::CoreApply));
    EXPECT_FALSE(Velk::System::IsRecordedInEveryBuild(ELockKind::Leaf));
    {
        const std::lock_guard guard(g_mutex);
        EXPECT_FALSE(HoldsMarkedLock());
    }
    {
        const std::lock_guard guard(g_everyBuild);
        EXPECT_TRUE(HoldsMarkedLock());
    }
    EXPECT_FALSE(HoldsMarkedLock());
}
