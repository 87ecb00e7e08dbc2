#include "core/events/TArgCommand.h"
#include "core/runtime/TArgEventProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Velk::Core::TArgEventProvider;
using Velk::Core::TIArgNotify;
using Provider = TArgEventProvider<int>;

struct CLog;

struct CListener : TIArgNotify<int>
{
    CListener(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void Notify(int value) override
    {
        log.push_back(name + ":" + std::to_string(value));
        if (action)
            action(*this, value);
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void(CListener&, int)> action;
};

TEST(RuntimeArgEvents, ListenersAndCommandsGetTheArgumentInOrder)
{
    std::vector<std::string> log;
    CListener l1("L1", log);
    struct CTarget
    {
        void On(int v) { seen.push_back(v); }
        std::vector<int> seen;
    } target;
    Velk::Core::TArgCommand<CTarget, int> command(&target, &CTarget::On);
    CListener l3("L3", log);

    Provider provider;
    provider.AddListener(&l1);
    provider.AddListener(&command);
    provider.AddListener(&l3);
    provider.Notify(5);
    EXPECT_EQ(log, (std::vector<std::string>{"L1:5", "L3:5"}));
    EXPECT_EQ(target.seen, std::vector<int>{5});

    provider.RemoveListener(&command);
    provider.EnableNotifications(false);
    provider.Notify(6);
    provider.EnableNotifications(true);
    provider.Notify(7);
    EXPECT_EQ(log, (std::vector<std::string>{"L1:5", "L3:5", "L1:7", "L3:7"}));
    EXPECT_EQ(target.seen, std::vector<int>{5});
}

TEST(RuntimeArgEvents, RemovalAndNestingDuringANotification)
{
    std::vector<std::string> log;
    Provider provider;
    CListener l1("L1", log), l2("L2", log), l3("L3", log);
    provider.AddListener(&l1);
    provider.AddListener(&l2);
    provider.AddListener(&l3);

    // L2 removes itself: L3 still runs.
    l2.action = [&](CListener& self, int) {
        TIArgNotify<int>* me = &self;
        provider.RemoveListener(me, false);
    };
    provider.Notify(1);
    EXPECT_EQ(log, (std::vector<std::string>{"L1:1", "L2:1", "L3:1"}));

    // L1 notifies again from inside: the nested pass skips busy L1, and the
    // outer pass ends with it.
    log.clear();
    l1.action = [&](CListener&, int value) {
        if (value == 2)
            provider.Notify(3);
    };
    provider.Notify(2);
    EXPECT_EQ(log, (std::vector<std::string>{"L1:2", "L3:3"}));

    // Deleting removal of a listener that was never registered.
    TIArgNotify<int>* stray = new CListener("stray", log);
    provider.RemoveListener(stray, true);
    EXPECT_EQ(stray, nullptr);
}

} // namespace
