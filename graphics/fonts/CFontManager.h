#pragma once

#include "core/system/CCriticalSection.h"
#include "graphics/fonts/CFontDescription.h"
#include "platform/win32/WinTypes.h"

#include <boost/unordered_map.hpp>

#include <atomic>

namespace Velk::Graphics {

// One GDI font for each distinct description, shared by every user of that
// description and deleted when the last one gives it back.
class CFontManager
{
public:
    CFontManager();
    virtual ~CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    virtual HFONT AcquireFont(const IFontDescription& description);
    virtual void ReleaseFont(const IFontDescription& description);

    // The process-wide manager.
    static CFontManager* GetInstance();

    // Entries alive, for tests and diagnostics.
    size_t GetEntryCount();

private:
    struct CEntry
    {
        HFONT font = nullptr;
        std::atomic<int32_t> count{1};
    };
    struct CHash
    {
        size_t operator()(const CFontDescription& d) const { return HashFontFaceName(d); }
    };

    Velk::System::CCriticalSection m_lock {Velk::System::ELockKind::Graphics};
    boost::unordered_map<CFontDescription, CEntry*, CHash> m_fonts;
};

} // namespace Velk::Graphics
