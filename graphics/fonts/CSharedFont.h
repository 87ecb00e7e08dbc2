#pragma once

#include "core/events/TCommand.h"
#include "graphics/fonts/CFontDescription.h"
#include "graphics/fonts/IFont.h"

namespace Velk::Graphics {

class CFontManager;

// A font whose GDI font comes from the font manager: equal descriptions share
// one handle.
class CSharedFont : public virtual IFont
{
public:
    explicit CSharedFont(CFontManager* manager);
    CSharedFont(CFontManager* manager, const IFontDescription& description);
    CSharedFont(const CSharedFont& other);
    CSharedFont& operator=(const CSharedFont&) = delete;
    ~CSharedFont() override;

    const IFontDescription& GetDescription() const override { return m_description; }
    IFontDescription& GetDescription() override { return m_description; }
    double GetEmHeight(HDC dc) const override;
    IFont* Clone() const override { return new CSharedFont(*this); }
    HFONT GetHandle() const override { return const_cast<CSharedFont*>(this)->GetHandle(); }
    HFONT GetHandle() override;

    virtual void Assign(const IFont& other);
    virtual void SetDescription(const IFontDescription& description);
    virtual void Assign(const CSharedFont& other);

private:
    void OnDescriptionChanged() { m_dirty = true; }
    void GiveBack();

    CFontDescription m_description;
    CFontManager* m_manager;
    HFONT m_handle = nullptr;
    bool m_dirty = true;
    Velk::Core::TCommand<CSharedFont> m_changeCommand;
    // The manager reference held (the handle may be null) and the
    // description under which it was taken.
    bool m_holding = false;
    CFontDescription m_acquired;
};

} // namespace Velk::Graphics
