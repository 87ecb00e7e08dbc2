// "StopWatch": elapsed milliseconds on the framework's precise watch.

#include "core/system/CPreciseCPUWatch.h"
#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/CASEngine.h"

#include <angelscript.h>

#include <atomic>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

class CStopWatch
{
public:
    explicit CStopWatch(Velk::System::IPerformanceClock* clock)
        : m_watch(clock)
    {
    }

    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }

    void Start() { m_watch.Start(); }
    void Stop()
    {
        if (m_watch.IsRunning())
            m_watch.Stop();
    }
    double GetElapsed() const
    {
        return double(m_watch.GetElapsedTicks() * 1000) / double(m_watch.GetFrequency());
    }

private:
    std::atomic<int> m_refCount {1};
    Velk::System::CPreciseCPUWatch m_watch;
};

void Factory(asIScriptGeneric* gen)
{
    const CASEngine* wrapper = CASEngine::FromEngine(gen->GetEngine());
    *static_cast<CStopWatch**>(gen->GetAddressOfReturnLocation()) =
        new CStopWatch(wrapper ? wrapper->GetPerformanceClock() : nullptr);
}

} // namespace

bool RegisterStopWatchBinding(asIScriptEngine* e)
{
    const char* t = "StopWatch";
    bool ok = e->RegisterObjectType(t, 0, asOBJ_REF) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_FACTORY, "StopWatch@ f()", Generic(&Factory)) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_ADDREF, "void f()", Method<&CStopWatch::AddRef>()) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_RELEASE, "void f()", Method<&CStopWatch::Release>()) >= 0;
    ok &= RegisterMethod(e, t, "void Start()", Method<&CStopWatch::Start>()) >= 0;
    ok &= RegisterMethod(e, t, "void Stop()", Method<&CStopWatch::Stop>()) >= 0;
    ok &= RegisterMethod(e, t, "double get_elapsed() const property", Method<&CStopWatch::GetElapsed>()) >= 0;
    return ok;
}

} // namespace Velk::AngelScriptEngine
