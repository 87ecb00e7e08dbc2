#pragma once

#include "core/containers/CCharString.h"
#include "core/events/TCommand.h"
#include "datamodel/capture/TIValue.h"
#include "graphics/drawers/C2DGraphicsBase.h"
#include "graphics/drawers/TextMeasuring.h"
#include "graphics/surface/DrawingUtilities.h"
#include "graphics/surface/IDrawSurface.h"

namespace Velk::Graphics {

class IFont;

struct TextFormat
{
    uint32_t flags = 1;               // not read by the drawers
    int32_t verticalAlignment = 1;    // 0 top, 1 centre, 2 bottom
    int32_t horizontalAlignment = 1;  // 0 left, 1 centre, 2 right
    int32_t reserved = 0;             // not read by the drawers
    double angle = 0.0;               // degrees, counter-clockwise on screen
};

// Draws a text aligned in a rectangle, its ink box (not its baseline) being
// what is aligned; extents are measured when none are given.
void DrawAlignedText(IDrawSurface& surface, const char* text, const DoubleRectangle& rect, const TextFormat& format,
                     const DoubleRectangle* extents);

// A text value drawn in a font, colour and optional background, with case
// transforms and truncation, resizing itself to fit its text on request.
class CTextDrawer : public C2DGraphicsBase
{
public:
    enum ETruncation : int32_t { kTruncateNone = 0, kTruncateCut = 1, kTruncateEllipsis = 2, kTruncateAbbreviate = 3 };
    enum ECase : int32_t { kCaseNone = 0, kCaseUpper = 1, kCaseLower = 2 };

    // The text value is not owned; the drawer follows its changes.
    CTextDrawer(const Velk::Core::TIConstValue<const char*>* text, bool fit);
    ~CTextDrawer() override;

    void SetFont(const IFont& font);
    const IFont* GetFont() const { return m_font; }
    void SetTextFormat(const TextFormat& format);
    const TextFormat& GetTextFormat() const { return m_format; }
    void SetTextColor(const CColor3& color);
    const CColor3& GetTextColor() const { return m_textColor; }
    void SetBackgroundColor(const CColor3& color);
    const CColor3& GetBackgroundColor() const { return m_backgroundColor; }
    void SetTransparent(bool transparent);
    void SetTruncation(int32_t truncation);
    void SetCaseTransform(int32_t transform);
    void SetFitText(bool width, bool height);
    void SetFitText(bool both) { SetFitText(both, both); }
    // The padding a fitted size adds to the text's box: a skin built at a
    // zoom widens it with its fonts, so fitted texts keep their proportions.
    void SetFitPadding(double padding);
    double GetFitPadding() const { return m_fitPadding; }

    void Draw(IDrawSurface& surface) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return m_transparent; }
    void SetScaleFactor(double scale) override;

private:
    void OnTextChanged();
    const char* Text() const;
    Velk::Core::CCharString TransformedText(const char* text) const;
    // The box of the text for fitting, measured on the shared surface.
    Velk::Core::C2DSize MeasureBox();
    void UpdateFitSize();

    const Velk::Core::TIConstValue<const char*>* m_text;
    IFont* m_font;
    TextFormat m_format;
    CColor3 m_textColor;
    CColor3 m_backgroundColor;
    bool m_transparent = false;
    bool m_fitWidth;
    bool m_fitHeight;
    int32_t m_truncation = kTruncateNone;
    int32_t m_case = kCaseNone;
    Velk::Core::TCommand<CTextDrawer> m_changeCommand;
    double m_opacity = 1.0;
    double m_measureScale = 1.0;
    double m_fitPadding = kTextFitPadding;
    DoubleRectangle m_extents;
    bool m_extentsDirty = true;
};

// Fills its rectangle with one colour.
class CColorDrawer : public C2DGraphicsBase
{
public:
    CColorDrawer(const CColor3& color, bool hittable) : m_color(color), m_hittable(hittable) {}

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint&) override { return m_hittable; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return m_opacity < 1.0; }
    void SetColor(const CColor3& color);
    const CColor3& GetColor() const { return m_color; }

private:
    CColor3 m_color;
    bool m_hittable;
    double m_opacity = 1.0;
};

} // namespace Velk::Graphics
