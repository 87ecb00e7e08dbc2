#pragma once

#include <cstdint>

// Whether the message being handled on this thread answers the user's own
// input. Content (a skin) may start something that leaves the program (open
// an address or a document, run a program) only in answer to a click or a key
// of the user, once per such input, as browsers allow one pop-up per click:
// a timer, a paint or a message the content posts never counts.
namespace Velk::Platform {

enum class EUserInput
{
    // Nothing the user did (a timer, a paint, a posted or sent message).
    None,
    // A button pressed, a key pressed, or an action the user named: a new
    // input that content may answer once.
    Start,
    // A button released: the same input as its press (a click is one).
    Continue,
};

// What a scope keeps of its thread's input, given back at its end.
struct SSavedUserInput
{
    uint64_t inputId;
    uint64_t activationId;
    bool fromUser;
    bool inInput;
    bool available;
};

// Marks the handling of one message on this thread; scopes nest (a modal
// loop inside a handler), and each restores what was before it.
class CUserInputScope
{
public:
    explicit CUserInputScope(EUserInput input);
    // fromUser: the message is the user's even when it gives no activation
    // (a mouse move, a key's release, the character a key typed).
    CUserInputScope(EUserInput input, bool fromUser);
    // continuesGesture: a message of the user's that is the same input as
    // the one before it on this thread (see StartsGesture), with its number.
    CUserInputScope(EUserInput input, bool fromUser, bool continuesGesture);
    ~CUserInputScope();
    CUserInputScope(const CUserInputScope&) = delete;
    CUserInputScope& operator=(const CUserInputScope&) = delete;

private:
    const SSavedUserInput m_was;
    const bool m_nested;
};

// The user's input the message being handled on this thread belongs to, as
// GetUserInputId and GetUserActivationId give it (both 0 for none): taken by
// work that goes on later as part of that input.
struct SUserInput
{
    uint64_t inputId = 0;
    uint64_t activationId = 0;
};
SUserInput GetCurrentUserInput();

// Answers a user's input taken before once more on this thread, for the
// scope's life: the work it runs (the rest of what that input started) has
// the numbers that input had, never an activation TakeUserActivation could
// spend again. Messages handled inside it answer their own input, or none.
class CResumedUserInputScope
{
public:
    explicit CResumedUserInputScope(const SUserInput& input);
    ~CResumedUserInputScope();
    CResumedUserInputScope(const CResumedUserInputScope&) = delete;
    CResumedUserInputScope& operator=(const CResumedUserInputScope&) = delete;

private:
    const SSavedUserInput m_was;
};

// True once per user input while it is being handled on this thread: the
// caller spends it.
bool TakeUserActivation();

// True while a message of the user's own input, of any kind, is being handled
// on this thread (not spent by TakeUserActivation): work it starts answers the
// user, and budgets meant for what content does by itself do not cut it.
bool IsHandlingUserInput();

// Which input of the user the message being handled on this thread belongs
// to: a new number for each input (never 0, never given twice in the
// process), 0 while none is handled. One input is a press of a button or a
// key with what follows it up to the next press (the release, the moves and
// wheel notches, the key's repeats and the characters it types), so that
// work given an allowance per input gets one per gesture, not one per move.
uint64_t GetUserInputId();

// Whether a message of the user's input starts a new input (a press of a
// mouse button, a key pressed that was not down) rather than continuing the
// one before it.
bool StartsGesture(unsigned message, long long lParam);

// The click or key the message being handled on this thread answers: the
// input number of its press (a release continues its press; a nested loop's
// own click or key is its own), 0 when it answers none (a timer, a paint, a
// posted message, a mouse move). What may answer it, and how often, is for
// the skin window's authority to decide; this spends nothing.
uint64_t GetUserActivationId();

// The kind of input a message of the real input queue is (None for every
// other message).
EUserInput UserInputOf(unsigned message);

} // namespace Velk::Platform
