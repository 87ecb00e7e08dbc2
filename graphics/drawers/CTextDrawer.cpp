#include "graphics/drawers/CTextDrawer.h"

#include "core/events/IEventProvider.h"
#include "core/utilities/StringUtilities.h"
#include "graphics/drawers/TextMeasuring.h"
#include "graphics/fonts/IFont.h"
#include "graphics/fonts/SystemFonts.h"

#include <cmath>
#include <cstring>

namespace Velk::Graphics {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

int32_t Measure(IDrawSurface& surface, const char* text)
{
    return int32_t(surface.GetFont().GetTextExtents(text, kTextAsTypographicLine).width + 0.5);
}

// Characters of UTF-8 text, for cutting one at a time.
size_t DropLastCharacter(Velk::Core::CCharString& text)
{
    int32_t n = text.GetLength();
    if (n == 0)
        return 0;
    const char* s = text.GetString();
    do
        --n;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80);
    text.Truncate(n);
    return size_t(n);
}

int32_t CharacterCount(const char* text)
{
    int32_t n = 0;
    for (const char* p = text; *p; ++p)
        n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return n;
}

} // namespace

void DrawAlignedText(IDrawSurface& surface, const char* text, const DoubleRectangle& rect, const TextFormat& format,
                     const DoubleRectangle* extents)
{
    surface.SaveState();
    surface.GetTransform().Translate(rect.x, rect.y);
    double W = rect.width, H = rect.height;
    DoubleRectangle measured;
    if (format.angle != 0) {
        const double a = format.angle * kRadiansPerDegree;
        const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        if (std::fabs(c - s) < 1e-6) {
            measured = surface.GetFont().GetTextExtents(text, kTextAsTypographicLine);
            H = measured.height;
            W = rect.height / c - H;
        } else {
            W = (c * rect.width - s * rect.height) / (c * c - s * s);
            H = (c * rect.height - s * rect.width) / (c * c - s * s);
        }
        double angle = std::fmod(format.angle, 360.0);
        if (angle < 0)
            angle += 360.0;
        if (angle <= 90)
            surface.GetTransform().Translate(0, s * W);
        else if (angle <= 180)
            surface.GetTransform().Translate(c * W, rect.height);
        else if (angle <= 270)
            surface.GetTransform().Translate(rect.width, rect.height - s * W);
        else
            surface.GetTransform().Translate(rect.width - c * W, 0);
        surface.GetTransform().Rotate(-format.angle);
    }
    const DoubleRectangle e = extents ? *extents : surface.GetFont().GetTextExtents(text, kTextAsTypographicLine);
    double dx = 0, dy = 0;
    if (format.horizontalAlignment == 1)
        dx = (W - e.width) / 2;
    else if (format.horizontalAlignment == 2)
        dx = W - e.width;
    if (format.verticalAlignment == 1)
        dy = (H - e.height) / 2;
    else if (format.verticalAlignment == 2)
        dy = H - e.height;
    surface.GetPath().MoveTo(dx - e.x, dy - e.y);
    surface.WriteText(text);
    surface.RestoreState();
}

// CTextDrawer

CTextDrawer::CTextDrawer(const Velk::Core::TIConstValue<const char*>* text, bool fit)
    : m_text(text)
    , m_font(GetSystemMessageFont()->Clone())
    , m_fitWidth(fit)
    , m_fitHeight(fit)
    , m_changeCommand(this, &CTextDrawer::OnTextChanged)
{
    if (m_text)
        m_text->GetValueChangedEventProvider().AddListener(&m_changeCommand);
    UpdateFitSize();
}

CTextDrawer::~CTextDrawer()
{
    if (m_text)
        m_text->GetValueChangedEventProvider().RemoveListener(&m_changeCommand);
    delete m_font;
}

const char* CTextDrawer::Text() const
{
    const char* text = m_text ? m_text->GetValue() : nullptr;
    return text ? text : "";
}

Velk::Core::CCharString CTextDrawer::TransformedText(const char* text) const
{
    if (m_case == kCaseUpper)
        return ToUpperUTF8(text);
    if (m_case == kCaseLower)
        return ToLowerUTF8(text);
    return Velk::Core::CCharString(text);
}

void CTextDrawer::OnTextChanged()
{
    m_extentsDirty = true;
    InvalidateAll();
    UpdateFitSize();
}

void CTextDrawer::SetFont(const IFont& font)
{
    delete m_font;
    m_font = font.Clone();
    m_extentsDirty = true;
    InvalidateAll();
    UpdateFitSize();
}

void CTextDrawer::SetTextFormat(const TextFormat& format)
{
    m_format = format;
    InvalidateAll();
    UpdateFitSize();
}

void CTextDrawer::SetTextColor(const CColor3& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    InvalidateAll();
}

void CTextDrawer::SetBackgroundColor(const CColor3& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    InvalidateAll();
}

void CTextDrawer::SetTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    InvalidateAll();
}

void CTextDrawer::SetTruncation(int32_t truncation)
{
    if (truncation == m_truncation)
        return;
    m_truncation = truncation;
    InvalidateAll();
}

void CTextDrawer::SetCaseTransform(int32_t transform)
{
    if (transform == m_case)
        return;
    m_case = transform;
    m_extentsDirty = true;
    InvalidateAll();
}

void CTextDrawer::SetFitText(bool width, bool height)
{
    if (width == m_fitWidth && height == m_fitHeight)
        return;
    m_fitWidth = width;
    m_fitHeight = height;
    UpdateFitSize();
}

void CTextDrawer::SetFitPadding(double padding)
{
    if (!std::isfinite(padding) || padding < 0 || padding == m_fitPadding)
        return;
    m_fitPadding = padding;
    UpdateFitSize();
}

void CTextDrawer::SetScaleFactor(double scale)
{
    if (scale == m_measureScale)
        return;
    m_measureScale = scale;
    m_extentsDirty = true;
    UpdateFitSize();
}

bool CTextDrawer::SetOpacity(double opacity)
{
    if (m_transparent) {
        m_opacity = opacity;
        return true;
    }
    m_opacity = 1.0;
    return false;
}

Velk::Core::C2DSize CTextDrawer::MeasureBox()
{
    if (m_extentsDirty) {
        m_extentsDirty = false;
        const Velk::Core::CCharString text = TransformedText(Text());
        MeasureText(m_extents, text.GetString(), m_font, nullptr, m_measureScale);
    }
    Velk::Core::C2DSize box;
    GetRotatedTextSize(box, m_extents.width, m_extents.height, m_format.angle, m_fitPadding);
    return box;
}

void CTextDrawer::UpdateFitSize()
{
    if (!m_fitWidth && !m_fitHeight)
        return;
    const Velk::Core::C2DSize box = MeasureBox();
    const Velk::Core::C2DSize& current = GetCurrentSize();
    SetSize(Velk::Core::C2DSize(m_fitWidth ? box.width : current.width, m_fitHeight ? box.height : current.height));
}

void CTextDrawer::Draw(IDrawSurface& surface)
{
    surface.SaveState();
    if (!m_transparent) {
        SetSourceColor(surface, m_backgroundColor, m_opacity);
        surface.Paint();
    }
    SetSourceColor(surface, m_textColor, m_opacity);
    surface.GetFont().SelectFont(m_font);

    const char* value = Text();
    Velk::Core::CCharString text = TransformedText(value);
    const Velk::Core::CCharString transformed = text;
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (m_truncation >= kTruncateCut && m_truncation <= kTruncateAbbreviate) {
        const int32_t target = size.width;
        int32_t width = int32_t(std::ceil(surface.GetFont().GetTextExtents(text, kTextAsTypographicLine).width));
        while (width > target && !text.IsEmpty()) {
            if (m_truncation == kTruncateAbbreviate) {
                text = Velk::CoreUtilities::AbbreviateString(transformed, CharacterCount(text) - 1);
                width = Measure(surface, text);
            } else {
                DropLastCharacter(text);
                Velk::Core::CCharString measured = text;
                if (m_truncation == kTruncateEllipsis)
                    measured.Append("...");
                width = Measure(surface, measured);
            }
        }
        if (text != transformed && m_truncation == kTruncateEllipsis)
            text.Append("...");
    }
    const DoubleRectangle rect{0, 0, double(size.width), double(size.height)};
    if (text == value) {
        if (m_extentsDirty) {
            MeasureText(m_extents, text, m_font, &surface, 1.0);
            m_extentsDirty = false;
        }
        DrawAlignedText(surface, text, rect, m_format, &m_extents);
    } else {
        DrawAlignedText(surface, text, rect, m_format, nullptr);
    }
    surface.RestoreState();
}

// CColorDrawer

void CColorDrawer::Draw(IDrawSurface& surface)
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    SetSourceColor(surface, m_color, m_opacity);
    FillRectangle(surface, Velk::Core::C2DRectangle(0, 0, size.width, size.height));
}

bool CColorDrawer::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

void CColorDrawer::SetColor(const CColor3& color)
{
    if (color == m_color)
        return;
    m_color = color;
    InvalidateAll();
}

} // namespace Velk::Graphics
