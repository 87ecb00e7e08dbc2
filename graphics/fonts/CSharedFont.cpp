#include "graphics/fonts/CSharedFont.h"

#include "graphics/fonts/CFontManager.h"
#include "graphics/fonts/FontHandles.h"

namespace Velk::Graphics {

CSharedFont::CSharedFont(CFontManager* manager)
    : m_manager(manager)
    , m_changeCommand(this, &CSharedFont::OnDescriptionChanged)
{
    m_description.GetChangeEvent().AddListener(&m_changeCommand);
}

CSharedFont::CSharedFont(CFontManager* manager, const IFontDescription& description)
    : m_description(description)
    , m_manager(manager)
    , m_changeCommand(this, &CSharedFont::OnDescriptionChanged)
{
    m_description.GetChangeEvent().AddListener(&m_changeCommand);
}

CSharedFont::CSharedFont(const CSharedFont& other)
    : IFont()
    , m_description(other.m_description)
    , m_manager(other.m_manager)
    , m_changeCommand(this, &CSharedFont::OnDescriptionChanged)
{
    m_description.GetChangeEvent().AddListener(&m_changeCommand);
}

CSharedFont::~CSharedFont()
{
    GiveBack();
    m_description.GetChangeEvent().RemoveListener(&m_changeCommand);
}

void CSharedFont::GiveBack()
{
    if (m_holding && m_manager)
        m_manager->ReleaseFont(m_acquired);
    m_holding = false;
    m_handle = nullptr;
}

double CSharedFont::GetEmHeight(HDC dc) const
{
    return GetFontEmHeight(GetHandle(), dc);
}

HFONT CSharedFont::GetHandle()
{
    if (!m_dirty)
        return m_handle;
    GiveBack();
    if (m_manager) {
        m_handle = m_manager->AcquireFont(m_description);
        m_acquired.Assign(m_description);
        m_holding = true;
    }
    m_dirty = false;
    return m_handle;
}

void CSharedFont::Assign(const IFont& other)
{
    m_description.Assign(other.GetDescription());
}

void CSharedFont::SetDescription(const IFontDescription& description)
{
    m_description.Assign(description);
}

void CSharedFont::Assign(const CSharedFont& other)
{
    m_description.Assign(other.m_description);
}

} // namespace Velk::Graphics
