#include "script/engine/ScriptTextShape.h"

#include "appengine/access/CRunBudget.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace Velk::AngelScriptEngine {

namespace {

// Measured on the library's compile (parser, compiler and their frames) in
// the worst of each kind: a call inside a call takes about 4.4 KiB a level,
// a bracket 2.8 KiB, a statement inside a statement 0.7 KiB; an operator of
// a ?: or assignment chain about 1.5 KiB (other operators a few dozen bytes).
constexpr size_t kStackPerLevel = size_t(6) << 10;
constexpr size_t kStackPerOperator = size_t(2) << 10;
// The frames beneath the text's: the caller's, the library's set-up.
constexpr size_t kStackBase = size_t(512) << 10;

bool IsWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsOperatorCharacter(char c)
{
    switch (c) {
    case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '^':
    case '<': case '>': case '=': case '!': case '~': case '?': case ':':
        return true;
    default:
        return false;
    }
}

// A bracket open in the text, or the text itself (the first).
struct SFrame
{
    // Statements open here without braces ("if (a) if (b) ..."), and the
    // most of them in the current expression or statement.
    size_t pending = 0;
    size_t pendingMost = 0;
    // Operators of the current expression, and the costliest bracket closed in it.
    size_t operators = 0;
    size_t child = 0;
    // The stack of the costliest path through this bracket so far.
    size_t best = 0;
    // A statement ended (";" or a closed block): the next word says whether
    // it goes on ("else").
    bool ended = false;
    // Conditions ("?:") of the current statement, and of its costliest one.
    size_t conditions = 0;
    size_t conditionsMost = 0;
    // "function" came: the next block opened here is a lambda's.
    bool lambdaNext = false;
    // The frame is a lambda's block.
    bool lambda = false;
    // The bracket that opened it ('(', '[', '{'; 0 for the text), and
    // whether a '{' is an initializer list rather than a block.
    char bracket = 0;
    bool list = false;
    // Commas in a '(': its arguments or parameters.
    size_t items = 0;
    // Commas of the current statement of a block (names it declares).
    size_t declarations = 0;
    // Statements of a block, those of the blocks in it counted.
    size_t statements = 0;
};

class CMeasure
{
public:
    explicit CMeasure(const SScriptTextLimits& limits)
        : m_limits(limits)
    {
        m_frames.emplace_back();
    }

    SScriptTextShape Run(std::string_view text)
    {
        const size_t n = text.size();
        size_t i = 0;
        // Skips to past the end marker, counting lines.
        const auto skipTo = [&](std::string_view end) {
            const size_t at = text.find(end, i);
            const size_t stop = at == std::string_view::npos ? n : at + end.size();
            m_line += int(std::count(text.begin() + i, text.begin() + stop, '\n'));
            i = stop;
        };
        while (i < n) {
            const char c = text[i];
            if (c == '\n') {
                ++m_line;
                ++i;
                continue;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++i;
                continue;
            } else if (text.compare(i, 2, "//") == 0) {
                const size_t end = text.find('\n', i);
                i = end == std::string_view::npos ? n : end;
                continue;
            } else if (text.compare(i, 2, "/*") == 0) {
                i += 2;
                skipTo("*/");
                continue;
            } else if (text.compare(i, 3, "\"\"\"") == 0) {
                Token(false);
                i += 3;
                skipTo("\"\"\"");
            } else if (c == '"' || c == '\'') {
                Token(false);
                ++i;
                while (i < n && text[i] != c) {
                    if (text[i] == '\\' && i + 1 < n)
                        ++i;
                    if (text[i] == '\n')
                        ++m_line;
                    ++i;
                }
                if (i < n)
                    ++i;
            } else if (IsWordCharacter(c)) {
                const size_t start = i;
                while (i < n && IsWordCharacter(text[i]))
                    ++i;
                Word(text.substr(start, i - start));
                Chain(text.substr(start, i - start), 'w');
                m_last = 'w';
                continue;
            } else if (c == '(' || c == '[' || c == '{') {
                Token(false);
                Open(c);
                ++i;
            } else if (c == ')' || c == ']' || c == '}') {
                Token(false);
                Close(c == '}');
                ++i;
            } else if (c == ';' || c == ',') {
                Token(false);
                EndExpression();
                if (c == ';') {
                    EndStatement();
                    Statement();
                } else {
                    Comma();
                }
                ++i;
            } else if (IsOperatorCharacter(c)) {
                Token(false);
                const size_t start = i;
                while (i < n && IsOperatorCharacter(text[i]) && text.compare(i, 2, "//") != 0
                       && text.compare(i, 2, "/*") != 0)
                    ++i;
                // A scope ("Vk::Graphics") is no operator.
                const std::string_view run = text.substr(start, i - start);
                if (run != "::")
                    Operator();
                if (run.find('?') != std::string_view::npos)
                    Condition(1);
                Chain(run, 'o');
                m_last = run.back();
                continue;
            } else {
                Token(false);
                ++i;
            }
            Chain(text.substr(i - 1, 1), c);
            m_last = c;
        }
        while (m_frames.size() > 1)
            Close(false);
        EndExpression();
        EndStatement();
        m_shape.stack = std::max(m_shape.stack, m_frames.back().best);
        return m_shape;
    }

private:
    // A token other than a comment: a statement that ended goes on only
    // with "else"; any other token ends its statements without braces.
    void Token(bool isElse)
    {
        SFrame& frame = m_frames.back();
        if (!frame.ended)
            return;
        frame.ended = false;
        if (!isElse) {
            m_nesting -= frame.pending;
            frame.pending = 0;
        }
    }

    void Word(std::string_view word)
    {
        Token(word == "else");
        if (word.size() > m_shape.word)
            m_shape.word = word.size();
        if (word.size() > m_limits.word && m_shape.wordLine == 0)
            m_shape.wordLine = m_line;
        if (word == "if" || word == "for" || word == "while" || word == "do") {
            SFrame& frame = m_frames.back();
            ++frame.pending;
            frame.pendingMost = std::max(frame.pendingMost, frame.pending);
            Nested();
            Weigh(frame);
        } else if (word == "and" || word == "or" || word == "xor" || word == "is") {
            Operator();
        } else if (word == "function") {
            m_frames.back().lambdaNext = true;
        }
    }

    void Operator()
    {
        SFrame& frame = m_frames.back();
        ++frame.operators;
        if (frame.operators > m_shape.operators)
            m_shape.operators = frame.operators;
        if (frame.operators > m_limits.operators && m_shape.operatorsLine == 0)
            m_shape.operatorsLine = m_line;
        Weigh(frame);
    }

    // Template types and scoped names: a chain of words joined by "<" or
    // "::" (kind: 'w' a word, 'o' an operator run, else the character).
    void Chain(std::string_view token, char kind)
    {
        if (kind == 'w') {
            m_scope = m_afterScope ? m_scope + 1 : 1;
            m_afterScope = false;
            Most(m_scope, m_limits.scopeParts, m_shape.scopeParts, m_shape.scopePartsLine);
            return;
        }
        const bool scope = kind == 'o' && token == "::";
        if (!scope)
            m_scope = 0;
        m_afterScope = scope;
        if (kind == 'o' && token == "<" && m_last == 'w') {
            ++m_angles;
            Most(m_angles, m_limits.templates, m_shape.templates, m_shape.templatesLine);
        } else if (kind == 'o' && token.find_first_not_of('>') == std::string_view::npos) {
            m_angles -= std::min(m_angles, token.size());
        } else if (!scope && kind != ',' && kind != '@') {
            m_angles = 0;
        }
    }

    void Most(size_t value, size_t limit, size_t& most, int& line)
    {
        most = std::max(most, value);
        if (value > limit && line == 0)
            line = m_line;
    }

    void Comma()
    {
        SFrame& frame = m_frames.back();
        if (frame.bracket == '(') {
            ++frame.items;
            Most(frame.items + 1, m_limits.items, m_shape.items, m_shape.itemsLine);
        } else if (frame.bracket == 0 || (frame.bracket == '{' && !frame.list)) {
            ++frame.declarations;
            Most(frame.declarations + 1, m_limits.declarations, m_shape.declarations, m_shape.declarationsLine);
            // Each name a statement declares counts in its function.
            if (frame.bracket == '{') {
                ++frame.statements;
                Most(frame.statements, m_limits.statements, m_shape.statements, m_shape.statementsLine);
            }
        }
    }

    void Statement()
    {
        SFrame& frame = m_frames.back();
        frame.declarations = 0;
        if (frame.bracket != '{' || frame.list)
            return;
        ++frame.statements;
        Most(frame.statements, m_limits.statements, m_shape.statements, m_shape.statementsLine);
    }

    void Open(char bracket)
    {
        const bool block = bracket == '{';
        // The library names a lambda after the one around it: the names grow
        // with their nesting.
        const bool lambda = block && std::exchange(m_frames.back().lambdaNext, false);
        const bool list = block && (m_last == '=' || m_last == ',' || m_last == '(' || m_last == '['
                                    || (m_last == '{' && m_frames.back().list));
        m_frames.emplace_back();
        m_frames.back().bracket = bracket;
        m_frames.back().list = list;
        Nested();
        if (!lambda)
            return;
        m_frames.back().lambda = true;
        ++m_lambdas;
        if (m_lambdas > m_shape.lambdas)
            m_shape.lambdas = m_lambdas;
        if (m_lambdas > m_limits.lambdas && m_shape.lambdasLine == 0)
            m_shape.lambdasLine = m_line;
    }

    void Close(bool block)
    {
        if (m_frames.size() <= 1)
            return;
        EndExpression();
        EndStatement();
        const SFrame closed = m_frames.back();
        m_frames.pop_back();
        m_nesting -= 1 + closed.pending;
        if (closed.lambda)
            --m_lambdas;
        SFrame& frame = m_frames.back();
        if (closed.bracket == '{' && !closed.list && frame.bracket == '{' && !frame.list) {
            frame.statements += closed.statements;
            Most(frame.statements, m_limits.statements, m_shape.statements, m_shape.statementsLine);
        }
        frame.child = std::max(frame.child, kStackPerLevel + closed.best);
        Weigh(frame);
        Condition(closed.conditionsMost);
        // A block ends the statement that holds it.
        if (block)
            EndStatement();
    }

    void EndExpression()
    {
        SFrame& frame = m_frames.back();
        Weigh(frame);
        frame.operators = 0;
        frame.child = 0;
        frame.pendingMost = frame.pending;
    }

    void EndStatement()
    {
        SFrame& frame = m_frames.back();
        frame.ended = true;
        frame.conditionsMost = std::max(frame.conditionsMost, frame.conditions);
        frame.conditions = 0;
    }

    // "?:" in the current statement, those of the brackets in it counted.
    void Condition(size_t count)
    {
        SFrame& frame = m_frames.back();
        frame.conditions += count;
        if (frame.conditions > m_shape.conditions)
            m_shape.conditions = frame.conditions;
        if (frame.conditions > m_limits.conditions && m_shape.conditionsLine == 0)
            m_shape.conditionsLine = m_line;
    }

    void Nested()
    {
        ++m_nesting;
        if (m_nesting > m_shape.nesting)
            m_shape.nesting = m_nesting;
        if (m_nesting > m_limits.nesting && m_shape.nestingLine == 0)
            m_shape.nestingLine = m_line;
    }

    // The costliest path through the frame's current expression.
    void Weigh(SFrame& frame)
    {
        const size_t cost = frame.pendingMost * kStackPerLevel + frame.operators * kStackPerOperator + frame.child;
        frame.best = std::max(frame.best, cost);
        // With the brackets around it (each at least a level).
        const size_t total = cost + (m_frames.size() - 1) * kStackPerLevel;
        if (total > m_shape.stack)
            m_shape.stack = total;
        if (total > m_limits.stack && m_shape.stackLine == 0)
            m_shape.stackLine = m_line;
    }

    const SScriptTextLimits m_limits;
    std::vector<SFrame> m_frames;
    size_t m_nesting = 0;
    size_t m_lambdas = 0;
    // The chains of the current tokens: template brackets open, parts of a
    // scoped name, and whether the last token was "::".
    size_t m_angles = 0;
    size_t m_scope = 0;
    bool m_afterScope = false;
    // The last token's kind: 'w' a word, else its last character.
    char m_last = 0;
    int m_line = 1;
    SScriptTextShape m_shape;
};

} // namespace

SScriptTextShape MeasureScriptText(std::string_view text, const SScriptTextLimits& limits)
{
    return CMeasure(limits).Run(text);
}

size_t GetCompileStackNeed(const SScriptTextShape& shape)
{
    return kStackBase + shape.stack;
}

namespace {

// The stack left below the caller's frame, or 0 when it cannot be told.
size_t RemainingStack()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* low = nullptr;
    size_t size = 0;
    const int got = pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    // The frame's own address: a sanitizer may keep locals elsewhere.
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const auto bottom = reinterpret_cast<uintptr_t>(low);
    if (got != 0 || here <= bottom || here - bottom > size)
        return 0;
    return here - bottom;
}

struct SStackRun
{
    const std::function<void()>* work;
    int64_t time = 0;
};

void* RunStackWork(void* argument)
{
    auto* run = static_cast<SStackRun*>(argument);
    try {
        (*run->work)();
    } catch (...) {
    }
    run->time = Velk::AppEngine::CRunBudget::GetThreadProcessorTime();
    return nullptr;
}

} // namespace

uintptr_t StackBottom()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* low = nullptr;
    size_t size = 0;
    const int got = pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    return got == 0 ? reinterpret_cast<uintptr_t>(low) : 0;
}

bool HasStackLeft(size_t bytes)
{
    return RemainingStack() >= bytes;
}

bool RunOnCompileThread(const std::function<void()>& work, int64_t* otherThreadTime)
{
    *otherThreadTime = 0;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    SStackRun run {&work};
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, kCompileThreadStack) == 0
                         && pthread_create(&thread, &attributes, &RunStackWork, &run) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return false;
    pthread_join(thread, nullptr);
    *otherThreadTime = run.time;
    return true;
}

} // namespace Velk::AngelScriptEngine
