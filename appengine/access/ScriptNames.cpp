#include "appengine/access/ScriptNames.h"

#include "appengine/access/ContentBudgets.h"

#include <cstdio>

namespace Velk::AppEngine {

namespace {

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool IsScriptLanguageWord(const std::string& name)
{
    // The library's reserved words; the contextual ones ("get", "set",
    // "final", ...) name members freely, except "this" and "super".
    static const char* const kWords[] = {
        "and",    "auto",      "bool",     "break",   "case",   "cast",      "catch",  "class",  "const",
        "continue", "default", "do",       "double",  "else",   "enum",      "false",  "float",  "for",
        "funcdef", "if",       "import",   "in",      "inout",  "int",       "interface", "int8", "int16",
        "int32",  "int64",     "is",       "mixin",   "namespace", "not",    "null",   "or",     "out",
        "private", "protected", "return",  "switch",  "true",   "try",       "typedef", "uint",  "uint8",
        "uint16", "uint32",    "uint64",   "void",    "while",  "xor",       "this",   "super",
    };
    for (const char* word : kWords) {
        if (name == word)
            return true;
    }
    return false;
}

std::string GetScriptNameRefusal(const std::string& name)
{
    if (name.empty())
        return "is empty";
    if (name.size() > ContentBudgets::kMaxScriptDeclaredNameBytes)
        return "is longer than " + std::to_string(ContentBudgets::kMaxScriptDeclaredNameBytes) + " bytes";
    if (IsDigit(name[0]))
        return "starts with a digit";
    for (const char c : name) {
        if (!IsLetter(c) && !IsDigit(c))
            return "is not an identifier (letters, digits and '_')";
    }
    if (IsScriptLanguageWord(name))
        return "is a word of the script language";
    return std::string();
}

std::string PrintableScriptName(const std::string& name)
{
    constexpr size_t kShown = 48;
    std::string shown;
    for (size_t i = 0; i < name.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(c));
            shown += escaped;
        } else {
            shown += char(c);
        }
    }
    if (name.size() > kShown)
        shown += "... (" + std::to_string(name.size()) + " bytes)";
    return shown;
}

} // namespace Velk::AppEngine
