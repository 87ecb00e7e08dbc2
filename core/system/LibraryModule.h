#pragma once
// Modules that live beside libvelk.so and are opened on first use, so that
// the libraries they bring (Xerces, OpenSSL...) cost nothing to a process
// that never needs them.
#include <string>

namespace Velk::System {

// Opens fileName from the folder of the library that holds this function and
// returns the address of symbol, or null with the reason (the path and what
// failed).
void* OpenLibraryModuleSymbol(const char* fileName, const char* symbol, std::string& reason);

} // namespace Velk::System
