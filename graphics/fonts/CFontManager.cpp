#include "graphics/fonts/CFontManager.h"

#include "graphics/fonts/CFont.h"
#include "platform/win32/WinGdi.h"

namespace Velk::Graphics {

CFontManager::CFontManager()
    : m_fonts(11)
{
    m_fonts.max_load_factor(1.0f);
}

CFontManager::~CFontManager()
{
    // Fonts still referenced at this point are not deleted.
    for (auto& entry : m_fonts)
        delete entry.second;
}

HFONT CFontManager::AcquireFont(const IFontDescription& description)
{
    Velk::Core::CScopedLock lock(m_lock);
    const CFontDescription key(description);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) {
        it->second->count.fetch_add(1);
        return it->second->font;
    }
    CFont font(description);
    auto* entry = new CEntry;
    entry->font = font.DetachHandle();
    m_fonts.emplace(key, entry);
    return entry->font;
}

void CFontManager::ReleaseFont(const IFontDescription& description)
{
    Velk::Core::CScopedLock lock(m_lock);
    const CFontDescription key(description);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        return;
    CEntry* entry = it->second;
    if (entry->count.load() == 1)
        m_fonts.erase(it);
    if (entry->count.fetch_sub(1) == 1) {
        if (entry->font)
            DeleteObject(entry->font);
        delete entry;
    }
}

CFontManager* CFontManager::GetInstance()
{
    static CFontManager manager;
    return &manager;
}

size_t CFontManager::GetEntryCount()
{
    Velk::Core::CScopedLock lock(m_lock);
    return m_fonts.size();
}

} // namespace Velk::Graphics
