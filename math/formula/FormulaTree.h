#pragma once

#include <string>

namespace Velk::Math {

// Parses a formula and writes its tree as root(child, child): the diagnostic
// form of what the builders see. False (and no text) when the text is rejected.
bool FormulaTreeToText(const char* text, std::string& tree);

} // namespace Velk::Math
