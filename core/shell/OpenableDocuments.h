#pragma once

#include <string>

// What content may hand to the desktop's opener as a document: the opener
// picks a program by the file's name and by its first bytes, and some it
// runs (desktop entries, scripts, programs) instead of showing them.
namespace Velk::System {

// True for a file name (or path) that ends in an extension of the document
// types that are shown, not run (texts, PDF, web pages, pictures, sounds,
// MIDI files), and not in a blank or a dot.
bool IsOpenableDocumentName(const std::string& path);

// True when the first bytes of an opened file are no script ("#!"), no
// program and no desktop entry. The file's offset is left as it was.
bool IsOpenableDocumentContent(int file);

} // namespace Velk::System
