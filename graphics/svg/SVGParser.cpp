#include "graphics/svg/SVGParser.h"

#include "graphics/svg/SVGRenderer.h"

#include "core/files/ConfinedFiles.h"
#include "core/files/ContentReads.h"
#include "core/serialization/ParseXmlContent.h"
#include "graphics/svg/SVGPathBuilder.h"
#include "graphics/svg/SVGValues.h"

#include <cairo.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Velk::Graphics::SVG {

namespace {

using namespace Detail;
using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;

constexpr int kMaxHrefChain = 16;
// Control distance of a quarter circle drawn as one cubic.
constexpr double kKappa = 0.5522847498307936;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The element name without an "svg:" prefix; other prefixes are foreign.
std::string_view LocalName(const XMLElement* e)
{
    std::string_view name = e->Name();
    if (name.substr(0, 4) == "svg:")
        name.remove_prefix(4);
    return name;
}

bool IsShapeName(std::string_view n)
{
    return n == "path" || n == "rect" || n == "circle" || n == "ellipse" || n == "line" || n == "polyline" ||
           n == "polygon";
}

bool IsGradientName(std::string_view n)
{
    return n == "linearGradient" || n == "radialGradient";
}

bool IsRenderableName(std::string_view n)
{
    return IsShapeName(n) || n == "g" || n == "a" || n == "svg" || n == "switch";
}

const char* Href(const XMLElement* e)
{
    const char* href = e->Attribute("href");
    return href ? href : e->Attribute("xlink:href");
}

// Calls take(name, value) for each attribute of an element, then for each
// "name: value" of its style attribute (which so wins), values without
// "!important".
template <class TTake>
void ForEachDeclaration(const XMLElement* e, TTake&& take)
{
    for (const XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
        take(std::string_view(a->Name()), std::string_view(a->Value()));
    const char* style = e->Attribute("style");
    std::string_view rest = style ? style : "";
    while (!rest.empty()) {
        const size_t semicolon = rest.find(';');
        const std::string_view item = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view value = Trim(item.substr(colon + 1));
        if (const size_t important = value.find('!'); important != std::string_view::npos)
            value = Trim(value.substr(0, important));
        take(Trim(item.substr(0, colon)), value);
    }
}

uint32_t ScaleAlpha(uint32_t color, double opacity)
{
    const double a = double(color >> 24) * std::clamp(opacity, 0.0, 1.0);
    return (color & 0x00FFFFFFu) | uint32_t(std::lround(a)) << 24;
}

double AverageScale(const cairo_matrix_t& m)
{
    return (std::hypot(m.xx, m.yx) + std::hypot(m.xy, m.yy)) / 2.0;
}

// double to float, with values beyond float's range as infinities (a plain
// conversion of those is undefined).
float Narrow(double v)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax)
        return std::numeric_limits<float>::infinity();
    if (v < -kMax)
        return -std::numeric_limits<float>::infinity();
    return float(v);
}

// The focal point of a radial gradient from its offset to the centre, in
// radii. One beyond the circle is moved onto it along the line from the
// centre, however far it is: an infinite offset keeps its direction, an
// undefined one (infinity minus infinity) is the centre.
void FocalOffset(double dx, double dy, float& fx, float& fy)
{
    if (std::isinf(dx) || std::isinf(dy)) {
        dx = std::isinf(dx) ? std::copysign(1.0, dx) : 0.0;
        dy = std::isinf(dy) ? std::copysign(1.0, dy) : 0.0;
    }
    if (std::isnan(dx) || std::isnan(dy))
        dx = dy = 0.0;
    const double d = std::hypot(dx, dy);
    if (d > 1.0) {
        dx /= d;
        dy /= d;
    }
    fx = float(dx);
    fy = float(dy);
}

bool IsFinite(const cairo_matrix_t& m)
{
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0);
}

// An opacity: a number, or a percentage; clamped to [0, 1].
bool ParseOpacity(std::string_view text, double& value)
{
    text = Trim(text);
    bool percent = !text.empty() && text.back() == '%';
    if (percent)
        text.remove_suffix(1);
    double v = 0.0;
    if (!ParseNumber(text, v))
        return false;
    value = std::clamp(percent ? v / 100.0 : v, 0.0, 1.0);
    return true;
}

struct CPaintSpec
{
    enum EKind : uint8_t
    {
        kNone,
        kColor,
        kCurrent,
        kUrl,
    };
    EKind kind = kNone;
    uint32_t color = 0;
    std::string_view url;  // the referenced id, inside the document
    EKind fallbackKind = kNone;
    uint32_t fallbackColor = 0;
};

bool ParsePaint(std::string_view text, CPaintSpec& paint)
{
    text = Trim(text);
    CPaintSpec p;
    if (text == "none") {
        p.kind = CPaintSpec::kNone;
    } else if (text.substr(0, 4) == "url(") {
        const size_t close = text.find(')');
        if (close == std::string_view::npos)
            return false;
        std::string_view ref = Trim(text.substr(4, close - 4));
        if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
            ref = ref.substr(1, ref.size() - 2);
        if (ref.size() < 2 || ref.front() != '#')
            return false;
        p.kind = CPaintSpec::kUrl;
        p.url = ref.substr(1);
        const std::string_view fallback = Trim(text.substr(close + 1));
        bool current = false;
        if (fallback.empty() || fallback == "none")
            p.fallbackKind = CPaintSpec::kNone;
        else if (ParseColor(fallback, p.fallbackColor, current))
            p.fallbackKind = current ? CPaintSpec::kCurrent : CPaintSpec::kColor;
        else
            return false;
    } else {
        bool current = false;
        if (!ParseColor(text, p.color, current))
            return false;
        p.kind = current ? CPaintSpec::kCurrent : CPaintSpec::kColor;
    }
    paint = p;
    return true;
}

CPaintSpec BlackPaint()
{
    CPaintSpec p;
    p.kind = CPaintSpec::kColor;
    p.color = 0xFF000000u;
    return p;
}

// The properties one element hands to its children, and the values its own
// shape uses.
struct CStyle
{
    cairo_matrix_t ctm{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};  // element coordinates to root coordinates
    CPaintSpec fill = BlackPaint();
    CPaintSpec stroke;
    double fillOpacity = 1.0;
    double strokeOpacity = 1.0;
    double opacity = 1.0;  // product of the ancestors' opacities
    uint32_t color = 0xFF000000u;
    double strokeWidth = 1.0;
    double miterLimit = 4.0;
    double dashOffset = 0.0;
    std::vector<double> dashArray;
    ELineCap cap = ELineCap::Butt;
    ELineJoin join = ELineJoin::Miter;
    EFillRule fillRule = EFillRule::NonZero;
    bool displayNone = false;  // an ancestor or the element itself
    bool hidden = false;
    double fontSize = 16.0;
    double viewportWidth = 0.0;
    double viewportHeight = 0.0;

    double ViewportDiagonal() const
    {
        return std::sqrt((viewportWidth * viewportWidth + viewportHeight * viewportHeight) / 2.0);
    }
};

enum class EAxis
{
    X,
    Y,
    Other,
};

struct CViewBox
{
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    bool valid = false;
};

struct CAspect
{
    double alignX = 0.5;  // 0 min, 0.5 mid, 1 max
    double alignY = 0.5;
    bool none = false;
    bool slice = false;
};

CViewBox ParseViewBox(const char* text)
{
    CViewBox box;
    if (!text)
        return box;
    const char* p = text;
    const char* end = p + std::strlen(p);
    double v[4];
    SkipSpaces(p, end);
    for (double& d : v) {
        if (!ScanNumber(p, end, d))
            return box;
        SkipCommaSpaces(p, end);
    }
    // A negative size is an error and zero disables rendering: both leave it out.
    if (p != end || v[2] <= 0.0 || v[3] <= 0.0)
        return box;
    box = {v[0], v[1], v[2], v[3], true};
    return box;
}

CAspect ParseAspect(const char* text)
{
    CAspect a;
    if (!text)
        return a;
    std::string_view s = Trim(text);
    if (s.substr(0, 5) == "defer")
        s = Trim(s.substr(5));
    const size_t space = s.find_first_of(" \t\r\n");
    const std::string_view align = s.substr(0, space);
    const std::string_view mode = space == std::string_view::npos ? std::string_view() : Trim(s.substr(space));
    auto axis = [](std::string_view t, double& v) {
        if (t == "Min")
            v = 0.0;
        else if (t == "Mid")
            v = 0.5;
        else if (t == "Max")
            v = 1.0;
        else
            return false;
        return true;
    };
    CAspect r;
    if (align == "none") {
        r.none = true;
    } else if (align.size() != 8 || align[0] != 'x' || align[4] != 'Y' || !axis(align.substr(1, 3), r.alignX) ||
               !axis(align.substr(5, 3), r.alignY)) {
        return a;
    }
    if (mode == "slice")
        r.slice = true;
    else if (!mode.empty() && mode != "meet")
        return a;
    return r;
}

// The mapping of a view box onto a viewport of width x height.
cairo_matrix_t ViewBoxTransform(const CViewBox& box, const CAspect& aspect, double width, double height)
{
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    if (!box.valid)
        return m;
    double sx = width / box.width;
    double sy = height / box.height;
    double tx = 0.0, ty = 0.0;
    if (!aspect.none) {
        sx = sy = aspect.slice ? std::max(sx, sy) : std::min(sx, sy);
        tx = (width - box.width * sx) * aspect.alignX;
        ty = (height - box.height * sy) * aspect.alignY;
    }
    cairo_matrix_init(&m, sx, 0.0, 0.0, sy, tx - box.x * sx, ty - box.y * sy);
    return m;
}

class CParser
{
public:
    CParser(double dpi, uint32_t currentColor)
        : m_dpi(dpi), m_currentColor((currentColor & 0xFFFFFFu) | 0xFF000000u)
    {
    }

    bool Run(const XMLElement* root, const char* units, CParsedImage& image);
    const std::string& Error() const { return m_error; }

private:
    bool Survey(const XMLElement* root);
    void WalkChildren(const XMLElement* parent, const CStyle& style);
    void Visit(const XMLElement* e, const CStyle& parent);
    CStyle Derive(const XMLElement* e, const CStyle& parent, bool withTransform) const;
    void ApplyProperty(CStyle& s, std::string_view name, std::string_view value, const CStyle& parent,
                       double& ownOpacity, bool& displayNone) const;
    double Length(const XMLElement* e, const char* name, EAxis axis, const CStyle& s, double fallback) const;
    double ToUser(const CLength& l, EAxis axis, const CStyle& s) const;
    void BuildShape(const XMLElement* e, std::string_view name, const CStyle& s);
    CPaint ResolvePaint(const CPaintSpec& spec, double paintOpacity, const CStyle& s, const double bounds[4]);
    CPaint ResolveGradient(const XMLElement* g, double paintOpacity, const CStyle& s, const double bounds[4]);
    void ReadStops(const XMLElement* from, double paintOpacity, std::vector<CGradientStop>& stops);
    void Finish(const XMLElement* root, const char* units, CParsedImage& image);
    void Fail(std::string reason)
    {
        if (m_error.empty())
            m_error = std::move(reason);
    }

    double m_dpi;
    uint32_t m_currentColor;
    std::unordered_map<std::string_view, const XMLElement*> m_gradients;
    CParsedImage* m_image = nullptr;
    size_t m_points = 0;
    size_t m_stops = 0;
    std::string m_error;
};

bool CParser::Survey(const XMLElement* root)
{
    // Iterative, so that counting cannot itself recurse without bound.
    size_t count = 0;
    int depth = 1;
    const XMLElement* e = root;
    for (;;) {
        if (++count > kMaxElements) {
            Fail("more than " + std::to_string(kMaxElements) + " elements");
            return false;
        }
        if (depth > kMaxNestingDepth) {
            Fail("elements nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
            return false;
        }
        if (IsGradientName(LocalName(e))) {
            if (const char* id = e->Attribute("id"))
                m_gradients.emplace(id, e);  // the first of equal ids wins
        }
        if (const XMLElement* child = e->FirstChildElement()) {
            e = child;
            ++depth;
            continue;
        }
        for (;;) {
            if (e == root)
                return true;
            if (const XMLElement* next = e->NextSiblingElement()) {
                e = next;
                break;
            }
            e = e->Parent()->ToElement();
            --depth;
        }
    }
}

double CParser::ToUser(const CLength& l, EAxis axis, const CStyle& s) const
{
    const double base = axis == EAxis::X ? s.viewportWidth : axis == EAxis::Y ? s.viewportHeight : s.ViewportDiagonal();
    return ToPixels(l, m_dpi, s.fontSize, base);
}

double CParser::Length(const XMLElement* e, const char* name, EAxis axis, const CStyle& s, double fallback) const
{
    const char* text = e->Attribute(name);
    CLength l;
    if (!text || !ParseLength(text, l))
        return fallback;
    return ToUser(l, axis, s);
}

void CParser::ApplyProperty(CStyle& s, std::string_view name, std::string_view value, const CStyle& parent,
                            double& ownOpacity, bool& displayNone) const
{
    value = Trim(value);
    if (value == "inherit")
        return;  // inherited properties already hold the parent's value
    double number = 0.0;
    CLength length;
    if (name == "fill") {
        ParsePaint(value, s.fill);
    } else if (name == "stroke") {
        ParsePaint(value, s.stroke);
    } else if (name == "fill-opacity") {
        ParseOpacity(value, s.fillOpacity);
    } else if (name == "stroke-opacity") {
        ParseOpacity(value, s.strokeOpacity);
    } else if (name == "opacity") {
        ParseOpacity(value, ownOpacity);
    } else if (name == "fill-rule") {
        if (value == "nonzero")
            s.fillRule = EFillRule::NonZero;
        else if (value == "evenodd")
            s.fillRule = EFillRule::EvenOdd;
    } else if (name == "stroke-width") {
        if (ParseLength(value, length) && length.value >= 0.0)
            s.strokeWidth = ToUser(length, EAxis::Other, s);
    } else if (name == "stroke-linecap") {
        if (value == "butt")
            s.cap = ELineCap::Butt;
        else if (value == "round")
            s.cap = ELineCap::Round;
        else if (value == "square")
            s.cap = ELineCap::Square;
    } else if (name == "stroke-linejoin") {
        if (value == "miter" || value == "miter-clip" || value == "arcs")
            s.join = ELineJoin::Miter;
        else if (value == "round")
            s.join = ELineJoin::Round;
        else if (value == "bevel")
            s.join = ELineJoin::Bevel;
    } else if (name == "stroke-miterlimit") {
        if (ParseNumber(value, number) && number >= 1.0)
            s.miterLimit = number;
    } else if (name == "stroke-dasharray") {
        if (value == "none") {
            s.dashArray.clear();
            return;
        }
        std::vector<double> dashes;
        const char* p = value.data();
        const char* end = p + value.size();
        double sum = 0.0;
        while (p < end) {
            if (dashes.size() == 64 || !ScanLength(p, end, length) || length.value < 0.0)
                return;  // a bad list is ignored whole
            dashes.push_back(ToUser(length, EAxis::Other, s));
            sum += dashes.back();
            SkipCommaSpaces(p, end);
        }
        // An odd list is repeated to make it even.
        if (dashes.size() % 2 == 1) {
            const size_t n = dashes.size();
            dashes.reserve(2 * n);
            for (size_t i = 0; i < n; ++i)
                dashes.push_back(dashes[i]);
        }
        if (sum <= 0.0)
            dashes.clear();  // all zero draws a solid line
        s.dashArray = std::move(dashes);
    } else if (name == "stroke-dashoffset") {
        if (ParseLength(value, length))
            s.dashOffset = ToUser(length, EAxis::Other, s);
    } else if (name == "display") {
        displayNone = value == "none";
    } else if (name == "visibility") {
        if (value == "visible")
            s.hidden = false;
        else if (value == "hidden" || value == "collapse")
            s.hidden = true;
    } else if (name == "color") {
        uint32_t c = 0;
        bool current = false;
        if (ParseColor(value, c, current) && !current)
            s.color = c;
    } else if (name == "font-size") {
        // Relative sizes are of the parent's font size.
        if (ParseLength(value, length) && length.value >= 0.0) {
            s.fontSize = length.unit == EUnit::Percent ? parent.fontSize * length.value / 100.0
                                                       : ToPixels(length, m_dpi, parent.fontSize, 0.0);
        }
    }
}

CStyle CParser::Derive(const XMLElement* e, const CStyle& parent, bool withTransform) const
{
    CStyle s = parent;
    if (withTransform) {
        cairo_matrix_t local;
        if (const char* t = e->Attribute("transform"); t && ParseTransform(t, local))
            cairo_matrix_multiply(&s.ctm, &local, &parent.ctm);
    }

    // Presentation attributes first, the style attribute over them; font-size
    // before the rest, since em lengths depend on it.
    std::vector<std::pair<std::string_view, std::string_view>> declarations;
    ForEachDeclaration(e, [&](std::string_view name, std::string_view value) {
        declarations.emplace_back(name, value);
    });
    double ownOpacity = 1.0;
    bool displayNone = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [name, value] : declarations)
            if ((name == "font-size") == (pass == 0))
                ApplyProperty(s, name, value, parent, ownOpacity, displayNone);
    }
    // Group opacity is approximated by handing it down to every shape.
    s.opacity = parent.opacity * ownOpacity;
    s.displayNone = parent.displayNone || displayNone;
    return s;
}

void CParser::WalkChildren(const XMLElement* parent, const CStyle& style)
{
    for (const XMLElement* c = parent->FirstChildElement(); c && m_error.empty(); c = c->NextSiblingElement())
        Visit(c, style);
}

void CParser::Visit(const XMLElement* e, const CStyle& parent)
{
    const std::string_view name = LocalName(e);
    if (name == "g" || name == "a") {
        WalkChildren(e, Derive(e, parent, true));
    } else if (name == "switch") {
        // Only the first child that can be drawn is.
        const CStyle s = Derive(e, parent, true);
        for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (IsRenderableName(LocalName(c))) {
                Visit(c, s);
                break;
            }
        }
    } else if (name == "svg") {
        // A nested viewport (not clipped).
        CStyle s = Derive(e, parent, false);
        const double x = Length(e, "x", EAxis::X, parent, 0.0);
        const double y = Length(e, "y", EAxis::Y, parent, 0.0);
        const double w = Length(e, "width", EAxis::X, parent, parent.viewportWidth);
        const double h = Length(e, "height", EAxis::Y, parent, parent.viewportHeight);
        if (!(w > 0.0 && h > 0.0))
            return;
        const CViewBox box = ParseViewBox(e->Attribute("viewBox"));
        cairo_matrix_t m = ViewBoxTransform(box, ParseAspect(e->Attribute("preserveAspectRatio")), w, h);
        cairo_matrix_t move;
        cairo_matrix_init_translate(&move, x, y);
        cairo_matrix_multiply(&m, &m, &move);
        cairo_matrix_multiply(&s.ctm, &m, &parent.ctm);
        s.viewportWidth = box.valid ? box.width : w;
        s.viewportHeight = box.valid ? box.height : h;
        WalkChildren(e, s);
    } else if (IsShapeName(name)) {
        BuildShape(e, name, Derive(e, parent, true));
    }
    // Everything else (defs, gradients, text, images, unknown elements) draws nothing.
}

void CParser::BuildShape(const XMLElement* e, std::string_view name, const CStyle& s)
{
    CPathBuilder b(kMaxPoints - m_points);
    EPathDataResult result = EPathDataResult::Complete;
    auto len = [&](const char* attribute, EAxis axis) { return Length(e, attribute, axis, s, 0.0); };

    if (name == "path") {
        if (const char* d = e->Attribute("d"))
            result = ReadPathData(d, kMaxPathNumbers, b);
    } else if (name == "polyline" || name == "polygon") {
        if (const char* points = e->Attribute("points"))
            result = ReadPoints(points, kMaxPathNumbers, name == "polygon", b);
    } else if (name == "line") {
        b.MoveTo(len("x1", EAxis::X), len("y1", EAxis::Y));
        b.LineTo(len("x2", EAxis::X), len("y2", EAxis::Y));
    } else if (name == "rect") {
        const double x = len("x", EAxis::X), y = len("y", EAxis::Y);
        const double w = len("width", EAxis::X), h = len("height", EAxis::Y);
        if (!(w > 0.0 && h > 0.0))
            return;
        // A missing or negative radius takes the other one.
        double rx = Length(e, "rx", EAxis::X, s, -1.0);
        double ry = Length(e, "ry", EAxis::Y, s, -1.0);
        if (rx < 0.0)
            rx = ry;
        if (ry < 0.0)
            ry = rx;
        rx = std::clamp(rx, 0.0, w / 2.0);
        ry = std::clamp(ry, 0.0, h / 2.0);
        if (rx == 0.0 || ry == 0.0) {
            b.MoveTo(x, y);
            b.LineTo(x + w, y);
            b.LineTo(x + w, y + h);
            b.LineTo(x, y + h);
        } else {
            const double kx = rx * kKappa, ky = ry * kKappa;
            const double r = x + w, btm = y + h;
            b.MoveTo(x + rx, y);
            if (w > 2.0 * rx)
                b.LineTo(r - rx, y);
            b.CubicTo(r - rx + kx, y, r, y + ry - ky, r, y + ry);
            if (h > 2.0 * ry)
                b.LineTo(r, btm - ry);
            b.CubicTo(r, btm - ry + ky, r - rx + kx, btm, r - rx, btm);
            if (w > 2.0 * rx)
                b.LineTo(x + rx, btm);
            b.CubicTo(x + rx - kx, btm, x, btm - ry + ky, x, btm - ry);
            if (h > 2.0 * ry)
                b.LineTo(x, y + ry);
            b.CubicTo(x, y + ry - ky, x + rx - kx, y, x + rx, y);
        }
        b.Close();
    } else {
        const double cx = len("cx", EAxis::X), cy = len("cy", EAxis::Y);
        double rx, ry;
        if (name == "circle") {
            rx = ry = len("r", EAxis::Other);
        } else {
            rx = len("rx", EAxis::X);
            ry = len("ry", EAxis::Y);
        }
        if (!(rx > 0.0 && ry > 0.0))
            return;
        const double kx = rx * kKappa, ky = ry * kKappa;
        b.MoveTo(cx + rx, cy);
        b.CubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
        b.CubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
        b.CubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
        b.CubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
        b.Close();
    }
    if (result == EPathDataResult::TooLong || b.OverBudget()) {
        Fail("path data over the limits (" + std::to_string(kMaxPathNumbers) + " numbers per path, " +
             std::to_string(kMaxPoints) + " points per image)");
        return;
    }
    std::vector<CSubPath> subPaths = b.Finish();
    if (subPaths.empty())
        return;
    m_points += b.PointsUsed();

    double bounds[4] = {kInf, kInf, -kInf, -kInf};
    for (const CSubPath& sp : subPaths)
        AddCubicBounds(sp.points.data(), sp.points.size(), bounds);

    CShape shape;
    if (const char* id = e->Attribute("id"))
        shape.id = id;
    shape.fill = ResolvePaint(s.fill, s.fillOpacity, s, bounds);
    shape.stroke = ResolvePaint(s.stroke, s.strokeOpacity, s, bounds);
    shape.opacity = Narrow(s.opacity);
    const double scale = AverageScale(s.ctm);
    shape.strokeWidth = Narrow(s.strokeWidth * scale);
    shape.strokeDashOffset = Narrow(s.dashOffset * scale);
    for (double d : s.dashArray)
        shape.strokeDashArray.push_back(Narrow(d * scale));
    shape.lineJoin = s.join;
    shape.lineCap = s.cap;
    shape.miterLimit = Narrow(s.miterLimit);
    shape.fillRule = s.fillRule;
    shape.visible = !s.displayNone && !s.hidden;
    shape.paths.reserve(subPaths.size());
    for (const CSubPath& sp : subPaths) {
        CPath path;
        path.closed = sp.closed;
        path.points.reserve(sp.points.size());
        for (const CPointD& p : sp.points) {
            double x = p.x, y = p.y;
            cairo_matrix_transform_point(&s.ctm, &x, &y);
            path.points.push_back({Narrow(x), Narrow(y)});
        }
        shape.paths.push_back(std::move(path));
    }
    m_image->shapes.push_back(std::move(shape));
}

CPaint CParser::ResolvePaint(const CPaintSpec& spec, double paintOpacity, const CStyle& s, const double bounds[4])
{
    CPaint paint;
    CPaintSpec::EKind kind = spec.kind;
    uint32_t color = spec.color;
    if (kind == CPaintSpec::kUrl) {
        const auto it = m_gradients.find(spec.url);
        if (it != m_gradients.end())
            return ResolveGradient(it->second, paintOpacity, s, bounds);
        kind = spec.fallbackKind;
        color = spec.fallbackColor;
    }
    if (kind == CPaintSpec::kCurrent) {
        kind = CPaintSpec::kColor;
        color = s.color;
    }
    if (kind == CPaintSpec::kColor) {
        paint.type = EPaintType::Color;
        paint.color = ScaleAlpha(color, paintOpacity);
    }
    return paint;
}

void CParser::ReadStops(const XMLElement* from, double paintOpacity, std::vector<CGradientStop>& stops)
{
    double last = 0.0;
    for (const XMLElement* stop = from->FirstChildElement(); stop; stop = stop->NextSiblingElement()) {
        if (LocalName(stop) != "stop")
            continue;
        // Every shape gets its own copy of its gradient's stops.
        if (++m_stops > kMaxGradientStops) {
            Fail("more than " + std::to_string(kMaxGradientStops) + " gradient stops over all shapes");
            return;
        }
        double offset = 0.0;
        if (const char* o = stop->Attribute("offset"); o && !ParseOpacity(o, offset))
            offset = 0.0;
        // Offsets never go back.
        offset = std::max(offset, last);
        last = offset;

        uint32_t stopColor = 0xFF000000u;
        double stopOpacity = 1.0;
        uint32_t currentColor = m_currentColor;
        std::string_view colorText, opacityText;
        auto take = [&](std::string_view name, std::string_view value) {
            uint32_t c = 0;
            bool current = false;
            if (name == "stop-color")
                colorText = value;
            else if (name == "stop-opacity")
                opacityText = value;
            else if (name == "color" && ParseColor(value, c, current) && !current)
                currentColor = c;
        };
        ForEachDeclaration(stop, take);
        bool current = false;
        uint32_t c = 0;
        if (!colorText.empty() && ParseColor(colorText, c, current))
            stopColor = current ? currentColor : c;
        if (!opacityText.empty())
            ParseOpacity(opacityText, stopOpacity);
        stops.push_back({float(offset), ScaleAlpha(stopColor, stopOpacity * paintOpacity)});
    }
}

CPaint CParser::ResolveGradient(const XMLElement* g, double paintOpacity, const CStyle& s,
                                const double bounds[4])
{
    // Attributes and stops missing on a gradient come from the one it references.
    static const char* const kNames[] = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy",
                                         "gradientUnits", "gradientTransform", "spreadMethod"};
    enum { kX1, kY1, kX2, kY2, kCX, kCY, kR, kFX, kFY, kUnits, kTransform, kSpread, kCount };
    const char* attributes[kCount] = {};
    const XMLElement* stopsFrom = nullptr;
    const XMLElement* current = g;
    for (int hop = 0; current && hop < kMaxHrefChain; ++hop) {
        for (int i = 0; i < kCount; ++i)
            if (!attributes[i])
                attributes[i] = current->Attribute(kNames[i]);
        if (!stopsFrom) {
            for (const XMLElement* c = current->FirstChildElement(); c; c = c->NextSiblingElement())
                if (LocalName(c) == "stop") {
                    stopsFrom = current;
                    break;
                }
        }
        const char* href = Href(current);
        if (!href || href[0] != '#')
            break;
        const auto it = m_gradients.find(std::string_view(href + 1));
        current = it == m_gradients.end() ? nullptr : it->second;
    }

    CPaint paint;
    CGradient& gradient = paint.gradient;
    if (stopsFrom)
        ReadStops(stopsFrom, paintOpacity, gradient.stops);
    if (gradient.stops.empty())
        return paint;  // no stops paint nothing
    auto solid = [&](uint32_t color) {
        CPaint p;
        p.type = EPaintType::Color;
        p.color = color;
        return p;
    };
    if (gradient.stops.size() == 1)
        return solid(gradient.stops[0].color);

    const bool userSpace = attributes[kUnits] && Trim(attributes[kUnits]) == "userSpaceOnUse";
    const double bw = bounds[2] - bounds[0];
    const double bh = bounds[3] - bounds[1];
    if (!userSpace && !(bw > 0.0 && bh > 0.0))
        return paint;  // a bounding box without area cannot carry the gradient

    // Gradient coordinates: fractions of the bounding box, or user lengths.
    auto coord = [&](int i, EAxis axis, double fallbackFraction) {
        CLength l;
        if (!attributes[i] || !ParseLength(attributes[i], l)) {
            l.value = fallbackFraction * 100.0;
            l.unit = EUnit::Percent;
        }
        if (!userSpace)
            return l.unit == EUnit::Percent ? l.value / 100.0 : l.value;
        return ToUser(l, axis, s);
    };

    const bool radial = LocalName(g) == "radialGradient";
    cairo_matrix_t f;
    if (radial) {
        const double cx = coord(kCX, EAxis::X, 0.5);
        const double cy = coord(kCY, EAxis::Y, 0.5);
        const double r = coord(kR, EAxis::Other, 0.5);
        const double fx = attributes[kFX] ? coord(kFX, EAxis::X, 0.5) : cx;
        const double fy = attributes[kFY] ? coord(kFY, EAxis::Y, 0.5) : cy;
        if (!(r > 0.0))
            return solid(gradient.stops.back().color);
        cairo_matrix_init(&f, r, 0.0, 0.0, r, cx, cy);
        FocalOffset((fx - cx) / r, (fy - cy) / r, gradient.fx, gradient.fy);
        paint.type = EPaintType::RadialGradient;
    } else {
        const double x1 = coord(kX1, EAxis::X, 0.0);
        const double y1 = coord(kY1, EAxis::Y, 0.0);
        const double x2 = coord(kX2, EAxis::X, 1.0);
        const double y2 = coord(kY2, EAxis::Y, 0.0);
        const double dx = x2 - x1, dy = y2 - y1;
        if (dx == 0.0 && dy == 0.0)
            return solid(gradient.stops.back().color);
        // (0,0) to the start, (0,1) to the end, (1,0) across.
        cairo_matrix_init(&f, dy, -dx, dx, dy, x1, y1);
        paint.type = EPaintType::LinearGradient;
    }
    cairo_matrix_t t;
    if (attributes[kTransform] && ParseTransform(attributes[kTransform], t))
        cairo_matrix_multiply(&f, &f, &t);
    if (!userSpace) {
        cairo_matrix_t box;
        cairo_matrix_init(&box, bw, 0.0, 0.0, bh, bounds[0], bounds[1]);
        cairo_matrix_multiply(&f, &f, &box);
    }
    cairo_matrix_multiply(&f, &f, &s.ctm);
    if (const char* spread = attributes[kSpread]) {
        const std::string_view v = Trim(spread);
        gradient.spread = v == "reflect" ? ESpread::Reflect : v == "repeat" ? ESpread::Repeat : ESpread::Pad;
    }
    // Kept as gradient-to-root for now; Finish maps it to pixels and inverts it.
    const double m[6] = {f.xx, f.yx, f.xy, f.yy, f.x0, f.y0};
    for (int i = 0; i < 6; ++i)
        gradient.xform[i] = Narrow(m[i]);
    return paint;
}

void CParser::Finish(const XMLElement* root, const char* units, CParsedImage& image)
{
    const CStyle none;
    const double width = Length(root, "width", EAxis::X, none, 0.0);
    const double height = Length(root, "height", EAxis::Y, none, 0.0);
    CViewBox box = ParseViewBox(root->Attribute("viewBox"));
    const CAspect aspect = ParseAspect(root->Attribute("preserveAspectRatio"));
    double w = width > 0.0 ? width : 0.0;
    double h = height > 0.0 ? height : 0.0;
    if (box.valid) {
        // A missing side follows the view box's aspect ratio.
        if (w == 0.0 && h == 0.0) {
            w = box.width;
            h = box.height;
        } else if (w == 0.0) {
            w = h * box.width / box.height;
        } else if (h == 0.0) {
            h = w * box.height / box.width;
        }
    } else if (w == 0.0 || h == 0.0) {
        // Without a size, the drawing's own bounds make the image; shapes
        // whose coordinates overflowed cannot be drawn and do not count.
        std::erase_if(image.shapes, [](const CShape& shape) {
            for (const CPath& path : shape.paths)
                for (const CPoint& p : path.points)
                    if (!std::isfinite(p.x) || !std::isfinite(p.y))
                        return true;
            return false;
        });
        double b[4] = {kInf, kInf, -kInf, -kInf};
        for (const CShape& shape : image.shapes)
            for (const CPath& path : shape.paths)
                AddCubicBounds(path.points.data(), path.points.size(), b);
        if (b[0] > b[2])
            b[0] = b[1] = b[2] = b[3] = 0.0;
        box = {0.0, 0.0, w, h, true};
        if (w == 0.0) {
            box.x = b[0];
            box.width = w = b[2] - b[0];
        }
        if (h == 0.0) {
            box.y = b[1];
            box.height = h = b[3] - b[1];
        }
        box.valid = box.width > 0.0 && box.height > 0.0;
        if (!box.valid)
            w = h = 0.0;
    }

    cairo_matrix_t view = ViewBoxTransform(box, aspect, w, h);
    // Pixels to the caller's unit.
    CLength one{1.0, UnitFromName(units ? std::string_view(units) : std::string_view())};
    if (one.unit == EUnit::Percent || one.unit == EUnit::Em || one.unit == EUnit::Ex)
        one.unit = EUnit::Px;
    const double unitScale = 1.0 / ToPixels(one, m_dpi, 16.0, 0.0);
    cairo_matrix_t toUnit;
    cairo_matrix_init_scale(&toUnit, unitScale, unitScale);
    cairo_matrix_multiply(&view, &view, &toUnit);
    w *= unitScale;
    h *= unitScale;
    if (!(std::isfinite(w) && std::isfinite(h) && w <= kMaxImageSide && h <= kMaxImageSide)) {
        Fail("image size out of range");
        return;
    }
    image.width = Narrow(w);
    image.height = Narrow(h);

    const double scale = AverageScale(view);
    auto finish = [&](CPaint& paint) {
        if (paint.type != EPaintType::LinearGradient && paint.type != EPaintType::RadialGradient)
            return;
        float* x = paint.gradient.xform;
        cairo_matrix_t m;
        cairo_matrix_init(&m, x[0], x[1], x[2], x[3], x[4], x[5]);
        cairo_matrix_multiply(&m, &m, &view);
        if (!IsFinite(m) || cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS || !IsFinite(m)) {
            paint = CPaint();  // a transform without inverse paints nothing
            return;
        }
        const double v[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
        for (int i = 0; i < 6; ++i) {
            x[i] = Narrow(v[i]);
            if (!std::isfinite(x[i])) {
                paint = CPaint();
                return;
            }
        }
    };

    std::vector<CShape> kept;
    kept.reserve(image.shapes.size());
    for (CShape& shape : image.shapes) {
        double sb[4] = {kInf, kInf, -kInf, -kInf};
        // Coordinates that overflowed cannot be drawn.
        bool finite = true;
        for (CPath& path : shape.paths) {
            for (CPoint& p : path.points) {
                double x = p.x, y = p.y;
                cairo_matrix_transform_point(&view, &x, &y);
                p = {Narrow(x), Narrow(y)};
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
            }
            double pb[4] = {kInf, kInf, -kInf, -kInf};
            AddCubicBounds(path.points.data(), path.points.size(), pb);
            for (int i = 0; i < 4; ++i)
                path.bounds[i] = Narrow(pb[i]);
            AddCubicBounds(path.points.data(), path.points.size(), sb);
        }
        for (int i = 0; i < 4; ++i)
            shape.bounds[i] = Narrow(sb[i]);
        shape.strokeWidth = Narrow(shape.strokeWidth * scale);
        shape.strokeDashOffset = Narrow(shape.strokeDashOffset * scale);
        for (float& d : shape.strokeDashArray)
            d = Narrow(d * scale);
        finish(shape.fill);
        finish(shape.stroke);
        finite = finite && std::isfinite(shape.strokeWidth) && std::isfinite(shape.strokeDashOffset);
        for (float b : shape.bounds)
            finite = finite && std::isfinite(b);
        for (float d : shape.strokeDashArray)
            finite = finite && std::isfinite(d);
        if (finite) {
            for (CPaint* paint : {&shape.fill, &shape.stroke})
                if (const size_t had = CutGradientStops(*paint)) {
                    ++image.cutGradients;
                    image.mostStopsCut = std::max(image.mostStopsCut, had);
                }
            MeasureDrawCost(shape, image.width, image.height);
            kept.push_back(std::move(shape));
        }
    }
    image.shapes = std::move(kept);
}

bool CParser::Run(const XMLElement* root, const char* units, CParsedImage& image)
{
    m_image = &image;
    if (!Survey(root))
        return false;

    CStyle base;
    base.color = m_currentColor;
    const CViewBox box = ParseViewBox(root->Attribute("viewBox"));
    base.viewportWidth = box.valid ? box.width : Length(root, "width", EAxis::X, base, 0.0);
    base.viewportHeight = box.valid ? box.height : Length(root, "height", EAxis::Y, base, 0.0);
    const CStyle rootStyle = Derive(root, base, false);
    WalkChildren(root, rootStyle);
    if (!m_error.empty())
        return false;
    Finish(root, units, image);
    return m_error.empty();
}

void SetReason(std::string* reason, std::string text)
{
    if (reason)
        *reason = std::move(text);
}

} // namespace

std::unique_ptr<CParsedImage> Parse(std::string_view text, const char* units, float dpi, uint32_t currentColor,
                                    std::string* reason)
{
    try {
        if (text.size() > kMaxTextBytes) {
            SetReason(reason, "document larger than " + std::to_string(kMaxTextBytes) + " bytes");
            return nullptr;
        }
        if (text.find('\0') != std::string_view::npos) {
            // The XML reader would stop there silently.
            SetReason(reason, "not well-formed XML: a NUL character");
            return nullptr;
        }
        if (!(dpi > 0.0f && std::isfinite(dpi)))
            dpi = 96.0f;
        tinyxml2::XMLDocument doc;
        std::string refusal;
        // Path data and point lists are bounded by their numbers below, and
        // may be longer than an attribute of a skin.
        if (!Velk::Serialization::ParseXmlContent(doc, text.data(), text.size(), Velk::Serialization::kXmlDataLimits,
                                                  nullptr, &refusal)) {
            SetReason(reason, !refusal.empty() ? refusal
                              : doc.ErrorID() == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED
                                  ? "elements nested deeper than the XML reader goes (line " +
                                        std::to_string(doc.ErrorLineNum()) + ")"
                                  : "not well-formed XML at line " + std::to_string(doc.ErrorLineNum()) + " (" +
                                        doc.ErrorName() + ")");
            return nullptr;
        }
        const XMLElement* root = doc.RootElement();
        if (!root || LocalName(root) != "svg") {
            SetReason(reason, "the root element is not svg");
            return nullptr;
        }
        auto image = std::make_unique<CParsedImage>();
        CParser parser(dpi, currentColor);
        if (!parser.Run(root, units, *image)) {
            SetReason(reason, parser.Error());
            return nullptr;
        }
        return image;
    } catch (const std::bad_alloc&) {
        SetReason(reason, "out of memory");
    } catch (...) {
        SetReason(reason, "unexpected failure");
    }
    return nullptr;
}

std::unique_ptr<CParsedImage> ParseFile(const char* path, const char* units, float dpi, uint32_t currentColor,
                                        std::string* reason)
{
    if (!path || !*path) {
        SetReason(reason, "no file name");
        return nullptr;
    }
    std::string text;
    try {
        // Opened as content is: only a regular file, below the folders of
        // the load running, and never waiting on a named pipe.
        const int file = Velk::System::OpenContentFile(path);
        if (file < 0) {
            SetReason(reason, std::string("cannot open ") + path);
            return nullptr;
        }
        struct stat status {};
        if (::fstat(file, &status) == 0 && uint64_t(status.st_size) > kMaxTextBytes) {
            ::close(file);
            SetReason(reason, "document larger than " + std::to_string(kMaxTextBytes) + " bytes");
            return nullptr;
        }
        if (!Velk::System::ReadWholeFile(file, text, kMaxTextBytes)) {
            SetReason(reason, std::string("cannot read ") + path);
            return nullptr;
        }
    } catch (...) {
        SetReason(reason, "out of memory");
        return nullptr;
    }
    return Parse(text, units, dpi, currentColor, reason);
}

} // namespace Velk::Graphics::SVG
