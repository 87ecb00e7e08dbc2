#include "graphics/svg/SVGPathBuilder.h"

#include "graphics/svg/SVGValues.h"

#include <cmath>

namespace Velk::Graphics::SVG::Detail {

bool CPathBuilder::Reserve(size_t points)
{
    if (m_overBudget || points > m_budget - m_used) {
        m_overBudget = true;
        return false;
    }
    m_used += points;
    return true;
}

void CPathBuilder::EndSubPath()
{
    if (!m_hasOpen)
        return;
    if (m_open.points.size() >= 4)
        m_done.push_back(std::move(m_open));
    else
        m_used -= m_open.points.size();
    m_open = CSubPath();
    m_hasOpen = false;
}

bool CPathBuilder::EnsureStarted()
{
    // A drawing command after a close starts again where the closed path began.
    if (m_hasOpen)
        return true;
    if (!Reserve(1))
        return false;
    m_open.points.push_back(m_start);
    m_hasOpen = true;
    m_current = m_start;
    return true;
}

bool CPathBuilder::MoveTo(double x, double y)
{
    EndSubPath();
    m_start = m_current = {x, y};
    return EnsureStarted();
}

bool CPathBuilder::CubicTo(double x1, double y1, double x2, double y2, double x, double y)
{
    if (!EnsureStarted() || !Reserve(3))
        return false;
    m_open.points.push_back({x1, y1});
    m_open.points.push_back({x2, y2});
    m_open.points.push_back({x, y});
    m_current = {x, y};
    return true;
}

bool CPathBuilder::LineTo(double x, double y)
{
    const CPointD p = m_hasOpen ? m_current : m_start;
    const double dx = x - p.x;
    const double dy = y - p.y;
    return CubicTo(p.x + dx / 3.0, p.y + dy / 3.0, p.x + dx * 2.0 / 3.0, p.y + dy * 2.0 / 3.0, x, y);
}

bool CPathBuilder::QuadTo(double x1, double y1, double x, double y)
{
    const CPointD p = m_hasOpen ? m_current : m_start;
    return CubicTo(p.x + 2.0 / 3.0 * (x1 - p.x), p.y + 2.0 / 3.0 * (y1 - p.y), x + 2.0 / 3.0 * (x1 - x),
                   y + 2.0 / 3.0 * (y1 - y), x, y);
}

bool CPathBuilder::ArcTo(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, double x, double y)
{
    const CPointD p = m_hasOpen ? m_current : m_start;
    if (p.x == x && p.y == y)
        return true;  // an arc to its own start is left out
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0.0 || ry == 0.0)
        return LineTo(x, y);

    // Endpoint to centre parameterisation.
    const double phi = rotationDegrees * M_PI / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double dx2 = (p.x - x) / 2.0;
    const double dy2 = (p.y - y) / 2.0;
    const double x1p = cosPhi * dx2 + sinPhi * dy2;
    const double y1p = -sinPhi * dx2 + cosPhi * dy2;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1.0) {
        // Radii too small to reach the end point are scaled up.
        const double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    double coef = den > 0.0 ? std::sqrt(std::max(0.0, (rx2 * ry2 - den) / den)) : 0.0;
    if (largeArc == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (p.x + x) / 2.0;
    const double cy = sinPhi * cxp + cosPhi * cyp + (p.y + y) / 2.0;

    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double ux = (x1p - cxp) / rx;
    const double uy = (y1p - cyp) / ry;
    const double theta1 = angle(1.0, 0.0, ux, uy);
    double delta = angle(ux, uy, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    if (!sweep && delta > 0.0)
        delta -= 2.0 * M_PI;
    else if (sweep && delta < 0.0)
        delta += 2.0 * M_PI;
    if (!std::isfinite(theta1) || !std::isfinite(delta))
        return LineTo(x, y);

    // At most a quarter turn per cubic.
    const int segments = std::clamp(int(std::ceil(std::fabs(delta) / (M_PI / 2.0) - 1e-9)), 1, 4);
    const double step = delta / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    auto map = [&](double u, double v) {
        return CPointD{cx + rx * cosPhi * u - ry * sinPhi * v, cy + rx * sinPhi * u + ry * cosPhi * v};
    };
    for (int i = 0; i < segments; ++i) {
        const double a1 = theta1 + step * i;
        const double a2 = a1 + step;
        const CPointD c1 = map(std::cos(a1) - k * std::sin(a1), std::sin(a1) + k * std::cos(a1));
        const CPointD c2 = map(std::cos(a2) + k * std::sin(a2), std::sin(a2) - k * std::cos(a2));
        const CPointD end = i + 1 == segments ? CPointD{x, y} : map(std::cos(a2), std::sin(a2));
        if (!CubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y))
            return false;
    }
    return true;
}

bool CPathBuilder::Close()
{
    if (m_hasOpen && m_open.points.size() >= 4) {
        if (m_current.x != m_start.x || m_current.y != m_start.y) {
            if (!LineTo(m_start.x, m_start.y))
                return false;
        }
        m_open.closed = true;
    }
    EndSubPath();
    m_current = m_start;
    return true;
}

std::vector<CSubPath> CPathBuilder::Finish()
{
    EndSubPath();
    return std::move(m_done);
}

void AddCubicRange(double p0, double p1, double p2, double p3, double& lo, double& hi)
{
    auto take = [&](double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    take(p3);
    if (std::min(p1, p2) >= std::min(p0, p3) && std::max(p1, p2) <= std::max(p0, p3))
        return;  // control points inside the end points: no extremum between them
    // Roots of the derivative a t^2 + b t + c.
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    const double b = 2.0 * (p0 - 2.0 * p1 + p2);
    const double c = p1 - p0;
    auto at = [&](double t) {
        const double u = 1.0 - t;
        return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
    };
    double roots[2];
    int n = 0;
    if (std::fabs(a) < 1e-12) {
        if (b != 0.0)
            roots[n++] = -c / b;
    } else {
        const double disc = b * b - 4.0 * a * c;
        if (disc >= 0.0) {
            const double s = std::sqrt(disc);
            roots[n++] = (-b + s) / (2.0 * a);
            roots[n++] = (-b - s) / (2.0 * a);
        }
    }
    for (int i = 0; i < n; ++i)
        if (roots[i] > 0.0 && roots[i] < 1.0)
            take(at(roots[i]));
}

namespace {

bool IsCommand(char c)
{
    switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v':
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': case 'T': case 't':
    case 'A': case 'a': case 'Z': case 'z':
        return true;
    default:
        return false;
    }
}

int ArgumentCount(char upper)
{
    switch (upper) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    default: return 0;
    }
}

// Reads numbers, counting them against a limit.
class CNumberReader
{
public:
    CNumberReader(std::string_view data, size_t maxNumbers)
        : p(data.data()), end(data.data() + data.size()), m_left(maxNumbers)
    {
    }

    enum EStatus { kOk, kBad, kTooMany };

    EStatus Number(double& v)
    {
        if (m_left == 0)
            return kTooMany;
        if (!ScanNumber(p, end, v))
            return kBad;
        --m_left;
        SkipCommaSpaces(p, end);
        return kOk;
    }

    // Arc flags are single characters and need no separator: "a1 1 0 01 5 5".
    EStatus Flag(bool& f)
    {
        if (m_left == 0)
            return kTooMany;
        if (p == end || (*p != '0' && *p != '1'))
            return kBad;
        f = *p++ == '1';
        --m_left;
        SkipCommaSpaces(p, end);
        return kOk;
    }

    const char* p;
    const char* end;

private:
    size_t m_left;
};

EPathDataResult Stop(CNumberReader::EStatus status, const CPathBuilder& builder)
{
    if (status == CNumberReader::kTooMany || builder.OverBudget())
        return EPathDataResult::TooLong;
    return EPathDataResult::StoppedAtError;
}

} // namespace

EPathDataResult ReadPathData(std::string_view data, size_t maxNumbers, CPathBuilder& builder)
{
    CNumberReader in(data, maxNumbers);
    SkipSpaces(in.p, in.end);
    char command = 0;
    char previous = 0;     // the command of the previous segment, upper case
    CPointD control;       // its last control point, for S and T
    while (in.p < in.end) {
        if (IsCommand(*in.p)) {
            command = *in.p++;
            SkipSpaces(in.p, in.end);
            if (previous == 0 && command != 'M' && command != 'm')
                return EPathDataResult::StoppedAtError;  // path data starts with a move
        } else if (command == 0 || command == 'Z' || command == 'z') {
            return EPathDataResult::StoppedAtError;      // numbers without a command
        }
        const char upper = char(command & ~0x20);
        const bool relative = command != upper;
        const CPointD at = builder.Current();
        const double ox = relative ? at.x : 0.0;
        const double oy = relative ? at.y : 0.0;

        double a[7] = {};
        bool large = false, sweep = false;
        const int count = ArgumentCount(upper);
        for (int i = 0; i < count; ++i) {
            const auto status = (upper == 'A' && (i == 3 || i == 4)) ? in.Flag(i == 3 ? large : sweep)
                                                                      : in.Number(a[i]);
            if (status != CNumberReader::kOk)
                return Stop(status, builder);
        }

        bool ok = true;
        switch (upper) {
        case 'M':
            ok = builder.MoveTo(ox + a[0], oy + a[1]);
            // Further pairs after a move are lines.
            command = relative ? 'l' : 'L';
            break;
        case 'L':
            ok = builder.LineTo(ox + a[0], oy + a[1]);
            break;
        case 'H':
            ok = builder.LineTo(ox + a[0], at.y);
            break;
        case 'V':
            ok = builder.LineTo(at.x, oy + a[0]);
            break;
        case 'C':
            ok = builder.CubicTo(ox + a[0], oy + a[1], ox + a[2], oy + a[3], ox + a[4], oy + a[5]);
            control = {ox + a[2], oy + a[3]};
            break;
        case 'S': {
            const CPointD c1 = previous == 'C' || previous == 'S' ? CPointD{2.0 * at.x - control.x, 2.0 * at.y - control.y}
                                                                   : at;
            ok = builder.CubicTo(c1.x, c1.y, ox + a[0], oy + a[1], ox + a[2], oy + a[3]);
            control = {ox + a[0], oy + a[1]};
            break;
        }
        case 'Q':
            ok = builder.QuadTo(ox + a[0], oy + a[1], ox + a[2], oy + a[3]);
            control = {ox + a[0], oy + a[1]};
            break;
        case 'T': {
            const CPointD c = previous == 'Q' || previous == 'T' ? CPointD{2.0 * at.x - control.x, 2.0 * at.y - control.y}
                                                                  : at;
            ok = builder.QuadTo(c.x, c.y, ox + a[0], oy + a[1]);
            control = c;
            break;
        }
        case 'A':
            ok = builder.ArcTo(a[0], a[1], a[2], large, sweep, ox + a[5], oy + a[6]);
            break;
        case 'Z':
            ok = builder.Close();
            SkipCommaSpaces(in.p, in.end);
            break;
        default:
            return EPathDataResult::StoppedAtError;
        }
        if (!ok)
            return EPathDataResult::TooLong;
        previous = upper;
    }
    return EPathDataResult::Complete;
}

EPathDataResult ReadPoints(std::string_view data, size_t maxNumbers, bool close, CPathBuilder& builder)
{
    CNumberReader in(data, maxNumbers);
    SkipSpaces(in.p, in.end);
    bool first = true;
    EPathDataResult result = EPathDataResult::Complete;
    while (in.p < in.end) {
        double x = 0.0, y = 0.0;
        auto status = in.Number(x);
        if (status == CNumberReader::kOk)
            status = in.Number(y);
        if (status != CNumberReader::kOk) {
            result = Stop(status, builder);
            break;
        }
        if (!(first ? builder.MoveTo(x, y) : builder.LineTo(x, y)))
            return EPathDataResult::TooLong;
        first = false;
    }
    if (result != EPathDataResult::TooLong && close && !first && !builder.Close())
        return EPathDataResult::TooLong;
    return result;
}

} // namespace Velk::Graphics::SVG::Detail
