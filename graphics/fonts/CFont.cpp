#include "graphics/fonts/CFont.h"

#include "graphics/fonts/FontHandles.h"
#include "platform/win32/WinGdi.h"

namespace Velk::Graphics {

CFont::CFont(const IFontDescription& description)
    : m_changeCommand(this, &CFont::OnDescriptionChanged)
    , m_description(description)
{
    m_description.GetChangeEvent().AddListener(&m_changeCommand);
}

CFont::CFont(const CFont& other)
    : IFont()
    , m_changeCommand(this, &CFont::OnDescriptionChanged)
    , m_description(other.m_description)
{
    m_description.GetChangeEvent().AddListener(&m_changeCommand);
}

CFont::CFont(HFONT font)
    : m_changeCommand(this, &CFont::OnDescriptionChanged)
{
    m_description.GetChangeEvent().AddListener(&m_changeCommand);
    SetHandle(font);
}

CFont::~CFont()
{
    m_description.GetChangeEvent().RemoveListener(&m_changeCommand);
    if (m_handle)
        DeleteObject(m_handle);
}

double CFont::GetEmHeight(HDC dc) const
{
    return GetFontEmHeight(GetHandle(), dc);
}

HFONT CFont::GetHandle()
{
    if (m_dirty) {
        if (m_handle)
            DeleteObject(m_handle);
        m_handle = CreateFontFromDescription(m_description);
        m_dirty = false;
    }
    return m_handle;
}

void CFont::Assign(const CFont& other)
{
    m_description.Assign(other.m_description);
}

void CFont::Assign(const IFont& other)
{
    m_description.Assign(other.GetDescription());
}

void CFont::SetHandle(HFONT font)
{
    if (m_handle && m_handle != font)
        DeleteObject(m_handle);
    m_handle = font;
    if (font)
        ReadFontDescription(font, m_description);
    else
        m_description.ResetToDefaults();
    m_dirty = false;
}

HFONT CFont::DetachHandle()
{
    HFONT handle = GetHandle();
    m_handle = nullptr;
    m_dirty = false;
    return handle;
}

} // namespace Velk::Graphics
