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

private:
    CWin32WindowClassManager() = default;

    std::map<Velk::Core::CCharString, HINSTANCE> m_classes;
    Velk::System::CCriticalSection m_lock;
};

} // namespace Velk::GUI
