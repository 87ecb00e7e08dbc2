#include "gui/windows/CWin32WindowClassManager.h"

#include "core/shell/CModulePath.h"
#include "core/win32/Win32UTF8Windows.h"

namespace Velk::GUI {

CWin32WindowClassManager::~CWin32WindowClassManager()
{
    Velk::Core::CScopedLock lock(m_lock);
    for (const auto& entry : m_classes)
        Velk::System::Win32UTF8::UnregisterClassA(entry.first.GetString(), entry.second);
    m_classes.clear();
}

bool CWin32WindowClassManager::RegisterClass(const WNDCLASSEXA& windowClass)
{
    if (!Velk::System::Win32UTF8::RegisterClassExA(&windowClass))
        return false;
    Velk::Core::CScopedLock lock(m_lock);
    if (windowClass.lpszClassName && !IS_INTRESOURCE(windowClass.lpszClassName))
        m_classes.emplace(Velk::Core::CCharString(windowClass.lpszClassName), windowClass.hInstance);
    return true;
}

CWin32WindowClassManager& CWin32WindowClassManager::GetInstance()
{
    static CWin32WindowClassManager manager;
    return manager;
}

HINSTANCE CWin32WindowClassManager::GetModuleInstance()
{
    static const HINSTANCE instance = [] {
        Velk::System::CModulePath module;
        module.FromAddress(nullptr);
        return static_cast<HINSTANCE>(module.GetModule());
    }();
    return instance;
}

Velk::Core::CCharString CWin32WindowClassManager::MakeClassName(const char* suffix)
{
    Velk::Core::CCharString name;
    name.Format("%p%s", static_cast<void*>(GetModuleInstance()), suffix ? suffix : "");
    return name;
}

Velk::Core::CCharString CWin32WindowClassManager::RegisterFrameworkClass(const char* suffix, WNDPROC procedure,
                                                                       UINT style, HBRUSH background, HICON icon)
{
    const Velk::Core::CCharString name = MakeClassName(suffix);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleInstance();
    windowClass.hIcon = icon;
    windowClass.hIconSm = icon;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name.GetString();
    // A failure means the class is there already.
    GetInstance().RegisterClass(windowClass);
    return name;
}

} // namespace Velk::GUI
