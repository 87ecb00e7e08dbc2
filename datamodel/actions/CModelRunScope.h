#pragma once

namespace Velk::DataModel::Objects {

// Marks a run of an action or a skin's trigger on this thread. What a run
// removes from the model (a collection item) may still be on the stack
// under it: the item whose own action, parameter, timer or trigger started
// the run. Such objects are deleted only once no run is in progress.
class CModelRunScope
{
public:
    CModelRunScope() { ++Depth(); }
    ~CModelRunScope() { --Depth(); }
    CModelRunScope(const CModelRunScope&) = delete;
    CModelRunScope& operator=(const CModelRunScope&) = delete;

    static bool IsAnyRunning() { return Depth() > 0; }

private:
    static int& Depth()
    {
        thread_local int depth = 0;
        return depth;
    }
};

} // namespace Velk::DataModel::Objects
