#pragma once

#include <cstddef>
#include <memory>

namespace AngelScript {
class asIScriptContext;
class asIScriptEngine;
} // namespace AngelScript

namespace Velk::AngelScriptEngine {

class CASEngine;
class CScriptExecutionLock;

// On a script thread, inside a registered call: the thread's turn, as its
// line callback takes it (the engine handed to the threads that wait), and
// what it computed so far said to its window's account. False once the
// thread is to stop (its stop, or its window's account spent: the thread is
// aborted when the call returns). True on any other thread. (ASThread.cpp)
bool TakeScriptThreadTurnInCall();

// A registered call whose work can be long (a sort, a split, a join, a
// comparison of arrays) steps through it here: every so many steps, on a
// script thread, it takes the thread's turn and counts in the window's
// account; on the skin's thread it looks at the run's time (the host's
// budget, the window's turn). Once that is spent the call is to end early,
// leaving its work undone: the run is stopped as the call returns, with its
// report.
// A long call made inside another on the same thread (an array's opEquals
// that the outer array's find reached through its element's comparison)
// joins it: the steps of both count as one call's, and a stop ends both.
class CLongCall
{
public:
    explicit CLongCall(AngelScript::asIScriptEngine* engine);
    ~CLongCall();
    CLongCall(const CLongCall&) = delete;
    CLongCall& operator=(const CLongCall&) = delete;

    // One step of work; false once the call is to end.
    bool Step() { return Steps(1); }
    // count steps done at once (at most kStepsPerLook, to look as often).
    bool Steps(size_t count)
    {
        CLongCall& root = *m_root;
        root.m_steps += count;
        if (root.m_steps < root.m_nextLook)
            return !root.m_stopped;
        return root.Look();
    }
    bool Stopped() const { return m_root->m_stopped; }
    // Whether the call may hand the engine over meanwhile: what it reads
    // must then be its own, or kept in use.
    bool HandsOver() const { return m_root->m_scriptThread; }

    // Whether a long call of that engine goes on on this thread (one made
    // now would join it).
    static bool InCall(AngelScript::asIScriptEngine* engine);

    static constexpr size_t kStepsPerLook = 2048;

private:
    bool Look();
    CASEngine* Wrapper();

    CLongCall* m_root = this;
    CLongCall* m_enclosing = nullptr;
    AngelScript::asIScriptEngine* m_engine = nullptr;
    AngelScript::asIScriptContext* m_context = nullptr;
    CASEngine* m_wrapper = nullptr;
    bool m_scriptThread = false;
    bool m_stopped = false;
    size_t m_steps = 0;
    size_t m_nextLook = kStepsPerLook;
};

} // namespace Velk::AngelScriptEngine
