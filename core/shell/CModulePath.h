#pragma once

#include "platform/win32/WinTypes.h"

namespace Velk::System {

// The module (shared library or executable) that holds an address, with its
// handle (its base address) and file path.
class CModulePath
{
public:
    // The process's executable.
    CModulePath();
    ~CModulePath();
    CModulePath(const CModulePath&) = delete;
    CModulePath& operator=(const CModulePath&) = delete;

    // The module holding address; null means this framework's own module.
    void FromAddress(const void* address);
    // Null means the executable.
    void Init(HMODULE module);

    HMODULE GetModule() const { return m_module; }
    const char* GetPath() const;
    // The text after the last separator; "" without a path.
    const char* GetFileName() const;

private:
    HMODULE m_module = nullptr;
    char* m_path = nullptr;
};

} // namespace Velk::System
