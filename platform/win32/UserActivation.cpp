#include "platform/win32/UserActivation.h"

#include "platform/win32/WinUser.h"

#include <atomic>

namespace Velk::Platform {

namespace {

// Per thread: a message of the user's being handled, and whether its input
// may still be answered. At the outermost level the second outlives the
// message, so that a release continues its press.
thread_local bool t_fromUser = false;
thread_local bool t_inInput = false;
thread_local bool t_available = false;
thread_local int t_depth = 0;
thread_local uint64_t t_inputId = 0;
thread_local uint64_t t_activationId = 0;
// The input the latest message of the user's on this thread belonged to.
thread_local uint64_t t_gestureId = 0;
std::atomic<uint64_t> g_lastInputId{0};

uint64_t NewInputId()
{
    return g_lastInputId.fetch_add(1, std::memory_order_relaxed) + 1;
}

SSavedUserInput SaveInput()
{
    return {t_inputId, t_activationId, t_fromUser, t_inInput, t_available};
}

// The activation too, or only what the message was.
void RestoreInput(const SSavedUserInput& was, bool activation)
{
    --t_depth;
    t_inputId = was.inputId;
    t_fromUser = was.fromUser;
    t_inInput = was.inInput;
    if (activation) {
        t_available = was.available;
        t_activationId = was.activationId;
    }
}

} // namespace

CUserInputScope::CUserInputScope(EUserInput input)
    : CUserInputScope(input, input != EUserInput::None)
{
}

CUserInputScope::CUserInputScope(EUserInput input, bool fromUser)
    : CUserInputScope(input, fromUser, false)
{
}

CUserInputScope::CUserInputScope(EUserInput input, bool fromUser, bool continuesGesture)
    : m_was(SaveInput())
    , m_nested(t_depth > 0)
{
    ++t_depth;
    t_fromUser = fromUser || input != EUserInput::None;
    const bool continues = t_fromUser && continuesGesture && t_gestureId != 0;
    if (!t_fromUser)
        t_inputId = 0;
    else if (continues)
        t_inputId = t_gestureId;
    else
        t_inputId = t_gestureId = NewInputId();
    t_inInput = input != EUserInput::None;
    if (input == EUserInput::Start) {
        // A key's repeat is its own activation, as every key press is.
        t_available = true;
        t_activationId = continues ? NewInputId() : t_inputId;
    }
}

CUserInputScope::~CUserInputScope()
{
    // Inside another message's handling (a box's own loop), what the user
    // did there does not give the outer message another go.
    RestoreInput(m_was, m_nested);
}

SUserInput GetCurrentUserInput()
{
    return {t_inputId, GetUserActivationId()};
}

CResumedUserInputScope::CResumedUserInputScope(const SUserInput& input)
    : m_was(SaveInput())
{
    // Nested: a message handled inside gives back this input after it.
    ++t_depth;
    t_inputId = input.inputId;
    t_fromUser = input.inputId != 0 || input.activationId != 0;
    t_inInput = input.activationId != 0;
    t_activationId = input.activationId;
    t_available = false;
}

CResumedUserInputScope::~CResumedUserInputScope()
{
    RestoreInput(m_was, true);
}

bool TakeUserActivation()
{
    if (!t_inInput || !t_available)
        return false;
    t_available = false;
    return true;
}

bool IsHandlingUserInput()
{
    return t_fromUser;
}

uint64_t GetUserInputId()
{
    return t_inputId;
}

uint64_t GetUserActivationId()
{
    return t_inInput ? t_activationId : 0;
}

bool StartsGesture(unsigned message, long long lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: return true;
    // Held down, a key repeats with the key's previous state down.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return (lParam & (1LL << 30)) == 0;
    default: return false;
    }
}

EUserInput UserInputOf(unsigned message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return EUserInput::Start;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: return EUserInput::Continue;
    default: return EUserInput::None;
    }
}

} // namespace Velk::Platform
