#include "core/shell/CModulePath.h"

#include "core/win32/Win32UTF8.h"

#include <cstring>
#include <dlfcn.h>
#include <new>

namespace Velk::System {

CModulePath::CModulePath()
{
    Init(nullptr);
}

CModulePath::~CModulePath()
{
    delete[] m_path;
}

void CModulePath::FromAddress(const void* address)
{
    if (!address)
        address = reinterpret_cast<const void*>(&Win32UTF8::GetModuleFileNameA);
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fbase)
        Init(info.dli_fbase);
    else
        Init(nullptr);
}

void CModulePath::Init(HMODULE module)
{
    m_module = module ? module : Win32UTF8::GetModuleHandleA(nullptr);
    delete[] m_path;
    m_path = nullptr;
    // Measured first, so that any length fits.
    const DWORD length = Win32UTF8::GetModuleFileNameA(module, nullptr, 0);
    m_path = new char[size_t(length) + 1];
    m_path[0] = 0;
    if (length > 0 && Win32UTF8::GetModuleFileNameA(module, m_path, length + 1) != length)
        m_path[0] = 0;
}

const char* CModulePath::GetPath() const
{
    return m_path ? m_path : "";
}

const char* CModulePath::GetFileName() const
{
    if (!m_path)
        return "";
    const char* slash = std::strrchr(m_path, '/');
    return slash ? slash + 1 : m_path;
}

} // namespace Velk::System
