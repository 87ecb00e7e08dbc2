#pragma once

#include <string>

// Names content gives that the product declares to the script library on its
// behalf: the classes a skin names for its objects, its objects' ids as
// members and globals. The library takes a declaration as it is given (a
// name of 100 bytes stops the process), so each is checked here first.
namespace Velk::AppEngine {

// Empty when name is an identifier of the script language (ASCII letters,
// digits and '_', not starting with a digit), no word of the language and at
// most ContentBudgets::kMaxScriptDeclaredNameBytes bytes; else why not, as a
// clause ("is a word of the script language").
std::string GetScriptNameRefusal(const std::string& name);

// A word of the script language that cannot name anything.
bool IsScriptLanguageWord(const std::string& name);

// The name as one line of a message shows it: control characters and bytes
// beyond ASCII written "\xNN", cut after a few dozen bytes.
std::string PrintableScriptName(const std::string& name);

} // namespace Velk::AppEngine
