#pragma once

// The OpenGL libraries that the library opens on first use (internal to the platform
// stand-in; the table is generated at build time).
#include <cstdint>

namespace Velk::Platform::Detail {

struct COpenGLEntry
{
    const char* name;
    uint8_t library;  // index into kOpenGLLibraryNames
};

// Mesa's off-screen renderer, then GLU.
extern const char* const kOpenGLLibraryNames[2];
extern const COpenGLEntry kOpenGLEntries[];
extern const uint32_t kOpenGLEntryCount;

// Whether the libraries were opened (any entry point called) in this process.
bool OpenGLLoaded();

} // namespace Velk::Platform::Detail
