#pragma once

#include <cstdint>

namespace Velk::Graphics {

// Size modes: 0 the size is the character cell height (GDI height = size),
// 1 the character (em) height (GDI height = -size).
constexpr int32_t kFontSizeCell = 0;
constexpr int32_t kFontSizeEm = 1;

// Qualities: 0 default, 1 antialiased, 2 ClearType, 3 not antialiased.
constexpr int32_t kFontQualityDefault = 0;
constexpr int32_t kFontQualityAntialiased = 1;
constexpr int32_t kFontQualityClearType = 2;
constexpr int32_t kFontQualityNotAntialiased = 3;

class IFontDescription
{
public:
    // UTF-8; null counts as "".
    virtual void SetFaceName(const char* faceName) = 0;
    virtual const char* GetFaceName() const = 0;
    virtual void SetSize(int32_t size, int32_t sizeMode) = 0;
    virtual int32_t GetSize() const = 0;
    virtual int32_t GetSizeMode() const = 0;
    virtual void SetQuality(int32_t quality) = 0;
    virtual int32_t GetQuality() const = 0;
    virtual void SetWeight(int32_t weight) = 0;
    virtual int32_t GetWeight() const = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual bool IsItalic() const = 0;
    virtual void SetUnderline(bool underline) = 0;
    virtual bool IsUnderline() const = 0;
    virtual void SetStrikeOut(bool strikeOut) = 0;
    virtual bool IsStrikeOut() const = 0;
    virtual ~IFontDescription() = default;
};

} // namespace Velk::Graphics
