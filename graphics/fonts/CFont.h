#pragma once

#include "core/events/TCommand.h"
#include "graphics/fonts/CFontDescription.h"
#include "graphics/fonts/IFont.h"

namespace Velk::Graphics {

// A font that makes and owns a GDI font of its own, again after every change
// of its description.
class CFont : public virtual IFont
{
public:
    explicit CFont(const IFontDescription& description);
    CFont(const CFont& other);
    // Adopts the handle; the description is read back from it.
    explicit CFont(HFONT font);
    CFont& operator=(const CFont&) = delete;
    ~CFont() override;

    const IFontDescription& GetDescription() const override { return m_description; }
    IFontDescription& GetDescription() override { return m_description; }
    double GetEmHeight(HDC dc) const override;
    IFont* Clone() const override { return new CFont(*this); }
    HFONT GetHandle() const override { return const_cast<CFont*>(this)->GetHandle(); }
    HFONT GetHandle() override;

    virtual void Assign(const CFont& other);
    virtual void Assign(const IFont& other);
    // Deletes the current GDI font and adopts the handle.
    virtual void SetHandle(HFONT font);
    // Makes the GDI font when needed and hands it over; the font forgets it.
    virtual HFONT DetachHandle();

private:
    void OnDescriptionChanged() { m_dirty = true; }

    HFONT m_handle = nullptr;
    bool m_dirty = true;
    Velk::Core::TCommand<CFont> m_changeCommand;
    CFontDescription m_description;
};

} // namespace Velk::Graphics
