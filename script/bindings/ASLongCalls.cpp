#include "script/bindings/LongCalls.h"

#include "appengine/access/CRunBudget.h"
#include "script/engine/CASEngine.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

CLongCall::CLongCall(asIScriptEngine* engine)
{
    m_context = asGetActiveContext();
    if (m_context && m_context->GetEngine() != engine)
        m_context = nullptr;
    m_wrapper = CASEngine::FromEngine(engine);
    m_scriptThread = m_context && IsScriptThread();
}

bool CLongCall::Look()
{
    if (m_stopped || !m_context)
        return !m_stopped;
    if (m_scriptThread) {
        m_stopped = !TakeScriptThreadTurnInCall();
    } else if ((m_wrapper && m_wrapper->IsOutOfTime(m_context)) ||
               Velk::AppEngine::CRunBudget::IsCurrentRunSpent()) {
        // The next line looks at once, stops the run and says why.
        m_stopped = true;
        CountHeavyCall();
    }
    return !m_stopped;
}

} // namespace Velk::AngelScriptEngine
