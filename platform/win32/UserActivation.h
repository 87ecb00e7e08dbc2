#pragma once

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

// Marks the handling of one message on this thread; scopes nest (a modal
// loop inside a handler), and each restores what was before it.
class CUserInputScope
{
public:
    explicit CUserInputScope(EUserInput input);
    ~CUserInputScope();
    CUserInputScope(const CUserInputScope&) = delete;
    CUserInputScope& operator=(const CUserInputScope&) = delete;

private:
    bool m_wasInInput;
    bool m_wasAvailable;
    bool m_nested;
};

// True once per user input while it is being handled on this thread: the
// caller spends it.
bool TakeUserActivation();

// The kind of input a message of the real input queue is (None for every
// other message).
EUserInput UserInputOf(unsigned message);

} // namespace Velk::Platform
