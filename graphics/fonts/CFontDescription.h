#pragma once

#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "graphics/fonts/IFontDescription.h"

namespace Velk::Graphics {

// A font description that announces every effective change.
class CFontDescription : public virtual IFontDescription
{
public:
    CFontDescription() = default;
    // Copies the attributes, not the listeners.
    CFontDescription(const CFontDescription& other);
    explicit CFontDescription(const IFontDescription& other);
    CFontDescription& operator=(const CFontDescription&) = delete;
    ~CFontDescription() override = default;

    void SetFaceName(const char* faceName) override;
    const char* GetFaceName() const override { return m_faceName.GetString(); }
    void SetSize(int32_t size, int32_t sizeMode) override;
    int32_t GetSize() const override { return m_size; }
    int32_t GetSizeMode() const override { return m_sizeMode; }
    void SetQuality(int32_t quality) override;
    int32_t GetQuality() const override { return m_quality; }
    void SetWeight(int32_t weight) override;
    int32_t GetWeight() const override { return m_weight; }
    void SetItalic(bool italic) override;
    bool IsItalic() const override { return m_italic; }
    void SetUnderline(bool underline) override;
    bool IsUnderline() const override { return m_underline; }
    void SetStrikeOut(bool strikeOut) override;
    bool IsStrikeOut() const override { return m_strikeOut; }

    // Copies every attribute and notifies once when anything differs.
    virtual void Assign(const CFontDescription& other);
    virtual void Assign(const IFontDescription& other);
    void ResetToDefaults();

    Velk::Core::CEventProvider& GetChangeEvent() { return m_changed; }

    // Face names byte for byte, and the seven other attributes.
    bool operator==(const CFontDescription& other) const;
    bool operator!=(const CFontDescription& other) const { return !(*this == other); }

private:
    Velk::Core::CCharString m_faceName;
    int32_t m_size = 0;
    int32_t m_quality = kFontQualityAntialiased;
    int32_t m_weight = 400;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    int32_t m_sizeMode = kFontSizeEm;
    Velk::Core::CEventProvider m_changed;
};

bool AreEqual(const IFontDescription& a, const IFontDescription& b);

// 32-bit FNV-1a of the face name's bytes; the other attributes do not enter.
uint32_t HashFontFaceName(const IFontDescription& description);

} // namespace Velk::Graphics
