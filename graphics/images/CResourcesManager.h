#pragma once

#include "core/containers/CCharString.h"
#include "core/system/CCriticalSection.h"
#include "core/utilities/CCharStringHash.h"
#include "graphics/images/CGraphicResourcesManager.h"

#include <boost/unordered_map.hpp>

namespace Velk::GUI {

class ICursor;

// The resources of skins: the graphic cache and cursors from cursor files.
class IResourcesManager
{
public:
    virtual ~IResourcesManager() = default;
    virtual Velk::Graphics::IGraphicResourcesManager* GetGraphicResourcesManager() = 0;
    // A new cursor (the caller's) or null. One cursor per path is read and
    // kept; with source (the name an opened file is read by), the first read
    // takes the bytes from there.
    virtual ICursor* GetFileCursor(const char* path, const char* source = nullptr) = 0;
    virtual void Purge(bool all) = 0;
    virtual void Trim() = 0;
};

// The process-wide resources.
class CResourcesManager : public IResourcesManager
{
public:
    CResourcesManager();
    ~CResourcesManager() override;
    CResourcesManager(const CResourcesManager&) = delete;
    CResourcesManager& operator=(const CResourcesManager&) = delete;

    Velk::Graphics::IGraphicResourcesManager* GetGraphicResourcesManager() override { return &m_graphics; }
    ICursor* GetFileCursor(const char* path, const char* source = nullptr) override;
    void Purge(bool all) override;
    void Trim() override;

    static IResourcesManager* GetInstance();
    Velk::Graphics::CGraphicResourcesManager& GetGraphicCache() { return m_graphics; }

private:
    void DropCursors();

    boost::unordered_map<Velk::Core::CCharString, ICursor*, Velk::CoreUtilities::CCharStringHash> m_cursors;
    Velk::Graphics::CGraphicResourcesManager m_graphics;
    Velk::System::CCriticalSection m_cursorLock {Velk::System::ELockKind::Graphics};
};

// A skin's resources: its own references, given back when the skin goes.
class CResourcesManagerProxy : public IResourcesManager
{
public:
    explicit CResourcesManagerProxy(IResourcesManager* shared);
    ~CResourcesManagerProxy() override;
    CResourcesManagerProxy(const CResourcesManagerProxy&) = delete;
    CResourcesManagerProxy& operator=(const CResourcesManagerProxy&) = delete;

    Velk::Graphics::IGraphicResourcesManager* GetGraphicResourcesManager() override { return &m_graphics; }
    ICursor* GetFileCursor(const char* path, const char* source = nullptr) override
    {
        return m_shared->GetFileCursor(path, source);
    }
    void Purge(bool all) override;
    void Trim() override;

private:
    IResourcesManager* m_shared;
    Velk::Graphics::CGraphicResourcesManagerProxy m_graphics;
};

} // namespace Velk::GUI
