#include "core/events/CEventProvider.h"
#include "core/events/CEventProviderWrapper.h"
#include "core/events/TArgCommand.h"
#include "core/events/TArgCommandWrapper.h"
#include "core/events/TArgReturnCommand.h"
#include "core/events/TCommand.h"
#include "core/events/TConstCommand.h"
#include "core/events/TReturnCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Velk::Core;

namespace {

// Records its calls in a shared log and runs an optional action while called.
class CRecorder : public INotify
{
public:
    CRecorder(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void Notify() override
    {
        m_log.push_back(m_name);
        if (action)
            action();
    }
    std::function<void()> action;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class CDeletionProbe : public INotify
{
public:
    explicit CDeletionProbe(bool& deleted)
        : m_deleted(deleted)
    {
    }
    ~CDeletionProbe() override { m_deleted = true; }
    void Notify() override {}

private:
    bool& m_deleted;
};

class EventProviderTest : public ::testing::Test
{
protected:
    std::vector<std::string> log;
    CRecorder l1 {"L1", log}, l2 {"L2", log}, l3 {"L3", log};
    CEventProvider provider;

    void AddAll()
    {
        provider.AddListener(&l1);
        provider.AddListener(&l2);
        provider.AddListener(&l3);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

using Calls = std::vector<std::string>;

TEST_F(EventProviderTest, CallsInRegistrationOrderAndDuplicatesTwice)
{
    AddAll();
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2", "L3"}));

    provider.AddListener(&l1);
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2", "L3", "L1"}));

    INotify* p = &l1;
    provider.RemoveListener(p, false);
    EXPECT_EQ(p, &l1);
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L2", "L3", "L1"})); // only the first registration went
}

TEST_F(EventProviderTest, ListenerRemovesItselfWhileCalled)
{
    AddAll();
    l2.action = [this] {
        INotify* self = &l2;
        provider.RemoveListener(self, false);
    };
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2", "L3"}));
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L3"}));
}

TEST_F(EventProviderTest, ListenerRemovesTheNextOneWhileCalled)
{
    AddAll();
    l1.action = [this] {
        INotify* other = &l3;
        provider.RemoveListener(other, false);
    };
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2"}));

    // Removing the very next entry moves the next position past it.
    l1.action = [this] {
        INotify* other = &l2;
        provider.RemoveListener(other, false);
    };
    provider.AddListener(&l3);
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L3"}));
}

TEST_F(EventProviderTest, NestedNotifySkipsBusyEntryAndEndsOuterPass)
{
    AddAll();
    bool nested = false;
    l2.action = [&] {
        if (!nested) {
            nested = true;
            provider.Notify();
        }
    };
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2", "L1", "L3"}));
}

TEST_F(EventProviderTest, NestedPassRemovingTheOuterEntryIsSafe)
{
    // The outer pass is calling L2 when the nested pass unregisters it: the
    // outer pass must not touch the freed entry when it resumes.
    AddAll();
    bool nested = false;
    l2.action = [&] {
        if (!nested) {
            nested = true;
            provider.Notify();
        }
    };
    l1.action = [&] {
        if (nested) {
            INotify* p = &l2;
            provider.RemoveListener(p, false);
        }
    };
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2", "L1", "L3"}));
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L3"}));
}

TEST_F(EventProviderTest, ProviderRegisteredWithItselfTerminates)
{
    provider.AddListener(&l1);
    provider.AddListener(static_cast<INotify*>(&provider));
    provider.AddListener(&l2);
    provider.Notify();
    // The nested pass through the self-registration calls L1 again and L2;
    // the outer pass then ends.
    EXPECT_EQ(Take(), (Calls {"L1", "L1", "L2"}));
}

TEST_F(EventProviderTest, AddDuringNotification)
{
    provider.AddListener(&l1);
    provider.AddListener(&l2);
    // Added while L1 runs: reached by the same pass.
    bool added = false;
    l1.action = [&] {
        if (!added) {
            added = true;
            provider.AddListener(&l3);
        }
    };
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2", "L3"}));

    // Added while the last entry runs: the pass already knows nothing follows.
    CEventProvider other;
    other.AddListener(&l1);
    added = false;
    l1.action = [&] {
        if (!added) {
            added = true;
            other.AddListener(&l2);
        }
    };
    other.Notify();
    EXPECT_EQ(Take(), (Calls {"L1"}));
    other.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2"}));
}

TEST_F(EventProviderTest, MutedProviderCallsNobody)
{
    AddAll();
    provider.EnableNotifications(false);
    provider.Notify();
    EXPECT_TRUE(Take().empty());
    provider.EnableNotifications(true);
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2", "L3"}));
}

TEST_F(EventProviderTest, RemoveWithDeleteDeletesEvenUnregistered)
{
    bool deleted = false;
    INotify* probe = new CDeletionProbe(deleted);
    provider.RemoveListener(probe, true);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(probe, nullptr);

    INotify* none = nullptr;
    provider.RemoveListener(none, true); // nothing happens

    bool deleted2 = false;
    INotify* registered = new CDeletionProbe(deleted2);
    provider.AddListener(registered);
    provider.RemoveListener(registered, true);
    EXPECT_TRUE(deleted2);
    EXPECT_EQ(provider.GetListenerCount(), 0);
}

TEST_F(EventProviderTest, ListenerThrowingLeavesProviderUsable)
{
    AddAll();
    l2.action = [] { throw 42; };
    EXPECT_THROW(provider.Notify(), int);
    l2.action = nullptr;
    Take();
    provider.Notify();
    EXPECT_EQ(Take(), (Calls {"L1", "L2", "L3"}));
}

struct CCounter
{
    int calls = 0;
    int last = 0;
    void Bump() { ++calls; }
    void Peek() const { ++const_cast<CCounter*>(this)->calls; }
    void Take(int value)
    {
        ++calls;
        last = value;
    }
    int Twice(int value) { return 2 * value; }
    int Answer() { return 42; }
    void Read(const std::string& text) { last = int(text.size()); }
    const std::string& Name() { return name; }
    std::string name = "counter";
};

TEST(Commands, CommandsRegisterAndRunTheirMemberFunctions)
{
    CCounter counter;
    TCommand<CCounter> bump(&counter, &CCounter::Bump);
    TConstCommand<CCounter> peek(&counter, &CCounter::Peek);
    CEventProvider provider;
    provider.AddListener(&bump);
    provider.AddListener(&peek);
    provider.Notify();
    EXPECT_EQ(counter.calls, 2);
    provider.RemoveListener(&bump);
    provider.Notify();
    EXPECT_EQ(counter.calls, 3);

    TReturnCommand<CCounter, int> answer(&counter, &CCounter::Answer);
    EXPECT_EQ(answer.Execute(), 42);
    TArgReturnCommand<CCounter, int, int> twice(&counter, &CCounter::Twice);
    EXPECT_EQ(twice.Execute(21), 42);
    TArgReturnCommand<CCounter, int, int> unset;
    EXPECT_EQ(unset.Execute(1), 0);
}

TEST(Commands, ArgCommandWithoutTargetDoesNothing)
{
    TArgCommand<CCounter, int> empty;
    empty.Execute(5); // no target, no function: nothing
    CCounter counter;
    TArgCommand<CCounter, int> noFunction(&counter, nullptr);
    noFunction.Execute(5);
    EXPECT_EQ(counter.calls, 0);

    TArgCommand<CCounter, int> take(&counter, &CCounter::Take);
    TArgCommandWrapper<TArgCommand<CCounter, int>> wrapper(take, 7);
    ICommand& asCommand = wrapper;
    asCommand.Execute();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last, 7);

    // A reference argument is kept as a reference to the caller's object.
    std::string text = "abc";
    TArgCommandWrapper<TArgCommand<CCounter, const std::string&>> byReference(
        TArgCommand<CCounter, const std::string&>(&counter, &CCounter::Read), text);
    text = "abcdef";
    byReference.Execute();
    EXPECT_EQ(counter.last, 6);

    TReturnCommand<CCounter, const std::string&> name(&counter, &CCounter::Name);
    EXPECT_EQ(&name.Execute(), &counter.name);
}

TEST(EventProviderWrapper, FollowsItsCurrentSource)
{
    std::vector<std::string> log;
    CRecorder listener("W", log);
    CEventProvider s1, s2;
    {
        CEventProviderWrapper wrapper;
        wrapper.AddListener(&listener);

        wrapper.SetSource(&s1);
        s1.Notify();
        EXPECT_EQ(log.size(), 1u);

        wrapper.SetSource(&s2);
        EXPECT_EQ(s1.GetListenerCount(), 0);
        s1.Notify();
        EXPECT_EQ(log.size(), 1u);
        s2.Notify();
        EXPECT_EQ(log.size(), 2u);

        wrapper.Notify(); // may also be notified directly
        EXPECT_EQ(log.size(), 3u);

        wrapper.SetSource(nullptr);
        EXPECT_EQ(s2.GetListenerCount(), 0);
        s1.Notify();
        s2.Notify();
        EXPECT_EQ(log.size(), 3u);

        wrapper.SetSource(&s1);
        EXPECT_EQ(s1.GetListenerCount(), 1);
    }
    // Destruction unregistered the wrapper from its source.
    EXPECT_EQ(s1.GetListenerCount(), 0);
    s1.Notify();
    EXPECT_EQ(log.size(), 3u);
}

} // namespace
