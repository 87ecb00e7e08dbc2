#include "script/bindings/LongCalls.h"

#include "appengine/access/CRunBudget.h"
#include "script/engine/CASEngine.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// The innermost long call under way on this thread.
thread_local CLongCall* t_current = nullptr;

} // namespace

CLongCall::CLongCall(asIScriptEngine* engine)
    : m_enclosing(t_current)
    , m_engine(engine)
{
    t_current = this;
    if (m_enclosing && m_enclosing->m_root->m_engine == engine && m_enclosing->m_root->m_context) {
        m_root = m_enclosing->m_root;
        return;
    }
    m_context = asGetActiveContext();
    if (m_context && m_context->GetEngine() != engine)
        m_context = nullptr;
    m_scriptThread = m_context && IsScriptThread();
}

CLongCall::~CLongCall()
{
    t_current = m_enclosing;
}

bool CLongCall::InCall(asIScriptEngine* engine)
{
    return t_current && t_current->m_root->m_engine == engine && t_current->m_root->m_context;
}

CASEngine* CLongCall::Wrapper()
{
    // Looked up at the first look: most calls are short.
    if (!m_wrapper)
        m_wrapper = CASEngine::FromEngine(m_engine);
    return m_wrapper;
}

bool CLongCall::Look()
{
    m_nextLook = m_steps + kStepsPerLook;
    if (m_stopped || !m_context)
        return !m_stopped;
    if (m_scriptThread) {
        m_stopped = !TakeScriptThreadTurnInCall();
    } else if ((Wrapper() && m_wrapper->IsOutOfTime(m_context)) ||
               Velk::AppEngine::CRunBudget::IsCurrentRunSpent()) {
        // The run stops as the call returns, told as its next line would
        // tell it (scripts are built without line cues: that line may be far).
        m_stopped = true;
        CountHeavyCall();
        if (Wrapper())
            m_wrapper->OnLine(m_context);
    }
    return !m_stopped;
}

} // namespace Velk::AngelScriptEngine
