#pragma once

#include "core/containers/CCharString.h"
#include "core/system/CCriticalSection.h"
#include "platform/win32/WinUser.h"

#include <map>

namespace Velk::GUI {

// The window classes the framework registered, unregistered when the module
// goes.
class CWin32WindowClassManager
{
public:
    ~CWin32WindowClassManager();

    // Registers through the UTF-8 layer (the class name is UTF-8) and records
    // the class when that succeeds; a class registered already simply fails.
    bool RegisterClass(const WNDCLASSEXA& windowClass);

    static CWin32WindowClassManager& GetInstance();

    // The framework module's handle and its class names ("%p" of the handle
    // followed by the suffix).
    static HINSTANCE GetModuleInstance();
    static Velk::Core::CCharString MakeClassName(const char* suffix);
    // Registers a class of the framework (structure size, style, procedure,
    // the module, brush and icons; no cursor, menu or extra bytes) and
    // returns its name. A class that exists already is reused.
    static Velk::Core::CCharString RegisterFrameworkClass(const char* suffix, WNDPROC procedure, UINT style = 0,
                                                          HBRUSH background = nullptr, HICON icon = nullptr);

private:
    CWin32WindowClassManager() = default;

    std::map<Velk::Core::CCharString, HINSTANCE> m_classes;
    Velk::System::CCriticalSection m_lock {Velk::System::ELockKind::Windows};
};

} // namespace Velk::GUI
