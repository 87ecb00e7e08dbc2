#pragma once

namespace Velk::Serialization {

// What XML 1.0 can hold, for every writer of XML and every reader that must
// write back what it read.

// A name that can stand as an element or attribute name (the Name
// production, in UTF-8); anything else would make a printed document
// unreadable, losing every value in it.
bool IsXmlName(const char* name);

// Text that XML 1.0 can hold: valid UTF-8 without control characters other
// than TAB, LF and CR (null: the empty text).
bool IsXmlText(const char* text);

} // namespace Velk::Serialization
