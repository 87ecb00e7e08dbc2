#pragma once

#include <cstddef>
#include <cstdint>
#include <climits>
#include <functional>
#include <string_view>

// The script library's parser and compiler recurse once per level of a text:
// a bracket or a statement inside another, an operator of a chain. A text
// nested deep enough ends the process on a stack overflow, so each text is
// measured before the library sees it, and compiled where the stack holds it.
namespace Velk::AngelScriptEngine {

// The most a text may hold.
struct SScriptTextLimits
{
    size_t nesting;
    size_t operators;
    // Bytes of one name or number.
    size_t word;
    // Lambdas ("function () {...}") inside one another.
    size_t lambdas;
    // Conditions ("a ? b : c") in one statement.
    size_t conditions;
    // Bytes of stack its compile may need.
    size_t stack;
    // Template types inside one another ("array<array<int>>": 2); the
    // library's parse of them doubles its time a level.
    size_t templates = SIZE_MAX;
    // Arguments of one call, or parameters of one declaration.
    size_t items = SIZE_MAX;
    // Parts of one scoped name ("a::b::c": 3).
    size_t scopeParts = SIZE_MAX;
    // Names one statement declares ("int a, b, c;": 3), outside brackets.
    size_t declarations = SIZE_MAX;
    // Statements and declared names of one function (or block at the top),
    // those of the blocks in it counted.
    size_t statements = SIZE_MAX;
};

struct SScriptTextShape
{
    // Brackets and statements inside one another at the deepest point, and
    // the first line (from 1) where they passed the bound asked for (0: never).
    size_t nesting = 0;
    int nestingLine = 0;
    // Operators in the longest expression, and the first line where one
    // passed the bound asked for.
    size_t operators = 0;
    int operatorsLine = 0;
    // Bytes of the longest name or number, and the first line where one
    // passed the bound asked for.
    size_t word = 0;
    int wordLine = 0;
    // Lambdas inside one another at the deepest point, and the first line
    // where they passed the bound asked for.
    size_t lambdas = 0;
    int lambdasLine = 0;
    // Conditions in the costliest statement, and the first line where they
    // passed the bound asked for.
    size_t conditions = 0;
    int conditionsLine = 0;
    // The stack the library may need to compile the text (bytes), and the
    // first line where that passed the bound asked for.
    size_t stack = 0;
    int stackLine = 0;
    size_t templates = 0;
    int templatesLine = 0;
    size_t items = 0;
    int itemsLine = 0;
    size_t scopeParts = 0;
    int scopePartsLine = 0;
    size_t declarations = 0;
    int declarationsLine = 0;
    size_t statements = 0;
    int statementsLine = 0;
};

// One pass over the text; strings, character literals, heredoc strings and
// comments count as nothing.
SScriptTextShape MeasureScriptText(std::string_view text, const SScriptTextLimits& limits);

// Content's bounds beyond those of ContentBudgets (honest scripts stay far
// below each): functions of 20 parameters, templates 3 deep, a few includes.
constexpr size_t kMaxScriptTemplateNesting = 12;
constexpr size_t kMaxScriptCallItems = 64;
constexpr size_t kMaxScriptScopeParts = 8;
constexpr size_t kMaxScriptStatementDeclarations = 1024;
constexpr size_t kMaxScriptFunctionStatements = 8192;
// Files included inside one another, and in all, by one module's scripts.
constexpr size_t kMaxScriptIncludeDepth = 32;
constexpr size_t kMaxScriptIncludedFiles = 256;

// What the library's compile of a text of that shape may take of a thread's
// stack, at most (its own frames before the text's counted).
size_t GetCompileStackNeed(const SScriptTextShape& shape);
// The stack a compile thread gets when the calling one has too little left:
// the most a text that passes the bounds may need.
constexpr size_t kCompileThreadStack = size_t(24) << 20;

// The most a text may need (beyond it the text is refused).
constexpr size_t kMaxTextStack = kCompileThreadStack - (size_t(2) << 20);

// True when the calling thread's stack has that many bytes left below the
// caller.
bool HasStackLeft(size_t bytes);
// A compile runs on the calling thread when its stack has the text's need
// and this much more left, else on a compile thread; its trial in the helper
// has half this margin less (CASEngine::TrialRequestFunctions), so that the
// trial never has more stack than the compile it answers for.
constexpr size_t kCompileStackMargin = size_t(128) << 10;
// The lowest address of the calling thread's stack, or 0.
uintptr_t StackBottom();
// Runs work on a thread of its own with kCompileThreadStack, and waits for
// it: the caller's locks stay held on its behalf, so nothing else runs
// meanwhile. otherThreadTime: that thread's processor time (ns). False when
// no thread could be started (work did not run).
bool RunOnCompileThread(const std::function<void()>& work, int64_t* otherThreadTime);

} // namespace Velk::AngelScriptEngine
