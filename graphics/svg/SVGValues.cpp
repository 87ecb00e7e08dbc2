#include "graphics/svg/SVGValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Velk::Graphics::SVG::Detail {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    c = Lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

uint32_t Pack(double r, double g, double b, double a)
{
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    return byte(r) | byte(g) << 8 | byte(b) << 16 | byte(a) << 24;
}

// rgb(...) and rgba(...): three components as numbers (0-255) or percentages,
// an optional alpha as a number (0-1) or a percentage.
bool ParseFunctionalColor(std::string_view args, uint32_t& color)
{
    const char* p = args.data();
    const char* end = p + args.size();
    double c[4] = {0.0, 0.0, 0.0, 1.0};
    int count = 0;
    SkipSpaces(p, end);
    while (p < end && count < 4) {
        double v = 0.0;
        if (!ScanNumber(p, end, v))
            return false;
        if (p < end && *p == '%') {
            ++p;
            v = count < 3 ? v * 255.0 / 100.0 : v / 100.0;
        }
        c[count++] = v;
        SkipSpaces(p, end);
        if (p < end && (*p == ',' || *p == '/'))
            ++p;
        SkipSpaces(p, end);
    }
    if (p != end || count < 3)
        return false;
    color = Pack(c[0], c[1], c[2], std::clamp(c[3], 0.0, 1.0) * 255.0);
    return true;
}

bool ParseHexColor(std::string_view hex, uint32_t& color)
{
    // The length first: only 3, 4, 6 or 8 digits fit.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8)
        return false;
    int d[8];
    for (size_t i = 0; i < hex.size(); ++i)
        if ((d[i] = HexValue(hex[i])) < 0)
            return false;
    switch (hex.size()) {
    case 3:
    case 4:
        color = Pack(d[0] * 17, d[1] * 17, d[2] * 17, hex.size() == 4 ? d[3] * 17 : 255);
        return true;
    case 6:
    case 8:
        color = Pack(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5],
                     hex.size() == 8 ? d[6] * 16 + d[7] : 255);
        return true;
    default:
        return false;
    }
}

// The whole text, spaces around allowed, is one value of the scanner; the
// value is written only then.
template <class T>
bool ParseWhole(std::string_view text, bool (*scan)(const char*&, const char*, T&), T& value)
{
    text = Trim(text);
    const char* p = text.data();
    const char* end = p + text.size();
    T v{};
    if (!scan(p, end, v) || p != end)
        return false;
    value = v;
    return true;
}

} // namespace

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

void SkipSpaces(const char*& p, const char* end)
{
    while (p < end && IsSpace(*p))
        ++p;
}

void SkipCommaSpaces(const char*& p, const char* end)
{
    SkipSpaces(p, end);
    if (p < end && *p == ',') {
        ++p;
        SkipSpaces(p, end);
    }
}

bool ScanNumber(const char*& p, const char* end, double& value)
{
    const char* s = p;
    if (s < end && (*s == '+' || *s == '-'))
        ++s;
    const char* digits = s;
    while (s < end && IsDigit(*s))
        ++s;
    bool any = s > digits;
    if (s < end && *s == '.') {
        const char* fraction = ++s;
        while (s < end && IsDigit(*s))
            ++s;
        any = any || s > fraction;
    }
    if (!any)
        return false;
    // An exponent counts only with digits: "1em" is 1 followed by a unit.
    if (s < end && (*s == 'e' || *s == 'E')) {
        const char* e = s + 1;
        if (e < end && (*e == '+' || *e == '-'))
            ++e;
        if (e < end && IsDigit(*e)) {
            while (e < end && IsDigit(*e))
                ++e;
            s = e;
        }
    }
    // from_chars takes no leading '+' and is independent of the locale.
    const char* first = *p == '+' ? p + 1 : p;
    double v = 0.0;
    const auto result = std::from_chars(first, s, v);
    if (result.ec != std::errc() || result.ptr != s || !std::isfinite(v))
        return false;
    value = v;
    p = s;
    return true;
}

bool ParseNumber(std::string_view text, double& value)
{
    return ParseWhole(text, ScanNumber, value);
}

EUnit UnitFromName(std::string_view name)
{
    static const struct
    {
        std::string_view name;
        EUnit unit;
    } kUnits[] = {{"px", EUnit::Px}, {"pt", EUnit::Pt}, {"pc", EUnit::Pc}, {"mm", EUnit::Mm}, {"cm", EUnit::Cm},
                  {"in", EUnit::In}, {"%", EUnit::Percent}, {"em", EUnit::Em}, {"ex", EUnit::Ex}};
    for (const auto& u : kUnits)
        if (u.name == name)
            return u.unit;
    return EUnit::None;
}

bool ScanLength(const char*& p, const char* end, CLength& length)
{
    const char* s = p;
    double v = 0.0;
    if (!ScanNumber(s, end, v))
        return false;
    EUnit unit = EUnit::None;
    if (s < end && *s == '%') {
        unit = EUnit::Percent;
        ++s;
    } else if (end - s >= 2 && !(s + 2 < end && ((s[2] >= 'a' && s[2] <= 'z') || (s[2] >= 'A' && s[2] <= 'Z')))) {
        unit = UnitFromName(std::string_view(s, 2));
        if (unit != EUnit::None)
            s += 2;
    }
    length.value = v;
    length.unit = unit;
    p = s;
    return true;
}

bool ParseLength(std::string_view text, CLength& length)
{
    return ParseWhole(text, ScanLength, length);
}

double ToPixels(const CLength& length, double dpi, double fontSize, double percentBase)
{
    const double v = length.value;
    switch (length.unit) {
    case EUnit::None:
    case EUnit::Px:
        return v;
    case EUnit::Pt:
        return v * dpi / 72.0;
    case EUnit::Pc:
        return v * dpi / 6.0;
    case EUnit::Mm:
        return v * dpi / 25.4;
    case EUnit::Cm:
        return v * dpi / 2.54;
    case EUnit::In:
        return v * dpi;
    case EUnit::Percent:
        return v * percentBase / 100.0;
    case EUnit::Em:
        return v * fontSize;
    case EUnit::Ex:
        // No font metrics here: half an em, as renderers commonly assume.
        return v * fontSize * 0.5;
    }
    return v;
}

bool ParseColor(std::string_view text, uint32_t& color, bool& isCurrent)
{
    text = Trim(text);
    isCurrent = false;
    if (text.empty())
        return false;
    if (text.front() == '#')
        return ParseHexColor(text.substr(1), color);
    if (EqualsNoCase(text, "currentColor")) {
        isCurrent = true;
        return true;
    }
    const size_t open = text.find('(');
    if (open != std::string_view::npos) {
        const std::string_view name = Trim(text.substr(0, open));
        if (text.back() != ')' || !(EqualsNoCase(name, "rgb") || EqualsNoCase(name, "rgba")))
            return false;
        return ParseFunctionalColor(text.substr(open + 1, text.size() - open - 2), color);
    }
    char lower[32];
    if (text.size() >= sizeof lower)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        lower[i] = Lower(text[i]);
    if (std::string_view(lower, text.size()) == "transparent") {
        color = 0;
        return true;
    }
    uint32_t rgb = 0;
    if (!FindNamedColor(std::string_view(lower, text.size()), rgb))
        return false;
    // The table holds 0xRRGGBB.
    color = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | 0xFF000000u;
    return true;
}

bool ParseTransform(std::string_view text, cairo_matrix_t& m)
{
    cairo_matrix_t result;
    cairo_matrix_init_identity(&result);
    const char* p = text.data();
    const char* end = p + text.size();
    SkipSpaces(p, end);
    while (p < end) {
        const char* name = p;
        while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
            ++p;
        const std::string_view fn(name, size_t(p - name));
        SkipSpaces(p, end);
        if (p == end || *p != '(')
            return false;
        ++p;
        double a[6];
        int n = 0;
        SkipSpaces(p, end);
        while (p < end && *p != ')') {
            if (n == 6 || !ScanNumber(p, end, a[n++]))
                return false;
            SkipCommaSpaces(p, end);
        }
        if (p == end)
            return false;
        ++p;

        cairo_matrix_t t;
        if (fn == "matrix" && n == 6) {
            cairo_matrix_init(&t, a[0], a[1], a[2], a[3], a[4], a[5]);
        } else if (fn == "translate" && (n == 1 || n == 2)) {
            cairo_matrix_init_translate(&t, a[0], n == 2 ? a[1] : 0.0);
        } else if (fn == "scale" && (n == 1 || n == 2)) {
            cairo_matrix_init_scale(&t, a[0], n == 2 ? a[1] : a[0]);
        } else if (fn == "rotate" && (n == 1 || n == 3)) {
            const double r = a[0] * M_PI / 180.0;
            cairo_matrix_init_rotate(&t, r);
            if (n == 3) {
                // rotate(a, cx, cy) = translate(cx, cy) rotate(a) translate(-cx, -cy)
                cairo_matrix_t around;
                cairo_matrix_init_translate(&around, a[1], a[2]);
                cairo_matrix_multiply(&t, &t, &around);
                cairo_matrix_translate(&t, -a[1], -a[2]);
            }
        } else if (fn == "skewX" && n == 1) {
            cairo_matrix_init(&t, 1.0, 0.0, std::tan(a[0] * M_PI / 180.0), 1.0, 0.0, 0.0);
        } else if (fn == "skewY" && n == 1) {
            cairo_matrix_init(&t, 1.0, std::tan(a[0] * M_PI / 180.0), 0.0, 1.0, 0.0, 0.0);
        } else {
            return false;
        }
        // The list applies right to left: the last transform is the innermost.
        cairo_matrix_multiply(&result, &t, &result);
        SkipCommaSpaces(p, end);
    }
    m = result;
    return true;
}

} // namespace Velk::Graphics::SVG::Detail
