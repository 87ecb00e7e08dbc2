#include "graphics/images/CResourcesManager.h"

#include "graphics/images/CCursor.h"

namespace Velk::GUI {

CResourcesManager::CResourcesManager()
    : m_cursors(11)
{
    m_cursors.max_load_factor(1.0f);
}

CResourcesManager::~CResourcesManager()
{
    Purge(true);
}

ICursor* CResourcesManager::GetFileCursor(const char* path, const char* source)
{
    Velk::Core::CScopedLock lock(m_cursorLock);
    const Velk::Core::CCharString key(path);
    if (key.IsEmpty())
        return nullptr;
    auto it = m_cursors.find(key);
    if (it != m_cursors.end())
        return it->second->Clone();
    ICursor* cursor = LoadFileCursor(source ? source : key.GetString());
    if (cursor)
        m_cursors.emplace(key, cursor->Clone());
    return cursor;
}

void CResourcesManager::DropCursors()
{
    Velk::Core::CScopedLock lock(m_cursorLock);
    for (auto& entry : m_cursors)
        delete entry.second;
    m_cursors.clear();
}

void CResourcesManager::Purge(bool all)
{
    m_graphics.Purge(all);
    DropCursors();
}

void CResourcesManager::Trim()
{
    m_graphics.Trim();
    DropCursors();
}

IResourcesManager* CResourcesManager::GetInstance()
{
    static CResourcesManager manager;
    return &manager;
}

CResourcesManagerProxy::CResourcesManagerProxy(IResourcesManager* shared)
    : m_shared(shared)
    , m_graphics(shared->GetGraphicResourcesManager())
{
}

CResourcesManagerProxy::~CResourcesManagerProxy()
{
    m_graphics.Purge(true);
    m_shared->Purge(false);
}

void CResourcesManagerProxy::Purge(bool all)
{
    m_graphics.Purge(all);
    m_shared->Purge(false);
}

void CResourcesManagerProxy::Trim()
{
    m_graphics.Trim();
    m_shared->Purge(false);
}

} // namespace Velk::GUI
