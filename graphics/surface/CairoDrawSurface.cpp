#include "graphics/surface/CairoDrawSurface.h"

#include "graphics/bitmaps/IBitmap.h"
#include "graphics/fonts/CFontDescription.h"
#include "graphics/fonts/FontHandles.h"
#include "graphics/fonts/IFont.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "platform/win32/CairoWin32.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace Velk::Graphics {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

IDrawSurface* g_currentSurface = nullptr;

} // namespace

IDrawSurface* GetCurrentDrawSurface()
{
    return g_currentSurface;
}

IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface)
{
    return std::exchange(g_currentSurface, surface);
}

HDC GetSurfaceDC(IDrawSurface* surface)
{
    return surface ? static_cast<HDC>(surface->GetInterface(kDeviceContextInterfaceId)) : nullptr;
}

IDrawSurface* CreateDrawSurfaceOn(cairo_surface_t* surface)
{
    if (!surface)
        return nullptr;
    cairo_t* context = cairo_create(surface);
    cairo_surface_destroy(surface);
    IDrawSurface* result = nullptr;
    if (cairo_status(context) == CAIRO_STATUS_SUCCESS)
        result = new CairoDrawSurface(context);
    cairo_destroy(context);
    return result;
}

// CairoPath

CairoPath::CairoPath(cairo_t* context)
    : m_context(cairo_reference(context))
{
}

CairoPath::~CairoPath()
{
    cairo_destroy(m_context);
}

void CairoPath::MoveTo(double x, double y)
{
    cairo_move_to(m_context, x, y);
}

void CairoPath::LineTo(double x, double y)
{
    cairo_line_to(m_context, x, y);
}

void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    cairo_curve_to(m_context, x1, y1, x2, y2, x3, y3);
}

void CairoPath::Arc(double xc, double yc, double radius, double angle1, double angle2)
{
    cairo_arc(m_context, xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree);
}

void CairoPath::ArcNegative(double xc, double yc, double radius, double angle1, double angle2)
{
    cairo_arc_negative(m_context, xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree);
}

void CairoPath::Rectangle(double x, double y, double width, double height)
{
    cairo_rectangle(m_context, x, y, width, height);
}

void CairoPath::RelMoveTo(double dx, double dy)
{
    cairo_rel_move_to(m_context, dx, dy);
}

void CairoPath::RelLineTo(double dx, double dy)
{
    cairo_rel_line_to(m_context, dx, dy);
}

void CairoPath::RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3)
{
    cairo_rel_curve_to(m_context, dx1, dy1, dx2, dy2, dx3, dy3);
}

void CairoPath::Text(const char* text)
{
    cairo_text_path(m_context, text ? text : "");
}

void CairoPath::NewSubPath()
{
    cairo_new_sub_path(m_context);
}

void CairoPath::Close()
{
    cairo_close_path(m_context);
}

void CairoPath::Clear()
{
    cairo_new_path(m_context);
}

void CairoPath::GetExtents(double& x1, double& y1, double& x2, double& y2)
{
    cairo_path_extents(m_context, &x1, &y1, &x2, &y2);
}

// Selectors

CairoDrawSurface::CairoSourcePatternSelector::CairoSourcePatternSelector(cairo_t* context)
    : m_context(cairo_reference(context))
{
}

CairoDrawSurface::CairoSourcePatternSelector::~CairoSourcePatternSelector()
{
    cairo_destroy(m_context);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGB(double r, double g, double b)
{
    cairo_set_source_rgb(m_context, r, g, b);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGBA(double r, double g, double b, double a)
{
    cairo_set_source_rgba(m_context, r, g, b, a);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetBitmap(const IBitmap* bitmap, double x, double y,
                                                              PatternExtend extend, PatternFilter filter)
{
    cairo_surface_t* surface = bitmap ? CreateCairoSourceSurfaceForBitmap(*bitmap) : nullptr;
    if (!surface) {
        cairo_set_source_rgba(m_context, 0, 0, 0, 0);
        return;
    }
    cairo_set_source_surface(m_context, surface, -x, -y);
    cairo_surface_destroy(surface);
    cairo_pattern_t* source = cairo_get_source(m_context);
    cairo_pattern_set_filter(source, cairo_filter_t(filter));
    cairo_pattern_set_extend(source, cairo_extend_t(extend));
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGB(double r, double g, double b)
{
    cairo_pattern_t* pattern = cairo_pattern_create_rgb(r, g, b);
    m_surface->SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGBA(double r, double g, double b, double a)
{
    cairo_pattern_t* pattern = cairo_pattern_create_rgba(r, g, b, a);
    m_surface->SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetBitmap(const IBitmap* bitmap, double x, double y,
                                                            PatternExtend extend, PatternFilter filter)
{
    cairo_surface_t* surface = bitmap ? CreateCairoSourceSurfaceForBitmap(*bitmap) : nullptr;
    if (!surface) {
        m_surface->SetMaskPattern(nullptr);
        return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, x, y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, cairo_filter_t(filter));
    cairo_pattern_set_extend(pattern, cairo_extend_t(extend));
    m_surface->SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
}

// CairoDrawSurface

CairoDrawSurface::CairoDrawSurface(cairo_t* context)
    : m_context(cairo_reference(context))
    , m_path(context)
    , m_maskSelector(this)
    , m_sourceSelector(context)
{
    // Text drawn with cairo's own face choice must see the process's fonts.
    Velk::Platform::PinFontConfiguration();
}

CairoDrawSurface::~CairoDrawSurface()
{
    if (m_context)
        cairo_destroy(m_context);
    if (m_mask)
        cairo_pattern_destroy(m_mask);
    delete m_targetBitmap;
}

void CairoDrawSurface::ReleaseContext()
{
    if (!m_context)
        return;
    Flush();
    cairo_destroy(m_context);
    m_context = nullptr;
}

void CairoDrawSurface::SetMaskPattern(cairo_pattern_t* pattern)
{
    if (pattern)
        cairo_pattern_reference(pattern);
    if (m_mask)
        cairo_pattern_destroy(m_mask);
    m_mask = pattern;
}

void* CairoDrawSurface::GetInterface(const char* interfaceId)
{
    if (!interfaceId || !m_context)
        return nullptr;
    const std::string_view id(interfaceId);
    if (id == kCairoContextInterfaceId)
        return m_context;
    if (id == kDeviceContextInterfaceId)
        return GetCairoContextDC(m_context);
    if (id == kTargetBitmapInterfaceId) {
        if (!m_targetBitmap)
            m_targetBitmap = CreateBitmapForCairoTarget(m_context);
        return m_targetBitmap;
    }
    return nullptr;
}

const void* CairoDrawSurface::GetConstInterface(const char* interfaceId) const
{
    return const_cast<CairoDrawSurface*>(this)->GetInterface(interfaceId);
}

void CairoDrawSurface::Paint()
{
    if (m_context)
        cairo_paint(m_context);
}

void CairoDrawSurface::PaintWithAlpha(double alpha)
{
    if (m_context)
        cairo_paint_with_alpha(m_context, alpha);
}

void CairoDrawSurface::PaintWithMask()
{
    if (!m_context)
        return;
    if (m_mask)
        cairo_mask(m_context, m_mask);
    else
        cairo_paint(m_context);
}

void CairoDrawSurface::StrokePath()
{
    if (m_context)
        cairo_stroke_preserve(m_context);
}

void CairoDrawSurface::FillPath()
{
    if (m_context)
        cairo_fill_preserve(m_context);
}

void CairoDrawSurface::ClipWithPath()
{
    if (m_context)
        cairo_clip_preserve(m_context);
}

void CairoDrawSurface::WriteText(const char* text)
{
    if (!m_context)
        return;
    // Text is drawn by cairo into the same pixels as everything else: pending
    // drawing is flushed in cairo only. Writing a DC surface's copy back to its
    // bitmap before every text would convert the whole painted area each time.
    if (cairo_surface_t* target = cairo_get_target(m_context))
        cairo_surface_flush(target);
    cairo_show_text(m_context, text ? text : "");
}

void CairoDrawSurface::SaveState()
{
    if (m_context)
        cairo_save(m_context);
}

void CairoDrawSurface::RestoreState()
{
    if (m_context)
        cairo_restore(m_context);
}

void CairoDrawSurface::PushGroup()
{
    if (m_context)
        cairo_push_group(m_context);
}

IDrawPattern* CairoDrawSurface::PopGroup()
{
    if (!m_context)
        return nullptr;
    cairo_pattern_t* pattern = cairo_pop_group(m_context);
    if (!pattern)
        return nullptr;
    IDrawPattern* result = nullptr;
    if (cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS)
        result = new CairoPattern(this, pattern);
    cairo_pattern_destroy(pattern);
    return result;
}

void CairoDrawSurface::ShowPage()
{
    if (m_context)
        cairo_show_page(m_context);
}

void CairoDrawSurface::Flush()
{
    if (!m_context)
        return;
    if (cairo_surface_t* target = cairo_get_target(m_context))
        FlushCairoSurface(target);
}

void CairoDrawSurface::MarkDirty()
{
    if (!m_context)
        return;
    if (cairo_surface_t* target = cairo_get_target(m_context))
        MarkCairoSurfaceDirty(target);
}

void CairoDrawSurface::GetDeviceScale(double& sx, double& sy)
{
    cairo_surface_t* target = m_context ? cairo_get_target(m_context) : nullptr;
    if (!target) {
        sx = sy = 0;
        return;
    }
    sx = 1;
    sy = 1;
    cairo_user_to_device_distance(m_context, &sx, &sy);
    double dx, dy;
    cairo_surface_get_device_scale(target, &dx, &dy);
    sx *= dx;
    sy *= dy;
}

void CairoDrawSurface::SnapToPixels(double& x, double& y)
{
    if (!m_context)
        return;
    cairo_user_to_device(m_context, &x, &y);
    double sx = 1, sy = 1, ox = 0, oy = 0;
    if (cairo_surface_t* target = cairo_get_target(m_context)) {
        cairo_surface_get_device_scale(target, &sx, &sy);
        cairo_surface_get_device_offset(target, &ox, &oy);
    }
    if (sx == 0)
        sx = 1;
    if (sy == 0)
        sy = 1;
    x = RoundHalfAway(x * sx + ox);
    y = RoundHalfAway(y * sy + oy);
    x = (x - ox) / sx;
    y = (y - oy) / sy;
    cairo_device_to_user(m_context, &x, &y);
}

// IDrawSettings

void CairoDrawSurface::SetAntialias(DrawAntialias antialias)
{
    if (m_context)
        cairo_set_antialias(m_context, cairo_antialias_t(antialias));
}

void CairoDrawSurface::SetOperator(DrawOperator op)
{
    if (m_context)
        cairo_set_operator(m_context, cairo_operator_t(op));
}

void CairoDrawSurface::SetFillRule(FillRule rule)
{
    if (m_context)
        cairo_set_fill_rule(m_context, cairo_fill_rule_t(rule));
}

void CairoDrawSurface::SetTolerance(double tolerance)
{
    if (m_context)
        cairo_set_tolerance(m_context, tolerance);
}

void CairoDrawSurface::SetLineWidth(double width)
{
    if (m_context)
        cairo_set_line_width(m_context, width);
}

void CairoDrawSurface::SetLineCap(LineCap cap)
{
    if (m_context)
        cairo_set_line_cap(m_context, cairo_line_cap_t(cap));
}

void CairoDrawSurface::SetLineJoin(LineJoin join)
{
    if (m_context)
        cairo_set_line_join(m_context, cairo_line_join_t(join));
}

void CairoDrawSurface::SetDash(const double* dashes, int count, double offset)
{
    if (m_context && count >= 0 && (dashes || count == 0))
        cairo_set_dash(m_context, dashes, count, offset);
}

// IDrawTransform

void CairoDrawSurface::Translate(double dx, double dy)
{
    if (m_context)
        cairo_translate(m_context, dx, dy);
}

void CairoDrawSurface::Scale(double sx, double sy)
{
    if (m_context)
        cairo_scale(m_context, sx, sy);
}

void CairoDrawSurface::Rotate(double degrees)
{
    if (!m_context)
        return;
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    if (a == 0)
        return;
    cairo_matrix_t m;
    if (a == 90)
        cairo_matrix_init(&m, 0, 1, -1, 0, 0, 0);
    else if (a == 180)
        cairo_matrix_init(&m, -1, 0, 0, -1, 0, 0);
    else if (a == 270)
        cairo_matrix_init(&m, 0, -1, 1, 0, 0, 0);
    else
        cairo_matrix_init_rotate(&m, a * kRadiansPerDegree);
    cairo_transform(m_context, &m);
}

// IDrawClipping

DoubleRectangle CairoDrawSurface::GetClipExtents()
{
    if (!m_context)
        return DoubleRectangle{};
    double x1, y1, x2, y2;
    cairo_clip_extents(m_context, &x1, &y1, &x2, &y2);
    return DoubleRectangle{x1, y1, x2 - x1, y2 - y1};
}

IRectanglesIterator* CairoDrawSurface::GetClipRectangles()
{
    if (!m_context)
        return nullptr;
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(m_context);
    if (!list)
        return nullptr;
    if (list->status != CAIRO_STATUS_SUCCESS) {
        cairo_rectangle_list_destroy(list);
        return nullptr;
    }
    return new CairoRectanglesIterator(list);
}

bool CairoDrawSurface::IsInClip(double x, double y)
{
    return m_context && cairo_in_clip(m_context, x, y);
}

// IDrawFont

DoubleRectangle CairoDrawSurface::GetTextExtents(const char* text, TextExtentMode mode)
{
    DoubleRectangle r;
    if (!m_context)
        return r;
    cairo_text_extents_t e;
    cairo_text_extents(m_context, text ? text : "", &e);
    r.x = std::min(e.x_bearing, 0.0);
    r.width = std::max(-e.x_bearing, 0.0) + e.x_advance;
    if (mode == kTextAsTypographicLine) {
        cairo_font_extents_t fe;
        cairo_scaled_font_extents(cairo_get_scaled_font(m_context), &fe);
        r.y = -fe.ascent;
        r.height = fe.ascent + fe.descent;
    } else {
        r.y = e.y_bearing;
        r.height = e.height;
    }
    return r;
}

DoubleSize CairoDrawSurface::GetTextSize(const char* text, TextExtentMode mode)
{
    const DoubleRectangle r = GetTextExtents(text, mode);
    return DoubleSize{r.width, r.height};
}

void CairoDrawSurface::SelectFontFace(const char* family, FontSlant slant, FontWeight weight)
{
    if (!m_context)
        return;
    // cairo's toy selection, through the faces the platform's font mapper
    // gives GDI fonts.
    cairo_font_face_t* face =
        Velk::Platform::CreateSystemFontFace(family, slant != kFontSlantNormal, weight == kFontWeightBold);
    cairo_set_font_face(m_context, face);
    cairo_font_face_destroy(face);
}

void CairoDrawSurface::SetFontSize(double size)
{
    if (m_context)
        cairo_set_font_size(m_context, size);
}

void CairoDrawSurface::SelectFontWithHandle(HFONT font, int quality, const char* face, bool italic, int weight,
                                            double emHeight)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(m_context, options);
    switch (quality) {
    case kFontQualityDefault:
    case kFontQualityClearType: cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL); break;
    case kFontQualityAntialiased: cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY); break;
    case kFontQualityNotAntialiased: cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE); break;
    default: break;
    }
    cairo_set_font_options(m_context, options);
    cairo_font_options_destroy(options);
    if (font) {
        cairo_font_face_t* cairoFace = Velk::Platform::Win32FontFaceCreateForHFONT(font);
        if (!cairoFace)
            return;
        cairo_set_font_face(m_context, cairoFace);
        cairo_font_face_destroy(cairoFace);
        cairo_set_font_size(m_context, emHeight);
    } else {
        SelectFontFace(face, italic ? kFontSlantItalic : kFontSlantNormal,
                       weight > 400 ? kFontWeightBold : kFontWeightNormal);
    }
}

void CairoDrawSurface::SelectNativeFont(HFONT font)
{
    if (!m_context)
        return;
    if (!font) {
        SelectFontFace(nullptr, kFontSlantNormal, kFontWeightNormal);
        return;
    }
    CFontDescription description;
    ReadFontDescription(font, description);
    SelectFontWithHandle(font, description.GetQuality(), description.GetFaceName(), description.IsItalic(),
                         description.GetWeight(), GetFontEmHeight(font, GetCairoContextDC(m_context)));
}

void CairoDrawSurface::SelectFont(const IFont* font)
{
    if (!m_context)
        return;
    if (!font) {
        SelectFontFace(nullptr, kFontSlantNormal, kFontWeightNormal);
        return;
    }
    const IFontDescription& d = font->GetDescription();
    HFONT handle = font->GetHandle();
    SelectFontWithHandle(handle, d.GetQuality(), d.GetFaceName(), d.IsItalic(), d.GetWeight(),
                         handle ? font->GetEmHeight(GetCairoContextDC(m_context)) : 0.0);
}

// IDrawPatternFactory

namespace {

template <class TPattern>
TPattern* Wrap(CairoDrawSurface* owner, cairo_pattern_t* pattern)
{
    TPattern* result = nullptr;
    if (pattern && cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS)
        result = new TPattern(owner, pattern);
    if (pattern)
        cairo_pattern_destroy(pattern);
    return result;
}

} // namespace

IDrawPattern* CairoDrawSurface::NewRGB(double r, double g, double b)
{
    return Wrap<CairoPattern>(this, cairo_pattern_create_rgb(r, g, b));
}

IDrawPattern* CairoDrawSurface::NewRGBA(double r, double g, double b, double a)
{
    return Wrap<CairoPattern>(this, cairo_pattern_create_rgba(r, g, b, a));
}

IDrawPattern* CairoDrawSurface::NewBitmapPattern(const IBitmap* bitmap, double x, double y)
{
    cairo_surface_t* surface = bitmap ? CreateCairoSourceSurfaceForBitmap(*bitmap) : nullptr;
    if (!surface)
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(pattern, &matrix);
    return Wrap<CairoPattern>(this, pattern);
}

IGradientDrawPattern* CairoDrawSurface::NewLinearGradient(double x0, double y0, double x1, double y1)
{
    return Wrap<CairoGradientPattern>(this, cairo_pattern_create_linear(x0, y0, x1, y1));
}

IGradientDrawPattern* CairoDrawSurface::NewRadialGradient(double cx0, double cy0, double radius0, double cx1,
                                                          double cy1, double radius1)
{
    return Wrap<CairoGradientPattern>(this, cairo_pattern_create_radial(cx0, cy0, radius0, cx1, cy1, radius1));
}

// Patterns

CairoPattern::CairoPattern(CairoDrawSurface* owner, cairo_pattern_t* pattern)
    : m_owner(owner)
    , m_pattern(cairo_pattern_reference(pattern))
{
}

CairoPattern::~CairoPattern()
{
    cairo_pattern_destroy(m_pattern);
}

void CairoPattern::SelectAsSource()
{
    if (cairo_t* context = m_owner->GetCairoContext())
        cairo_set_source(context, m_pattern);
}

void CairoPattern::SelectAsMask()
{
    m_owner->SetMaskPattern(m_pattern);
}

void CairoPattern::SetExtend(PatternExtend extend)
{
    cairo_pattern_set_extend(m_pattern, cairo_extend_t(extend));
}

void CairoPattern::SetFilter(PatternFilter filter)
{
    cairo_pattern_set_filter(m_pattern, cairo_filter_t(filter));
}

void CairoGradientPattern::AddColorStopRGB(double offset, double r, double g, double b)
{
    cairo_pattern_add_color_stop_rgb(m_pattern, offset, r, g, b);
}

void CairoGradientPattern::AddColorStopRGBA(double offset, double r, double g, double b, double a)
{
    cairo_pattern_add_color_stop_rgba(m_pattern, offset, r, g, b, a);
}

// Rectangles

CairoRectanglesIterator::~CairoRectanglesIterator()
{
    cairo_rectangle_list_destroy(m_list);
}

bool CairoRectanglesIterator::IsDone() const
{
    return !m_list || m_index < 0 || m_index >= m_list->num_rectangles;
}

const DoubleRectangle* CairoRectanglesIterator::GetValue() const
{
    if (IsDone())
        return nullptr;
    const cairo_rectangle_t& r = m_list->rectangles[m_index];
    m_current = DoubleRectangle{r.x, r.y, r.width, r.height};
    return &m_current;
}

} // namespace Velk::Graphics
