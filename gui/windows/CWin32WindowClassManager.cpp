#include "gui/windows/CWin32WindowClassManager.h"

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

} // namespace Velk::GUI
